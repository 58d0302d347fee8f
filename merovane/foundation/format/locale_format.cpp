#include "foundation/format/locale_format.h"

#include <string>

#include "foundation/format/date_mask.h"
#include "foundation/format/text_buffer.h"
#include "platform/os/codepage.h"
#include "platform/os/locale.h"

namespace merovane {
namespace {

// The room the regional settings are read into, terminators included.
constexpr size_t kSeparatorRoom = 10;
constexpr size_t kPatternRoom = 100;

bool Fail(DATEFORMAT* mask) {
  mask->order = DateOrder::kNone;
  return false;
}

}  // namespace

bool MaskFromDatePattern(std::string_view separator, std::string_view pattern, DATEFORMAT* mask) {
  if (!mask) return false;
  if (separator.empty() || separator.size() >= kSeparatorRoom) return Fail(mask);
  mask->separator = separator[0];
  if (pattern.size() >= kPatternRoom) return Fail(mask);
  std::string lower(pattern);
  for (char& c : lower) c = AsciiLower(c);
  const auto has = [&](const char* field) { return lower.find(field) != std::string::npos; };
  mask->year_form = has("yyyy") ? YearForm::kFourDigits : YearForm::kTwoDigits;
  mask->month_form = has("mmmm")  ? MonthForm::kFullName
                     : has("mmm") ? MonthForm::kShortName
                     : has("mm")  ? MonthForm::kTwoDigits
                                  : MonthForm::kNumber;
  mask->day_form = has("dd") ? DayForm::kTwoDigits : DayForm::kNumber;

  const size_t first = lower.find(mask->separator);
  const size_t second = first == std::string::npos ? first : lower.find(mask->separator, first + 1);
  if (second == std::string::npos || lower.find(mask->separator, second + 1) != std::string::npos) {
    return Fail(mask);
  }
  const std::string parts[3] = {
      std::string(format_internal::Trimmed(std::string_view(lower).substr(0, first))),
      std::string(
          format_internal::Trimmed(std::string_view(lower).substr(first + 1, second - first - 1))),
      std::string(format_internal::Trimmed(std::string_view(lower).substr(second + 1)))};
  std::string letters;
  for (const std::string& part : parts) {
    if (part.empty() || !CheckUnitString(part.c_str())) return Fail(mask);
    letters += part[0];
  }
  if (letters == "mdy") {
    mask->order = DateOrder::kMonthDayYear;
  } else if (letters == "dmy") {
    mask->order = DateOrder::kDayMonthYear;
  } else if (letters == "ymd") {
    mask->order = DateOrder::kYearMonthDay;
  } else {
    return Fail(mask);
  }
  return true;
}

bool GetLocaleFormat(DATEFORMAT* mask) {
  if (!mask) return false;
  namespace os = platform::os;
  return MaskFromDatePattern(os::cp950::ToNarrow(os::locale::DateSeparator()),
                             os::cp950::ToNarrow(os::locale::ShortDatePattern()), mask);
}

}  // namespace merovane
