// The real platform over Win32: the only code of the checkers that includes
// Windows headers. Names are UTF-8 (the checkers' fixed ASCII names, and the
// paths checkjudge takes from the wide command line) and go to the system
// as wide characters, so that any path opens whatever the ANSI code page. A
// Handle is a slot of a small table of Windows handles, standard output
// being slot 1.
#include <windows.h>

#include <cstring>
#include <new>
#include <string>

#include "chkio/cp866.h"
#include "chkio/platform.h"
#include "chkio/real_platform.h"

namespace chkio {
namespace {

// How Windows errors become the checkers' failure codes, the same code for
// the same meaning as on Linux: the classic codes where Windows kept them
// (2 to 5) and the errors that mean the same, the critical errors
// (write-protected 19 to general failure 31) as 150 plus their offset from
// 19, a full disk or quota as 101, a closed pipe as 32 (Linux's EPIPE).
// Any other error is the general failure, 162: Windows numbers go far above
// what a three-digit message and an exit code hold, and some would read as
// another code.
// ERROR_DISK_QUOTA_EXCEEDED, which not every SDK names.
constexpr int kDiskQuotaExceeded = 1295;
constexpr ErrorMapping kErrorTable[] = {
    {ERROR_FILE_NOT_FOUND, 2},
    {ERROR_PATH_NOT_FOUND, 3},
    {ERROR_INVALID_DRIVE, 3},
    {ERROR_BAD_NETPATH, 3},
    {ERROR_BAD_NET_NAME, 3},
    {ERROR_INVALID_NAME, 3},
    {ERROR_BAD_PATHNAME, 3},
    {ERROR_FILENAME_EXCED_RANGE, 3},
    {ERROR_DIRECTORY, 3},
    {ERROR_TOO_MANY_OPEN_FILES, 4},
    {ERROR_ACCESS_DENIED, 5},
    {ERROR_SHARING_VIOLATION, 5},
    {ERROR_LOCK_VIOLATION, 5},
    {ERROR_CANNOT_MAKE, 5},
    {ERROR_FILE_EXISTS, 5},
    {ERROR_ALREADY_EXISTS, 5},
    {ERROR_PRIVILEGE_NOT_HELD, 5},
    {ERROR_CANT_RESOLVE_FILENAME, 5},  // a link loop
    {ERROR_WRITE_PROTECT, 150},
    {ERROR_BAD_UNIT, 151},
    {ERROR_NOT_READY, 152},
    {ERROR_BAD_COMMAND, 153},
    {ERROR_CRC, 154},
    {ERROR_BAD_LENGTH, 155},
    {ERROR_SEEK, 156},
    {ERROR_NOT_DOS_DISK, 157},
    {ERROR_SECTOR_NOT_FOUND, 158},
    {ERROR_OUT_OF_PAPER, 159},
    {ERROR_WRITE_FAULT, 160},
    {ERROR_READ_FAULT, 161},
    {ERROR_GEN_FAILURE, 162},
    {ERROR_DEV_NOT_EXIST, 152},
    {ERROR_NO_MEDIA_IN_DRIVE, 152},
    {ERROR_HANDLE_DISK_FULL, 101},
    {ERROR_DISK_FULL, 101},
    {kDiskQuotaExceeded, 101},
    {ERROR_FILE_TOO_LARGE, 101},
    {ERROR_BROKEN_PIPE, 32},
    {ERROR_NO_DATA, 32},
    {ERROR_PIPE_NOT_CONNECTED, 32},
};
constexpr FailureCode kGeneralFailure = 162;

// A UTF-8 name in the wide form the system takes; empty when it is no
// UTF-8 text.
std::wstring WideName(const char* name) {
  int size = static_cast<int>(std::strlen(name));
  if (size == 0) return std::wstring();
  int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, size, nullptr, 0);
  if (count <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, size, &wide[0], count);
  return wide;
}

FailureCode LastError() { return MapError(static_cast<int>(GetLastError())); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The open files: slot 1 is standard output, the others are files the
// checkers opened. A checker holds at most a few files at once.
constexpr int kSlots = 64;
HANDLE g_handles[kSlots] = {};

FailureCode TakeSlot(HANDLE file, Handle* handle) {
  for (int slot = 3; slot < kSlots; ++slot) {
    if (g_handles[slot] == nullptr) {
      g_handles[slot] = file;
      *handle = slot;
      return 0;
    }
  }
  CloseHandle(file);
  return 4;  // too many open files
}

HANDLE HandleOf(Handle handle) {
  if (handle == kStandardOutput) return GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle < 0 || handle >= kSlots || g_handles[handle] == nullptr) return INVALID_HANDLE_VALUE;
  return g_handles[handle];
}

// Moves `size` bytes at `offset` by positioned calls of `transfer` (ReadFile
// or WriteFile), each of at most 1 GiB, and counts them in `*done`; a call
// that moves nothing ends it, as the end of a file does. A positioned call
// moves a file's place on Windows: it is put back. At the end of a file a
// read fails with ERROR_HANDLE_EOF, which is no failure.
template <typename Transfer>
FailureCode TransferAt(HANDLE file, int64_t offset, size_t size, size_t* done, Transfer transfer) {
  *done = 0;
  LARGE_INTEGER zero{};
  LARGE_INTEGER place{};
  if (!SetFilePointerEx(file, zero, &place, FILE_CURRENT)) return LastError();
  FailureCode code = 0;
  while (*done < size) {
    uint64_t at = static_cast<uint64_t>(offset) + *done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    size_t left = size - *done;
    DWORD count = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD moved = 0;
    if (!transfer(*done, count, &moved, &where)) {
      if (GetLastError() != ERROR_HANDLE_EOF) code = LastError();
      break;
    }
    if (moved == 0) break;
    *done += moved;
  }
  if (!SetFilePointerEx(file, place, nullptr, FILE_BEGIN) && code == 0) code = LastError();
  return code;
}

// Whether the reparse point `file` is a link: a symbolic link or a junction.
// Other reparse points (cloud placeholders, deduplicated files) are files
// as they are.
bool IsLink(HANDLE file) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag)) return true;
  return tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT;
}

