// Conversions between a field's bytes and the wide characters of a virtual record, shared by
// the table object's files. They allocate nothing.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/os/codepage.h"
#include "platform/xbase/engine.h"

namespace merovane::table_text {

// Widens `count` bytes of code page 950 into exactly `count` wide characters: ASCII byte for
// byte, other text converted and blank-filled to the width.
inline void WidenInto(const char* bytes, uint32_t count, char16_t* out) {
  bool ascii = true;
  for (uint32_t i = 0; i < count && ascii; ++i) ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
  if (!ascii) {
    size_t written =
        platform::os::cp950::ToWideInto(std::string_view(bytes, count), std::span(out, count));
    if (written == platform::os::cp950::kTooSmall) written = 0;
    for (size_t i = written; i < count; ++i) out[i] = u' ';
    return;
  }
  for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(bytes[i]);
}

// Narrows `count` wide characters into at most `room` bytes of code page 950; the bytes
// written. What does not fit is cut.
inline uint32_t NarrowInto(const char16_t* text, uint32_t count, char* out, uint32_t room) {
  bool ascii = true;
  for (uint32_t i = 0; i < count && ascii; ++i) ascii = text[i] < 0x80;
  if (ascii) {
    const uint32_t n = count < room ? count : room;
    for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<char>(text[i]);
    return n;
  }
  const size_t written =
      platform::os::cp950::ToNarrowInto(std::u16string_view(text, count), std::span(out, room));
  if (written != platform::os::cp950::kTooSmall) return static_cast<uint32_t>(written);
  // Too long for the field: keep the characters that fit whole.
  uint32_t used = 0;
  char pair[2];
  for (uint32_t i = 0; i < count; ++i) {
    const size_t n =
        platform::os::cp950::ToNarrowInto(std::u16string_view(text + i, 1), std::span(pair, 2));
    if (n == platform::os::cp950::kTooSmall || used + n > room) break;
    std::memcpy(out + used, pair, n);
    used += static_cast<uint32_t>(n);
  }
  return used;
}

// The engine's two answers to a refused duplicate key.
constexpr bool IsDuplicate(int result) {
  return result == platform::xbase::r4unique || result == platform::xbase::e4unique;
}

}  // namespace merovane::table_text
