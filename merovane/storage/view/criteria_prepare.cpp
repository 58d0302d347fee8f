// How each range of view criteria will be tested, worked out once when the criteria are made.
#include "storage/view/criteria_prepare.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "query/query_records.h"
#include "storage/definition/mode_type.h"

namespace merovane {
namespace {

uint32_t WideLength(const void* text) {
  const char16_t* wide = static_cast<const char16_t*>(text);
  uint32_t length = 0;
  while (wide[length] != u'\0') ++length;
  return length;
}

uint32_t NarrowLength(const void* text) {
  return static_cast<uint32_t>(std::strlen(static_cast<const char*>(text)));
}

// '*' leads: the text up to the next '*' or '?' counts, and what ends it says how.
CBQRYPATTERN ReadWidePattern(const char16_t* text, uint32_t length) {
  if (length == 0) return {};
  if (text[0] != u'*') {
    uint32_t prefix = 0;
    while (prefix < length && text[prefix] != u'*') ++prefix;
    return {PatternReading::kPrefix, 0, prefix};
  }
  uint32_t end = 1;
  while (end < length && text[end] != u'*' && text[end] != u'?') ++end;
  const PatternReading reading = end == length       ? PatternReading::kEndsWith
                                 : text[end] == u'*' ? PatternReading::kContains
                                                     : PatternReading::kEndsAtLast;
  return {reading, 1, end - 1};
}

CBQRYPATTERN ReadPattern(CriteriaField field, const void* text) {
  if (text == nullptr) return {};
  switch (field) {
    case CriteriaField::kWide:
      return ReadWidePattern(static_cast<const char16_t*>(text), WideLength(text));
    case CriteriaField::kNumber: return {PatternReading::kEqualValue, 0, 0};
    case CriteriaField::kBytes: return {PatternReading::kDigits, 0, NarrowLength(text)};
  }
  return {};
}

uint32_t CompareLength(CriteriaField field, const void* text) {
  if (text == nullptr) return 0;
  return field == CriteriaField::kWide ? WideLength(text) * 2 : NarrowLength(text);
}

// Lays the fixed-digit value out as a stored number; false when it is not ulFDec + ulBDec
// digits, the last of which may carry the negative mark.
bool LayOutFixedDigits(const char* value, char* out, uint32_t front, uint32_t back) {
  const size_t length = std::strlen(value);
  if (length != static_cast<size_t>(front) + back || length > kMaxNumberDigits || length == 0)
    return false;
  char digits[kMaxNumberDigits + 1];
  std::memcpy(digits, value, length + 1);
  const bool negative = static_cast<signed char>(digits[length - 1]) >= 'p';
  if (negative) digits[length - 1] = static_cast<char>(digits[length - 1] - 0x40);
  for (size_t i = 0; i < length; ++i)
    if (digits[i] < '0' || digits[i] > '9') return false;
  char* at = out;
  *at++ = negative ? '-' : '+';
  std::memcpy(at, digits, front);
  at += front;
  if (back > 0) {
    *at++ = '.';
    std::memcpy(at, digits + front, back);
    at += back;
  }
  *at = '\0';
  return true;
}

bool PrepareNumber(const void* text, uint32_t decimals, char* out, DecimalText* number) {
  if (text == nullptr) return true;
  const char* value = static_cast<const char*>(text);
  const size_t length = std::strlen(value);
  if (length < decimals) return false;
  if (!LayOutFixedDigits(value, out, static_cast<uint32_t>(length - decimals), decimals))
    return false;
  return ReadDecimalText(out, static_cast<uint32_t>(std::strlen(out)), number);
}

}  // namespace

CriteriaField CriteriaFieldOf(uint32_t mode_type) {
  const uint32_t plain = mode_type & ~kModeEncrypted;
  if (IsNumericMode(plain)) return CriteriaField::kNumber;
  // The query language gives binary columns no values, only empty conditions; were it to,
  // their 8-bit texts would meet the field's stored bytes as they are.
  if (plain == kModeDate || plain == kModeBinary) return CriteriaField::kBytes;
  return CriteriaField::kWide;  // text and period columns
}

bool PrepareRange(CriteriaField field, uint32_t decimals, CBQRYRANGE* range) {
  range->ulLowLen = CompareLength(field, range->pLowValue);
  range->ulHighLen = CompareLength(field, range->pHighValue);
  range->match = ReadPattern(field, range->pMatchPattern);
  range->exclude = ReadPattern(field, range->pExclPattern);
  if (field != CriteriaField::kNumber) return true;
  range->pNumbers = new (std::nothrow) CBQRYNUMBERS{};
  if (range->pNumbers == nullptr) return false;
  CBQRYNUMBERS& n = *range->pNumbers;
  return PrepareNumber(range->pLowValue, decimals, n.texts[0], &n.low) &&
         PrepareNumber(range->pHighValue, decimals, n.texts[1], &n.high) &&
         PrepareNumber(range->pMatchPattern, decimals, n.texts[2], &n.match) &&
         PrepareNumber(range->pExclPattern, decimals, n.texts[3], &n.exclude);
}

void ReleaseRange(CBQRYRANGE* range) {
  for (void* text :
       {range->pLowValue, range->pHighValue, range->pMatchPattern, range->pExclPattern})
    delete[] static_cast<char*>(text);
  delete range->pNumbers;
  *range = CBQRYRANGE{};
}

bool CBEINumFmt(const char* pEINum, char* pOut, uint32_t ulFDec, uint32_t ulBDec) {
  if (pEINum == nullptr || pOut == nullptr || ulFDec == 0) return false;
  return LayOutFixedDigits(pEINum, pOut, ulFDec, ulBDec);
}

}  // namespace merovane
