#include <string>
#include <vector>

#include "checkjudge/checkjudge.h"

int main(int argc, char** argv) {
  return checkjudge::RunCheckjudge(std::vector<std::string>(argv + 1, argv + argc));
}
