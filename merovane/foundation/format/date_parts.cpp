// The part checkers of the date masks: each validates one token of a written date and writes
// its characters of YYYYMMDD.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/format/date_mask.h"
#include "foundation/format/month_names.h"
#include "foundation/format/text_buffer.h"

namespace merovane {
namespace {

using format_internal::DigitValue;
using format_internal::Padded;
using format_internal::Put;

void SetFlag(bool* flag, bool value) {
  if (flag) *flag = value;
}

// Classifies a token of digits and '?' and tells whether it holds a '?'; false when it is
// neither or there is no output.
bool ReadToken(const char* token, const char* output, bool* has_wildcard, bool* wild) {
  SetFlag(has_wildcard, false);
  const uint8_t kind = CheckDateToken(token);
  if (kind == 0 || !output) return false;
  *wild = kind == 2;
  SetFlag(has_wildcard, *wild);
  return true;
}

// A period that stands for any day: month and day both "??".
bool PutAnyMonthDay(char* month, char* day, bool* has_wildcard) {
  Put(month, "??");
  Put(day, "??");
  SetFlag(has_wildcard, true);
  return true;
}

// A month or day in digits, '?' standing for any: one or two of them (two in the two-digit
// form), a first digit up to `first_max`, a number from 1 to `highest`; written as two digits.
bool PutNumberPart(std::string_view t, bool wild, bool two_digits, char first_max, int32_t highest,
                   char* output) {
  if (t.size() > 2 || (two_digits && t.size() != 2)) return false;
  if (wild) {
    if (t.size() == 1) {
      Put(output, "??");
      return true;
    }
    if (t[0] != '?' && (t[0] < '0' || t[0] > first_max)) return false;
    Put(output, t);
    return true;
  }
  const int32_t value = *DigitValue(t);
  if (value < 1 || value > highest) return false;
  Put(output, Padded(value, 2));
  return true;
}

}  // namespace

std::string_view CenturyOfTwoYearDigits(std::string_view two) {
  if (two.find('?') != std::string_view::npos) return two[0] == '?' || two[0] <= '4' ? "20" : "19";
  return *DigitValue(two) <= 50 ? "20" : "19";
}

bool MaskCheckYear(const char* token, char* output, uint8_t year_form, bool* has_wildcard) {
  bool wild = false;
  if (!ReadToken(token, output, has_wildcard, &wild)) return false;
  const std::string_view t(token);
  switch (year_form) {
    case YearForm::kTwoDigits: {
      if (t.size() != 2) return false;
      Put(output, CenturyOfTwoYearDigits(t));
      Put(output + 2, t);
      return true;
    }
    case YearForm::kFourDigits: {
      if (t.size() != 4) return false;
      if (!wild) {
        const int32_t year = *DigitValue(t);
        if (year < 1900 || year > 2099) return false;
      } else {
        const char first = t[0];
        const char second = t[1];
        if (first != '?' && first != '1' && first != '2') return false;
        if (second != '?') {
          const bool fits = first == '1'   ? second == '9'
                            : first == '2' ? second == '0'
                                           : second == '9' || second == '0';
          if (!fits) return false;
        }
      }
      Put(output, t);
      return true;
    }
    case YearForm::kEra: {
      if (wild || t.size() < 2 || t.size() > 3) return false;
      const int32_t year = *DigitValue(t) + kEraBase;
      if (year < 1900 || year > 2099) return false;
      Put(output, Padded(year, 4));
      return true;
    }
    default: return false;
  }
}

bool MaskCheckMonth(char* token, char* output, uint8_t month_form, bool* has_wildcard) {
  SetFlag(has_wildcard, false);
  if (!token || !output) return false;
  if (month_form == MonthForm::kShortName || month_form == MonthForm::kFullName) {
    for (char* c = token; *c; ++c) *c = AsciiLower(*c);
    const std::string_view t(token);
    if (month_form == MonthForm::kShortName && t.size() != 3) return false;
    const int32_t month = month_form == MonthForm::kShortName
                              ? MonthOfShortName(t, MonthCase::kIgnoreCase)
                              : MonthOfFullName(t, MonthCase::kIgnoreCase);
    if (month == 0) return false;
    Put(output, Padded(month, 2));
    return true;
  }
  bool wild = false;
  if (!ReadToken(token, output, has_wildcard, &wild)) return false;
  const std::string_view t(token);
  if (month_form != MonthForm::kNumber && month_form != MonthForm::kTwoDigits) return false;
  return PutNumberPart(t, wild, month_form == MonthForm::kTwoDigits, '1', 12, output);
}

bool MaskCheckDay(const char* token, char* output, uint8_t day_form, bool* has_wildcard) {
  bool wild = false;
  if (!ReadToken(token, output, has_wildcard, &wild)) return false;
  const std::string_view t(token);
  if (day_form != DayForm::kNumber && day_form != DayForm::kTwoDigits) return false;
  return PutNumberPart(t, wild, day_form == DayForm::kTwoDigits, '3', 31, output);
}

namespace {

// A quarter or half-year token: its letter, then the period number or '?'. `starts` and `ends`
// hold MMDD of each period's first and last day.
bool CheckSpan(const char* token, char letter, const char* const* starts, const char* const* ends,
               int32_t periods, char* month, char* day, int32_t save_type, bool* has_wildcard) {
  SetFlag(has_wildcard, false);
  if (!token || !month || !day) return false;
  const std::string_view t(token);
  if (t.size() != 2 || AsciiUpper(t[0]) != letter) return false;
  const bool wild = t[1] == '?';
  if (!wild && (t[1] < '1' || t[1] > '0' + periods)) return false;
  if (wild || (save_type != SaveType::kFirstDay && save_type != SaveType::kLastDay))
    return PutAnyMonthDay(month, day, has_wildcard);
  const char* mmdd = (save_type == SaveType::kFirstDay ? starts : ends)[t[1] - '1'];
  Put(month, std::string_view(mmdd, 2));
  Put(day, std::string_view(mmdd + 2, 2));
  return true;
}

// A week or day-of-year token: its letter, then a number, or digits with '?'. Gives the number,
// or -1 for a token holding '?'; nullopt for a token of another shape.
std::optional<int32_t> PeriodNumber(const char* token, char letter, size_t min, size_t max) {
  if (!token) return std::nullopt;
  const std::string_view t(token);
  if (t.size() < min || t.size() > max || AsciiUpper(t[0]) != letter) {
    return std::nullopt;
  }
  const std::string rest(t.substr(1));
  switch (CheckDateToken(rest.c_str())) {
    case 1: return DigitValue(rest);
    case 2: return -1;
    default: return std::nullopt;
  }
}

bool PutDayOfYear(int32_t year, int32_t day_of_year, char* month, char* day) {
  int32_t m = 0;
  int32_t d = 0;
  if (!GetMonthDay(year, day_of_year, &m, &d)) return false;
  Put(month, Padded(m, 2));
  Put(day, Padded(d, 2));
  return true;
}

}  // namespace

bool MaskCheckQuarter(const char* token, char* month, char* day, int32_t save_type,
                      bool* has_wildcard) {
  static constexpr const char* kStarts[] = {"0101", "0401", "0701", "1001"};
  static constexpr const char* kEnds[] = {"0331", "0630", "0930", "1231"};
  return CheckSpan(token, 'Q', kStarts, kEnds, 4, month, day, save_type, has_wildcard);
}

bool MaskCheckHalf(const char* token, char* month, char* day, int32_t save_type,
                   bool* has_wildcard) {
  static constexpr const char* kStarts[] = {"0101", "0701"};
  static constexpr const char* kEnds[] = {"0630", "1231"};
  return CheckSpan(token, 'H', kStarts, kEnds, 2, month, day, save_type, has_wildcard);
}

bool MaskCheckWeek(int32_t year, const char* token, char* month, char* day, int32_t save_type,
                   bool* has_wildcard) {
  SetFlag(has_wildcard, false);
  const std::optional<int32_t> week = PeriodNumber(token, 'W', 2, 3);
  if (!week || !month || !day) return false;
  if (*week < 0) return PutAnyMonthDay(month, day, has_wildcard);
  // Week 1 runs from the Sunday on or before 1 January to the following Saturday; its first
  // day is never taken before 1 January.
  const int32_t weekday = DateCalculateWeek(1, 1, year);
  int32_t n = *week;
  int32_t first = 7 * n - weekday - 6;
  while (first > 366) first = 7 * --n - weekday - 6;
  if (save_type == SaveType::kLastDay) first += 6;
  first = std::clamp(first, 1, 366);
  if (!PutDayOfYear(year, first, month, day)) return false;
  if (save_type != SaveType::kFirstDay && save_type != SaveType::kLastDay) {
    Put(day, "??");
    SetFlag(has_wildcard, true);
  }
  return true;
}

bool MaskCheckDate(int32_t year, const char* token, char* month, char* day, bool* has_wildcard) {
  SetFlag(has_wildcard, false);
  const std::optional<int32_t> number = PeriodNumber(token, 'D', 2, 4);
  if (!number || !month || !day) return false;
  if (*number < 0) return PutAnyMonthDay(month, day, has_wildcard);
  return PutDayOfYear(year, *number, month, day);
}

}  // namespace merovane
