// Windows has no fork: the tests that run children skip there
// (SKIP_WITHOUT_CHILDREN), and these only keep them linking.
#include "testsupport/child.h"

namespace testsupport {

ChildResult RunChild(const std::function<void()>&, const ChildOptions&) { return {}; }

ChildResult RunProgram(const std::string&, const std::vector<std::string>&,
                       const ChildOptions&) {
  return {};
}

std::string ProgramUnderTest(const std::string& native_path) { return native_path; }

bool TestingWindowsPrograms() { return false; }

}  // namespace testsupport
