#include "platform/os/utf.h"

#include <cstdint>

namespace platform::os {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes the UTF-8 form of `c` at `out` and gives the end.
char* PutUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

char16_t* PutUtf16(char32_t c, char16_t* out) {
  if (c < 0x10000) {
    *out++ = static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
  return out;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text, bool* lost) {
  // Most texts are ASCII, a byte a unit; past the first unit that is not, the rest is written
  // in room for three bytes a unit (a pair of surrogates takes four for two) and cut after.
  std::string out(text.size(), '\0');
  size_t i = 0;
  for (; i < text.size() && text[i] < 0x80; ++i) out[i] = static_cast<char>(text[i]);
  bool replaced = false;
  if (i < text.size()) {
    out.resize(i + 3 * (text.size() - i));
    char* at = out.data() + i;
    for (; i < text.size(); ++i) {
      char32_t c = text[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
          text[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        c = kReplacement;
        replaced = true;
      }
      at = PutUtf8(c, at);
    }
    out.resize(static_cast<size_t>(at - out.data()));
  }
  if (lost != nullptr) *lost = replaced;
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text, bool* lost) {
  // No byte gives more than one unit: a pair of surrogates comes from four bytes.
  std::u16string out(text.size(), u'\0');
  char16_t* at = out.data();
  bool replaced = false;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      *at++ = static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    const int length = (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    char32_t c = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool good = length != 0 && i + length <= text.size();
    for (int k = 1; good && k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      good = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (good && (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) {
      good = false;
    }
    if (!good) {
      *at++ = static_cast<char16_t>(kReplacement);
      replaced = true;
      ++i;
      continue;
    }
    at = PutUtf16(c, at);
    i += length;
  }
  out.resize(static_cast<size_t>(at - out.data()));
  if (lost != nullptr) *lost = replaced;
  return out;
}

}  // namespace platform::os
