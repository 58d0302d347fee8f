// Reading a date under a DATEFORMAT. MaskDateConverter walks the text token by token in the
// mask's order; each part checker validates one token and writes its characters of YYYYMMDD.
#include "foundation/format/date_mask.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/format/month_names.h"
#include "foundation/format/text_buffer.h"
#include "platform/os/calendar.h"

namespace merovane {
namespace {

using format_internal::DigitValue;
using format_internal::IsBlank;
using format_internal::Padded;

// Token buffer sizes, terminator included.
constexpr int32_t kYearToken = 5;
constexpr int32_t kMonthToken = 12;
constexpr int32_t kDayToken = 3;
constexpr int32_t kPeriodToken = 10;

void Put(char* output, std::string_view text) { std::memcpy(output, text.data(), text.size()); }

void SetFlag(bool* flag, bool value) {
  if (flag) *flag = value;
}

// Walks a text token by token. A token ends at the separator or at the end of the text; once
// the end has been reached there is no further token.
class TokenWalk {
 public:
  TokenWalk(char* text, char separator) : rest_(text), separator_(separator) {}

  bool Take(char* token, int32_t size) {
    if (ended_) return false;
    const int32_t length = MaskGetToken(rest_, token, size, separator_);
    if (length < 0) return false;
    rest_ += length;
    if (separator_ != '\0' && *rest_ == separator_) {
      ++rest_;
    } else {
      ended_ = true;
    }
    return true;
  }
  // True when the last token ended the text: no separator or other text after it.
  bool AtEnd() const { return ended_; }

