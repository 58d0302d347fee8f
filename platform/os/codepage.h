// Code page 950: Big5 as Windows extends it, to and from UTF-16.
//
// A byte below 0x80 is itself. A lead byte 0x81-0xFE followed by a trail byte 0x40-0x7E or
// 0xA1-0xFE is one character. The tables are filled once from iconv's BIG5 and CP950
// converters, plus the user-defined areas that iconv lacks, 157 codes a row: FA40-FEFE from
// U+E000, 8E40-A0FE from U+E311, 8140-8DFE from U+EEB8.
//
// What cannot be converted becomes '?' (narrow) or U+003F (wide); *lost, when given, is set
// then, so that a caller can refuse a text that would not survive.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace platform::os::cp950 {

std::u16string ToWide(std::string_view narrow, bool* lost = nullptr);
std::string ToNarrow(std::u16string_view wide, bool* lost = nullptr);

// The same into a caller's buffer: the code units written, or kTooSmall when `out` cannot hold
// them all (its content is then unspecified; nothing is written beyond it).
inline constexpr size_t kTooSmall = static_cast<size_t>(-1);
size_t ToWideInto(std::string_view narrow, std::span<char16_t> out, bool* lost = nullptr);
size_t ToNarrowInto(std::u16string_view wide, std::span<char> out, bool* lost = nullptr);

// Decodes the character at narrow[*offset] and moves *offset past it (one or two bytes). 0 when
// it has none; U+0000 gives 0 as well. *offset must lie inside the text.
char16_t DecodeNext(std::string_view narrow, size_t* offset);

// The lengths the converted forms need, in code units.
size_t WideLength(std::string_view narrow);
size_t NarrowLength(std::u16string_view wide);

// True when `byte` opens a two-byte character.
constexpr bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// The bytes of the character at text[at]: two for a lead byte with a byte after it, else one.
// The second byte of a two-byte character may look like a letter, '\' or ']', and is neither.
constexpr size_t CharacterLength(std::string_view text, size_t at) {
  return IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// How many of the text's first bytes `room` bytes hold without cutting a character in two.
constexpr size_t FittingLength(std::string_view text, size_t room) {
  if (text.size() <= room) return text.size();
  size_t end = 0;
  while (end + CharacterLength(text, end) <= room) end += CharacterLength(text, end);
  return end;
}

}  // namespace platform::os::cp950
