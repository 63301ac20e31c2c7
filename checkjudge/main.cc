#include <string>
#include <vector>

#include "checkjudge/checkjudge.h"
#include "checkjudge/system.h"

int main(int argc, char** argv) {
  checkjudge::GuardStandardStreams();
  return checkjudge::RunCheckjudge(std::vector<std::string>(argv + 1, argv + argc));
}
