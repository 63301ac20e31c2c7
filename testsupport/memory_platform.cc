#include "testsupport/memory_platform.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

namespace {
constexpr chkio::FailureCode kBadHandle = 6;  // as an invalid handle reads
}  // namespace

void MemoryPlatform::Operation() {
  if (before_operation) before_operation(operations_);
  ++operations_;
}

chkio::FailureCode MemoryPlatform::OpenRead(const char* name,
                                            chkio::Handle* handle) {
  Operation();
  if (files.count(name) == 0) return 2;
  *handle = next_++;
  open_[*handle] = OpenFile{name, 0};
  return 0;
}

chkio::FailureCode MemoryPlatform::Create(const char* name, bool,
                                          chkio::Handle* handle) {
  Operation();
  files[name].clear();
  *handle = next_++;
  open_[*handle] = OpenFile{name, 0};
  return 0;
}

chkio::FailureCode MemoryPlatform::CreateTemporary(const char* prefix,
                                                   chkio::Handle* handle,
                                                   char (&name)[chkio::kNameSize]) {
  Operation();
  std::string made = std::string(prefix) + ".tmp" + std::to_string(++temporaries_);
  if (made.size() >= chkio::kNameSize || files.count(made) != 0) return 5;
  std::memcpy(name, made.c_str(), made.size() + 1);
  files[made].clear();
  *handle = next_++;
  open_[*handle] = OpenFile{made, 0};
  return 0;
}

chkio::FailureCode MemoryPlatform::Replace(const char* from, const char* to) {
  Operation();
  auto file = files.find(from);
  if (file == files.end()) return 2;
  std::string content = std::move(file->second);
  files.erase(file);
  files[to] = std::move(content);
  for (auto& [handle, open] : open_) {
    if (open.name == from) open.name = to;
  }
  return 0;
}

chkio::FailureCode MemoryPlatform::Remove(const char* name) {
  Operation();
  return files.erase(name) == 1 ? 0 : 2;
}

chkio::FailureCode MemoryPlatform::Read(chkio::Handle handle, void* buffer,
                                        size_t size, size_t* got) {
  Operation();
  auto file = open_.find(handle);
  if (file == open_.end()) return kBadHandle;
  const std::string& content = files[file->second.name];
  size_t place = std::min(file->second.place, content.size());
  *got = std::min({size, read_limit, content.size() - place});
  std::memcpy(buffer, content.data() + place, *got);
  file->second.place = place + *got;
  return 0;
}

chkio::FailureCode MemoryPlatform::ReadAt(chkio::Handle handle, int64_t offset,
                                          void* buffer, size_t size,
                                          size_t* got) {
  Operation();
  auto file = open_.find(handle);
  if (file == open_.end()) return kBadHandle;
  const std::string& content = files[file->second.name];
  size_t place = std::min(static_cast<size_t>(offset), content.size());
  *got = std::min(size, content.size() - place);
  std::memcpy(buffer, content.data() + place, *got);
  return 0;
}

chkio::FailureCode MemoryPlatform::Write(chkio::Handle handle,
                                         const void* buffer, size_t size,
                                         size_t* put) {
  Operation();
  const char* bytes = static_cast<const char*>(buffer);
  *put = size;
  if (handle == chkio::kStandardOutput) {
    standard_output.append(bytes, size);
    return 0;
  }
  auto file = open_.find(handle);
  if (file == open_.end()) return kBadHandle;
  std::string& content = files[file->second.name];
  size_t place = file->second.place;
  if (content.size() < place + size) content.resize(place + size);
  content.replace(place, size, bytes, size);
  file->second.place = place + size;
  return 0;
}

chkio::FailureCode MemoryPlatform::Close(chkio::Handle handle) {
  Operation();
  return open_.erase(handle) == 1 ? 0 : kBadHandle;
}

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
