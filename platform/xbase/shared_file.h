// A file mapped shared, read and written through its mapping.
//
// The mapping is a window larger than the file, so that a file that grows seldom needs a new
// one; only bytes below the known length are touched, since a page past the end of a file
// raises a signal. Growing goes through the file (pwrite or fallocate), never through the
// window, so that a full disk is an error code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/os/file.h"

namespace platform::xbase {

class SharedFile {
 public:
  int Open(const std::string& path, bool writable);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }

  platform::os::File& file() { return file_; }
  const std::string& path() const { return path_; }
  std::byte* data() const { return map_.data(); }
  uint64_t known_length() const { return length_; }

  // Makes [0, end) readable through data(): learns the file's length again and maps a larger
  // window when needed. Fails with ENODATA when the file is shorter than `end`. Bytes already
  // mapped cost no call: every read of a block asks.
  int Reach(uint64_t end) {
    if (end <= length_ && map_.IsMapped() && map_.size() >= end) return 0;
    return ReachFurther(end);
  }
  // Re-reads the file's length (a system call) and maps what it covers.
  int Refresh();
  // Writes at `offset` through the file, growing it, and maps what it now covers.
  int WriteGrow(uint64_t offset, const void* bytes, size_t count);
  // Gives the file real blocks up to `end` (fallocate) and maps them.
  int AllocateTo(uint64_t end);
  int Truncate(uint64_t length);
  int Sync();

 private:
  int ReachFurther(uint64_t end);
  int MapWindow(uint64_t needed);

  platform::os::File file_;
  platform::os::Mapping map_;
  std::string path_;
  uint64_t length_ = 0;
  bool writable_ = false;
};

}  // namespace platform::xbase