// A regular disk file that no other name shares: not a directory, a
// device, a pipe, a symbolic link or a junction.
bool IsSingleRegular(HANDLE file, bool single_link) {
  if (GetFileType(file) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLink(file)) return false;
  return !single_link || info.nNumberOfLinks <= 1;
}

// What is under `name` now, looked at without following a reparse point:
// 0 when nothing is there or it is a single regular file, 5 when it is
// anything else, or read-only when `writable` is asked for.
FailureCode CheckExisting(const char* name, bool writable) {
  HANDLE file =
      CreateFileW(WideName(name).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? 0
               : MapError(static_cast<int>(error));
  }
  FailureCode code = IsSingleRegular(file, true) ? 0 : 5;
  if (code == 0 && writable) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(file, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      code = 5;
    }
  }
  CloseHandle(file);
  return code;
}

// A console takes text as wide characters, so a report shows right
// whatever the console's code page: the code page 866 bytes are converted.
bool IsConsole(HANDLE file) {
  DWORD mode;
  return GetFileType(file) == FILE_TYPE_CHAR && GetConsoleMode(file, &mode);
}

FailureCode WriteConsoleText(HANDLE console, const char* bytes, size_t size) {
  wchar_t wide[512];
  for (size_t done = 0; done < size;) {
    size_t count = size - done < 512 ? size - done : 512;
    for (size_t i = 0; i < count; ++i) {
      wide[i] = static_cast<wchar_t>(Cp866Character(static_cast<unsigned char>(bytes[done + i])));
    }
    DWORD written = 0;
    if (!WriteConsoleW(console, wide, static_cast<DWORD>(count), &written, nullptr)) {
      return LastError();
    }
    done += count;
  }
  return 0;
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (RealInterruptFlag != 0) return FALSE;  // a second request ends the process at once
  RealInterruptFlag = 1;
  return TRUE;
}

