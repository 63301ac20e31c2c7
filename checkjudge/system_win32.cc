// checkjudge's way to Windows: the same operations as on POSIX. A console
// event stands for a signal; a helper thread keeps the --timeout timer and,
// once a stop request has come, breaks off the main thread's waiting read.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0600  // CancelSynchronousIo and GetErrorMode came with Vista
#endif
#include <windows.h>
// After windows.h, which they need.
#include <sddl.h>
#include <shellapi.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "checkjudge/system.h"

// The two system libraries beyond kernel32 that these calls need; MinGW
// links them by default, MSVC is told here.
#if defined(_MSC_VER)
#pragma comment(lib, "advapi32.lib")
#pragma comment(lib, "shell32.lib")
#endif

namespace checkjudge {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The POSIX numbers the console events are told as.
constexpr int kSigHup = 1;     // closing the console, logging off, shutting down
constexpr int kSigInt = 2;     // Ctrl-C
constexpr int kSigBreak = 21;  // Ctrl-Break

// The largest block one ReadFile or WriteFile is given. A console takes far
// less at once: older Windows fail a console read of 64 KiB or more.
constexpr DWORD kLargestBlock = 1u << 30;
constexpr DWORD kConsoleBlock = 16384;

// How long a stopped run has to clean up before Windows ends the process
// after the console was closed, and how often a waiting read is broken off
// once a stop request has come.
constexpr DWORD kCloseGraceMs = 5000;
constexpr DWORD kCancelEveryMs = 10;

// Set by the console handler's or the timer's thread, read by the others.
chkio::InterruptFlagValue g_stop_flag{0};
volatile LONG g_stopped = 0;    // 1 once the first stop request has come
volatile LONG g_signal = 0;     // the first stop signal, as its POSIX number
volatile LONG g_timed_out = 0;  // 1 when the timer was the first stop request

// The thread that called CatchStopSignals (a real handle, so other threads
// can cancel its reads), the event that wakes the helper thread at a stop
// request, and when the timer runs out (0: never).
HANDLE g_main_thread = nullptr;
HANDLE g_stop_event = nullptr;
ULONGLONG g_deadline = 0;

// Set while the main thread is in a read or an open that may wait: only
// those are broken off, never the writes of its messages or its cleanup.
std::atomic<bool> g_waiting{false};

class Waiting {
 public:
  Waiting() { g_waiting.store(true); }
  ~Waiting() { g_waiting.store(false); }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
};

LONG Load(volatile LONG* value) { return InterlockedCompareExchange(value, 0, 0); }

void BreakOffWaiting() {
  if (g_main_thread != nullptr && g_waiting.load()) CancelSynchronousIo(g_main_thread);
}

// A stop request: `signal_number`, or 0 for the timer. The first request
// sets the flag; the timer counts as timed out only when it came first.
void RequestStop(int signal_number) {
  if (signal_number != 0) InterlockedCompareExchange(&g_signal, signal_number, 0);
  if (InterlockedCompareExchange(&g_stopped, 1, 0) == 0) {
    if (signal_number == 0) InterlockedExchange(&g_timed_out, 1);
    g_stop_flag = 1;
  }
  if (g_stop_event != nullptr) SetEvent(g_stop_event);
  BreakOffWaiting();
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      RequestStop(kSigInt);
      return TRUE;
    case CTRL_BREAK_EVENT:
      RequestStop(kSigBreak);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Windows ends the process as soon as this returns: hold it until the
      // main thread has cleaned up and the process ends, or the grace runs out.
      RequestStop(kSigHup);
      if (g_main_thread != nullptr) {
        WaitForSingleObject(g_main_thread, kCloseGraceMs);
      } else {
        Sleep(kCloseGraceMs);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// The helper thread: waits for a stop request or the timer, then breaks
// off every read the main thread starts, since a stop can land between its
// look at the flag and its call of ReadFile. The process's exit ends it.
DWORD WINAPI WatchForStop(LPVOID) {
  while (Load(&g_stopped) == 0) {
    DWORD wait = INFINITE;
    if (g_deadline != 0) {
      ULONGLONG now = GetTickCount64();
      if (now >= g_deadline) {
        RequestStop(0);
        break;
      }
      ULONGLONG left = g_deadline - now;
      wait = left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(left);
    }
    if (g_stop_event == nullptr || WaitForSingleObject(g_stop_event, wait) == WAIT_FAILED) {
      Sleep(kCancelEveryMs);  // no event to wait on: look again soon
    }
  }
  for (;;) {
    BreakOffWaiting();
    Sleep(kCancelEveryMs);
  }
}

// Whether a stop request comes within a second. A Ctrl-C breaks off a
// console read before the console event, which runs on a thread of its
// own, has set the flag.
bool AwaitStop() {
  ULONGLONG end = GetTickCount64() + 1000;
  while (g_stop_flag == 0 && GetTickCount64() < end) Sleep(1);
  return g_stop_flag != 0;
}

std::string Utf8FromWide(const wchar_t* text, int size) {
  if (size <= 0) return "";
  int count = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return "";
  std::string out(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, size, &out[0], count, nullptr, nullptr);
  return out;
}

// Paths are UTF-8 here, taken from the wide command line and the system's
// wide answers, and go back to the system as wide characters, so that any
// path works whatever the ANSI code page.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int count =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (count <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], count);
  return wide;
}

// The system's text for an error: in English where that is installed,
// otherwise in the user's language.
std::string ErrorText(DWORD code) {
  wchar_t text[512];
  DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD size = FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                              text, sizeof text / sizeof text[0], nullptr);
  if (size == 0)
    size = FormatMessageW(flags, nullptr, code, 0, text, sizeof text / sizeof text[0], nullptr);
  while (size > 0 && (text[size - 1] == L'\r' || text[size - 1] == L'\n' ||
                      text[size - 1] == L'.' || text[size - 1] == L' ')) {
    --size;
  }
  std::string message = Utf8FromWide(text, static_cast<int>(size));
  return message.empty() ? "error " + std::to_string(code) : message;
}

std::string Failure(const std::string& what, DWORD code) { return what + ": " + ErrorText(code); }

bool WriteAll(HANDLE file, const char* bytes, size_t size) {
  while (size > 0) {
    DWORD count = size > kLargestBlock ? kLargestBlock : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, bytes, count, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

// UTF-8 to a console as wide characters, a block at a time. A block ends
// before a character's continuation bytes, so none is cut in two.
bool WriteConsoleText(HANDLE console, const std::string& text) {
  constexpr size_t kBlock = 8192;
  wchar_t wide[kBlock];
  for (size_t start = 0; start < text.size();) {
    size_t end = text.size() - start > kBlock ? start + kBlock : text.size();
    if (end < text.size()) {
      size_t cut = end;
      while (cut > start && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
      if (cut > start) end = cut;
    }
    int count = MultiByteToWideChar(CP_UTF8, 0, text.data() + start, static_cast<int>(end - start),
                                    wide, static_cast<int>(kBlock));
    if (count <= 0) return false;
    for (int done = 0; done < count;) {
      DWORD written = 0;
      if (!WriteConsoleW(console, wide + done, static_cast<DWORD>(count - done), &written,
                         nullptr) ||
          written == 0) {
        return false;
      }
      done += static_cast<int>(written);
    }
    start = end;
  }
  return true;
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

HANDLE HandleOf(const JudgeFile& file) { return reinterpret_cast<HANDLE>(file.native); }

OpenEnd OpenStandardInput(JudgeFile* file, std::string* error) {
  HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
    *error = "standard input is closed";
    return OpenEnd::kRefused;
  }
  SetLastError(NO_ERROR);
  DWORD type = GetFileType(handle);
  DWORD failure = GetLastError();
  bool pipe = false;
  switch (type) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_PIPE:
      pipe = true;
      break;
    case FILE_TYPE_CHAR:
      // A console is read like a pipe: a read waits for a line typed. Any
      // other device (NUL) is no judge's file.
      if (!IsConsole(handle)) {
        *error = "standard input is a device";
        return OpenEnd::kRefused;
      }
      pipe = true;
      break;
    default:
      if (failure == ERROR_INVALID_HANDLE) {
        *error = "standard input is closed";
      } else if (failure != NO_ERROR) {
        *error = Failure("standard input cannot be read", failure);
      } else {
        *error = "standard input is neither a file nor a pipe";
      }
      return OpenEnd::kRefused;
  }
  file->native = reinterpret_cast<intptr_t>(handle);
  file->owned = false;
  file->pipe = pipe;
  return OpenEnd::kOpened;
}

// Removes `directory` and all in it. A link or a junction in it is removed
// itself: what it leads to is left alone.
bool RemoveTree(const std::wstring& directory) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = directory + L"\\" + name;
      DWORD attributes = entry.dwFileAttributes;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
          SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        DeleteFileW(path.c_str());
      } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        RemoveDirectoryW(path.c_str());
      } else {
        RemoveTree(path);
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  return RemoveDirectoryW(directory.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace

const char kPathSeparators[] = "/\\";

// Windows hands out no standard handle's number to a file opened later; a
// missing standard input is told apart where it is opened.
void GuardStandardStreams() {}

bool HeapAtHand(size_t bytes) {
  // By default as much as the C++ library's reserve of exceptions asks for
  // at its start: it was had then if this is now.
  // Volatile: a compiler may otherwise take the unused block for granted.
  void* volatile probe = std::malloc(bytes);
  bool had = probe != nullptr;
  std::free(probe);
  return had;
}

void LeanHeap() {}

bool WriteMessage(FILE* stream, const std::string& text) {
  // What the C runtime still holds goes first.
  std::fflush(stream);
  if (text.empty()) return true;
  HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
  if (IsConsole(handle)) return WriteConsoleText(handle, text);
  // Elsewhere the bytes as they are: the C runtime's text mode would turn
  // each LF into CR LF.
  return WriteAll(handle, text.data(), text.size());
}

OpenEnd OpenJudgeFile(const std::string& path, JudgeFile* file, std::string* error) {
  *file = JudgeFile();
  if (path.empty()) return OpenStandardInput(file, error);
  HANDLE handle;
  DWORD failure;
  {
    // An open on a slow share may wait; a stop request breaks it off.
    Waiting waiting;
    if (g_stop_flag != 0) return OpenEnd::kStopped;
    handle = CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    failure = GetLastError();
  }
  if (handle == INVALID_HANDLE_VALUE) {
    if (failure == ERROR_OPERATION_ABORTED && g_stop_flag != 0) return OpenEnd::kStopped;
    if (failure == ERROR_FILE_NOT_FOUND) {
      *error = Failure("cannot open " + path, failure);
      return OpenEnd::kMissing;
    }
    // A directory cannot be opened as a file: Windows tells only that the
    // access was denied.
    DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (failure == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      *error = path + " is a directory";
    } else {
      *error = Failure("cannot open " + path, failure);
    }
    return OpenEnd::kRefused;
  }
  bool pipe = false;
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_PIPE:
      pipe = true;
      break;
    case FILE_TYPE_CHAR:  // NUL, CON, COM1 and the like
      CloseHandle(handle);
      *error = path + " is a device";
      return OpenEnd::kRefused;
    default:
      CloseHandle(handle);
      *error = path + " is neither a file nor a pipe";
      return OpenEnd::kRefused;
  }
  file->native = reinterpret_cast<intptr_t>(handle);
  file->owned = true;
  file->pipe = pipe;
  return OpenEnd::kOpened;
}

long ReadJudgeFile(JudgeFile& file, char* buffer, size_t size, std::string* error) {
  if (g_stop_flag != 0) return -2;
  if (size == 0) return 0;
  HANDLE handle = HandleOf(file);
  bool console = file.pipe && GetFileType(handle) == FILE_TYPE_CHAR;
  DWORD limit = console ? kConsoleBlock : kLargestBlock;
  DWORD want = size > limit ? limit : static_cast<DWORD>(size);
  for (;;) {
    DWORD got = 0;
    BOOL ok;
    DWORD failure;
    {
      Waiting waiting;
      if (g_stop_flag != 0) return -2;
      SetLastError(NO_ERROR);
      ok = ReadFile(handle, buffer, want, &got, nullptr);
      failure = GetLastError();
    }
    if (got > 0 && (ok || failure == ERROR_MORE_DATA)) return static_cast<long>(got);
    if (failure == ERROR_OPERATION_ABORTED && (!ok || console)) {
      // Broken off by a stop request, or by a Ctrl-C typed at the console
      // whose event comes a moment later.
      if (AwaitStop()) return -2;
      continue;
    }
    // An empty read that succeeds is the end of a file and of a console
    // (Ctrl-Z). On a pipe it is a writer's empty write, after which the
    // read goes on, or the end, which wine reports so once its writer is
    // gone (Windows fails the read with ERROR_BROKEN_PIPE instead): the
    // pipe itself tells which, since its end fails a look into it. Reading
    // on at the end would wait for ever at full speed.
    if (ok) {
      DWORD available = 0;
      if (!console && GetFileType(handle) == FILE_TYPE_PIPE &&
          PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) {
        continue;
      }
      return 0;
    }
    if (failure == ERROR_BROKEN_PIPE || failure == ERROR_HANDLE_EOF) return 0;
    *error = ErrorText(failure);
    return -1;
  }
}

void CloseJudgeFile(JudgeFile& file) {
  if (file.owned && file.native != -1) CloseHandle(HandleOf(file));
  file.native = -1;
  file.owned = false;
}

std::string MakeRunDirectory(const std::string& base, std::string* error) {
  // Only its owner may enter it, wherever it is made (the rights of a
  // --workdir folder are not inherited): a protected access list that
  // grants the owner everything and no one else anything.
  SECURITY_ATTRIBUTES owner_only = {};
  owner_only.nLength = sizeof owner_only;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;OW)", SDDL_REVISION_1,
                                                           &descriptor, nullptr)) {
    owner_only.lpSecurityDescriptor = descriptor;
  }
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 random(seed() ^ GetCurrentProcessId());
  DWORD failure = ERROR_ALREADY_EXISTS;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = base + "/checkjudge.";
    for (int i = 0; i < 6; ++i) path += kLetters[random() % (sizeof kLetters - 1)];
    if (CreateDirectoryW(Wide(path).c_str(), &owner_only)) {
      LocalFree(descriptor);
      return path;
    }
    failure = GetLastError();
    if (failure != ERROR_ALREADY_EXISTS) break;
  }
  LocalFree(descriptor);
  *error = Failure("cannot make a run directory in " + base, failure);
  return "";
}

