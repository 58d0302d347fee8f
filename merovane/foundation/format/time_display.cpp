// Times of day: typed or stored times as seconds since midnight, and seconds in a time form.
#include <optional>
#include <string>
#include <string_view>

#include "foundation/format/date_display.h"
#include "foundation/format/text_buffer.h"

namespace merovane {
namespace {

using format_internal::DigitValue;
using format_internal::Padded;
using format_internal::Store;
using format_internal::Trimmed;

// Compared with the whole text, before AM or PM and the blanks around it are cut off.
constexpr int32_t kLongestTime = 19;
// Twenty-five hours. The last time CheckTime can produce, 24:59:59, is 89999; TimeConversion
// narrows hour 24 further, to exactly 86400.
constexpr int32_t kSecondsLimit = 90000;

// "AM" or "PM" at the end of a time, in any case: 1 for AM, 2 for PM, 0 for neither.
int32_t Meridiem(std::string_view text) {
  // The mark must be the last two characters, so a blank after it gives 0.
  if (text.size() < 2) return 0;
  const char first = AsciiUpper(text[text.size() - 2]);
  if (AsciiUpper(text.back()) != 'M') return 0;
  return first == 'A' ? 1 : first == 'P' ? 2 : 0;
}

// One to three digits.
std::optional<int32_t> TimePart(std::string_view text) {
  return text.size() <= 3 ? DigitValue(text) : std::nullopt;
}

}  // namespace

// Writes the seconds since midnight as decimal text. "1:30 PM" loses its mark, 1 becomes 13, and
// 13 * 3600 + 30 * 60 gives "48600". Missing seconds count as 0, and a third colon is refused
// because it lands in the seconds part, which must be digits only.
bool CheckTime(char* buffer, const char* text, int32_t buffer_size) {
  if (!buffer || !text) return false;
  std::string_view t(text);
  if (t.size() > kLongestTime || t.empty() || !format_internal::IsDigit(t[0]) ||
      t.find(':') == std::string_view::npos) {
    return false;
  }
  // A 12-hour time carries AM or PM after its last part, with or without a blank before it.
  const int32_t meridiem = Meridiem(t);
  if (meridiem != 0) t = Trimmed(t.substr(0, t.size() - 2));
  const size_t first = t.find(':');
  const size_t second = t.find(':', first + 1);
  const std::optional<int32_t> hours = DigitValue(t.substr(0, first));
  const std::optional<int32_t> minutes =
      TimePart(second == std::string_view::npos ? t.substr(first + 1)
                                                : t.substr(first + 1, second - first - 1));
  const std::optional<int32_t> seconds =
      second == std::string_view::npos ? 0 : TimePart(t.substr(second + 1));
  if (!hours || !minutes || !seconds) return false;
  int32_t h = *hours;
  if (meridiem != 0) {
    // 12 is the hour that wraps: 12 PM stays 12 and 12 AM becomes 0.
    if (h > 12) return false;
    if (meridiem == 2 && h < 12) h += 12;
    if (meridiem == 1 && h == 12) h = 0;
  }
  // Hours may have up to nine digits until this point, so the check must come before the
  // multiplication, which could overflow.
  if (h > 24 || *minutes > 59 || *seconds > 59) return false;
  const int32_t total = h * 3600 + *minutes * 60 + *seconds;
  return total <= kSecondsLimit && Store(buffer, buffer_size, std::to_string(total));
}

bool TimeConversion(char* buffer, int32_t buffer_size, uint8_t time_form, const char* seconds) {
  if (!buffer || !seconds) return false;
  const std::string_view t(seconds);
  // Five digits cover every value under the limit; a longer text, or one that is not all digits,
  // becomes -1 and is refused below.
  const int32_t value = t.size() <= 5 ? DigitValue(t).value_or(-1) : -1;
  if (value < 0 || value >= kSecondsLimit) return false;
  int32_t h = value / 3600;
  const int32_t m = value % 3600 / 60;
  const int32_t s = value % 60;
  if (h > 24 || (h == 24 && (m != 0 || s != 0))) return false;
  const std::string mm = Padded(m, 2);
  const std::string ss = Padded(s, 2);
  switch (time_form) {
    case 1:
    case 3: {
      // Midnight, 0:00 or 24:00:00, is 12 AM; noon is 12 PM.
      const bool pm = h >= 12 && h < 24;
      const int32_t h12 = h % 12 == 0 ? 12 : h % 12;
      const std::string hh = Padded(h12, 2);
      const char* mark = pm ? " PM" : " AM";
      return Store(buffer, buffer_size,
                   time_form == 1 ? hh + ":" + mm + ":" + ss + mark : hh + ":" + mm + mark);
    }
    case 2:
    case 4: {
      // Seconds 86400 are shown as 00:00, the same as 0.
      if (h == 24) h = 0;
      const std::string hh = Padded(h, 2);
      return Store(buffer, buffer_size, time_form == 2 ? hh + ":" + mm + ":" + ss : hh + ":" + mm);
    }
    default: return false;
  }
}

bool TranTime(const char* source, char* buffer, int32_t buffer_size, int32_t time_form) {
  // The range is checked before the form is narrowed to eight bits; otherwise 257 would pass as
  // form 1.
  if (!source || time_form <= 0 || time_form > 255) return false;
  std::string text(source);
  if (text.find(':') == std::string::npos && Meridiem(text) == 0) {
    // A stored time, HHMMSS or HHMM.
    const bool minutes_only = text.size() == 4;
    // The later colon goes in first, so that position 2 is still right: "133015" becomes
    // "1330:15", then "13:30:15".
    if (text.size() > 4) text.insert(4, 1, ':');
    if (text.size() > 2) text.insert(2, 1, ':');
    if (minutes_only) text += ":00";
  }
  // Room enough, since CheckTime writes at most five digits and a terminator.
  char seconds[8];
  return CheckTime(seconds, text.c_str(), sizeof seconds) &&
         TimeConversion(buffer, buffer_size, static_cast<uint8_t>(time_form), seconds);
}

}  // namespace merovane
