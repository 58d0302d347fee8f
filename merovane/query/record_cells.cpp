// One stored field of a record described by a column tree: initial values, display text and
// ordering.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/format/date_mask.h"
#include "foundation/format/field_format.h"
#include "foundation/format/mask_lookup.h"
#include "foundation/format/numeric.h"
#include "platform/os/calendar.h"
#include "query/column_tree.h"
#include "query/digit_text.h"
#include "query/fixed_digits.h"
#include "query/query_records.h"

namespace merovane {
namespace {

// Fills, displays and orders single record fields, which are fixed-width bytes without a
// terminator. The column type picks the branch in each of the main functions, and for dates the
// date kind picks again. FormatRecordCell hands dates to FormatDate and numbers to FormatNumber,
// and output goes through Put or a formatter that writes straight into the caller's buffer.
// CompareRecords orders by the part that the level or date kind selects, so two different stored
// values can compare as equal.
constexpr char kEmptyMark = 0x7F;
// Shorter fields take the front part: 6 bytes give 190001 and 8 bytes give 19000101.
constexpr std::string_view kFirstMoment = "19000101000000000";
constexpr int kDateMode = 6;

int Sign(int value) { return (value > 0) - (value < 0); }

// Whether a level of `length` bytes from `start` lies inside a field of `width` bytes, also
// where start plus length would wrap.
bool LevelInside(uint32_t start, uint32_t length, uint32_t width) {
  // Start is tested before the subtraction, which could otherwise wrap below zero. In a width of
  // 5, start 2 with length 3 fits, while start 4 with length 3 does not, as one byte is left.
  return length > 0 && start <= width && length <= width - start;
}

// Writes text and its terminator; -7 when the buffer is too small.
int16_t Put(std::string_view text, char* buffer, uint32_t size, uint32_t* used) {
  if (text.size() + 1 > size) return -7;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  // The count reported includes the terminator, as it does in FormatDate's own branches.
  if (used != nullptr) *used = static_cast<uint32_t>(text.size() + 1);
  return 1;
}

// The date display form of a date kind, the smallest buffer it needs; 0 for none.
int DisplayFormOf(uint16_t date_kind, uint32_t* needs) {
  static constexpr struct {
    uint16_t kind;
    int form;
    uint32_t needs;
  } kForms[] = {{100, 14, 5}, {101, 9, 8}, {111, 10, 5}, {112, 13, 5}, {113, 11, 5}, {114, 12, 5}};
  for (const auto& f : kForms) {
    if (f.kind == date_kind) {
      *needs = f.needs;
      return f.form;
    }
  }
  // *needs is left unset here, so the form must be tested before it is used.
  return 0;
}

int16_t FormatDate(std::string_view field, const FFCOLINFO* column, const DATEFORMAT* mask,
                   char* buffer, uint32_t size, uint32_t* used) {
  if (field.size() < 8) return -1;
  const std::string date(field.substr(0, 8));
  if (!DateCheckYMD(date.c_str())) return -1;
  const auto kind = static_cast<uint16_t>(column->variant[0]);
  if (kind == kDateFull) {
    // This kind is the one that needs the caller's mask; the other kinds ignore it.
    if (mask == nullptr) return -1;
    if (!YMDConvertMaskDate(date.c_str(), buffer, static_cast<int32_t>(size), mask, 8)) return -7;
    if (used != nullptr) *used = static_cast<uint32_t>(std::strlen(buffer) + 1);
    return 1;
  }
  uint32_t needs = 0;
  const int form = DisplayFormOf(kind, &needs);
  if (form == 0) return -107;
  if (size < needs) return -7;
  // A wide column, or a TranFilter call that fails, falls through to the plain eight-digit date.
  if (column->width < 20) {
    const std::string stored(field);
    if (TranFilter(stored.c_str(), kDateMode, form, 1, 1, buffer, static_cast<int32_t>(size), 0, 0,
                   nullptr, nullptr, nullptr)) {
      if (used != nullptr) *used = static_cast<uint32_t>(std::strlen(buffer) + 1);
      return 1;
    }
  }
  // The plain date takes 8 digits and a terminator, while the check against needs may have passed
  // with as few as 5 bytes.
  if (size < 9) return -7;
  return Put(date, buffer, size, used);
}

int16_t FormatNumber(std::string_view field, const FFCOLINFO* column, char* buffer, uint32_t size,
                     uint32_t* used) {
  if (size <= column->display_length) return -7;
  // The digits are read in place of the stored text: a width that cannot hold them holds no
  // number, and reading it would run past the field.
  if (field.size() < static_cast<size_t>(column->front_digits) + column->back_digits) return -1;
  std::string text(field);
  // The calls below edit the text in place, so they work on a copy with three spare zero bytes
  // behind the digits. After each call the string is cut back to its first terminator, because its
  // own size does not follow such edits.
  text.resize(field.size() + 3, '\0');
  ExtractNumberString(text.data(), column->front_digits, column->back_digits, true);
  text.resize(std::strlen(text.c_str()));
  CutFrontZero(text.data());
  text.resize(std::strlen(text.c_str()));
  // A value left with no digits, or with just its sign, is shown as 0.
  if (text.empty() || text == "-" || text == "+") text = "0";
  return Put(text, buffer, size, used);
}

}  // namespace

int16_t InitialEmptyRecord(char* field, uint32_t length, uint32_t type) {
  if (field == nullptr) return 0;
  // The range test relies on the type constants from kTypePeriod to kTypeNumeric19 lying in order.
  // Another type returns 0 with the field untouched.
  if (type != kTypeCharacter && (type < kTypePeriod || type > kTypeNumeric19)) return 0;
  std::memset(field, kEmptyMark, length);
  return 1;
}

int16_t InitialFDBRecord(char* field, uint32_t length, uint32_t type) {
  if (field == nullptr) return 0;
  switch (type) {
    case kTypeCharacter: std::memset(field, ' ', length); return 1;
    case kTypePeriod:
    case kTypeDate: {
      const size_t copied = length < kFirstMoment.size() ? length : kFirstMoment.size();
      std::memcpy(field, kFirstMoment.data(), copied);
      // A longer field, such as a date-time with more digits, is all zeros after the moment.
      std::memset(field + copied, '0', length - copied);
      return 1;
    }
    case kTypeNumeric17:
    case kTypeNumeric18:
    case kTypeNumeric19: std::memset(field, '0', length); return 1;
    default: return 0;
  }
}

int16_t FormatRecordCell(const char* field, const FFCOLINFO* column, const DATEFORMAT* mask,
                         char* buffer, uint32_t size, uint32_t* used, bool full) {
  if (field == nullptr || column == nullptr || buffer == nullptr || size == 0) return -1;
  // The view covers exactly the column's width, so the field must have that many readable bytes;
  // no terminator is looked for.
  const std::string_view stored(field, column->width);
  switch (column->type) {
    case kTypeCharacter: {
      // The whole width is required even when a shorter level is shown: a level of 2 bytes in a
      // column of 10 still needs a buffer of 11.
      if (size <= column->width) return -7;
      const uint32_t start = column->variant[0];
      const uint32_t length = column->variant[1];
      if (full && LevelInside(start, length, column->width)) {
        return Put(stored.substr(start, length), buffer, size, used);
      }
      return Put(stored, buffer, size, used);
    }
    case kTypePeriod:
      if (!full || stored.size() < 6) {
        if (size <= column->width) return -7;
        return Put(stored, buffer, size, used);
      }
      if (size <= column->display_length) return -7;
      // The stored year and month change places, so 202403 is shown as 03/2024.
      return Put(std::string(stored.substr(4, 2)) + "/" + std::string(stored.substr(0, 4)), buffer,
                 size, used);
    case kTypeDate:
      if (!full) {
        if (size <= column->width) return -7;
        return Put(stored, buffer, size, used);
      }
      return FormatDate(stored, column, mask, buffer, size, used);
    case kTypeNumeric17:
    case kTypeNumeric18:
    case kTypeNumeric19:
      if (!full) {
        if (size <= column->width) return -7;
        return Put(stored, buffer, size, used);
      }
      return FormatNumber(stored, column, buffer, size, used);
    default: return -108;
  }
}

int32_t DaysInMonth(int32_t year, int32_t month) { return platform::os::DaysInMonth(year, month); }

// Gives 0 for two dates in the same Sunday to Saturday week of one year, otherwise their order.
// Both sides must have 8 readable bytes, year first.
int CompareWeek(const char* left, const char* right) {
  const std::string_view l(left, 8);
  const std::string_view r(right, 8);
  // Different years are settled here, so days on either side of New Year are not equal even when
  // they share a calendar week.
  if (l.substr(0, 4) != r.substr(0, 4)) return Sign(l.substr(0, 4).compare(r.substr(0, 4)));
  const int32_t year = DigitsValue(l.substr(0, 4));
  const int32_t left_month = DigitsValue(l.substr(4, 2));
  const int32_t right_month = DigitsValue(r.substr(4, 2));
  // Day arithmetic below handles neighbouring months at most. Months further apart cannot share a
  // week, and a month outside 1 to 12 has no length to count with, so the month numbers decide.
  if (left_month < 1 || left_month > 12 || right_month < 1 || right_month > 12 ||
      std::abs(left_month - right_month) > 1) {
    return Sign(left_month - right_month);
  }
  const int32_t left_day = DigitsValue(l.substr(6, 2));
  const int32_t right_day = DigitsValue(r.substr(6, 2));
  // Days from the right date to the left one, across at most one month boundary.
  int32_t d = left_day - right_day;
  // For 20240302 against 20240228 this is 29 - 28 + 2 = 3 days. The next line handles the mirrored
  // case and yields a negative count.
  if (left_month == right_month + 1) d = DaysInMonth(year, right_month) - right_day + left_day;
  if (left_month + 1 == right_month) d = -(DaysInMonth(year, left_month) - left_day + right_day);
  if (d == 0) return 0;
  const int32_t distance = std::abs(d);
  if (distance >= 7) return Sign(d);
  const bool left_later = d > 0;
  const int32_t earlier_month = left_later ? right_month : left_month;
  const int32_t earlier_day = left_later ? right_day : left_day;
  const int32_t weekday =
      platform::os::DayOfWeek(platform::os::DaysFromCivil({year, earlier_month, earlier_day}));
  // The earlier day's weekday plus the distance passes 6 when a Sunday lies between. From
  // Wednesday 20240228 (3), three days reach 6 and stay in the week; four days reach 7, so
  // 20240303 is in the next one.
  if (weekday + distance > 6) return left_later ? 1 : -1;
  return 0;
}

int CompareRecords(const char* left, const char* right, uint16_t type, uint32_t length,
                   uint32_t level_start, uint32_t level_length, uint16_t date_kind) {
  // A null side makes the pair equal, so a sort would not move it.
  if (left == nullptr || right == nullptr) return 0;
  const auto bytes = [&](uint32_t offset, uint32_t n) {
    // memcmp promises just the sign of its result, so it is reduced to -1, 0 or 1. Byte order
    // matches time order for digit dates because the year comes first.
    return Sign(std::memcmp(left + offset, right + offset, n));
  };
  switch (type) {
    case kTypeCharacter:
      // A level outside the field orders by the whole field, as its display shows it.
      return LevelInside(level_start, level_length, length) ? bytes(level_start, level_length)
                                                            : bytes(0, length);
    case kTypePeriod: return bytes(0, length);
    case kTypeDate: {
      switch (date_kind) {
        case kDateYear: return bytes(0, 4);
        case kDateMonth: return bytes(0, 6);
        case kDateFull:
        case kDateDayOfYear: return bytes(0, 8);
        case kDateQuarter:
        case kDateHalf: {
          if (const int years = bytes(0, 4); years != 0) return years;
          const int32_t lm = DigitsValue(std::string_view(left + 4, 2));
          const int32_t rm = DigitsValue(std::string_view(right + 4, 2));
          const int32_t span = date_kind == kDateQuarter ? 3 : 6;
          const bool valid = lm >= 1 && lm <= 12 && rm >= 1 && rm <= 12;
          // Months are numbered from 0 before the division. With a span of 3, months 4 and 6 both
          // give 1 and are equal, while 3 and 4 give 0 and 1. If either month is out of range, the
          // raw numbers are compared.
          return valid ? Sign((lm - 1) / span - (rm - 1) / span) : Sign(lm - rm);
        }
        case kDateWeek: return CompareWeek(left, right);
        // A date kind not listed above orders by the whole stored field, including any digits
        // after the day.
        default: return bytes(0, length);
      }
    }
    case kTypeNumeric17:
    case kTypeNumeric18:
    case kTypeNumeric19: return Sign(CompareNumber(left, right, length));
    default: return 0;
  }
}

int16_t GetLocaleDateFormat(DATEFORMAT* mask) {
  if (mask == nullptr) return -1;
  return GetLocaleFormat(mask) ? 1 : -148;
}

}  // namespace merovane
