// Reading typed dates and writing dates in the display forms.
#include "foundation/format/date_display.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/format/date_format.h"
#include "foundation/format/date_mask.h"
#include "foundation/format/month_names.h"
#include "foundation/format/numeric.h"
#include "foundation/format/text_buffer.h"
#include "platform/os/calendar.h"
#include "platform/os/clock.h"

namespace merovane {
namespace {

using format_internal::DigitValue;
using format_internal::Padded;
using format_internal::Store;
using format_internal::Trimmed;
using format_internal::View;

// Reads the local clock, so results that depend on it change with the new year.
int32_t CurrentYear() { return platform::os::LocalNow().date.year; }

// The forms that show the month by name, and those that separate with '-'.
bool NamesMonth(int32_t form) {
  return form == 2 || form == 4 || form == 6 || form == 16 || form == 18;
}
bool DashForm(int32_t form) {
  return form == 3 || form == 4 || form == 6 || form == 17 || form == 18;
}

// Counts from 1: 1 January gives 1, and 1 March gives 61 in a leap year and 60 in others.
int32_t DayOfYear(int32_t year, int32_t month, int32_t day) {
  return static_cast<int32_t>(platform::os::DaysFromCivil({year, month, day}) -
                              platform::os::DaysFromCivil({year, 1, 1}) + 1);
}

// Adding the weekday of 1 January makes weeks turn on a fixed weekday instead of every seven days
// from 1 January. If that weekday is 3, day 4 gives 13 / 7 = 1 and day 5 gives 14 / 7 = 2, so the
// first week can be short.
int32_t WeekOfYear(int32_t year, int32_t month, int32_t day) {
  const int32_t weekday = GetDayOfWeek(year, 1, 1);
  return (DayOfYear(year, month, day) + weekday + 6) / 7;
}

// The text of a typed date part, or an empty view when it is missing.
std::string_view Part(std::string_view text, size_t from, size_t to) {
  return from <= to && to <= text.size() ? Trimmed(text.substr(from, to - from))
                                         : std::string_view();
}

// Must stay above the sizes that CheckYear, CheckMonth and CheckDay refuse (5, 9 and 4), or each
// read with these buffers would fail.
constexpr int32_t kPartRoom = 16;

// The day number of 1 January 1900 minus one: day numbers count from 1 on that day.
constexpr int64_t kDayNumberBase = platform::os::DaysFromCivil({1900, 1, 1}) - 1;
// The day number of 31 December 9999, the last day a four-digit year holds.
constexpr int64_t kLastDayNumber = platform::os::DaysFromCivil({9999, 12, 31}) - kDayNumberBase;

}  // namespace

// Writes the year as four digits, and leaves the buffer alone when the text is refused.
bool CheckYear(char* year, const char* text, int32_t year_size, int32_t position) {
  if (!year || !text || year_size <= 5) return false;
  const std::string_view t(text);
  // In first place only four characters count as a year. Without this, the 05 of 05/03/2024 would
  // be taken for 2005.
  if (position == 1 && t.size() != 4) return false;
  const std::optional<int32_t> value = DigitValue(t);
  if (!value) return false;
  int32_t y = *value;
  // Short years are widened: 95 becomes 1995 and 26 becomes 2026. A four-digit year such as 1995
  // matches neither branch and stays as it is.
  if (y > 90 && y < CurrentYear() - 1900) {
    y += 1900;
  } else if (y >= 0 && y <= 90) {
    y += 2000;
  }
  if (y < 1900 || y > 2099) return false;
  return Store(year, year_size, Padded(y, 4));
}

// Accepts a number, a short name or a full name and writes the number without a leading zero, so
// 05 becomes 5. Text that is none of these leaves m at 0 and is refused.
bool CheckMonth(char* month, const char* text, int32_t month_size) {
  if (!month || !text || month_size <= 9) return false;
  const std::string_view t = Trimmed(text);
  int32_t m = 0;
  if (const std::optional<int32_t> value = DigitValue(t)) {
    m = *value;
  } else {
    m = MonthOfShortName(t, MonthCase::kIgnoreCase);
    if (m == 0) m = MonthOfFullName(t, MonthCase::kIgnoreCase);
  }
  return m >= 1 && m <= 12 && Store(month, month_size, std::to_string(m));
}

// The day can only be judged with its month and year: 29 is refused for February 2023 and accepted
// for February 2024. Both must therefore be in digits already, as CheckYear and CheckMonth write
// them.
bool CheckDay(char* day, const char* year, const char* month, const char* text, int32_t day_size) {
  if (!day || day_size <= 4) return false;
  const std::optional<int32_t> y = DigitValue(View(year));
  const std::optional<int32_t> m = DigitValue(View(month));
  const std::optional<int32_t> d = DigitValue(Trimmed(View(text)));
  if (!y || !m || !d || *m < 1 || *m > 12 || !platform::os::IsValidDate(*y, *m, *d)) return false;
  return Store(day, day_size, std::to_string(*d));
}

// Finds the year first and lets that decide the order of the other parts. On false the buffers may
// already hold some of the parts, so the caller must not use them.
bool ClassifyDate(char* year, char* month, char* day, const char* first, const char* second,
                  const char* third, int32_t year_size, int32_t month_size, int32_t day_size,
                  uint8_t date_type) {
  if (!first || !second || !third) return false;
  const char* month_text = second;
  const char* day_text = third;
  // A four-digit year in front means year, month, day whatever date_type says. Otherwise the third
  // part must be the year.
  if (!CheckYear(year, first, year_size, 1)) {
    if (!CheckYear(year, third, year_size, 2)) return false;
    // Type 1 reads day, month, year and type 2 reads month, day, year. Other types can only be
    // read with the year in front.
    switch (date_type) {
      case 1: month_text = second, day_text = first; break;
      case 2: month_text = first, day_text = second; break;
      default: return false;
    }
  }
  // The order matters: CheckDay reads the year and month that the calls before it have stored.
  return CheckMonth(month, month_text, month_size) &&
         CheckDay(day, year, month, day_text, day_size);
}

// Splits the text at its separators and leaves the meaning of the parts to ClassifyDate.
bool CheckDate(char* year, char* month, char* day, const char* text, int32_t year_size,
               int32_t month_size, int32_t day_size, uint8_t date_type) {
  if (!text) return false;
  const std::string_view t(text);
  constexpr size_t npos = std::string_view::npos;
  const size_t slash = t.find('/');
  const size_t slash2 = slash == npos ? npos : t.find('/', slash + 1);
  const size_t dash = t.find('-');
  const size_t dash2 = dash == npos ? npos : t.find('-', dash + 1);
  // Refuses a text with no separator, and one where a pair of one kind is joined by the other
  // kind.
  if ((slash2 != npos && dash != npos) || (dash2 != npos && slash != npos) ||
      (slash == npos && dash == npos)) {
    return false;
  }
  size_t first = npos;
  size_t second = npos;
  if (slash2 != npos) {
    first = slash, second = slash2;
  } else if (dash2 != npos) {
    first = dash, second = dash2;
  } else if (slash != npos && dash != npos) {
    // One of each kind is allowed, in either order, as in 3/5-2024.
    first = std::min(slash, dash), second = std::max(slash, dash);
  } else {
    // 25/12 with type 1 becomes 25 December of the current year, because that year is supplied as
    // the third part below.
    first = slash != npos ? slash : dash;  // two parts: the year is this year's
  }
  const std::string a(Part(t, 0, first));
  const std::string b(Part(t, first + 1, second == npos ? t.size() : second));
  const std::string c =
      second == npos ? std::to_string(CurrentYear()) : std::string(Part(t, second + 1, t.size()));
  return ClassifyDate(year, month, day, a.c_str(), b.c_str(), c.c_str(), year_size, month_size,
                      day_size, date_type);
}

// Takes the parts as digits and builds the whole text before storing it. The callers in this file
// pass parts that CheckDate accepted or that came from a day number.
bool DateFormat(char* buffer, const char* year, const char* month, const char* day,
                int32_t buffer_size, uint8_t date_type, uint8_t display_form) {
  if (!buffer || buffer_size <= 0) return false;
  const std::optional<int32_t> y = DigitValue(View(year));
  const std::optional<int32_t> m = DigitValue(View(month));
  const std::optional<int32_t> d = DigitValue(View(day));
  if (!y || !m || !d) return false;
  const std::string mm = Padded(*m, 2);
  const std::string dd = Padded(*d, 2);
  const int32_t form = display_form;

  // These types count years from kEraBase and have only forms 7 and 8, which give the same text.
  // Type 3 puts the month before the day, type 4 the day before the month. Earlier years are
  // refused, as the difference would be negative.
  if (date_type == 3 || date_type == 4) {
    if ((form != 7 && form != 8) || *y < kEraBase) return false;
    const std::string era = Padded(*y - kEraBase, 2);
    return Store(buffer, buffer_size,
                 date_type == 3 ? era + "/" + mm + "/" + dd : era + "/" + dd + "/" + mm);
  }
  if (date_type != 1 && date_type != 2) return false;

  const bool month_known = *m >= 1 && *m <= 12;
  const std::string month_text = NamesMonth(form) ? std::string(ShortMonthName(*m)) : mm;
  // Only a month shown by name can be empty here, since the padded number always has text.
  if (month_text.empty()) return false;
  // a and b are day and month for type 1, month and day for type 2; the forms below use them
  // without asking for the type again.
  const std::string a = date_type == 1 ? dd : month_text;
  const std::string b = date_type == 1 ? month_text : dd;
  const std::string s = DashForm(form) ? "-" : "/";
  // The year is written as it was passed in, while y serves only for the calculations.
  const std::string years(View(year));
  // Month 5 gives 4 / 3 + 1 = 2, so Q2.
  const auto quarter = [&] { return "Q" + std::to_string((*m - 1) / 3 + 1); };
  const auto half = [&] { return std::string(*m <= 6 ? "H1" : "H2"); };
  const auto day_of_year = [&] { return "D" + Padded(DayOfYear(*y, *m, *d), 3); };
  const auto week = [&] { return "W" + Padded(WeekOfYear(*y, *m, *d), 2); };
  const bool by_day = form == 12 || form == 24;
  const bool by_week = form == 13 || form == 25;
  const bool by_period = by_day || by_week || form == 10 || form == 11 || form == 22 || form == 23;
  // The quarter, half, day and week are computed from the month, so it must be 1 to 12 before any
  // of the lambdas runs.
  if (by_period && !month_known) return false;
  // D123/2024 takes nine characters and the terminator, hence 10; the week form is one shorter.
  // The upper limits stop a day far beyond its month, such as 40 December, from giving a number
  // that no year has.
  if (by_day && (buffer_size < 10 || DayOfYear(*y, *m, *d) > 366)) return false;
  if (by_week && (buffer_size < 9 || WeekOfYear(*y, *m, *d) > 54)) return false;

  std::string text;
  switch (form) {
    // For 3 May 2024 form 3 gives 03-05-2024 with type 1 and 05-03-2024 with type 2.
    case 1:
    case 2:
    case 3:
    case 4: text = a + s + b + s + years; break;
    case 5:
    case 6: text = a + s + b; break;
    // The month and year forms write the month whatever the date type.
    case 9: text = mm + "/" + years; break;
    case 10: text = quarter() + "/" + years; break;
    case 11: text = half() + "/" + years; break;
    case 12: text = day_of_year() + "/" + years; break;
    case 13: text = week() + "/" + years; break;
    case 14: text = years; break;
    // The year leads, but the type still orders the rest: form 17 gives 2024-05-03 with type 2 and
    // 2024-03-05 with type 1.
    case 15:
    case 16:
    case 17:
    case 18: text = years + s + a + s + b; break;
    case 21: text = years + "/" + mm; break;
    case 22: text = years + "/" + quarter(); break;
    case 23: text = years + "/" + half(); break;
    case 24: text = years + "/" + day_of_year(); break;
    case 25: text = years + "/" + week(); break;
    default: return false;  // 7, 8, 19, 20 and unknown forms
  }
  return Store(buffer, buffer_size, text);
}

// Reads a stored or typed date and writes it in the given form. A text without separators has its
// own fixed orders, and date_type then affects only the output.
bool TranDate(const char* source, char* buffer, int32_t buffer_size, int32_t display_form,
              int32_t date_type) {
  // Both numbers are narrowed to eight bits below; without the upper limit 257 would pass as form
  // 1.
  if (!source || !buffer || buffer_size <= 0 || display_form <= 0 || display_form > 255 ||
      date_type <= 0 || date_type > 255) {
    return false;
  }
  const std::string_view t(source);
  char year[kPartRoom], month[kPartRoom], day[kPartRoom];
  const auto read = [&](const std::string& text, uint8_t type) {
    return CheckDate(year, month, day, text.c_str(), kPartRoom, kPartRoom, kPartRoom, type);
  };
  bool ok = false;
  if (t.find_first_of("/-") == std::string_view::npos) {
    // A stored date has its eight digits, whatever may follow them.
    if (t.size() < 8 || !format_internal::AllDigits(t.substr(0, 8))) return false;
    const auto cut = [&](size_t at, size_t length) {
      return std::string(t.substr(std::min(at, t.size()), length));
    };
    // Tries year, month, day first and then day, month, year. 25122024 fails the first way because
    // 20 stands where the month should be, and then reads as 25 December 2024. A day-first date
    // from 1900 to 2099 always has 19 or 20 in that place, so the first attempt cannot take it by
    // mistake.
    ok = read(cut(0, 4) + "/" + cut(4, 2) + "/" + cut(6, std::string_view::npos), 2) ||
         read(cut(0, 2) + "/" + cut(2, 2) + "/" + cut(4, std::string_view::npos), 1);
  } else {
    ok = read(std::string(t), static_cast<uint8_t>(date_type));
  }
  return ok && DateFormat(buffer, year, month, day, buffer_size, static_cast<uint8_t>(date_type),
                          static_cast<uint8_t>(display_form));
}

// Gives the day count in which 1 January 1900 is 1 and 1 February 1900 is 32. DateConversion turns
// such a number back into a date.
bool CheckDateToNum(char* buffer, int32_t buffer_size, uint8_t date_type, const char* text) {
  char year[kPartRoom], month[kPartRoom], day[kPartRoom];
  if (!CheckDate(year, month, day, text, kPartRoom, kPartRoom, kPartRoom, date_type)) {
    return false;
  }
  // The values can be used without a test because CheckDate succeeds only after writing digits to
  // all three buffers.
  const int64_t days =
      platform::os::DaysFromCivil({*DigitValue(year), *DigitValue(month), *DigitValue(day)});
  return Store(buffer, buffer_size, std::to_string(days - kDayNumberBase));
}

// Accepts a day number or a typed date and sends both through DateFormat. Numbers reach up to the
// year 9999, typed years only to 2099.
bool DateConversion(char* buffer, int32_t buffer_size, uint8_t date_type, uint8_t display_form,
                    const char* text) {
  if (!buffer || !text || buffer_size <= 14) return false;
  if (IsNumeric(text) != 0) {
    // A day number, as CheckDateToNum writes it.
    const std::string_view t(text);
    // Eight digits always fit in 32 bits. Longer text, or numeric text that is not plain digits,
    // becomes 0 and fails the range check.
    const int32_t number = t.size() <= 8 ? DigitValue(t).value_or(0) : 0;
    // A stored date such as 20240503 is numeric too, but lies far above the last day number of
    // about 2.96 million, so it is refused here and not read as a date.
    if (number < 1 || number > kLastDayNumber) return false;
    const platform::os::CivilDate date = platform::os::CivilFromDays(kDayNumberBase + number);
    return DateFormat(buffer, std::to_string(date.year).c_str(), std::to_string(date.month).c_str(),
                      std::to_string(date.day).c_str(), buffer_size, date_type, display_form);
  }
  char year[kPartRoom], month[kPartRoom], day[kPartRoom];
  return CheckDate(year, month, day, text, kPartRoom, kPartRoom, kPartRoom, date_type) &&
         DateFormat(buffer, year, month, day, buffer_size, date_type, display_form);
}

// Only inserts separators by position and does not check that the characters are digits or form a
// real date. 20240503 gives 2024/05/03.
bool TranDateTime(const char* source, char* buffer, int32_t buffer_size) {
  if (!source) return false;
  const std::string_view t(source);
  if (t.size() < 8) return false;
  std::string text = std::string(t.substr(0, 4)) + "/" + std::string(t.substr(4, 2)) + "/" +
                     std::string(t.substr(6, 2));
  const std::string_view time = t.substr(8);
  if (!time.empty()) {
    text += ' ';
    // The start is clamped because substr throws when it lies past the end, as it would for a time
    // of one character.
    const std::string hh(time.substr(0, 2)), mm(time.substr(std::min<size_t>(2, time.size()), 2));
    switch (time.size()) {
      case 4: text += hh + ":" + mm; break;
      case 6: text += hh + ":" + mm + ":" + std::string(time.substr(4, 2)); break;
      // The last three digits are milliseconds: 143005250 gives 14:30:05.250.
      case 9:
        text += hh + ":" + mm + ":" + std::string(time.substr(4, 2)) + "." +
                std::string(time.substr(6, 3));
        break;
      default: break;
    }
  }
  return Store(buffer, buffer_size, text);
}

// Accepts 052024 and 05/2024 and writes both as 05/2024. The two leading digits are not held to a
// range of months.
bool TranPeriod(const char* source, char* buffer, int32_t buffer_size, int32_t date_type) {
  if (!source) return false;
  const std::string_view t(source);
  if (t.find_first_not_of("0123456789/") != std::string_view::npos) return false;
  const size_t slash = t.find('/');
  // A slash may stand only after the second digit, and only once.
  if (slash != std::string_view::npos &&
      (slash != 2 || t.find('/', slash + 1) != std::string_view::npos)) {
    return false;
  }
  // Must come before the substr calls below, which would throw on a text of one digit.
  if (t.size() < 2) return false;
  const std::string_view period = t.substr(0, 2);
  const std::string_view year_text = t.substr(slash == std::string_view::npos ? 2 : 3);
  const int32_t year = year_text.size() == 4 ? DigitValue(year_text).value_or(-1) : -1;
  if (!DigitValue(period) || year < 1900 || year > 2099) return false;
  std::string written(year_text);
  switch (date_type) {
    case 1:
    case 2: break;
    case 3:
    case 4:
      if (year < kEraBase) return false;
      // Types 3 and 4 write the year counted from kEraBase, with at least two digits.
      written = Padded(year - kEraBase, 2);
      break;
    default: return false;
  }
  return Store(buffer, buffer_size, std::string(period) + "/" + written);
}

// Completes a short year and writes it in full for form 1 or counted from kEraBase for form 2,
// where earlier years are refused.
bool TranOnlyYear(const char* source, char* buffer, int32_t buffer_size, int32_t year_form) {
  if (!source || buffer_size <= 4) return false;
  const std::string_view t(source);
  int32_t year = t.size() <= 4 ? DigitValue(t).value_or(-1) : -1;
  if (year < 0) return false;
  // The split lies at 50 here, not at 90 as in CheckYear: 75 becomes 1975 in this function and
  // 2075 in that one. Values from 100 to 1899 are refused.
  if (year >= 0 && year <= 50) {
    year += 2000;
  } else if (year >= 51 && year <= 99) {
    year += 1900;
  } else if (year < 1900 || year > 2099) {
    return false;
  }
  switch (year_form) {
    case 1: return Store(buffer, buffer_size, std::to_string(year));
    case 2: return year >= kEraBase && Store(buffer, buffer_size, Padded(year - kEraBase, 2));
    default: return false;
  }
}

}  // namespace merovane
