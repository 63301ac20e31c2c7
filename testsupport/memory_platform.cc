/*
 * Carries out the checkers' file operations on strings kept in maps. A handle leads through
 * `open_` to a file's name and a position, and the content is looked up by that name at each
 * access, so a change made by the hook shows in the next read. File operations take the one mutex
 * and then call Operation, which runs the hook before the work starts. RunInMemory installs such a
 * platform around a body and turns the exception thrown by Exit into an exit code.
 */
#include "testsupport/memory_platform.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace testsupport {

namespace {
constexpr chkio::FailureCode kBadHandle = 6;  // as an invalid handle reads
}  // namespace

// Callers hold the mutex, so operations of other threads wait while the hook runs. The first
// operation passes 0, as the count rises only afterwards.
void MemoryPlatform::Operation() {
  if (before_operation) before_operation(operations_);
  ++operations_;
}

chkio::FailureCode MemoryPlatform::OpenRead(const char* name,
                                            chkio::Handle* handle) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Operation();
  if (files.count(name) == 0) return 2;
  *handle = next_++;
  open_[*handle] = OpenFile{name, 0};
  return 0;
}

chkio::FailureCode MemoryPlatform::Create(const char* name, bool,
                                          chkio::Handle* handle) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Operation();
  // Makes the file or empties an existing one; handles already open on the name see the emptied
  // content.
  files[name].clear();
  *handle = next_++;
  open_[*handle] = OpenFile{name, 0};
  return 0;
}

chkio::FailureCode MemoryPlatform::CreateTemporary(const char* prefix,
                                                   chkio::Handle* handle,
                                                   char (&name)[chkio::kNameSize]) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Operation();
  // The number goes up even when the call then fails, so a retry with the same prefix gets a new
  // name: "out.tmp1", then "out.tmp2".
  std::string made = std::string(prefix) + ".tmp" + std::to_string(++temporaries_);
  // A length equal to kNameSize is refused too, since the terminating zero needs a place.
  if (made.size() >= chkio::kNameSize || files.count(made) != 0) return 5;
  std::memcpy(name, made.c_str(), made.size() + 1);
  files[made].clear();
  *handle = next_++;
  open_[*handle] = OpenFile{made, 0};
  return 0;
}

chkio::FailureCode MemoryPlatform::Replace(const char* from, const char* to) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Operation();
  auto file = files.find(from);
  if (file == files.end()) return 2;
  // The content is taken out before the entry is erased, so replacing a file by itself keeps it.
  std::string content = std::move(file->second);
  files.erase(file);
  files[to] = std::move(content);
  // Handles find content by name, so those open on the old name must follow the rename.
  for (auto& [handle, open] : open_) {
    if (open.name == from) open.name = to;
  }
  return 0;
}

chkio::FailureCode MemoryPlatform::Remove(const char* name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Operation();
  return files.erase(name) == 1 ? 0 : 2;
}

chkio::FailureCode MemoryPlatform::Read(chkio::Handle handle, void* buffer,
                                        size_t size, size_t* got) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Operation();
  auto file = open_.find(handle);
  if (file == open_.end()) return kBadHandle;
  const std::string& content = Content(file->second);
  // The file may have shrunk since the last read. With the position at 8 and 5 bytes left in the
  // file, place becomes 5 and the read gives 0 bytes; unclamped, the subtraction below would wrap
  // around.
  size_t place = std::min(file->second.place, content.size());
  *got = std::min({size, read_limit, content.size() - place});
  std::memcpy(buffer, content.data() + place, *got);
  file->second.place = place + *got;
  return 0;
}

chkio::FailureCode MemoryPlatform::ReadAt(chkio::Handle handle, int64_t offset,
                                          void* buffer, size_t size,
                                          size_t* got) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Operation();
  auto file = open_.find(handle);
  if (file == open_.end()) return kBadHandle;
  const std::string& content = Content(file->second);
  size_t place = std::min(static_cast<size_t>(offset), content.size());
  *got = std::min(size, content.size() - place);
  std::memcpy(buffer, content.data() + place, *got);
  return 0;
}

