// Writing stored dates, periods and character values as query text.
#include "query/normalize_values.h"
#include "query/digit_text.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/format/date_mask.h"
#include "foundation/format/field_format.h"
#include "platform/os/calendar.h"
#include "query/dbcs.h"

namespace merovane {
namespace {

// Turns stored date, period and character values into the text that a query would spell them with.
// Dates enter through ConvertDate, which picks the order from the date kind and hands over to
// MaskDateParser for year, month and day orders or to ConvertQHDWDate for quarter, week, half year
// and day of the year. Both add to whatever the buffer holds, so it has to be a terminated string
// beforehand; ConvertDate empties it first. Periods pass from ConvertPeriod through
// TranFilterParser to TranPeriodParser, which overwrites the buffer instead. Quoted character
// values take a separate path with no mask involved.
constexpr int kPeriodMode = 9;
constexpr int kDateMode = 6;

bool HasWildcard(std::string_view part) { return part.find('?') != std::string_view::npos; }

// Appends text to a NUL-terminated buffer of `size` bytes; false when it does not fit.
bool Append(char* buffer, int32_t size, std::string_view text) {
  const size_t used = std::strlen(buffer);
  // The extra 1 is the terminator: 10 characters fit an empty buffer of 11 bytes but not one of
  // 10. On failure the buffer keeps its earlier text.
  if (used + text.size() + 1 > static_cast<size_t>(size)) return false;
  std::memcpy(buffer + used, text.data(), text.size());
  buffer[used + text.size()] = '\0';
  return true;
}

// A date part through one of the mask writers; a part holding '?' is written as it stands.
using PartWriter = void (*)(const char*, char*, int32_t, uint8_t);
bool WritePart(std::string_view part, uint8_t form, PartWriter writer, std::string* out) {
  if (HasWildcard(part)) {
    *out = std::string(part);
    return true;
  }
  // Parts are slices of a longer string without a terminator, while the writers take a C string.
  // The zeroed array supplies it; parts are 2 or 4 characters, so one always remains.
  char digits[8] = {};
  std::memcpy(digits, part.data(), part.size());
  char text[16] = {};
  writer(digits, text, sizeof text, form);
  *out = text;
  // The text starts zeroed, so a writer that produces nothing for these digits and this form shows
  // up here as failure.
  return !out->empty();
}

bool WriteYear(std::string_view year, uint8_t form, std::string* out) {
  if (form == YearForm::kTwoDigits) {
    // Two characters only where they read back as this year: 1920 written 20 would read as
    // 2020, and 19?? written ?? as 20??. Any other year keeps its four characters, which the
    // reader takes whatever the mask's year form.
    const std::string_view two = year.substr(2);
    *out = std::string(year.substr(0, 2) == CenturyOfTwoYearDigits(two) ? two : year);
    return true;
  }
  if (HasWildcard(year)) {
    if (form == YearForm::kFourDigits) {
      *out = std::string(year);
      return true;
    }
    return false;  // an era year cannot hold an unknown digit
  }
  return WritePart(year, form, MaskConvertYear, out);
}

// The day of the year of a valid date, 1 for 1 January.
int32_t DayOfYear(int32_t year, int32_t month, int32_t day) {
  // The day difference counts from 0, hence the 1 added: 1 March 2024 is 60 days after 1 January
  // and gives 61.
  return static_cast<int32_t>(platform::os::DaysFromCivil({year, month, day}) -
                              platform::os::DaysFromCivil({year, 1, 1}) + 1);
}

}  // namespace

// Converts all three parts before looking at the order and appends once, so a failure leaves the
// buffer untouched. Even an order that prints only the year fails when the month or day has no
// text. Characters after the eighth are ignored.
bool MaskDateParser(const char* date, char* buffer, int32_t size, const DATEFORMAT* mask,
                    int32_t date_length) {
  if (date == nullptr || buffer == nullptr || mask == nullptr || std::strlen(date) < 8) {
    return false;
  }
  const std::string_view text(date, 8);
  std::string year;
  std::string month;
  std::string day;
  if (!WriteYear(text.substr(0, 4), mask->year_form, &year)) return false;
  const std::string_view month_digits = text.substr(4, 2);
  if (HasWildcard(month_digits) &&
      (mask->month_form == MonthForm::kShortName || mask->month_form == MonthForm::kFullName)) {
    month = "?";
  } else if (!WritePart(month_digits, mask->month_form, MaskConvertMonth, &month)) {
    return false;
  }
  if (!WritePart(text.substr(6, 2), mask->day_form, MaskConvertDay, &day)) return false;

  // Separator 0 means none. It must become an empty string, since a one-character string holding
  // NUL would end the written text early.
  const std::string s = mask->separator == 0 ? std::string() : std::string(1, mask->separator);
  switch (mask->order) {
    case DateOrder::kYearMonthDay: return Append(buffer, size, year + s + month + s + day);
    case DateOrder::kDayMonthYear: return Append(buffer, size, day + s + month + s + year);
    case DateOrder::kMonthDayYear: return Append(buffer, size, month + s + day + s + year);
    case DateOrder::kMonthYear: return Append(buffer, size, month + s + year);
    case DateOrder::kYearOnly: return Append(buffer, size, year);
    default: return false;
  }
}

bool ConvertQHDWDate(const char* date, char* buffer, int32_t size, const DATEFORMAT* mask,
                     int32_t date_length) {
  if (date == nullptr || buffer == nullptr || mask == nullptr || std::strlen(date) < 8) {
    return false;
  }
  const std::string_view text(date, 8);
  const std::string_view year_digits = text.substr(0, 4);
  const bool month_unknown = HasWildcard(text.substr(4, 2));
  const int32_t year = DigitsValue(year_digits);
  const int32_t month = DigitsValue(text.substr(4, 2));
  const int32_t day = DigitsValue(text.substr(6, 2));
  const bool known = !HasWildcard(text) && year >= 0 && platform::os::IsValidDate(year, month, day);

  char part[16];
  switch (mask->order) {
    case DateOrder::kQuarterYear:
      if (month_unknown) {
        std::strcpy(part, "Q?");
      } else {
        // Months 1 to 9 are computed, for example May: (5 - 1) / 3 + 1 = 2. Everything else falls
        // to quarter 4.
        std::snprintf(part, sizeof part, "Q%d", month >= 1 && month <= 9 ? (month - 1) / 3 + 1 : 4);
      }
      break;
    case DateOrder::kHalfYear:
      std::strcpy(part, month_unknown ? "H?" : month >= 1 && month <= 6 ? "H1" : "H2");
      break;
    case DateOrder::kDayOfYear:
      // An unknown month gives "D?", but a known month with an unknown day fails in the next
      // branch.
      if (month_unknown) {
        std::strcpy(part, "D?");
      } else if (!known) {
        return false;
      } else {
        std::snprintf(part, sizeof part, mask->day_of_year_pad ? "D%03d" : "D%d",
                      DayOfYear(year, month, day));
      }
      break;
    case DateOrder::kWeekYear:
      if (HasWildcard(text)) {
        std::strcpy(part, "W?");
      } else if (!known) {
        return false;
      } else {
        // Week 1 runs from the Sunday on or before 1 January.
        const int32_t first_weekday =
            platform::os::DayOfWeek(platform::os::DaysFromCivil({year, 1, 1}));
        // The weekday of 1 January, 0 for Sunday, shifts the count so that weeks turn on Sundays.
        // In 2024 it is 1 (Monday): 6 January gives (6 + 1 + 6) / 7 = 1 and 7 January gives 14 / 7
        // = 2.
        const int32_t week = (DayOfYear(year, month, day) + first_weekday + 6) / 7;
        std::snprintf(part, sizeof part, mask->week_pad ? "W%02d" : "W%d", week);
      }
      break;
    default: return false;
  }
  std::string written = part;
  if (mask->separator != 0) written += mask->separator;
  // The year goes out as its four stored characters, '?' included; the mask's year form plays no
  // part here.
  written += year_digits;
  return Append(buffer, size, written);
}

int16_t ConvertDate(const char* date, char* buffer, uint32_t size, uint8_t date_kind,
                    DATEFORMAT* mask) {
  if (date == nullptr || buffer == nullptr || mask == nullptr || size == 0) return 0;
  // Needed because the writers below append; old content would otherwise end up in front of the
  // date.
  buffer[0] = '\0';
  if (std::strlen(date) == 8 && std::string_view(date) == "00000000") {
    return Append(buffer, static_cast<int32_t>(size), "''") ? 1 : 0;
  }
  bool quarter_like = false;
  switch (date_kind) {
    case 100: mask->order = DateOrder::kYearOnly; break;
    case 101: mask->order = DateOrder::kMonthYear; break;
    // Kind 103 keeps the order the mask came with. If that is a quarter, week, half year or day
    // order, MaskDateParser refuses it and the result is 0.
    case 103: break;
    case 111: mask->order = DateOrder::kQuarterYear, quarter_like = true; break;
    case 112: mask->order = DateOrder::kWeekYear, quarter_like = true; break;
    case 113: mask->order = DateOrder::kHalfYear, quarter_like = true; break;
    case 114: mask->order = DateOrder::kDayOfYear, quarter_like = true; break;
    // Kept apart from 0 so that NormalizeDate can pass on which of the two failures occurred.
    default: return -1;
  }
  const int32_t room = static_cast<int32_t>(size);
  const bool written = quarter_like ? ConvertQHDWDate(date, buffer, room, mask, 8)
                                    : MaskDateParser(date, buffer, room, mask, 8);
  return written ? 1 : 0;
}

bool TranPeriodParser(const char* period, char* buffer, int32_t size, int32_t date_type) {
  if (period == nullptr || buffer == nullptr) return false;
  const size_t length = std::strlen(period);
  // A seventh character is accepted but not written: 202403 and 2024031 both give 03/2024.
  if (length != 6 && length != 7) return false;
  if (size < 8) return false;
  std::memcpy(buffer, period + 4, 2);
  buffer[2] = '/';
  std::memcpy(buffer + 3, period, 4);
  buffer[7] = '\0';
  return true;
}

bool TranFilterParser(const char* source, int32_t mode, int32_t display_form, int32_t date_type,
                      int32_t number_type, char* buffer, int32_t size, int32_t front, int32_t back,
                      const char* mask, const DATEFORMAT* date_mask, const DATEFORMAT* input_mask) {
  // Refused before the buffer is touched; dates are written by ConvertDate.
  if (mode == kDateMode) return false;
  if (mode == kPeriodMode) return TranPeriodParser(source, buffer, size, date_type);
  return TranFilter(source, mode, display_form, date_type, number_type, buffer, size, front, back,
                    mask, date_mask, input_mask);
}

void ConvertPeriod(const char* period, char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return;
  buffer[0] = '\0';
  // The null masks are never read, because period mode returns before TranFilter is reached. A
  // null period, a wrong length or fewer than 8 bytes of room all end as an empty text.
  if (!TranFilterParser(period, kPeriodMode, 9, 1, 1, buffer, static_cast<int32_t>(size), 0, 0,
                        nullptr, nullptr, nullptr)) {
    buffer[0] = '\0';
  }
}

// Nothing in the result tells that the text was cut. Quoted in normalizer.cpp finds out by reading
// the text back and comparing it with the value.
int32_t AddEscapeCharToQuotation(const char* source, char* destination, uint32_t size,
                                 uint32_t width) {
  if (destination == nullptr || size == 0) return 1;
  std::string text;
  const std::string_view value(source == nullptr ? "" : source);
  uint32_t characters = 0;
  bool after_backslash = false;
  for (size_t i = 0; i < value.size();) {
    const size_t bytes = CharBytes(value.data(), i, value.size());
    // A double-byte character counts as 0 here, so a trail byte that equals a quote or backslash
    // is copied as data and gets no escape.
    const char c = bytes == 1 ? value[i] : 0;
    // A backslash before '@' or '#' would escape it when read: the second one is escaped too.
    if (c == '\'' || (after_backslash && (c == '@' || c == '#'))) text += '\\';
    after_backslash = c == '\\';
    text.append(value.substr(i, bytes));
    i += bytes;
    ++characters;
  }
  // Padding counts the characters of the value, not the added backslashes: it's at width 6 becomes
  // it\'s and two blanks.
  for (; characters < width; ++characters) text += ' ';
  // Cut at a character boundary when the destination is short.
  size_t keep = text.size();
  if (keep + 1 > size) {
    keep = 0;
    // Boundaries can only be found by walking from the start, since a byte alone does not tell
    // whether it is a trail byte.
    for (size_t i = 0; i < text.size();) {
      const size_t bytes = CharBytes(text.data(), i, text.size());
      if (i + bytes + 1 > size) break;
      i += bytes;
      keep = i;
    }
  }
  std::memcpy(destination, text.data(), keep);
  destination[keep] = '\0';
  return 1;
}

}  // namespace merovane
