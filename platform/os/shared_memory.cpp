#include "platform/os/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/os/holders.h"

namespace platform::os {
namespace {

// The object's content: the cell, then the full name that it belongs to.
constexpr off_t kNameLengthOffset = 4;
constexpr off_t kNameOffset = 8;

// The longest file name in the shared-memory file system.
constexpr size_t kNameMax = 255;

bool IsPlain(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
         (unit >= u'0' && unit <= u'9') || unit == u'-' || unit == u'.';
}

void AppendHex(std::string* out, uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *out += kDigits[(value >> shift) & 15];
}

// FNV-1a over the name's UTF-16 units, little-endian, in 128 bits.
unsigned __int128 NameHash(std::u16string_view name) {
  const unsigned __int128 prime = (static_cast<unsigned __int128>(1) << 88) + 0x13B;
  unsigned __int128 hash =
      (static_cast<unsigned __int128>(0x6c62272e07bb0142ULL) << 64) | 0x62b821756295c58dULL;
  for (const char16_t unit : name) {
    hash = (hash ^ (unit & 0xFF)) * prime;
    hash = (hash ^ (unit >> 8)) * prime;
  }
  return hash;
}

// "/kestrion-cell-<uid>-" and the name spelled out: letters, digits, '-' and '.' as they are,
// every other unit as '_' and four hex digits. A name whose spelling does not fit becomes '~'
// and its hash, which no spelling can start with.
std::string ObjectName(std::u16string_view name) {
  std::string object = "/kestrion-cell-" + std::to_string(geteuid()) + "-";
  std::string spelled;
  for (const char16_t unit : name) {
    if (IsPlain(unit)) {
      spelled += static_cast<char>(unit);
    } else {
      spelled += '_';
      AppendHex(&spelled, unit, 4);
    }
  }
  if (object.size() - 1 + spelled.size() <= kNameMax) return object + spelled;
  const unsigned __int128 hash = NameHash(name);
  object += '~';
  AppendHex(&object, static_cast<uint64_t>(hash >> 64), 16);
  AppendHex(&object, static_cast<uint64_t>(hash), 16);
  return object;
}

Error ReadExact(int fd, void* out, size_t length, off_t offset) {
  auto* bytes = static_cast<char*>(out);
  while (length > 0) {
    ssize_t got = 0;
    if (const Error error = CheckedCall([&] { return got = pread(fd, bytes, length, offset); })) {
      return error;
    }
    if (got == 0) return ENODATA;
    bytes += got;
    length -= static_cast<size_t>(got);
    offset += got;
  }
  return kOk;
}

Error WriteExact(int fd, const void* data, size_t length, off_t offset) {
  const auto* bytes = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t put = 0;
    if (const Error error = CheckedCall([&] { return put = pwrite(fd, bytes, length, offset); })) {
      return error;
    }
    bytes += put;
    length -= static_cast<size_t>(put);
    offset += put;
  }
  return kOk;
}

// Whether the live object behind the descriptor belongs to `name`; a different name only
// arrives here through a hash collision.
Error CheckName(int fd, std::u16string_view name, bool* same) {
  *same = false;
  uint32_t length = 0;
  Error error = ReadExact(fd, &length, sizeof length, kNameLengthOffset);
  if (error == ENODATA) return kOk;
  if (error != kOk || length != name.size()) return error;
  std::u16string stored(length, u'\0');
  error = ReadExact(fd, stored.data(), length * sizeof(char16_t), kNameOffset);
  if (error == ENODATA) return kOk;
  *same = error == kOk && stored == name;
  return error;
}

// Starts the object afresh: a zero cell and the name. Writing the cell's page rather than
// growing the file over it makes a full file system an error here, not a signal later.
Error Reset(int fd, std::u16string_view name) {
  if (const Error error = CheckedCall([&] { return ftruncate(fd, 0); })) return error;
  std::string content(kNameOffset + name.size() * sizeof(char16_t), '\0');
  const auto length = static_cast<uint32_t>(name.size());
  std::memcpy(content.data() + kNameLengthOffset, &length, sizeof length);
  std::memcpy(content.data() + kNameOffset, name.data(), name.size() * sizeof(char16_t));
  return WriteExact(fd, content.data(), content.size(), 0);
}

Error MapCell(int fd, int32_t** value) {
  void* address = MAP_FAILED;
  const int flags = fd < 0 ? MAP_SHARED | MAP_ANONYMOUS : MAP_SHARED;
  const Error error = CheckedCall([&] {
    address = mmap(nullptr, sizeof(int32_t), PROT_READ | PROT_WRITE, flags, fd, 0);
    return address == MAP_FAILED ? -1 : 0;
  });
  if (error == kOk) *value = static_cast<int32_t*>(address);
  return error;
}

Error OpenNamed(const std::string& object, std::u16string_view name, CellOpening how, int* fd_out,
                int32_t** value) {
  HolderEntry entry;
  Error error = HolderEntry::Enter(object, how != CellOpening::kOpenExisting,
                                   HolderEntry::Seam::kThrough, &entry);
  if (error != kOk) return error;
  // The name is the user's own: a look-alike from someone else is refused, never shared.
  const struct stat& status = entry.status();
  if (!S_ISREG(status.st_mode) || status.st_uid != geteuid() || (status.st_mode & 077) != 0) {
    return EACCES;
  }
  const int fd = entry.fd();
  if (!entry.alone()) {
    if (how == CellOpening::kCreateNew) return EEXIST;
    bool same = false;
    if ((error = CheckName(fd, name, &same)) != kOk) return error;
    if (!same) return EEXIST;
  } else if (how == CellOpening::kOpenExisting) {
    entry.Remove();  // Its last holder died without removing it.
    return ENOENT;
  } else {
    error = Reset(fd, name);
  }
  if (error == kOk) error = entry.Hold();
  if (error == kOk) error = MapCell(fd, value);
  if (error != kOk) {
    if (entry.alone()) entry.Remove();
    return error;
  }
  *fd_out = entry.Finish();
  return kOk;
}

}  // namespace

SharedCell::~SharedCell() { Close(); }

SharedCell::SharedCell(SharedCell&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      value_(std::exchange(other.value_, nullptr)),
      object_name_(std::move(other.object_name_)) {}

SharedCell& SharedCell::operator=(SharedCell&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    value_ = std::exchange(other.value_, nullptr);
    object_name_ = std::move(other.object_name_);
  }
  return *this;
}

Error SharedCell::Open(std::u16string_view name, CellOpening how, SharedCell* cell) {
  cell->Close();
  if (name.empty()) {
    if (how == CellOpening::kOpenExisting) return EINVAL;
    return MapCell(-1, &cell->value_);
  }
  std::string object = ObjectName(name);
  const Error error = OpenNamed(object, name, how, &cell->fd_, &cell->value_);
  if (error == kOk) cell->object_name_ = std::move(object);
  return error;
}

Error SharedCell::Close() {
  if (!IsOpen()) return kOk;
  munmap(std::exchange(value_, nullptr), sizeof(int32_t));
  if (fd_ < 0) return kOk;
  const std::string object = std::move(object_name_);
  object_name_.clear();
  return LeaveHolders(std::exchange(fd_, -1), object);
}

}  // namespace platform::os