chkio::FailureCode MemoryPlatform::Write(chkio::Handle handle,
                                         const void* buffer, size_t size,
                                         size_t* put) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Operation();
  const char* bytes = static_cast<const char*>(buffer);
  *put = size;
  // Standard output has no entry in `open_` and does not count towards the capacity.
  if (handle == chkio::kStandardOutput) {
    standard_output.append(bytes, size);
    return 0;
  }
  auto file = open_.find(handle);
  if (file == open_.end()) return kBadHandle;
  chkio::FailureCode code = Put(file->second, file->second.place, bytes, size, put);
  // Moves on by what was really put, so after a short write the position is just behind the last
  // byte stored.
  file->second.place += *put;
  return code;
}

chkio::FailureCode MemoryPlatform::WriteAt(chkio::Handle handle, int64_t offset,
                                           const void* buffer, size_t size, size_t* put) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Operation();
  auto file = open_.find(handle);
  if (file == open_.end()) return kBadHandle;
  return Put(file->second, static_cast<size_t>(offset), static_cast<const char*>(buffer), size,
             put);
}

// A name not in the map gets a new empty entry, so a handle whose file was removed finds an empty
// file.
std::string& MemoryPlatform::Content(const OpenFile& file) {
  return file.scratch ? scratch_files_[file.name] : files[file.name];
}

// Only growth uses up room; overwriting is free. With capacity 10, this file at 3 bytes and others
// at 4, room is 3. Writing 8 bytes at place 2 would grow the file by 7, so 3 + 3 - 2 = 4 bytes are
// put, the file ends at 6 and the result is 101.
chkio::FailureCode MemoryPlatform::Put(OpenFile& file, size_t place, const char* bytes,
                                       size_t size, size_t* put) {
  std::string& content = Content(file);
  size_t used = 0;
  for (const auto& [name, held] : files) used += held.size();
  for (const auto& [name, held] : scratch_files_) used += held.size();
  size_t grows = place + size > content.size() ? place + size - content.size() : 0;
  size_t room = capacity > used ? capacity - used : 0;
  *put = size;
  // What fits: the file may reach its size and the room left, from `place` on.
  if (grows > room) *put = content.size() + room > place ? content.size() + room - place : 0;
  *put = std::min(*put, size);
  // A write starting past the end fills the gap with zero bytes.
  if (content.size() < place + *put) content.resize(place + *put);
  content.replace(place, *put, bytes, *put);
  // Summed after the write, over all scratch files together, so the peak counts only bytes really
  // stored.
  if (file.scratch) {
    size_t scratch_used = 0;
    for (const auto& [name, held] : scratch_files_) scratch_used += held.size();
    scratch_peak = std::max(scratch_peak, scratch_used);
  }
  return *put < size ? 101 : 0;
}

chkio::Handle MemoryPlatform::OpenScratch(const char*) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Without scratch files the call is not counted and the hook does not run.
  if (!scratch) return -1;
  Operation();
  std::string name = "scratch " + std::to_string(++scratches_);
  scratch_files_[name].clear();
  chkio::Handle handle = next_++;
  open_[handle] = OpenFile{name, 0, true};
  return handle;
}

// The thread object lives on the heap until JoinThread deletes it, so each started thread must be
// joined exactly once.
bool MemoryPlatform::StartThread(void (*body)(void*), void* context, Thread* thread) {
  if (!threads) return false;
  *thread = new std::thread(body, context);
  return true;
}

// Takes no lock: the thread being joined may still need the mutex to finish its operations.
void MemoryPlatform::JoinThread(Thread thread) {
  auto* made = static_cast<std::thread*>(thread);
  made->join();
  delete made;
}

chkio::FailureCode MemoryPlatform::Close(chkio::Handle handle) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Operation();
  auto file = open_.find(handle);
  if (file == open_.end()) return kBadHandle;
  if (file->second.scratch) scratch_files_.erase(file->second.name);  // a file with no name goes
  open_.erase(file);
  return 0;
}

// Returns -1 when `body` returns without ending the program. Exit must be called on the thread
// running `body`, because an exception that leaves a std::thread's function terminates the
// process.
int RunInMemory(chkio::Platform& platform, const std::function<void()>& body) {
  chkio::Platform* before = chkio::SetPlatform(&platform);
  int exit_code = -1;
  try {
    body();
  } catch (const ProgramEnded& ended) {
    exit_code = ended.exit_code;
  }
  chkio::SetPlatform(before);
  return exit_code;
}

}  // namespace testsupport
