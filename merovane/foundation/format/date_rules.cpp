// The calendar rules of the date masks, the token classes and the part writers. Every rule of
// the calendar itself is asked of platform/os/calendar.h.
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/format/date_mask.h"
#include "foundation/format/month_names.h"
#include "foundation/format/text_buffer.h"
#include "platform/os/calendar.h"

namespace merovane {
namespace {

using format_internal::DigitValue;
using format_internal::IsDigit;
using format_internal::Padded;
using format_internal::View;

// Stores `text`, or an empty text when it does not fit.
void Write(char* output, int32_t output_size, std::string_view text) {
  if (!format_internal::Store(output, output_size, text) && output && output_size > 0) {
    output[0] = '\0';
  }
}

// A two-character number without its leading zero; wildcards stay as written ("0?" is "?").
std::string_view WithoutLeadingZero(std::string_view text) {
  return text.size() == 2 && text[0] == '0' ? text.substr(1) : text;
}

}  // namespace

uint8_t CheckDateToken(const char* text) {
  const std::string_view t = View(text);
  if (t.empty()) return 0;
  bool wild = false;
  for (char c : t) {
    if (c == '?') {
      wild = true;
    } else if (!IsDigit(c)) {
      return 0;
    }
  }
  return wild ? 2 : 1;
}

// An empty text passes, as the loop finds nothing to object to; CheckDateToken gives 0 for the
// same text.
bool CheckAllDigit(const char* text) {
  for (char c : View(text)) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

void ChangeAllQuestToSpecified(char* text, char character) {
  if (!text) return;
  for (char* c = text; *c; ++c) {
    if (*c == '?') *c = character;
  }
}

// The digit test has to come before the DigitValue calls, whose results are dereferenced without a
// check. "20070230" passes the length, digit and year tests and fails on the calendar.
bool DateCheckYMD(const char* text) {
  const std::string_view t = View(text);
  if (t.size() != 8 || !format_internal::AllDigits(t)) return false;
  const int32_t year = *DigitValue(t.substr(0, 4));
  return year >= 1900 && year <= 2099 &&
         platform::os::IsValidDate(year, *DigitValue(t.substr(4, 2)), *DigitValue(t.substr(6)));
}

// Takes off whole months until the rest fits: day 60 of 2007 is 60 - 31 = 29, more than February's
// 28, so it becomes March 1, while in 2008 it stays February 29. On false neither output is
// written.
bool GetMonthDay(int32_t year, int32_t day_of_year, int32_t* month, int32_t* day) {
  if (!month || !day || day_of_year < 1 || day_of_year > 366) return false;
  // Day 366 of a common year counts as December 31. Without this the loop below would run past
  // month 12.
  if (day_of_year == 366 && !platform::os::IsLeapYear(year)) day_of_year = 365;
  int32_t m = 1;
  while (day_of_year > platform::os::DaysInMonth(year, m)) {
    day_of_year -= platform::os::DaysInMonth(year, m);
    ++m;
  }
  *month = m;
  *day = day_of_year;
  return true;
}

// The arguments come in the opposite order to those of GetDayOfWeek.
int32_t DateCalculateWeek(int32_t day, int32_t month, int32_t year) {
  return GetDayOfWeek(year, month, day);
}

int32_t GetDayOfWeek(int32_t year, int32_t month, int32_t day) {
  // Months outside the year roll into the next or previous years, as days outside a month
  // roll into the next or previous months.
  const int32_t months = year * 12 + (month - 1);
  // Division truncates toward zero, so a negative count takes off 11 first to round down: -1 gives
  // year -1 and month 12, not year 0 and month 0.
  const int32_t whole_year = months >= 0 ? months / 12 : (months - 11) / 12;
  const platform::os::CivilDate first{whole_year, months - whole_year * 12 + 1, 1};
  // Counting from the first of the month lets any day roll over: day 0 is the last day of the
  // month before, and April 31 is May 1.
  return platform::os::DayOfWeek(platform::os::DaysFromCivil(first) + day - 1);
}

void MaskConvertYear(const char* year, char* output, int32_t output_size, uint8_t year_form) {
  const std::string_view t = View(year);
  switch (year_form) {
    case YearForm::kTwoDigits:
      Write(output, output_size, t.size() > 2 ? t.substr(t.size() - 2) : t);
      return;
    case YearForm::kFourDigits: Write(output, output_size, t); return;
    case YearForm::kEra: {
      // Years before 1911 have no era year.
      const std::optional<int32_t> value = DigitValue(t);
      // 2007 gives "096". A year without a numeric value gives an empty text too.
      Write(output, output_size,
            value && *value >= kEraBase ? Padded(*value - kEraBase, 3) : std::string());
      return;
    }
    default: Write(output, output_size, ""); return;
  }
}

void MaskConvertMonth(const char* month, char* output, int32_t output_size, uint8_t month_form) {
  const std::string_view t = View(month);
  switch (month_form) {
    case MonthForm::kNumber: Write(output, output_size, WithoutLeadingZero(t)); return;
    case MonthForm::kTwoDigits: Write(output, output_size, t); return;
    case MonthForm::kShortName:
      // A month without a numeric value is looked up as 0, which is no month's number.
      Write(output, output_size, ShortMonthName(DigitValue(t).value_or(0)));
      return;
    case MonthForm::kFullName:
      Write(output, output_size, FullMonthName(DigitValue(t).value_or(0)));
      return;
    default: Write(output, output_size, ""); return;
  }
}

void MaskConvertDay(const char* day, char* output, int32_t output_size, uint8_t day_form) {
  const std::string_view t = View(day);
  switch (day_form) {
    case DayForm::kNumber: Write(output, output_size, WithoutLeadingZero(t)); return;
    case DayForm::kTwoDigits: Write(output, output_size, t); return;
    default: Write(output, output_size, ""); return;
  }
}

// The comparison is exact, so "YYYY" passes while "YYM" and "Yy" do not. An empty text passes, and
// front() is then never reached.
bool CheckUnitString(const char* text) {
  const std::string_view t = View(text);
  for (char c : t) {
    if (c != t.front()) return false;
  }
  return true;
}

}  // namespace merovane
