/*
 * Serves file operations from strings kept by name, with a table that maps each open handle to a
 * name and a place. OpenRead and Create hand out the handles; the other operations look them up
 * and answer kBadHandle for one that is not open. The content is found by name at each call, so
 * two handles on one file see each other's writes while keeping separate places.
 */
#include "fuzz/memory_platform.h"

#include <algorithm>
#include <cstring>

namespace fuzz {

namespace {
constexpr chkio::FailureCode kBadHandle = 6;  // as an invalid handle reads
}  // namespace

chkio::FailureCode MemoryPlatform::OpenRead(const char* name,
                                            chkio::Handle* handle) {
  if (files.count(name) == 0) return 2;
  *handle = next_++;
  open_[*handle] = OpenFile{name, 0};
  return 0;
}

chkio::FailureCode MemoryPlatform::Create(const char* name, bool,
                                          chkio::Handle* handle) {
  // Creates the file or empties an existing one; handles already open on it stay open.
  files[name].clear();
  *handle = next_++;
  open_[*handle] = OpenFile{name, 0};
  return 0;
}

chkio::FailureCode MemoryPlatform::Read(chkio::Handle handle, void* buffer,
                                        size_t size, size_t* got) {
  auto file = open_.find(handle);
  if (file == open_.end()) return kBadHandle;
  const std::string& content = files[file->second.name];
  // Seek may have set a place past the end. Without the clamp the subtraction below would wrap;
  // with it, place 12 in a 10-byte file reads 0 bytes and succeeds.
  size_t place = std::min(file->second.place, content.size());
  *got = std::min({size, read_limit, content.size() - place});
  std::memcpy(buffer, content.data() + place, *got);
  file->second.place = place + *got;
  return 0;
}

chkio::FailureCode MemoryPlatform::ReadAt(chkio::Handle handle, int64_t offset,
                                          void* buffer, size_t size,
                                          size_t* got) {
  auto file = open_.find(handle);
  if (file == open_.end()) return kBadHandle;
  const std::string& content = files[file->second.name];
  // Leaves the handle's own place alone and does not apply `read_limit`.
  size_t place = std::min(static_cast<size_t>(offset), content.size());
  *got = std::min(size, content.size() - place);
  std::memcpy(buffer, content.data() + place, *got);
  return 0;
}

chkio::FailureCode MemoryPlatform::Write(chkio::Handle handle,
                                         const void* buffer, size_t size,
                                         size_t* put) {
  const char* bytes = static_cast<const char*>(buffer);
  *put = size;
  // Answered before the lookup, since standard output has no entry in the table.
  if (handle == chkio::kStandardOutput) {
    standard_output.append(bytes, size);
    return 0;
  }
  auto file = open_.find(handle);
  if (file == open_.end()) return kBadHandle;
  std::string& content = files[file->second.name];
  size_t place = file->second.place;
  // Grows the file but does not shorten it, filling any gap with zero bytes: 4 bytes at place 8 of
  // a 5-byte file make it 12 long, with bytes 5 to 7 zero.
  if (content.size() < place + size) content.resize(place + size);
  content.replace(place, size, bytes, size);
  file->second.place = place + size;
  return 0;
}

chkio::FailureCode MemoryPlatform::Seek(chkio::Handle handle, int64_t offset) {
  auto file = open_.find(handle);
  if (file == open_.end()) return kBadHandle;
  file->second.place = static_cast<size_t>(offset);
  return 0;
}

chkio::FailureCode MemoryPlatform::Close(chkio::Handle handle) {
  // A second Close of the same handle erases nothing and gives kBadHandle.
  return open_.erase(handle) == 1 ? 0 : kBadHandle;
}

}  // namespace fuzz
