// checkjudge's way to Windows: the same operations as on POSIX, with a job
// object in place of a process group.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "checkjudge/line_ends.h"
#include "checkjudge/system.h"

namespace checkjudge {
namespace {

// The stop request that has arrived, as the POSIX signal of its kind.
volatile LONG g_stop = 0;

BOOL WINAPI OnStop(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: g_stop = 2; return TRUE;       // SIGINT
    case CTRL_BREAK_EVENT: g_stop = 21; return TRUE;  // SIGBREAK
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: g_stop = 1; return TRUE;  // like SIGHUP
  }
  return FALSE;
}

std::string SystemError(const std::string& what) {
  DWORD error = GetLastError();
  char text[256] = {};
  DWORD size = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                              error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text,
                              sizeof text, nullptr);
  while (size > 0 && (text[size - 1] == '\r' || text[size - 1] == '\n' || text[size - 1] == '.')) {
    text[--size] = '\0';
  }
  return what + ": " + (size > 0 ? std::string(text) : "error " + std::to_string(error));
}

bool WriteAll(HANDLE file, const char* bytes, size_t size) {
  while (size > 0) {
    DWORD count = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, bytes, count, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

// One argument as the C runtime splits a command line: in quotes, with the
// backslashes before a quote doubled and the quote escaped.
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') backslashes = backslashes * 2 + 1;
    out.append(backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

bool IsFile(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

const char kPathSeparators[] = "/\\";

void WriteMessage(FILE* stream, const std::string& text) {
  HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode;
  if (!text.empty() && GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode)) {
    std::fflush(stream);
    int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), count);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  // Elsewhere the bytes as they are: the C runtime's text mode would turn
  // each LF into CR LF.
  std::fflush(stream);
  WriteAll(handle, text.data(), text.size());
}

std::string MakeRunDirectory(const std::string& base, std::string* error) {
  // Under the user's temporary folder a new directory takes the folder's
  // rights, which let only that user in.
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 random(seed() ^ GetCurrentProcessId());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = base + "/checkjudge.";
    for (int i = 0; i < 6; ++i) path += kLetters[random() % (sizeof kLetters - 1)];
    if (CreateDirectoryA(path.c_str(), nullptr)) return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  *error = SystemError("cannot make a run directory in " + base);
  return "";
}

std::string DefaultWorkdir() {
  char path[MAX_PATH + 1] = {};
  DWORD size = GetTempPathA(sizeof path, path);
  if (size == 0 || size > MAX_PATH) return ".";
  std::string directory(path, size);
  while (directory.size() > 3 && (directory.back() == '\\' || directory.back() == '/')) {
    directory.pop_back();
  }
  return directory;
}

bool StageFile(const std::string& from, const std::string& to, bool raw, bool* missing,
               std::string* error) {
  *missing = false;
  HANDLE in = from.empty() ? GetStdHandle(STD_INPUT_HANDLE)
                           : CreateFileA(from.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE || in == nullptr) {
    *missing = true;
    *error = SystemError("cannot open " + from);
    return false;
  }
  HANDLE out = CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    *error = SystemError("cannot create " + to);
    if (!from.empty()) CloseHandle(in);
    return false;
  }
  CopyEnd end = CopyStaged(
      [&](char* buffer, size_t size) -> long {
        DWORD read = 0;
        if (ReadFile(in, buffer, static_cast<DWORD>(size), &read, nullptr)) return static_cast<long>(read);
        DWORD failure = GetLastError();
        return failure == ERROR_BROKEN_PIPE || failure == ERROR_HANDLE_EOF ? 0 : -1;
      },
      [&](const char* bytes, size_t size) { return WriteAll(out, bytes, size); }, raw);
  bool ok = end == CopyEnd::kDone;
  if (end == CopyEnd::kReadFailed) {
    *error = SystemError("cannot read " + (from.empty() ? "standard input" : from));
    *missing = true;
  } else if (end == CopyEnd::kWriteFailed) {
    *error = SystemError("cannot write " + to);
  }
  if (!CloseHandle(out) && ok) {
    *error = SystemError("cannot write " + to);
    ok = false;
  }
  if (!from.empty()) CloseHandle(in);
  return ok;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& directory, const std::string& output_file,
                     double timeout_seconds) {
  RunResult result;
  std::string command = Quoted(program);
  for (const std::string& argument : arguments) command += " " + Quoted(argument);

  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                          OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileA(output_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  // A job, so a timeout kills the checker with everything it started.
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || job == nullptr) {
    result.error = SystemError("cannot start " + program);
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (job != nullptr) CloseHandle(job);
    return result;
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // Its own process group: the judge's Ctrl-C reaches checkjudge, which
  // ends the checker itself.
  BOOL started = CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                                CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP, nullptr,
                                directory.c_str(), &startup, &process);
  CloseHandle(in);
  CloseHandle(out);
  if (!started) {
    result.error = SystemError("cannot run " + program);
    CloseHandle(job);
    return result;
  }
  AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);

  ULONGLONG start = GetTickCount64();
  for (;;) {
    if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) break;
    bool late = timeout_seconds > 0 &&
                static_cast<double>(GetTickCount64() - start) / 1000.0 > timeout_seconds;
    if (late || g_stop != 0) {
      TerminateJobObject(job, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
      result.timed_out = late;
      break;
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  TerminateJobObject(job, 1);  // anything it left running
  CloseHandle(process.hProcess);
  CloseHandle(job);
  if (result.timed_out || g_stop != 0) return result;
  if (code >= 0xC0000000u) {
    // An exception ended it, as a signal would on POSIX.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
    result.error = "the checker was ended by exception " + std::string(text);
    return result;
  }
  result.exited = true;
  result.exit_code = static_cast<int>(code);
  return result;
}

std::string FindProgram(const std::string& name) {
  if (name.find_first_of(kPathSeparators) != std::string::npos) return name;
  char self[MAX_PATH + 1] = {};
  DWORD size = GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (size > 0 && size < MAX_PATH) {
    std::string path(self, size);
    path = path.substr(0, path.find_last_of(kPathSeparators) + 1);
    for (const std::string& candidate : {path + name, path + name + ".exe"}) {
      if (IsFile(candidate)) return candidate;
    }
  }
  char found[MAX_PATH + 1] = {};
  DWORD length = SearchPathA(nullptr, name.c_str(), ".exe", sizeof found, found, nullptr);
  if (length > 0 && length < sizeof found) return std::string(found, length);
  return "";
}

std::string ReadWholeFile(const std::string& path) {
  std::string content;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return content;
  char block[1 << 16];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, block, sizeof block, &read, nullptr) || read == 0) break;
    content.append(block, read);
  }
  CloseHandle(file);
  return content;
}

bool WriteWholeFile(const std::string& path, const std::string& content) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAll(file, content.data(), content.size());
  return CloseHandle(file) && ok;
}

void RemoveRunDirectory(const std::string& directory) {
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

void CatchStopSignals() { SetConsoleCtrlHandler(OnStop, TRUE); }

int StopSignal() { return static_cast<int>(g_stop); }

}  // namespace checkjudge
