/*
 * Pairs an open file with a shared mapping of it and the length last learnt. Whatever lengthens
 * the file here stores the new length first and then has MapWindow check that the window still
 * covers it. Refresh picks up growth made elsewhere.
 */
#include "platform/xbase/shared_file.h"

#include <cerrno>
#include <span>

namespace platform::xbase {
namespace {

constexpr uint64_t kMinWindow = uint64_t{1} << 20;

// An empty file still gets a window of one megabyte. For 1,000,000 bytes, wanted is 2,298,576,
// which rounds up to three megabytes.
uint64_t WindowFor(uint64_t needed) {
  // A quarter more than needed, in whole megabytes: a growing table maps again only now and
  // then, and a window never costs memory until it is touched.
  const uint64_t wanted = needed + needed / 4 + kMinWindow;
  return (wanted + kMinWindow - 1) / kMinWindow * kMinWindow;
}

}  // namespace

int SharedFile::Open(const std::string& path, bool writable) {
  using platform::os::OpenMode;
  writable_ = writable;
  path_ = path;
  if (const int error =
          platform::os::File::Open(path, writable ? OpenMode::kReadWrite : OpenMode::kRead, &file_))
    return error;
  return Refresh();
}

void SharedFile::Close() {
  map_.Unmap();
  file_.Close();
  length_ = 0;
}

int SharedFile::MapWindow(uint64_t needed) {
  if (map_.IsMapped() && map_.size() >= needed) return 0;
  // Mapped aside first, so that a failure leaves the old window in use. After success data() may
  // give another address, so callers fetch it again.
  platform::os::Mapping fresh;
  if (const int error = platform::os::Mapping::Map(file_, WindowFor(needed), writable_, &fresh))
    return error;
  map_ = std::move(fresh);
  return 0;
}

int SharedFile::Refresh() {
  uint64_t size = 0;
  if (const int error = file_.Size(&size)) return error;
  length_ = size;
  return MapWindow(size);
}

int SharedFile::ReachFurther(uint64_t end) {
  if (const int error = Refresh()) return error;
  // The length is fresh here, so ENODATA means the file really ends before `end`.
  return end <= length_ ? 0 : ENODATA;
}

int SharedFile::WriteGrow(uint64_t offset, const void* bytes, size_t count) {
  if (const int error =
          file_.WriteAt(offset, std::span(static_cast<const std::byte*>(bytes), count)))
    return error;
  // A write that ends within the known length needs no new window.
  if (offset + count > length_) {
    length_ = offset + count;
    return MapWindow(length_);
  }
  return 0;
}

int SharedFile::AllocateTo(uint64_t end) {
  if (end <= length_) return 0;
  if (const int error = file_.Allocate(0, end)) return error;
  length_ = end;
  return MapWindow(end);
}

int SharedFile::Truncate(uint64_t length) {
  if (const int error = file_.Truncate(length)) return error;
  length_ = length;
  return 0;
}

int SharedFile::Sync() {
  if (map_.IsMapped() && length_ > 0) {
    if (const int error = map_.Sync(0, static_cast<size_t>(length_))) return error;
  }
  return file_.Sync();
}

}  // namespace platform::xbase
