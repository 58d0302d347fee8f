// Reading a date under a DATEFORMAT. MaskDateConverter walks the text token by token in the
// mask's order and hands each token to its part checker (date_parts.cpp).
#include "foundation/format/date_mask.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/format/text_buffer.h"
#include "platform/os/calendar.h"

namespace merovane {
namespace {

using format_internal::DigitValue;
using format_internal::IsBlank;
using format_internal::Padded;
using format_internal::Put;

// Token buffer sizes, terminator included.
constexpr int32_t kYearToken = 5;
constexpr int32_t kMonthToken = 12;
constexpr int32_t kDayToken = 3;
constexpr int32_t kPeriodToken = 10;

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

}  // namespace merovane
