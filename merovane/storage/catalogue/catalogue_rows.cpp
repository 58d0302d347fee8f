// The stored forms of catalogue rows: building them, reading their fields, and the seek keys.
#include <cstdio>
#include <cstring>

#include "platform/os/bytes.h"
#include "platform/os/codepage.h"
#include "storage/catalogue/catalogue_layouts.h"
#include "storage/definition/mode_type.h"

namespace merovane {
namespace {

// Turns values into the fixed-width bytes of catalogue rows, reads them back, and packs the seek
// keys that find those rows. CatalogueRow takes each field's place and size from the layout table
// and refuses what does not fit; CatalogueText, CatalogueNumber and ParseCatalogueList work on
// bytes or text alone, without a layout. Rows and keys pad text through the same PutWide, so a
// packed key matches the text fields at the start of its row byte for byte. The name checks decide
// which texts may become names or class IDs at all.
void PutWide(char* out, std::u16string_view text, uint32_t characters) {
  auto* units = reinterpret_cast<std::byte*>(out);
  // Text beyond `characters` would be dropped silently, so callers compare lengths first. An empty
  // text blanks the whole field.
  for (uint32_t i = 0; i < characters; ++i)
    platform::os::StoreU16(units + 2 * i, i < text.size() ? text[i] : u' ');
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

bool IsCatalogueName(std::u16string_view name, uint32_t max_length) {
  // The empty test must come first, because back() below needs at least one character.
  if (name.empty() || name.size() > max_length || name == u"." || name == u"..") return false;
  // The registry keeps names without trailing blanks: "a " would be registered as "a".
  if (IsBlank(name.back())) return false;
  for (const char16_t c : name) {
    if (c == 0 || c == u'/' || c == u'\\') return false;
  }
  // Files are named in code page 950: a name that does not survive it would reach another file.
  bool lost = false;
  // The converted name is discarded; only the flag for lost characters matters.
  platform::os::cp950::ToNarrow(name, &lost);
  return !lost;
}

bool IsClassIDText(std::u16string_view class_id) {
  return !class_id.empty() && class_id.size() <= kMaxClassID &&
         class_id.find(char16_t{0}) == std::u16string_view::npos;
}

CatalogueRow::CatalogueRow(CatalogueTable table)
    : table_(table), bytes_(CatalogueRowLength(table)) {
  for (const CatalogueColumn& column : CatalogueColumns(table)) {
    if (column.mode == kModeText) {
      PutWide(bytes_.data() + column.offset, {}, column.act_len);
    } else {
      // The column's index in the layout, plus 1, is its field number. Subtracting pointers from
      // two calls works because both spans view the same static array.
      SetNumber(static_cast<uint32_t>(&column - CatalogueColumns(table).data()) + 1, 0);
    }
  }
}

const CatalogueColumn* CatalogueRow::Column(uint32_t field) const {
  const auto columns = CatalogueColumns(table_);
  // Field 0 and numbers past the last column give null, which the setters turn into false.
  return field >= 1 && field <= columns.size() ? &columns[field - 1] : nullptr;
}

bool CatalogueRow::SetText(uint32_t field, std::u16string_view text) {
  const CatalogueColumn* column = Column(field);
  if (column == nullptr || column->mode != kModeText || text.size() > column->act_len) return false;
  PutWide(bytes_.data() + column->offset, text, column->act_len);
  return true;
}

bool CatalogueRow::SetNumber(uint32_t field, int64_t value) {
  const CatalogueColumn* column = Column(field);
  if (column == nullptr || column->mode == kModeText || value < 0) return false;
  char text[32];
  const int digits = static_cast<int>(column->act_len) - 1;
  // The width in the format is a minimum, so a value that is too large shows up as a longer text.
  // For Col_Type, 7 gives "+07" and fits in 3 characters, while 100 gives "+100" and is refused
  // before the row is touched.
  const int length =
      std::snprintf(text, sizeof text, "+%0*lld", digits, static_cast<long long>(value));
  if (length != static_cast<int>(column->act_len)) return false;
  std::memcpy(bytes_.data() + column->offset, text, column->act_len);
  return true;
}

bool CatalogueRow::SetBytes(uint32_t field, std::span<const uint8_t> bytes) {
  const CatalogueColumn* column = Column(field);
  // The limit is in bytes, not characters: Value, with 200 characters, takes up to 400 bytes.
  if (column == nullptr || column->mode != kModeText || bytes.size() > column->width) return false;
  char* out = bytes_.data() + column->offset;
  // Blanking first keeps the tail of an earlier, longer value from staying behind a shorter one.
  PutWide(out, {}, column->act_len);
  if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
  return true;
}

// 1 and 3 give "1+3", and no numbers give a blank field. A negative number gives text such as
// "1+-3", which ParseCatalogueList answers with -1. A joined text longer than the field is refused
// by SetText.
bool CatalogueRow::SetList(uint32_t field, std::span<const int32_t> numbers) {
  std::u16string text;
  for (const int32_t number : numbers) {
    if (!text.empty()) text += u'+';
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%d", number);
    text.append(digits, digits + length);
  }
  return SetText(field, text);
}

std::u16string CatalogueText(const char* bytes, uint32_t width) {
  // Starts from whole 16-bit units, so an odd last byte would be ignored.
  std::u16string text(width / 2, u' ');
  const auto* units = reinterpret_cast<const std::byte*>(bytes);
  for (uint32_t i = 0; i < text.size(); ++i) text[i] = platform::os::LoadU16(units + 2 * i);
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return text;
}

bool CatalogueNumber(const char* bytes, uint32_t width, int64_t* value) {
  uint32_t at = 0;
  while (at < width && bytes[at] == ' ') ++at;
  bool negative = false;
  bool sign = false;
  if (at < width && (bytes[at] == '+' || bytes[at] == '-')) {
    sign = true;
    negative = bytes[at++] == '-';
  }
  int64_t number = 0;
  uint32_t digits = 0;
  for (; at < width && bytes[at] >= '0' && bytes[at] <= '9'; ++at, ++digits) {
    // Eighteen digits always fit in int64_t, so the sum below cannot overflow; leading zeros count
    // towards the limit.
    if (digits == 18) return false;
    number = number * 10 + (bytes[at] - '0');
  }
  while (at < width && bytes[at] == ' ') ++at;
  // Anything left after the trailing blanks, as in "12 3", is refused, and so is a sign without
  // digits. A field of blanks alone passes with 0. On false, *value is not written.
  if (at != width || (digits == 0 && sign)) return false;
  *value = negative ? -number : number;
  return true;
}

int32_t ParseCatalogueList(std::u16string_view list, std::span<uint32_t> numbers) {
  size_t at = 0;
  int32_t count = 0;
  while (at < list.size() && list[at] >= u'0' && list[at] <= u'9') {
    uint64_t number = 0;
    size_t digits = 0;
    for (; at < list.size() && list[at] >= u'0' && list[at] <= u'9'; ++at, ++digits)
      number = number * 10 + (list[at] - u'0');
    // A run of more than 10 digits may have wrapped `number`, but its digit count alone rejects
    // it. 2147483648 has 10 digits and fails the range test instead. Numbers stored before a
    // failure remain in the span, so the caller must check the result before using them.
    if (digits > 10 || number > INT32_MAX || static_cast<size_t>(count) == numbers.size())
      return -1;
    numbers[count++] = static_cast<uint32_t>(number);
    // Only one '+' is skipped: "1+3" and "1+3+" both give 2 numbers, while "1++3" stops at the
    // second '+' and gives -1 below.
    if (at < list.size() && list[at] == u'+') ++at;
  }
  for (; at < list.size(); ++at) {
    if (!IsBlank(list[at])) return -1;
  }
  return count;
}

uint32_t PackISAMDDFKeyRec(char** ppKey, int32_t iMode, const char16_t* pClassID,
                           uint32_t ulClassIDLen, int64_t llNumber) {
  if (ppKey == nullptr) return 0;
  *ppKey = nullptr;
  if (iMode < kKeyYelt || iMode > kKeyYeltKey || ulClassIDLen > kMaxClassID) return 0;
  if (pClassID == nullptr && ulClassIDLen > 0) return 0;
  // The largest number with ten digits; one more would overrun the 11 bytes kept for it.
  if (llNumber > 9999999999LL) return 0;
  const uint32_t length = iMode == kKeyYelt ? 2 * kMaxClassID : 2 * kMaxClassID + 11;
  // The key has no terminator and contains zero bytes, so it is usable only together with the
  // returned length.
  char* key = new char[length];
  PutWide(key, std::u16string_view(pClassID == nullptr ? u"" : pClassID, ulClassIDLen),
          kMaxClassID);
  if (iMode != kKeyYelt) {
    if (llNumber > 0) {
      char digits[16];
      // Number 12 becomes "00000000012", with a leading '0' where the row itself stores '+'. Only
      // the 11 digits are copied, not the terminator.
      std::snprintf(digits, sizeof digits, "0%010lld", static_cast<long long>(llNumber));
      std::memcpy(key + 2 * kMaxClassID, digits, 11);
    } else {
      // The padding pattern, below every digit.
      for (uint32_t i = 0; i < 11; ++i) key[2 * kMaxClassID + i] = (i % 2 == 0) ? ' ' : '\0';
    }
  }
  *ppKey = key;
  return length;
}

uint32_t PackSysTabKeyRec(char** ppKey, int32_t iMode, const char16_t* pFirst, uint32_t ulFirstLen,
                          const char16_t* pSecond, uint32_t ulSecondLen) {
  if (ppKey == nullptr) return 0;
  *ppKey = nullptr;
  if (iMode != kKeySysClassID && iMode != kKeySysDatabase) return 0;
  if (ulFirstLen > kMaxDatabaseName || (pFirst == nullptr && ulFirstLen > 0)) return 0;
  const bool two = iMode == kKeySysClassID;
  // The second text is checked only for SYSCLASSID; SYSDATABASE keys ignore it.
  if (two && (ulSecondLen > kMaxTableName || (pSecond == nullptr && ulSecondLen > 0))) return 0;
  const uint32_t length = two ? 2 * (kMaxDatabaseName + kMaxTableName) : 2 * kMaxDatabaseName;
  char* key = new char[length];
  PutWide(key, std::u16string_view(pFirst == nullptr ? u"" : pFirst, ulFirstLen), kMaxDatabaseName);
  if (two) {
    // The table name starts at byte 110 however short the database name is, just as TB does in a
    // SYSCLASSID row.
    PutWide(key + 2 * kMaxDatabaseName,
            std::u16string_view(pSecond == nullptr ? u"" : pSecond, ulSecondLen), kMaxTableName);
  }
  *ppKey = key;
  return length;
}

}  // namespace merovane
