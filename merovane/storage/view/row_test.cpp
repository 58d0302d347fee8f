/*
 * Decides whether a row meets view criteria by testing the stored bytes of its fields in place.
 * MatchCriteriaRow looks up each column's field and stops at the first column that fails.
 * ColumnHoldsOn needs only bytes and a length, so it serves a field in a row and the same bytes
 * inside an index key alike. Below it, ranges are joined by their links, and each range checks its
 * low value, high value, match pattern and exclusion in turn. Lengths, pattern readings and
 * numbers must already have been set by PrepareRange.
 */
#include "storage/view/row_test.h"

#include <bit>
#include <cstring>

#include "platform/os/bytes.h"
#include "query/query_records.h"

namespace merovane {
namespace {

namespace xb = platform::xbase;

// Wide texts in memory and wide fields on disk are both low byte first.
static_assert(std::endian::native == std::endian::little);

// The field of the row under test, read once.
struct FieldView {
  const char* bytes;
  uint32_t length;        // bytes
  DecimalText number;     // number columns
  bool number_ok = true;  // false when the field holds no readable number

  uint32_t units() const { return length / 2; }
  char16_t unit(uint32_t i) const {
    return platform::os::LoadU16(reinterpret_cast<const std::byte*>(bytes) + 2 * i);
  }
};

// Pattern characters that may stand past the end of the field without causing a mismatch.
bool IsPadding(char16_t c) { return c == u'?' || c == u' '; }

// The value's bytes against the field's, as signed bytes over the value's length; a value
// longer than the field is greater unless what lies past the field is blank.
int CompareBytes(const void* value, uint32_t length, const FieldView& field, bool wide) {
  const char* v = static_cast<const char*>(value);
  const uint32_t shared = length < field.length ? length : field.length;
  uint32_t i = 0;
  // Equal bytes go by eight at a time; the first that differs decides.
  for (uint64_t a = 0, b = 0; i + 8 <= shared; i += 8) {
    std::memcpy(&a, v + i, 8);
    std::memcpy(&b, field.bytes + i, 8);
    // Leaving before i advances lets the byte loop below find the differing byte. The two integers
    // can't give the order themselves, since their low byte is the first one in the text.
    if (a != b) break;
  }
  for (; i < shared; ++i) {
    // Signed order puts bytes from 0x80 up below ASCII. Wide texts are ordered by bytes too, low
    // byte first: U+0100 (00 01) comes before 'A' (41 00), because 00 is less than 41.
    const auto a = static_cast<signed char>(v[i]);
    const auto b = static_cast<signed char>(field.bytes[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  for (uint32_t i = shared; i < length; ++i) {
    // A wide blank is the byte pair 20 00, so even offsets must hold a space and odd ones a zero.
    const char blank = !wide || i % 2 == 0 ? ' ' : '\0';
    if (v[i] != blank) return 1;
  }
  // Field bytes past the value are not looked at, so the value "AB" counts as equal to a field
  // holding "ABCD".
  return 0;
}

// Compares a range's value with the field; `number` is its prepared form on number columns.
// False in *comparable when the field holds no number.
int CompareValue(const void* value, uint32_t length, const DecimalText* number, CriteriaField kind,
                 const FieldView& field, bool* comparable) {
  if (kind == CriteriaField::kNumber) {
    *comparable = field.number_ok;
    // The 0 for an unreadable number is not a result; callers must check *comparable before using
    // it.
    return field.number_ok ? CompareDecimalText(*number, field.number) : 0;
  }
  *comparable = true;
  return CompareBytes(value, length, field, kind == CriteriaField::kWide);
}

// Where `part` first occurs among the field's characters, or the field's length.
uint32_t FindWide(const char16_t* part, uint32_t length, const FieldView& field) {
  const uint32_t units = field.units();
  // Also keeps a part longer than the field out of the search. For a part that is not empty, the
  // field's length can't be a real position, so it can mean "not found".
  if (length > units) return units;
  for (uint32_t start = 0; start + length <= units; ++start) {
    uint32_t k = 0;
    while (k < length && field.unit(start + k) == part[k]) ++k;
    if (k == length) return start;
  }
  return units;
}

// Anchored at the start only: "AB" matches a field holding "ABCD", and '?' accepts whatever single
// character the field has there, a blank included.
bool WidePrefixMatches(const char16_t* text, uint32_t length, const FieldView& field) {
  const uint32_t units = field.units();
  for (uint32_t k = 0; k < length; ++k) {
    if (k >= units) {
      if (!IsPadding(text[k])) return false;
    } else if (text[k] != u'?' && text[k] != field.unit(k)) {
      return false;
    }
  }
  return true;
}

// Whether `part` stands just before the field's character `units`.
bool WideEndsAt(const char16_t* part, uint32_t length, uint32_t units, const FieldView& field) {
  // Must come first, or units - length below would wrap around.
  if (length > units) return false;
  for (uint32_t k = 0; k < length; ++k)
    if (field.unit(units - length + k) != part[k]) return false;
  return true;
}

// Trailing blanks are dropped on both sides, so "AB" is found at the end of a field holding "CAB"
// and padding. A part that is empty or all blanks shrinks to nothing and matches every field.
bool WideEndsWith(const char16_t* part, uint32_t length, const FieldView& field) {
  while (length > 0 && part[length - 1] == u' ') --length;
  uint32_t units = field.units();
  while (units > 0 && field.unit(units - 1) == u' ') --units;
  return WideEndsAt(part, length, units, field);
}

bool DigitsMatch(const char* text, uint32_t length, const FieldView& field) {
  for (uint32_t k = 0; k < length; ++k) {
    if (k >= field.length) {
      if (!IsPadding(static_cast<char16_t>(text[k]))) return false;
    } else if (text[k] == '?') {
      if (field.bytes[k] < '0' || field.bytes[k] > '9') return false;
    } else if (text[k] != field.bytes[k]) {
      return false;
    }
  }
  return true;
}

bool PatternMatches(const CBQRYPATTERN& pattern, const void* text, const DecimalText* number,
                    const FieldView& field) {
  // The offset steps over a leading '*'. Only the wide readings use this pointer; the digit
  // reading takes the text as it is.
  const char16_t* wide = static_cast<const char16_t*>(text) + pattern.ulOffset;
  switch (pattern.reading) {
    case PatternReading::kNone: return true;
    case PatternReading::kPrefix: return WidePrefixMatches(wide, pattern.ulLength, field);
    case PatternReading::kContains:
      // An empty part is settled first, because in an empty field FindWide would return 0, which
      // is also the field's length.
      return pattern.ulLength == 0 || FindWide(wide, pattern.ulLength, field) < field.units();
    case PatternReading::kEndsAtLast:
      // Padding counts here, unlike in kEndsWith: in a field of ten characters, "*AB?" needs "AB"
      // as the ninth and tenth.
      return WideEndsAt(wide, pattern.ulLength, field.units(), field);
    case PatternReading::kEndsWith: return WideEndsWith(wide, pattern.ulLength, field);
    case PatternReading::kEqualValue:
      // An unreadable number equals nothing, so a match pattern rejects it and an exclusion
      // pattern does not.
      return field.number_ok && CompareDecimalText(*number, field.number) == 0;
    case PatternReading::kDigits:
      return DigitsMatch(static_cast<const char*>(text), pattern.ulLength, field);
  }
  return false;
}

bool RangeHolds(const CBQRYRANGE& range, CriteriaField kind, const FieldView& field) {
  const CBQRYNUMBERS* numbers = range.pNumbers;
  bool comparable = true;
  if (range.pLowValue != nullptr) {
    const uint8_t flag = range.byCompFlag;
    // A low value takes part only under these four flags; under others it is ignored.
    if (flag == kCompareEqual || flag == kCompareBetween || flag == kCompareFrom ||
        flag == kCompareGreater) {
      // The sign tells where the bound stands against the field: a low value of 100 against a
      // field of 50 gives 1, which fails a between. A field of 100 gives 0, which passes a between
      // but fails a greater.
      const int c =
          CompareValue(range.pLowValue, range.ulLowLen,
                       numbers != nullptr ? &numbers->low : nullptr, kind, field, &comparable);
      if (!comparable) return false;
      if (flag == kCompareEqual && c != 0) return false;
      if ((flag == kCompareBetween || flag == kCompareFrom) && c > 0) return false;
      if (flag == kCompareGreater && c >= 0) return false;
    }
  }
  if (range.pHighValue != nullptr) {
    const uint8_t flag = range.byCompFlag;
    if (flag == kCompareBetween || flag == kCompareUpTo || flag == kCompareLess) {
      // The signs turn round for the upper bound: 200 against a field of 250 gives -1 and fails,
      // while a field of 200 gives 0 and fails only under kCompareLess.
      const int c =
          CompareValue(range.pHighValue, range.ulHighLen,
                       numbers != nullptr ? &numbers->high : nullptr, kind, field, &comparable);
      if (!comparable) return false;
      if ((flag == kCompareBetween || flag == kCompareUpTo) && c < 0) return false;
      if (flag == kCompareLess && c <= 0) return false;
    }
  }
  if (range.match.reading != PatternReading::kNone &&
      !PatternMatches(range.match, range.pMatchPattern,
                      numbers != nullptr ? &numbers->match : nullptr, field))
    return false;
  if (range.exclude.reading != PatternReading::kNone &&
      PatternMatches(range.exclude, range.pExclPattern,
                     numbers != nullptr ? &numbers->exclude : nullptr, field))
    return false;
  return true;
}

// Some group of and-linked ranges holds whole.
bool ColumnHolds(const CBQRYINFO& info, const FieldView& field) {
  bool group_holds = true;
  for (uint16_t r = 0; r < info.usRangeCount; ++r) {
    const CBQRYRANGE& range = info.pRange[r];
    // Once a range fails, the rest of its group is not tested, but the loop still reads their
    // links to find where the group ends.
    if (group_holds) group_holds = RangeHolds(range, info.field, field);
    // A range's link joins it to the next one, so links and, or, or over three ranges read as
    // (first and second) or third. The last range closes its group whatever its link says.
    const bool group_ends = range.byLink != kLinkAnd || r + 1 == info.usRangeCount;
    if (!group_ends) continue;
    if (group_holds) return true;
    group_holds = true;  // the next group starts afresh
  }
  // Reached after ranges only when no group held; a column without ranges sets no condition and
  // holds.
  return info.usRangeCount == 0;
}

}  // namespace

bool ColumnHoldsOn(const CBQRYINFO& info, const char* bytes, uint32_t length) {
  FieldView field{bytes, length, {}};
  // Parsed here once, so all ranges of the column share the reading. On other kinds number_ok
  // stays true and is not consulted.
  if (info.field == CriteriaField::kNumber)
    field.number_ok = ReadDecimalText(field.bytes, field.length, &field.number);
  return ColumnHolds(info, field);
}

bool MatchCriteriaRow(const CBQRYSTMT* pCriteria, RowFieldLookup lookup, const void* owner) {
  if (pCriteria == nullptr) return true;
  for (uint16_t i = 0; i < pCriteria->usColCount; ++i) {
    const CBQRYINFO& info = pCriteria->pQryInfo[i];
    // Criteria count columns from 0, the lookup counts fields from 1.
    xb::FIELD4* handle = lookup(owner, static_cast<uint32_t>(info.usColIndex) + 1);
    // A column without a field fails the row, and testing for null first keeps the handle from
    // being used.
    if (handle == nullptr || !ColumnHoldsOn(info, xb::f4ptr(handle), xb::f4len(handle)))
      return false;
  }
  return true;
}

}  // namespace merovane
