// The seam between the checkers and the platform in use.
#include "chkio/platform.h"

#include <cstdlib>

#include "chkio/real_platform.h"

namespace chkio {
namespace {

Platform* g_platform = nullptr;

}  // namespace

InterruptFlagValue RealInterruptFlag{0};

Platform& RealPlatform() {
  // Never destroyed: a reader in static storage may still close its file
  // through it while the program's statics are destroyed.
  static Platform* const platform = NewRealPlatform();
  return *platform;
}

Platform& CurrentPlatform() {
  return g_platform != nullptr ? *g_platform : RealPlatform();
}

InterruptFlagValue* CurrentInterruptFlag = &RealInterruptFlag;

Platform* SetPlatform(Platform* platform) {
  Platform* before = g_platform;
  g_platform = platform;
  CurrentInterruptFlag = CurrentPlatform().InterruptFlag();
  return before;
}

void WriteStandardOutputDirect(const char* text, size_t size) {
  size_t put = 0;
  CurrentPlatform().Write(kStandardOutput, text, size, &put);
}

void ExitProcess(int exit_code) {
  CurrentPlatform().Exit(exit_code & 0xFF);
  std::_Exit(exit_code & 0xFF);  // should a platform's Exit return
}

}  // namespace chkio
