#include "foundation/format/mask_lookup.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/format/date_mask.h"
#include "foundation/format/text_buffer.h"
#include "platform/os/calendar.h"

namespace merovane {
namespace {

using format_internal::DigitValue;

constexpr int32_t kGuessSlots = 50;

// The guessing table: full dates in the source's order, then years, months, quarters, half
// years, days of the year and weeks. Slots 16 to 31 are empty and never read a text.
std::array<DATEFORMAT, kGuessSlots> GuessTable(char s, uint8_t o) {
  std::array<DATEFORMAT, kGuessSlots> slots{};
  for (uint8_t i = 0; i < 16; ++i) {
    const uint8_t year_form = i < 8 ? YearForm::kTwoDigits : YearForm::kFourDigits;
    slots[i] = {s, o, year_form, static_cast<uint8_t>((i % 8) / 2), static_cast<uint8_t>(i % 2),
                0, 0};
  }
  slots[32] = {0, DateOrder::kYearOnly, YearForm::kTwoDigits, 0, 0, 0, 0};
  slots[33] = {0, DateOrder::kYearOnly, YearForm::kFourDigits, 0, 0, 0, 0};
  for (uint8_t i = 0; i < 8; ++i) {
    const uint8_t year_form = i < 4 ? YearForm::kTwoDigits : YearForm::kFourDigits;
    slots[34 + i] = {s, DateOrder::kMonthYear, year_form, static_cast<uint8_t>(i % 4), 0, 0, 0};
  }
  const uint8_t periods[] = {DateOrder::kQuarterYear, DateOrder::kHalfYear, DateOrder::kDayOfYear,
                             DateOrder::kWeekYear};
  for (int i = 0; i < 4; ++i) {
    slots[42 + 2 * i] = {s, periods[i], YearForm::kFourDigits, 0, 0, 0, 0};
    slots[43 + 2 * i] = {s, periods[i], YearForm::kTwoDigits, 0, 0, 0, 0};
  }
  return slots;
}

// Year, month and day of the stored date as numbers, when they make a date of 1900 to 2099.
bool ReadStoredDate(std::string_view date, int32_t date_length) {
  if (date_length == -1) return DateCheckYMD(std::string(date).c_str());
  if (date_length != 8 || date.size() < 8) return false;
  const std::optional<int32_t> year = DigitValue(date.substr(0, 4));
  const std::optional<int32_t> month = DigitValue(date.substr(4, 2));
  const std::optional<int32_t> day = DigitValue(date.substr(6, 2));
  return year && month && day && *year >= 1900 && *year <= 2099 &&
         platform::os::IsValidDate(*year, *month, *day);
}

// One part through its writer; empty when the writer could not write it.
template <typename Writer>
std::string Part(Writer writer, std::string_view digits, uint8_t form) {
  char text[16];
  writer(std::string(digits).c_str(), text, static_cast<int32_t>(sizeof text), form);
  return text;
}

}  // namespace

bool YMDConvertMaskDate(const char* date, char* output, int32_t output_size, const DATEFORMAT* mask,
                        int32_t date_length) {
  if (!date || !output || !mask || output_size <= 0) return false;
  const std::string_view d(date);
  if (!ReadStoredDate(d, date_length)) return false;
  const std::string year = Part(MaskConvertYear, d.substr(0, 4), mask->year_form);
  const std::string month = Part(MaskConvertMonth, d.substr(4, 2), mask->month_form);
  const std::string day = Part(MaskConvertDay, d.substr(6, 2), mask->day_form);
  const std::string s = mask->separator ? std::string(1, mask->separator) : std::string();
  std::string text;
  switch (mask->order) {
    case DateOrder::kYearMonthDay: text = year + s + month + s + day; break;
    case DateOrder::kDayMonthYear: text = day + s + month + s + year; break;
    case DateOrder::kMonthDayYear: text = month + s + day + s + year; break;
    case DateOrder::kMonthYear: text = month + s + year; break;
    case DateOrder::kYearOnly: text = year; break;
    default: return false;
  }
  // A form that cannot write its part (an unknown form, an era year before 1911) fails the
  // whole date rather than leave a part out.
  const bool needs_day = mask->order <= DateOrder::kMonthDayYear;
  const bool needs_month = needs_day || mask->order == DateOrder::kMonthYear;
  if (year.empty() || (needs_month && month.empty()) || (needs_day && day.empty())) return false;
  output[0] = '\0';
  return format_internal::Store(output, output_size, text);
}

bool GetMaskingByMaskingDate(const char* text, DATEFORMAT* found, const DATEFORMAT* source) {
  if (!text || !found || !source) return false;
  const std::array<DATEFORMAT, kGuessSlots> slots = GuessTable(source->separator, source->order);
  for (const DATEFORMAT& slot : slots) {
    char work[100];
    if (MaskDateConverter(text, work, sizeof work, SaveType::kLastDay, &slot, '?')) {
      *found = slot;
      return true;
    }
  }
  return false;
}

bool ConvertDateFormatMode(const DATEFORMAT* mask, int32_t* display_form, int32_t* date_type) {
  if (!mask || !display_form || !date_type) return false;
  // By separator and month form: the display forms for orders 0, 2 and 1.
  struct Row {
    char separator;
    uint8_t month_form;
    int32_t year_first, month_first, day_first;
  };
  static constexpr Row kRows[] = {
      {'/', MonthForm::kTwoDigits, 15, 1, 1},
      {'/', MonthForm::kShortName, 16, 2, 2},
      {'-', MonthForm::kTwoDigits, 17, 3, 3},
      {'-', MonthForm::kShortName, 18, 4, 4},
  };
  if (mask->separator == '/' &&
      (mask->year_form != YearForm::kFourDigits || mask->day_form != DayForm::kTwoDigits)) {
    return false;
  }
  for (const Row& row : kRows) {
    if (row.separator != mask->separator || row.month_form != mask->month_form) continue;
    switch (mask->order) {
      case DateOrder::kYearMonthDay:
        *display_form = row.year_first;
        *date_type = 2;
        return true;
      case DateOrder::kMonthDayYear:
        *display_form = row.month_first;
        *date_type = 2;
        return true;
      case DateOrder::kDayMonthYear:
        *display_form = row.day_first;
        *date_type = 1;
        return true;
      default: return false;
    }
  }
  return false;
}

bool ChkSupportedDateFormat(const DATEFORMAT* mask) {
  return mask && (mask->separator == '/' || mask->separator == '-') &&
         mask->order <= DateOrder::kMonthDayYear && mask->year_form == YearForm::kFourDigits &&
         (mask->month_form == MonthForm::kTwoDigits || mask->month_form == MonthForm::kShortName) &&
         mask->day_form == DayForm::kTwoDigits;
}

bool FilterDate(const char* text, const DATEFORMAT* mask, char* buffer, int32_t buffer_size) {
  return false;
}

}  // namespace merovane
