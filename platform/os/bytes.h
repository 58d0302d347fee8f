// The one byte reader and writer of the project, for file headers, streams and packets.
//
// ByteReader never reads outside its span: a read past the end yields zero and clears ok(),
// which stays cleared, so a caller can read a whole record and check once. Integers are
// little-endian unless the name ends in BE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace platform::os {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::byte> bytes) : bytes_(bytes) {}
  ByteReader(const void* data, size_t size) : bytes_(static_cast<const std::byte*>(data), size) {}

  bool ok() const { return ok_; }
  size_t offset() const { return offset_; }
  size_t remaining() const { return ok_ ? bytes_.size() - offset_ : 0; }
  bool AtEnd() const { return offset_ >= bytes_.size(); }

  // Moves to an absolute offset; beyond the end clears ok().
  void Seek(size_t offset) {
    if (offset > bytes_.size())
      ok_ = false;
    else
      offset_ = offset;
  }
  void Skip(size_t count) { Take(count); }

  uint8_t U8() { return static_cast<uint8_t>(Unsigned(1, false)); }
  uint16_t U16() { return static_cast<uint16_t>(Unsigned(2, false)); }
  uint32_t U32() { return static_cast<uint32_t>(Unsigned(4, false)); }
  uint16_t U16BE() { return static_cast<uint16_t>(Unsigned(2, true)); }
  uint32_t U32BE() { return static_cast<uint32_t>(Unsigned(4, true)); }
  int32_t I32() { return static_cast<int32_t>(U32()); }

  // The next `count` bytes, or an empty span (and ok() cleared) when fewer remain.
  std::span<const std::byte> Bytes(size_t count) {
    const std::byte* start = Take(count);
    return start == nullptr ? std::span<const std::byte>() : std::span(start, count);
  }
  // Copies `count` bytes into `out`; zeros when fewer remain.
  void Copy(void* out, size_t count) {
    const std::byte* start = Take(count);
    if (start == nullptr)
      std::memset(out, 0, count);
    else
      std::memcpy(out, start, count);
  }

 private:
  const std::byte* Take(size_t count) {
    if (!ok_ || count > bytes_.size() - offset_) {
      ok_ = false;
      return nullptr;
    }
    const std::byte* start = bytes_.data() + offset_;
    offset_ += count;
    return start;
  }
  uint64_t Unsigned(size_t width, bool big_endian) {
    const std::byte* start = Take(width);
    if (start == nullptr) return 0;
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
      const auto byte = static_cast<uint64_t>(start[big_endian ? i : width - 1 - i]);
      value = (value << 8) | byte;
    }
    return value;
  }

  std::span<const std::byte> bytes_;
  size_t offset_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  void U8(uint8_t value) { bytes_.push_back(static_cast<std::byte>(value)); }
  void U16(uint16_t value) { Unsigned(value, 2, false); }
  void U32(uint32_t value) { Unsigned(value, 4, false); }
  void U16BE(uint16_t value) { Unsigned(value, 2, true); }
  void U32BE(uint32_t value) { Unsigned(value, 4, true); }
  void Bytes(const void* data, size_t count) {
    const auto* start = static_cast<const std::byte*>(data);
    bytes_.insert(bytes_.end(), start, start + count);
  }
  void Text(std::string_view text) { Bytes(text.data(), text.size()); }
  void Zeros(size_t count) { bytes_.insert(bytes_.end(), count, std::byte{0}); }

  const std::vector<std::byte>& bytes() const { return bytes_; }
  std::vector<std::byte> Take() { return std::move(bytes_); }
  size_t size() const { return bytes_.size(); }

 private:
  void Unsigned(uint64_t value, size_t width, bool big_endian) {
    for (size_t i = 0; i < width; ++i) {
      const size_t shift = 8 * (big_endian ? width - 1 - i : i);
      bytes_.push_back(static_cast<std::byte>((value >> shift) & 0xFF));
    }
  }

  std::vector<std::byte> bytes_;
};

// Fixed-offset access to a buffer that the caller has already bounds-checked as a whole.
inline uint16_t LoadU16(const std::byte* p) {
  return static_cast<uint16_t>(static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8);
}
inline uint32_t LoadU32(const std::byte* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t LoadU64(const std::byte* p) { return LoadU32(p) | uint64_t{LoadU32(p + 4)} << 32; }
inline uint32_t LoadU32BE(const std::byte* p) {
  return static_cast<uint32_t>(p[3]) | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[0]) << 24;
}
inline void StoreU16(std::byte* p, uint16_t v) {
  p[0] = static_cast<std::byte>(v);
  p[1] = static_cast<std::byte>(v >> 8);
}
inline void StoreU32(std::byte* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::byte>(v >> (8 * i));
}
inline void StoreU32BE(std::byte* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[3 - i] = static_cast<std::byte>(v >> (8 * i));
}

}  // namespace platform::os
