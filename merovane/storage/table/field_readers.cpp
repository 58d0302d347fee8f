// Typed readers of the current row's fields, field and key descriptions, and the operations
// that do nothing.
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/text/codepage.h"
#include "platform/os/codepage.h"
#include "platform/xbase/engine.h"
#include "storage/table/codebase_tb.h"
#include "storage/table/table_text.h"

namespace merovane {

using namespace platform::xbase;

namespace {

// The number of `count` digits at `text`; a character that is not a digit counts as 0.
int32_t Digits(const char* text, uint32_t count) {
  // Blanks count as 0 too, so " 7" gives 7 and a blank field gives 0. The callers pass at most
  // four digits, far from overflowing.
  int32_t value = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const char c = text[i];
    value = value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
  }
  return value;
}

}  // namespace

// Field numbers start at 1, so 0 is refused before the subtraction could wrap. The readers call
// this first in their checks, as *field is set only on success.
int32_t CodeBaseTB::FieldOf(uint32_t ulFieldNo, FIELD4** field) const {
  if (fields_.empty() || ulFieldNo == 0 || ulFieldNo > field_count_) return kTbFail;
  *field = fields_[ulFieldNo - 1];
  return kTbOk;
}

// ulBufLen counts wide characters while the field's length is in bytes: a 20-byte field needs a
// buffer of 10. No terminator is added.
int32_t CodeBaseTB::ReadTCharField(uint32_t ulFieldNo, char16_t* pBuf, uint32_t ulBufLen) {
  FIELD4* field = nullptr;
  if (FieldOf(ulFieldNo, &field) != 0 || pBuf == nullptr) return kTbFail;
  if (f4type(field) != 'Z') return kTbWrongKind;
  if (f4len(field) > 2 * ulBufLen) return kTbShortBuffer;
  std::memcpy(pBuf, f4ptr(field), f4len(field));
  return kTbOk;
}

int32_t CodeBaseTB::ReadPeriodField(uint32_t ulFieldNo, int32_t* plYear, int32_t* plPeriod) {
  FIELD4* field = nullptr;
  if (FieldOf(ulFieldNo, &field) != 0 || plYear == nullptr || plPeriod == nullptr) return kTbFail;
  // Text and binary fields are 'Z' as well, so the width of 12 bytes is what marks a period:
  // "202403" gives year 2024 and period 3.
  if (f4type(field) != 'Z' || f4len(field) != 12) return kTbWrongKind;
  // Six UTF-16 digits: the low byte of each is the digit.
  const char* bytes = f4ptr(field);
  char digits[6];
  for (int i = 0; i < 6; ++i) digits[i] = bytes[2 * i];
  *plYear = Digits(digits, 4);
  *plPeriod = Digits(digits + 4, 2);
  return kTbOk;
}

int32_t CodeBaseTB::ReadNumField(uint32_t ulFieldNo, char16_t* pBuf, uint32_t ulBufLen) {
  FIELD4* field = nullptr;
  if (FieldOf(ulFieldNo, &field) != 0 || pBuf == nullptr) return kTbFail;
  if (f4type(field) != 'N') return kTbWrongKind;
  const uint32_t width = f4len(field);
  if (width > ulBufLen) return kTbShortBuffer;
  table_text::WidenInto(f4ptr(field), width, pBuf);
  // The terminator is written only if there is room: a field of 10 fills a buffer of 10 without
  // one, and a buffer of 11 gets it.
  if (width < ulBufLen) pBuf[width] = u'\0';
  return kTbOk;
}

// The first eight characters, the date, are required. Time parts beyond the field's width come
// back as 0, and a part cut in half is read from the one digit it has.
int32_t CodeBaseTB::ReadDateField(uint32_t ulFieldNo, int32_t* plYear, int32_t* plMonth,
                                  int32_t* plDay, int32_t* plHour, int32_t* plMinute,
                                  int32_t* plSecond, int32_t* plMilli) {
  FIELD4* field = nullptr;
  if (FieldOf(ulFieldNo, &field) != 0 || plYear == nullptr || plMonth == nullptr ||
      plDay == nullptr || plHour == nullptr || plMinute == nullptr || plSecond == nullptr ||
      plMilli == nullptr)
    return kTbFail;
  const uint32_t width = f4len(field);
  if (f4type(field) != 'C' || width < 8) return kTbWrongKind;
  // This points into the row's buffer, where the next field's bytes may follow directly, so every
  // later read is bounded by width.
  const char* text = f4ptr(field);
  *plYear = Digits(text, 4);
  *plMonth = Digits(text + 4, 2);
  *plDay = Digits(text + 6, 2);
  *plHour = width > 8 ? Digits(text + 8, std::min<uint32_t>(2, width - 8)) : 0;
  *plMinute = width > 10 ? Digits(text + 10, std::min<uint32_t>(2, width - 10)) : 0;
  *plSecond = width > 12 ? Digits(text + 12, std::min<uint32_t>(2, width - 12)) : 0;
  // The digits after the seconds are tenths, hundredths and thousandths of a second: a field
  // that keeps fewer than three (two for hundredths, say) counts the ones it lacks as 0.
  int32_t milli = 0;
  // With width 16 and "25" after the seconds, the value runs 2, 25, 250, so hundredths come out as
  // milliseconds.
  for (uint32_t i = 14; i < 17; ++i) milli = milli * 10 + (i < width ? Digits(text + i, 1) : 0);
  *plMilli = milli;
  return kTbOk;
}