std::vector<Workdir> DefaultWorkdirs() {
  std::vector<Workdir> places;
  wchar_t path[MAX_PATH + 1] = {};
  DWORD size = GetTempPathW(MAX_PATH + 1, path);
  if (size != 0 && size <= MAX_PATH) {
    std::string directory = Utf8FromWide(path, static_cast<int>(size));
    while (directory.size() > 3 && (directory.back() == '\\' || directory.back() == '/')) {
      directory.pop_back();
    }
    places.push_back({directory, "the temporary folder (TMP)"});
  }
  places.push_back({".", "the current directory"});
  return places;
}

bool RemoveRunDirectory(const std::string& directory, const std::vector<std::string>& names) {
  std::wstring wide = Wide(directory);
  if (wide.empty()) return false;
  for (const std::string& name : names) DeleteFileW(Wide(directory + "/" + name).c_str());
  if (RemoveDirectoryW(wide.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) return true;
  // The tree is walked by wide names, so whatever the checker named its
  // files is removed as well.
  return RemoveTree(wide);
}

void CatchStopSignals(double timeout_seconds) {
  // A crash or a missing disk ends the run with an error, never with a
  // dialog box that waits for someone to click it.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX |
               SEM_NOOPENFILEERRORBOX);
  if (g_main_thread != nullptr) return;  // already caught
  HANDLE self = GetCurrentProcess();
  if (!DuplicateHandle(self, GetCurrentThread(), self, &g_main_thread, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    g_main_thread = nullptr;
  }
  g_stop_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (timeout_seconds > 0) {
    // Longer than a century is never.
    double ms = std::ceil(timeout_seconds * 1000.0);
    if (ms < 3.2e12) g_deadline = GetTickCount64() + static_cast<ULONGLONG>(ms);
  }
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  HANDLE watcher = CreateThread(nullptr, 64 * 1024, WatchForStop, nullptr,
                                STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (watcher != nullptr) CloseHandle(watcher);
}

// Windows has no sandbox of that kind: the run is as it would be.
void Confine() {}

bool SeveralProcessors() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return true;
  return (process & (process - 1)) != 0;  // more than one bit
}

chkio::InterruptFlagValue* StopFlag() { return &g_stop_flag; }

int StopSignal() { return static_cast<int>(Load(&g_signal)); }

bool TimedOut() { return Load(&g_timed_out) != 0; }

std::string EnvironmentValue(const char* name) {
  std::wstring wide_name = Wide(name);
  std::wstring value(256, L'\0');
  for (;;) {
    DWORD size =
        GetEnvironmentVariableW(wide_name.c_str(), &value[0], static_cast<DWORD>(value.size()));
    if (size == 0) return "";
    if (size < value.size()) return Utf8FromWide(value.data(), static_cast<int>(size));
    value.resize(size);  // too small: `size` is what it needs, with the NUL
  }
}

std::vector<std::string> CommandLineArguments(int, char**) {
  // The wide command line, not the C runtime's ANSI one: a path of letters
  // outside the ANSI code page stays whole.
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    arguments.push_back(Utf8FromWide(wide[i], static_cast<int>(wcslen(wide[i]))));
  }
  LocalFree(wide);
  return arguments;
}

}  // namespace checkjudge