// A thread of StartThread: what it runs, and its handle.
struct PlatformThread {
  void (*body)(void*);
  void* context;
  HANDLE handle;
};

DWORD WINAPI RunPlatformThread(LPVOID made) {
  auto* thread = static_cast<PlatformThread*>(made);
  thread->body(thread->context);
  return 0;
}

class Win32Platform final : public Platform {
 public:
  FailureCode OpenRead(const char* name, Handle* handle) override {
    // Reads of a disk file never wait; a device, a pipe or a directory
    // could, or is no file to read.
    HANDLE file = CreateFileW(WideName(name).c_str(), GENERIC_READ, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastError();
    if (!IsSingleRegular(file, false)) {
      CloseHandle(file);
      return 5;
    }
    return TakeSlot(file, handle);
  }

  FailureCode Create(const char* name, bool read_write, Handle* handle) override {
    // A program that ran before the checker may have planted a link or a
    // device under the name: never follow it, never empty anything but a
    // single regular file, checked before the open and again after it.
    FailureCode code = CheckExisting(name, false);
    if (code != 0) return code;
    DWORD access = GENERIC_WRITE | (read_write ? GENERIC_READ : 0);
    HANDLE file = CreateFileW(WideName(name).c_str(), access, kShareAll, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastError();
    if (!IsSingleRegular(file, true)) {
      CloseHandle(file);
      return 5;
    }
    if (!SetEndOfFile(file)) {
      code = LastError();
      CloseHandle(file);
      return code;
    }
    return TakeSlot(file, handle);
  }

  FailureCode CreateTemporary(const char* prefix, Handle* handle,
                              char (&name)[kNameSize]) override {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    uint64_t seed = static_cast<uint64_t>(counter.QuadPart) ^
                    (uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime) ^
                    uint64_t { GetCurrentProcessId() } << 40;
    if (std::strlen(prefix) + 8 > kNameSize) return 3;
    for (int attempt = 0; attempt < 100; ++attempt) {
      // A new name for each attempt: another program may hold the last one.
      char suffix[8] = ".";
      for (int i = 1; i <= 6; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        suffix[i] = kLetters[(seed >> 33) % (sizeof kLetters - 1)];
      }
      std::strcpy(name, prefix);
      std::strcat(name, suffix);
      HANDLE file =
          CreateFileW(WideName(name).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (file != INVALID_HANDLE_VALUE) return TakeSlot(file, handle);
      DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
        return MapError(static_cast<int>(error));
      }
    }
    return 5;
  }

  FailureCode Replace(const char* from, const char* to) override {
    FailureCode code = CheckExisting(to, true);
    if (code != 0) return code;
    if (!MoveFileExW(WideName(from).c_str(), WideName(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
      return LastError();
    }
    return 0;
  }

  FailureCode Remove(const char* name) override {
    if (!DeleteFileW(WideName(name).c_str())) return LastError();
    return 0;
  }

  FailureCode Read(Handle handle, void* buffer, size_t size, size_t* got) override {
    *got = 0;
    HANDLE file = HandleOf(handle);
    if (file == INVALID_HANDLE_VALUE) return 6;  // invalid handle
    DWORD count = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD read = 0;
    if (!ReadFile(file, buffer, count, &read, nullptr)) {
      if (GetLastError() == ERROR_HANDLE_EOF) return 0;
      return LastError();
    }
    *got = read;
    return 0;
  }

  FailureCode ReadAt(Handle handle, int64_t offset, void* buffer, size_t size,
                     size_t* got) override {
    *got = 0;
    HANDLE file = HandleOf(handle);
    if (file == INVALID_HANDLE_VALUE) return 6;
    auto* bytes = static_cast<char*>(buffer);
    return TransferAt(file, offset, size, got,
                      [&](size_t from, DWORD count, DWORD* moved, OVERLAPPED* where) {
                        return ReadFile(file, bytes + from, count, moved, where);
                      });
  }

  FailureCode WriteAt(Handle handle, int64_t offset, const void* buffer, size_t size,
                      size_t* put) override {
    *put = 0;
    HANDLE file = HandleOf(handle);
    if (file == INVALID_HANDLE_VALUE) return 6;
    const auto* bytes = static_cast<const char*>(buffer);
    return TransferAt(file, offset, size, put,
                      [&](size_t from, DWORD count, DWORD* moved, OVERLAPPED* where) {
                        return WriteFile(file, bytes + from, count, moved, where);
                      });
  }

  FailureCode Write(Handle handle, const void* buffer, size_t size, size_t* put) override {
    *put = 0;
    HANDLE file = HandleOf(handle);
    if (file == INVALID_HANDLE_VALUE) return 6;
    const auto* bytes = static_cast<const char*>(buffer);
    if (handle == kStandardOutput && IsConsole(file)) {
      FailureCode code = WriteConsoleText(file, bytes, size);
      if (code == 0) *put = size;
      return code;
    }
    while (*put < size) {
      size_t left = size - *put;
      DWORD count = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
      DWORD written = 0;
      if (!WriteFile(file, bytes + *put, count, &written, nullptr)) {
        return LastError();  // refused, a full disk (101) included
      }
      if (written == 0) return 0;  // taken short without a refusal: the caller decides
      *put += written;
    }
    return 0;
  }

  FailureCode Close(Handle handle) override {
    if (handle == kStandardOutput) return 0;
    HANDLE file = HandleOf(handle);
    if (file == INVALID_HANDLE_VALUE) return 6;
    g_handles[handle] = nullptr;
    if (!CloseHandle(file)) return LastError();
    return 0;
  }

  bool IsCharDevice(Handle handle) override {
    HANDLE file = HandleOf(handle);
    return file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_CHAR;
  }

  ClockTime TimeOfDay() override {
    SYSTEMTIME now;
    GetLocalTime(&now);
    ClockTime time;
    time.hours = now.wHour;
    time.minutes = now.wMinute;
    time.seconds = now.wSecond > 59 ? 59 : now.wSecond;
    time.hundredths = now.wMilliseconds / 10;
    return time;
  }

  // A console event arrives on a thread the system makes for it, so a
  // thread here has no signal to keep away.
  bool StartThread(void (*body)(void*), void* context, Thread* thread) override {
    auto* made = new (std::nothrow) PlatformThread{body, context, nullptr};
    if (made == nullptr) return false;
    made->handle = CreateThread(nullptr, 0, RunPlatformThread, made, 0, nullptr);
    if (made->handle == nullptr) {
      delete made;
      return false;
    }
    *thread = made;
    return true;
  }

  void JoinThread(Thread thread) override {
    auto* made = static_cast<PlatformThread*>(thread);
    WaitForSingleObject(made->handle, INFINITE);
    CloseHandle(made->handle);
    delete made;
  }

  InterruptFlagValue* InterruptFlag() override { return &RealInterruptFlag; }

  void Exit(int exit_code) override { ::ExitProcess(static_cast<UINT>(exit_code)); }
};

}  // namespace

FailureCode MapError(int error_number) {
  for (const ErrorMapping& mapping : kErrorTable) {
    if (mapping.error_number == error_number) return mapping.code;
  }
  return kGeneralFailure;
}

Platform& RealPlatform() {
  static Platform* const platform = new Win32Platform;
  return *platform;
}

void InstallSignalHandlers() {
  // Ctrl-C and Ctrl-Break are the interrupt request; a full disk or a
  // closed pipe is an error code on Windows, never a signal.
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

}  // namespace chkio
