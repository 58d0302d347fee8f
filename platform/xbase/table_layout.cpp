/*
 * Translates between the header bytes of a table and a TableLayout. BuildLayout checks a caller's
 * field list, assigns offsets and writes the header; ParseLayout reads one back and refuses it
 * unless its parts agree. Both follow one order: prefix, one descriptor per field, the 0D
 * terminator, the backlink and, when some name does not fit a descriptor, the extension with the
 * full names. A change to the bytes on one side therefore needs the same change on the other.
 */
#include "platform/xbase/table_layout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <set>

#include "platform/os/bytes.h"
#include "platform/os/calendar.h"
#include "platform/os/codepage.h"

namespace platform::xbase {
namespace {

// The header extension that holds the full names: this mark, a 16-bit count, then for each
// field a 16-bit length and the name's bytes.
constexpr char kNamesMark[4] = {'L', 'N', 'M', '1'};
constexpr size_t kMaxNameLength = 255;
constexpr size_t kPlainNameLength = 10;

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether a descriptor can hold the name unchanged. Lower case fails too, so a field called "Name"
// is enough to bring in the extension, which keeps its spelling.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > kPlainNameLength) return false;
  if (name[0] < 'A' || name[0] > 'Z') return false;
  for (const char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// Upper-cases ASCII letters only, leaving both bytes of a double-byte character alone.
std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (size_t i = 0; i < folded.size(); ++i) {
    const auto c = static_cast<unsigned char>(folded[i]);
    if (platform::os::cp950::IsLeadByte(c)) {
      // The second byte of a double-byte character can have the value of an ASCII letter; folding
      // it would turn the character into another.
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      folded[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return folded;
}

// The descriptor name of a field whose full name lives in the extension: '_', its number, '_'
// and what fits of its ASCII letters and digits. It cannot equal a plain name, which begins
// with a letter, nor another such name, whose number differs.
std::string ShortName(std::string_view name, size_t number) {
  // Field 3 named "Customer Name" becomes "_3_CUSTOME". The header limit keeps the number to four
  // digits, so the prefix always fits within the ten characters.
  std::string result = "_" + std::to_string(number) + "_";
  for (size_t i = 0; i < name.size() && result.size() < kPlainNameLength; ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (platform::os::cp950::IsLeadByte(c)) {
      ++i;
    } else if (IsAsciiLetter(c) || (c >= '0' && c <= '9')) {
      result += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
  }
  return result.substr(0, kPlainNameLength);
}

// 'Z' is a kind only for callers: BuildLayout stores it as 'C' with the binary flag. The upper
// width of 65534 leaves one byte of the largest record for the deletion mark.
bool ValidKind(char type, uint32_t length, uint32_t decimals) {
  switch (type) {
    case 'C':
    case 'Z': return length >= 1 && length <= 65534 && decimals == 0;
    case 'N': return length >= 1 && length <= 20 && decimals < length;
    case 'D': return length == 8;
    case 'L': return length == 1;
    case 'I': return length == 4;
    default: return false;
  }
}

}  // namespace

// An exact match wins even when other names differ from it only in case. With fields "Name" and
// "NAME", asking for "NAME" finds the second, while "name" matches both and gives -1.
int TableLayout::Find(std::string_view name) const {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name == name) return static_cast<int>(i);
  }
  const std::string folded = FoldCase(name);
  int found = -1;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (FoldCase(fields[i].name) != folded) continue;
    if (found >= 0) return -1;
    found = static_cast<int>(i);
  }
  return found;
}

// Fills `layout` as it goes, so after e4data it may be half filled and must not be used.
int ParseLayout(std::span<const std::byte> bytes, TableLayout* layout) {
  platform::os::ByteReader header(bytes);
  if (header.U8() != 0x30) return e4data;
  header.Seek(8);
  layout->header_length = header.U16();
  layout->record_length = header.U16();
  header.Seek(28);
  layout->flags = header.U8();
  // From here on, positions below header_length are known to lie inside `bytes`, which the direct
  // reads below rely on.
  if (!header.ok() || bytes.size() < layout->header_length) return e4data;
  if (layout->header_length < kPrefixLength + kBacklinkLength + 1 || layout->record_length < 1)
    return e4data;
  layout->fields.clear();
  size_t position = kPrefixLength;
  // Byte 0 of a record is the deletion mark, so the first field starts at 1.
  uint32_t next_offset = 1;
  // The descriptors end at the 0D byte, not at a count from the header length: extension bytes
  // may follow the backlink.
  while (position < layout->header_length && static_cast<uint8_t>(bytes[position]) != 0x0D) {
    // Asks for room for this descriptor and also the terminator and backlink that must follow, so
    // the reads through `d` stay within the header.
    if (position + kDescriptorLength + 1 + kBacklinkLength > layout->header_length) return e4data;
    const std::byte* d = bytes.data() + position;
    FieldLayout field;
    const char* raw_name = reinterpret_cast<const char*>(d);
    // A name may fill all 11 bytes with no zero after it, hence the bounded length.
    field.name.assign(raw_name, strnlen(raw_name, 11));
    field.type = static_cast<char>(d[11]);
    field.offset = platform::os::LoadU32(d + 12);
    // Character fields use bytes 16 and 17 together as one width, so they can exceed 255; for the
    // other types byte 17 holds the decimals.
    if (field.type == 'C') {
      field.length = platform::os::LoadU16(d + 16);
    } else {
      field.length = static_cast<uint8_t>(d[16]);
      field.decimals = static_cast<uint8_t>(d[17]);
    }
    field.binary = (static_cast<uint8_t>(d[18]) & 4) != 0;
    // Fields must lie end to end, without gaps or overlaps. Widths 10 and 8 need offsets 1 and 11,
    // and a record length of 19.
    if (field.length == 0 || field.offset != next_offset) return e4data;
    next_offset += field.length;
    layout->fields.push_back(std::move(field));
    position += kDescriptorLength;
  }
  // The loop also stops when the header runs out; only a position still inside it means that the
  // terminator was found.
  if (position >= layout->header_length || next_offset != layout->record_length) return e4data;
  // Our extension, when present, right after the terminator and the backlink.
  const size_t extension = position + 1 + kBacklinkLength;
  // Six bytes are the mark and the count. Without the mark, the names from the descriptors stand.
  if (extension + 6 <= layout->header_length &&
      std::memcmp(bytes.data() + extension, kNamesMark, 4) == 0) {
    platform::os::ByteReader names(
        bytes.subspan(extension + 4, layout->header_length - extension - 4));
    if (names.U16() != layout->fields.size()) return e4data;
    for (FieldLayout& field : layout->fields) {
      const uint16_t length = names.U16();
      const auto name = names.Bytes(length);
      // Checked before the name is copied, since a length that runs past the header makes the
      // reader fail.
      if (!names.ok() || length == 0 || length > kMaxNameLength) return e4data;
      field.name.assign(reinterpret_cast<const char*>(name.data()), length);
    }
  }
  return 0;
}

// The list ends at an entry whose name is null; a null or empty list gives e4parm. `header` is
// assigned only on success, but `layout` is changed even when the call fails.
int BuildLayout(const FIELD4INFO* fields, bool has_index, TableLayout* layout,
                std::vector<std::byte>* header) {
  layout->fields.clear();
  // Kept in 64 bits so that the sum of many wide fields cannot wrap round before it is checked
  // against 65,535.
  uint64_t record_length = 1;
  bool plain = true;
  std::set<std::string> names;
  for (const FIELD4INFO* info = fields; info != nullptr && info->name != nullptr; ++info) {
    FieldLayout field;
    field.name = info->name;
    const char kind = static_cast<char>(info->type);
    if (field.name.empty() || field.name.size() > kMaxNameLength) return e4fieldName;
    // Only exact repeats are refused here; names that differ in case alone are accepted and kept
    // apart by the extension.
    if (!names.insert(field.name).second) return e4fieldName;
    if (!ValidKind(kind, info->len, info->dec)) return e4parm;
    field.type = kind == 'Z' ? 'C' : kind;
    field.binary = kind == 'Z';
    field.length = info->len;
    field.decimals = static_cast<uint8_t>(info->dec);
    field.offset = static_cast<uint32_t>(record_length);
    record_length += field.length;
    plain = plain && IsPlainName(field.name);
    layout->fields.push_back(std::move(field));
  }
  if (layout->fields.empty()) return e4parm;
  // Plain names must also differ ignoring case, as the descriptors hold them upper case.
  std::set<std::string> folded;
  for (const FieldLayout& field : layout->fields)
    plain = plain && folded.insert(FoldCase(field.name)).second;

  size_t extension = 0;
  if (!plain) {
    extension = 4 + 2;
    // Each name costs a 16-bit length and its bytes: names of 13 and 4 bytes make the extension 6
    // + 15 + 6 = 27 bytes.
    for (const FieldLayout& field : layout->fields) extension += 2 + field.name.size();
  }
  const uint64_t header_length =
      kPrefixLength + kDescriptorLength * layout->fields.size() + 1 + kBacklinkLength + extension;
  // Both lengths are stored in 16-bit header fields, so this must come before the narrowing casts
  // below.
  if (record_length > 65535 || header_length > 65535) return e4recordLen;
  layout->header_length = static_cast<uint32_t>(header_length);
  layout->record_length = static_cast<uint32_t>(record_length);
  layout->flags = has_index ? kHasIndexFlag : 0;

  platform::os::ByteWriter out;
  out.U8(0x30);
  // These three bytes are the date, which StampDate fills in once the header is complete.
  out.Zeros(3);
  out.U32(0);
  out.U16(static_cast<uint16_t>(header_length));
  out.U16(static_cast<uint16_t>(record_length));
  out.Zeros(16);
  // The writes before this one add up to 28 bytes, the position where ParseLayout looks for the
  // flags.
  out.U8(layout->flags);
  out.U8(0);
  out.Zeros(2);
  for (size_t i = 0; i < layout->fields.size(); ++i) {
    const FieldLayout& field = layout->fields[i];
    char name[11] = {};
    // One name that is not plain gives every field a short name, including the plain ones. Either
    // form has at most ten characters, so a zero always ends it within the 11 bytes.
    const std::string stored = plain ? field.name : ShortName(field.name, i + 1);
    std::copy(stored.begin(), stored.end(), name);
    out.Bytes(name, 11);
    out.U8(static_cast<uint8_t>(field.type));
    out.U32(field.offset);
    if (field.type == 'C') {
      out.U16(static_cast<uint16_t>(field.length));
    } else {
      out.U8(static_cast<uint8_t>(field.length));
      out.U8(field.decimals);
    }
    out.U8(field.binary ? 4 : 0);
    // Pads the descriptor to its 32 bytes: 11 + 1 + 4 + 2 + 1 + 13.
    out.Zeros(13);
  }
  out.U8(0x0D);
  out.Zeros(kBacklinkLength);
  if (!plain) {
    out.Bytes(kNamesMark, 4);
    out.U16(static_cast<uint16_t>(layout->fields.size()));
    for (const FieldLayout& field : layout->fields) {
      out.U16(static_cast<uint16_t>(field.name.size()));
      out.Text(field.name);
    }
  }
  *header = out.Take();
  StampDate(header->data());
  return 0;
}

// `header` must have at least four bytes, as the date takes bytes 1 to 3. The cached day and stamp
// belong to each thread, so they need no lock.
void StampDate(std::byte* header) {
  // Every change stamps the day: its date is worked out once a day, and a header that already
  // shows it is not written again, which would make its page dirty for nothing.
  thread_local int64_t stamped_day = INT64_MIN;
  thread_local std::array<std::byte, 3> stamp{};
  // Whole days since 1970 in UTC, so the date changes at midnight UTC and not at local midnight.
  const int64_t day = std::time(nullptr) / 86400;
  if (day != stamped_day) {
    const auto date = platform::os::CivilFromDays(day);
    stamp = {static_cast<std::byte>(date.year % 100), static_cast<std::byte>(date.month),
             static_cast<std::byte>(date.day)};
    stamped_day = day;
  }
  if (std::memcmp(header + 1, stamp.data(), stamp.size()) != 0)
    std::memcpy(header + 1, stamp.data(), stamp.size());
}

}  // namespace platform::xbase