 private:
  char* rest_;
  char separator_;
  bool ended_ = false;
};

int32_t YearOf(const char* digits) { return DigitValue(std::string_view(digits, 4)).value_or(0); }

// Orders 0 to 2: three tokens, year, month and day in the mask's order.
bool ReadFullDate(TokenWalk& walk, const DATEFORMAT& mask, char* date, bool* wild) {
  static constexpr char kParts[3][3] = {{'y', 'm', 'd'}, {'d', 'm', 'y'}, {'m', 'd', 'y'}};
  for (char part : kParts[mask.order]) {
    char token[kMonthToken];
    bool part_wild = false;
    bool ok = false;
    switch (part) {
      case 'y':
        ok = walk.Take(token, kYearToken) && MaskCheckYear(token, date, mask.year_form, &part_wild);
        break;
      case 'm':
        ok = walk.Take(token, kMonthToken) &&
             MaskCheckMonth(token, date + 4, mask.month_form, &part_wild);
        break;
      default:
        ok =
            walk.Take(token, kDayToken) && MaskCheckDay(token, date + 6, mask.day_form, &part_wild);
        break;
    }
    if (!ok) return false;
    *wild = *wild || part_wild;
  }
  return true;
}

// Orders 3 to 6: a period token, then the year.
bool ReadPeriod(TokenWalk& walk, const DATEFORMAT& mask, int32_t save_type, char* date,
                bool* wild) {
  char period[kPeriodToken];
  char year[kYearToken];
  bool year_wild = false;
  bool period_wild = false;
  if (!walk.Take(period, kPeriodToken) || !walk.Take(year, kYearToken)) return false;
  if (!MaskCheckYear(year, date, mask.year_form, &year_wild)) return false;
  switch (mask.order) {
    case DateOrder::kQuarterYear:
      if (!MaskCheckQuarter(period, date + 4, date + 6, save_type, &period_wild)) return false;
      break;
    case DateOrder::kHalfYear:
      if (!MaskCheckHalf(period, date + 4, date + 6, save_type, &period_wild)) return false;
      break;
    default: {
      // A week or a day needs its year. With '?' in the year the token is still checked, in a
      // leap year so that every day number counts, and month and day stay unknown.
      const int32_t in_year = year_wild ? 2000 : YearOf(date);
      const bool ok =
          mask.order == DateOrder::kDayOfYear
              ? MaskCheckDate(in_year, period, date + 4, date + 6, &period_wild)
              : MaskCheckWeek(in_year, period, date + 4, date + 6, save_type, &period_wild);
      if (!ok) return false;
      if (year_wild) Put(date + 4, "????");
      break;
    }
  }
  *wild = year_wild || period_wild;
  return true;
}

// Order 7: a month and a year; the day is the month's first or last, or unknown.
bool ReadMonthYear(TokenWalk& walk, const DATEFORMAT& mask, int32_t save_type, char* date,
                   bool* wild) {
  char month[kPeriodToken];
  char year[kYearToken];
  bool year_wild = false;
  bool month_wild = false;
  if (!walk.Take(month, kPeriodToken) || !walk.Take(year, kYearToken)) return false;
  if (!MaskCheckYear(year, date, mask.year_form, &year_wild)) return false;
  if (!MaskCheckMonth(month, date + 4, mask.month_form, &month_wild)) return false;
  if (save_type == SaveType::kFirstDay) {
    Put(date + 6, "01");
  } else if (save_type == SaveType::kLastDay && !month_wild) {
    const int32_t month_number = DigitValue(std::string_view(date + 4, 2)).value_or(0);
    // Without a known year February may end on the 29th.
    const int32_t last =
        year_wild && month_number == 2 ? 29 : platform::os::DaysInMonth(YearOf(date), month_number);
    Put(date + 6, Padded(last, 2));
  } else {
    // A month holding '?' has no known last day.
    Put(date + 6, "??");
    month_wild = true;
  }
  *wild = year_wild || month_wild;
  return true;
}

// Order 8: a year alone.
bool ReadYear(TokenWalk& walk, const DATEFORMAT& mask, int32_t save_type, char* date, bool* wild) {
  char year[kYearToken];
  if (!walk.Take(year, kYearToken) || !MaskCheckYear(year, date, mask.year_form, wild)) {
    return false;
  }
  switch (save_type) {
    case SaveType::kFirstDay: Put(date + 4, "0101"); break;
    case SaveType::kLastDay: Put(date + 4, "1231"); break;
    default:
      Put(date + 4, "????");
      *wild = true;
      break;
  }
  return true;
}

}  // namespace

bool MaskDateConverter(const char* text, char* output, int32_t output_size, int32_t save_type,
                       const DATEFORMAT* mask, char replacement) {
  if (!text || !output || !mask || output_size < 9) return false;
  std::string work(text);  // the reading trims and lowers its text in place
  TokenWalk walk(work.data(), mask->separator);
  char date[9] = "00000000";
  bool wild = false;
  bool ok = false;
  switch (mask->order) {
    case DateOrder::kYearMonthDay:
    case DateOrder::kDayMonthYear:
    case DateOrder::kMonthDayYear: ok = ReadFullDate(walk, *mask, date, &wild); break;
    case DateOrder::kQuarterYear:
    case DateOrder::kHalfYear:
    case DateOrder::kDayOfYear:
    case DateOrder::kWeekYear: ok = ReadPeriod(walk, *mask, save_type, date, &wild); break;
    case DateOrder::kMonthYear: ok = ReadMonthYear(walk, *mask, save_type, date, &wild); break;
    case DateOrder::kYearOnly: ok = ReadYear(walk, *mask, save_type, date, &wild); break;
    default: return false;
  }
  if (!ok || !walk.AtEnd()) return false;
  if (!wild && !DateCheckYMD(date)) return false;
  ChangeAllQuestToSpecified(date, replacement);
  std::memcpy(output, date, sizeof date);
  return true;
}

int32_t MaskGetToken(char* text, char* token, int32_t token_size, char separator) {
  if (!text || !token || token_size <= 0) return -1;
  token[0] = '\0';
  size_t start = 0;
  while (IsBlank(text[start])) ++start;
  size_t length = std::strlen(text + start);
  std::memmove(text, text + start, length + 1);
  while (length > 0 && IsBlank(text[length - 1])) text[--length] = '\0';
  const char* end = separator != '\0' ? std::strchr(text, separator) : nullptr;
  const size_t taken = end ? static_cast<size_t>(end - text) : length;
  if (taken >= static_cast<size_t>(token_size)) return -1;
  std::memcpy(token, text, taken);
  token[taken] = '\0';
  return static_cast<int32_t>(taken);
}

bool MaskCheckYear(const char* token, char* output, uint8_t year_form, bool* has_wildcard) {
  SetFlag(has_wildcard, false);
  const uint8_t kind = CheckDateToken(token);
  if (kind == 0 || !output) return false;
  const bool wild = kind == 2;
  SetFlag(has_wildcard, wild);
  const std::string_view t(token);
  switch (year_form) {
    case YearForm::kTwoDigits: {
      if (t.size() != 2) return false;
      const bool this_century = wild ? t[0] == '?' || t[0] <= '4' : *DigitValue(t) <= 50;
      Put(output, this_century ? "20" : "19");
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
    for (char* c = token; *c; ++c) *c = format_internal::Lower(*c);
    const std::string_view t(token);
    if (month_form == MonthForm::kShortName && t.size() != 3) return false;
    const int32_t month = month_form == MonthForm::kShortName
                              ? MonthOfShortName(t, MonthCase::kIgnoreCase)
                              : MonthOfFullName(t, MonthCase::kIgnoreCase);
    if (month == 0) return false;
    Put(output, Padded(month, 2));
    return true;
  }
  const uint8_t kind = CheckDateToken(token);
  if (kind == 0) return false;
  const bool wild = kind == 2;
  SetFlag(has_wildcard, wild);
  const std::string_view t(token);
  if (month_form != MonthForm::kNumber && month_form != MonthForm::kTwoDigits) return false;
  if (t.size() > 2 || (month_form == MonthForm::kTwoDigits && t.size() != 2)) return false;
  if (wild) {
    if (t.size() == 1) {
      Put(output, "??");
      return true;
    }
    if (t[0] != '?' && t[0] != '0' && t[0] != '1') return false;
    Put(output, t);
    return true;
  }
  const int32_t month = *DigitValue(t);
  if (month < 1 || month > 12) return false;
  Put(output, Padded(month, 2));
  return true;
}

bool MaskCheckDay(const char* token, char* output, uint8_t day_form, bool* has_wildcard) {
  SetFlag(has_wildcard, false);
  const uint8_t kind = CheckDateToken(token);
  if (kind == 0 || !output) return false;
  const bool wild = kind == 2;
  SetFlag(has_wildcard, wild);
  const std::string_view t(token);
  if (day_form != DayForm::kNumber && day_form != DayForm::kTwoDigits) return false;
  if (t.size() > 2 || (day_form == DayForm::kTwoDigits && t.size() != 2)) return false;
  if (wild) {
    if (t.size() == 1) {
      Put(output, "??");
      return true;
    }
    if (t[0] != '?' && (t[0] < '0' || t[0] > '3')) return false;
    Put(output, t);
    return true;
  }
  const int32_t day = *DigitValue(t);
  if (day < 1 || day > 31) return false;
  Put(output, Padded(day, 2));
  return true;
}

namespace {

// A quarter or half-year token: its letter, then the period number or '?'. `starts` and `ends`
// hold MMDD of each period's first and last day.
bool CheckSpan(const char* token, char letter, const char* const* starts, const char* const* ends,
               int32_t periods, char* month, char* day, int32_t save_type, bool* has_wildcard) {
  SetFlag(has_wildcard, false);
  if (!token || !month || !day) return false;
  const std::string_view t(token);
  if (t.size() != 2 || format_internal::Upper(t[0]) != letter) return false;
  const bool wild = t[1] == '?';
  if (!wild && (t[1] < '1' || t[1] > '0' + periods)) return false;
  if (wild || (save_type != SaveType::kFirstDay && save_type != SaveType::kLastDay)) {
    Put(month, "??");
    Put(day, "??");
    SetFlag(has_wildcard, true);
    return true;
  }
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
  if (t.size() < min || t.size() > max || format_internal::Upper(t[0]) != letter) {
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
  if (*week < 0) {
    Put(month, "??");
    Put(day, "??");
    SetFlag(has_wildcard, true);
    return true;
  }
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
  if (*number < 0) {
    Put(month, "??");
    Put(day, "??");
    SetFlag(has_wildcard, true);
    return true;
  }
  return PutDayOfYear(year, *number, month, day);
}

}  // namespace merovane
