// The seam between the checkers and the platform in use.
#include "chkio/platform.h"

#include <cstdlib>

namespace chkio {
namespace {

Platform* g_platform = nullptr;

}  // namespace

InterruptFlagValue RealInterruptFlag{0};

Platform& CurrentPlatform() { return g_platform != nullptr ? *g_platform : RealPlatform(); }

// Starts at the real flag, so InterruptRequested can load through it before any SetPlatform call.
InterruptFlagValue* CurrentInterruptFlag = &RealInterruptFlag;

Platform* SetPlatform(Platform* platform) {
  Platform* before = g_platform;
  g_platform = platform;
  // Must follow the assignment above, because CurrentPlatform reads g_platform; with nullptr this
  // picks the real platform's flag again.
  CurrentInterruptFlag = CurrentPlatform().InterruptFlag();
  return before;
}

FailureCode WriteMakingRoom(Platform& platform, Handle handle, const char* data, size_t size,
                            bool (*make_room)()) {
  size_t put = 0;
  FailureCode code = platform.Write(handle, data, size, &put);
  if (code == 0 && put < size) code = 101;
  // A code of 101 leads to the retry whether the platform returned it or the short count did;
  // other codes return without calling make_room.
  if (code != 101 || make_room == nullptr || !make_room()) return code;
  size_t more = 0;
  // With size 10 and put 6, this writes the last 4 bytes from data + 6, and more must reach 4 to
  // succeed.
  code = platform.Write(handle, data + put, size - put, &more);
  return code == 0 && put + more < size ? 101 : code;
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
