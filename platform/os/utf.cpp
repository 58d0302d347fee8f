#include "platform/os/utf.h"

#include <bit>
#include <cstdint>
#include <cstring>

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

// The ASCII units that `text` starts with, a byte each at `out`, and their count. Most texts are
// ASCII: they are taken four units a word while no unit of the word has a bit above the low 7,
// and the word's four low bytes are drawn together into four bytes.
size_t NarrowAscii(std::u16string_view text, char* out) {
  size_t i = 0;
  for (uint64_t word = 0; i + 4 <= text.size(); i += 4) {
    std::memcpy(&word, text.data() + i, 8);
    if ((word & 0xFF80FF80FF80FF80) != 0) break;
    word = (word | word >> 8) & 0x0000FFFF0000FFFF;  // two bytes side by side, twice
    const auto four = static_cast<uint32_t>(word | word >> 16);
    std::memcpy(out + i, &four, 4);
  }
  for (; i < text.size() && text[i] < 0x80; ++i) out[i] = static_cast<char>(text[i]);
  return i;
}

// The same the other way: the ASCII bytes that `text` starts with, four bytes a step spread
// over a word of four units.
size_t WidenAscii(std::string_view text, char16_t* out) {
  size_t i = 0;
  for (uint32_t four = 0; i + 4 <= text.size(); i += 4) {
    std::memcpy(&four, text.data() + i, 4);
    if ((four & 0x80808080) != 0) break;
    uint64_t word = four;
    word = (word | word << 16) & 0x0000FFFF0000FFFF;  // two bytes a 32-bit half
    word = (word | word << 8) & 0x00FF00FF00FF00FF;   // a byte a unit
    std::memcpy(out + i, &word, 8);
  }
  for (; i < text.size() && static_cast<uint8_t>(text[i]) < 0x80; ++i) out[i] = text[i];
  return i;
}
static_assert(std::endian::native == std::endian::little);  // the first unit lowest in a word

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text, bool* lost) {
  // Most texts are ASCII, a byte a unit; past the first unit that is not, the rest is written
  // in room for three bytes a unit (a pair of surrogates takes four for two) and cut after.
  std::string out(text.size(), '\0');
  size_t i = NarrowAscii(text, out.data());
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
  size_t i = WidenAscii(text, out.data());
  char16_t* at = out.data() + i;
  bool replaced = false;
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