// Hands out a pointer into the current row, not a copy, so it must be used before the table moves
// to another row. The length is not returned, and any 'Z' field is accepted, text included.
int32_t CodeBaseTB::ReadBinaryField(uint32_t ulFieldNo, const char** ppData) {
  FIELD4* field = nullptr;
  if (FieldOf(ulFieldNo, &field) != 0 || ppData == nullptr) return kTbFail;
  if (f4type(field) != 'Z') return kTbWrongKind;
  *ppData = f4ptr(field);
  return kTbOk;
}

int32_t CodeBaseTB::GetColNo(const char16_t* pName, uint32_t* pulFieldNo) {
  if (!open_ || pName == nullptr || pulFieldNo == nullptr) return kTbFail;
  const std::string name = platform::os::cp950::ToNarrow(pName);
  const int number = d4fieldNumber(data_, name.c_str());
  // The engine numbers fields from 1, so 0 or less means the name was not found, and *pulFieldNo
  // stays as it was.
  if (number <= 0) return kTbFail;
  *pulFieldNo = static_cast<uint32_t>(number);
  return kTbOk;
}

bool CodeBaseTB::GetColInfo(CB_COL_INFO* pInfo, const char16_t* pName, LPMEM* pMem) {
  uint32_t number = 0;
  if (pInfo == nullptr || pMem == nullptr || GetColNo(pName, &number) != 0) return false;
  return GetColInfo(pInfo, number, pMem);
}

// Kinds are 1 for 'Z', 2 for 'C' and 3 for 'N'; any other type is refused. The length reported is
// the engine's byte width, while the offset is counted in a layout of wide characters.
bool CodeBaseTB::GetColInfo(CB_COL_INFO* pInfo, uint32_t ulFieldNo, LPMEM* pMem) {
  FIELD4* field = nullptr;
  if (pInfo == nullptr || pMem == nullptr || FieldOf(ulFieldNo, &field) != 0) return false;
  const int type = f4type(field);
  const int32_t kind = type == 'Z' ? 1 : type == 'C' ? 2 : type == 'N' ? 3 : 0;
  if (kind == 0) return false;
  int32_t offset = 0;
  // Adds up the fields before this one: 'Z' widths rounded up to even, the others doubled. After a
  // 'Z' of 20 and an 'N' of 12 the third field starts at 20 + 24 = 44; the first starts at 0.
  for (uint32_t i = 0; i + 1 < ulFieldNo; ++i)
    offset += static_cast<int32_t>(f4type(fields_[i]) == 'Z' ? (f4len(fields_[i]) + 1) / 2 * 2
                                                             : 2 * f4len(fields_[i]));
  const std::u16string name = platform::os::cp950::ToWide(f4name(field));
  // The name lives in the caller's pool, so pInfo is good only as long as that block is.
  auto* copy = static_cast<char16_t*>(MemAlloc(pMem, (name.size() + 1) * 2));
  if (copy == nullptr) return false;
  std::copy(name.begin(), name.end(), copy);  // the pool block ends in zeros
  *pInfo = {copy,
            static_cast<int32_t>(ulFieldNo),
            kind,
            static_cast<int32_t>(f4len(field)),
            f4decimals(field),
            offset};
  return true;
}

// ulIndex counts from 0 here, unlike the key numbers of the read calls: index 0 is key 1.
bool CodeBaseTB::GetIdxInfo(CB_IDX_INFO* pInfo, uint32_t ulIndex, LPMEM* pMem) {
  if (pInfo == nullptr || pMem == nullptr || key_count_ == 0 || ulIndex >= key_count_ ||
      tags_[ulIndex] == nullptr)
    return false;
  // The expression as the index keeps it.
  const std::string_view expression = t4expr(tags_[ulIndex]);
  // The extra byte is the terminator. Nothing writes it below; it relies on the pool block ending
  // in zeros.
  auto* copy = static_cast<char*>(MemAlloc(pMem, static_cast<uint32_t>(expression.size()) + 1));
  if (copy == nullptr) return false;
  std::copy(expression.begin(), expression.end(), copy);
  *pInfo = {static_cast<int32_t>(ulIndex), copy};
  return true;
}

// Reading into a typed buffer is done by the typed readers above; this form reads nothing.
int32_t CodeBaseTB::ReadField(uint32_t, uint32_t, void*, uint32_t) { return kTbOk; }
// This and the four operations below change nothing and report kTbFail, whereas ReadField reports
// kTbOk with its buffer untouched.
int32_t CodeBaseTB::RemoveTag(uint32_t) { return kTbFail; }
int32_t CodeBaseTB::AddTag(uint32_t, DDFFmt*) { return kTbFail; }
int32_t CodeBaseTB::DropColumn(const char16_t*) { return kTbFail; }
int32_t CodeBaseTB::BuildView() { return kTbFail; }
int32_t CodeBaseTB::RebuildTable(DDFFmt*) { return kTbFail; }

}  // namespace merovane
