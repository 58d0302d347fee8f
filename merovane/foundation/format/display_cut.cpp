#include "foundation/format/display_cut.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/format/date_format.h"
#include "foundation/format/field_format.h"
#include "foundation/format/month_names.h"
#include "foundation/format/text_buffer.h"
#include "platform/os/codepage.h"

namespace merovane {
namespace {

using format_internal::DigitValue;
using format_internal::IsDigit;
using format_internal::Padded;
using format_internal::Store;
using platform::os::cp950::CharacterLength;

// The non-empty pieces of `text` between any of the `separators`.
std::vector<std::string> Tokens(std::string_view text, std::string_view separators) {
  std::vector<std::string> tokens;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find_first_of(separators, start), text.size());
    if (end > start) tokens.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}

bool NamesMonth(int32_t form) {
  return form == 2 || form == 4 || form == 6 || form == 16 || form == 18;
}

bool ValidTarget(const char* source, char* buffer, int32_t buffer_size) {
  return source && buffer && buffer_size > 0;
}

// A part of a date or time in its two places: a number typed with one digit gets its leading
// zero, so that the parts after it keep their places in the stored form. Anything else stays as
// it was written.
std::string TwoPlaces(std::string part) {
  if (part.size() == 1 && IsDigit(part[0])) part.insert(0, 1, '0');
  return part;
}

// An era year written as digits, as the year.
bool FromEra(std::string& year) {
  const std::optional<int32_t> era = DigitValue(year);
  if (!era) return false;
  year = Padded(*era + kEraBase, 4);
  return true;
}

}  // namespace

bool FormatDateOutput(const char* day, const char* month, const char* year, char* buffer,
                      int32_t buffer_size, int32_t display_form) {
  if (!day || !month || !year) return false;
  std::string month_text = TwoPlaces(month);
  if (NamesMonth(display_form)) {
    // A name that is not one of the month names would leave the date without its month.
    const int32_t number = MonthOfShortName(month_text, MonthCase::kExact);
    if (number == 0) return false;
    month_text = Padded(number, 2);
  }
  return Store(buffer, buffer_size, std::string(year) + month_text + TwoPlaces(day));
}

bool CutDate(const char* source, char* buffer, int32_t buffer_size, int32_t display_form,
             int32_t date_type) {
  if (!ValidTarget(source, buffer, buffer_size) || display_form <= 0 || date_type <= 0) {
    return false;
  }
  if ((display_form >= 9 && display_form <= 13) || (display_form >= 21 && display_form <= 25)) {
    return Store(buffer, buffer_size, source);
  }
  const std::vector<std::string> tokens = Tokens(source, "/-");
  if (tokens.empty()) return false;
  // A token longer than its room is dropped; a missing third token reads as 0000.
  const auto token = [&](size_t i, size_t room, const char* missing) {
    if (i >= tokens.size()) return std::string(missing);
    return tokens[i].size() <= room ? tokens[i] : std::string();
  };
  const std::string t1 = token(0, 4, ""), t2 = token(1, 4, ""), t3 = token(2, 7, "0000");
  const bool year_first = display_form >= 15 && display_form <= 18;
  std::string year, month, day;
  switch (date_type) {
    case 1:
      if (year_first) {
        year = t1, day = t2, month = t3;
      } else {
        day = t1, month = t2, year = t3;
      }
      break;
    case 2:
      if (year_first) {
        year = t1, month = t2, day = t3;
      } else {
        month = t1, day = t2, year = t3;
      }
      break;
    case 3: year = t1, month = t2, day = t3; break;
    case 4: year = t1, day = t2, month = t3; break;
    default: return false;
  }
  if ((date_type == 3 || date_type == 4) && !FromEra(year)) return false;
  return FormatDateOutput(day.c_str(), month.c_str(), year.c_str(), buffer, buffer_size,
                          display_form);
}

bool FormatTimeOutput(const char* hour, const char* minute, const char* second,
                      const char* meridiem, char* buffer, int32_t buffer_size, int32_t time_form) {
  if (!hour || !minute || !second) return false;
  std::string hours = TwoPlaces(hour);
  if (time_form == 1 || time_form == 3) {
    // A 12-hour time without AM or PM has no known hour.
    std::string mark(meridiem ? meridiem : "");
    for (char& c : mark) c = AsciiUpper(c);
    if (mark != "AM" && mark != "PM") return false;
    const std::optional<int32_t> value = DigitValue(hours);
    if (mark == "AM" && value == 12) hours = "00";
    if (mark == "PM" && value != 12) {
      if (!value || *value > 12) return false;  // 13 PM would be 25 o'clock
      hours = Padded(*value + 12, 2);
    }
  }
  return Store(buffer, buffer_size, hours + TwoPlaces(minute) + TwoPlaces(second));
}

bool CutTime(const char* source, char* buffer, int32_t buffer_size, int32_t time_form) {
  if (!ValidTarget(source, buffer, buffer_size) || time_form <= 0) return false;
  const std::vector<std::string> tokens = Tokens(source, ": ");
  if (tokens.empty()) return false;
  for (const std::string& token : tokens) {
    if (token.size() > 4) return false;
  }
  const auto token = [&](size_t i, const char* missing) {
    return i < tokens.size() ? tokens[i] : std::string(missing);
  };
  const std::string hour = token(0, ""), minute = token(1, ""), third = token(2, "00"),
                    fourth = token(3, "00");
  if (time_form == 3) {
    return FormatTimeOutput(hour.c_str(), minute.c_str(), "00", third.c_str(), buffer, buffer_size,
                            time_form);
  }
  return FormatTimeOutput(hour.c_str(), minute.c_str(), third.c_str(), fourth.c_str(), buffer,
                          buffer_size, time_form);
}

// A date-time as the display writes it, YYYY/MM/DD[ HH:MM[:SS[.fff]]], with every part that was
// typed shorter given its full width: "2007/1/6 9:05" is "2007/01/06 09:05" and a fraction ".1"
// is ".100". A text of any other shape is kept as it is.
std::string FullWidthDateTime(std::string_view text) {
  const size_t blank = text.find(' ');
  const std::vector<std::string> date = Tokens(text.substr(0, blank), "/");
  if (date.size() != 3 || date[0].size() != 4) return std::string(text);
  std::string full = date[0] + "/" + TwoPlaces(date[1]) + "/" + TwoPlaces(date[2]);
  if (blank == std::string_view::npos) return full;
  const std::string_view time = text.substr(blank + 1);
  const size_t point = time.find('.');
  const std::vector<std::string> clock = Tokens(time.substr(0, point), ":");
  if (clock.size() < 2 || clock.size() > 3) return std::string(text);
  full += " " + TwoPlaces(clock[0]) + ":" + TwoPlaces(clock[1]);
  if (clock.size() == 3) full += ":" + TwoPlaces(clock[2]);
  if (point != std::string_view::npos) {
    std::string fraction(time.substr(point + 1));
    if (clock.size() != 3 || fraction.empty() || fraction.size() > 3) return std::string(text);
    fraction.resize(3, '0');
    full += "." + fraction;
  }
  return full;
}

bool CutDateTime(const char* source, char* buffer, int32_t buffer_size) {
  if (!ValidTarget(source, buffer, buffer_size)) return false;
  const std::string full = FullWidthDateTime(source);
  const std::string_view t(full);
  if (t.size() < 10) return false;  // YYYY/MM/DD at the least
  std::string text =
      std::string(t.substr(0, 4)) + std::string(t.substr(5, 2)) + std::string(t.substr(8, 2));
  if (t.size() == 16 || t.size() == 19 || t.size() == 23) {
    text += std::string(t.substr(11, 2)) + std::string(t.substr(14, 2));
  }
  if (t.size() == 19 || t.size() == 23) text += std::string(t.substr(17, 2));
  if (t.size() == 23) text += std::string(t.substr(20, 3));
  return Store(buffer, buffer_size, text);
}

bool CutPeriod(const char* source, char* buffer, int32_t buffer_size, int32_t date_type) {
  if (!ValidTarget(source, buffer, buffer_size) || date_type <= 0) return false;
  const std::string_view t(source);
  const size_t slash = t.find('/');
  if (t.empty() || slash == std::string_view::npos) return false;
  std::string year(t.substr(slash + 1, 4));
  if ((date_type == 3 || date_type == 4) && !FromEra(year)) return false;
  return Store(buffer, buffer_size,
               TwoPlaces(std::string(t.substr(0, std::min<size_t>(2, slash)))) + year);
}

bool CutOnlyYear(const char* source, char* buffer, int32_t buffer_size, int32_t year_form) {
  if (!ValidTarget(source, buffer, buffer_size) || year_form <= 0) return false;
  const std::optional<int32_t> value = DigitValue(source);
  if (!value) return false;
  if (year_form == 2) {
    return *value <= 188 && Store(buffer, buffer_size, Padded(*value + kEraBase, 4));
  }
  return *value >= 1900 && *value <= 2099 && Store(buffer, buffer_size, source);
}

bool CutPercentage(const char* source, char* buffer, int32_t buffer_size) {
  if (!ValidTarget(source, buffer, buffer_size)) return false;
  std::string_view t(source);
  // Only the sign goes: a percent typed without it keeps all its digits.
  if (!t.empty() && t.back() == '%') t.remove_suffix(1);
  return Store(buffer, buffer_size, t);
}

bool CutCurrency(const char* source, char* buffer, int32_t buffer_size) {
  if (!ValidTarget(source, buffer, buffer_size)) return false;
  const std::string_view t(source);
  std::string text;
  bool negative = false;
  for (char c : t) {
    if (IsDigit(c) || c == '.') {
      text += c;
    } else if (c == '-' && text.empty()) {
      negative = true;  // before the first digit, wherever the currency sign stands
    }
  }
  return Store(buffer, buffer_size, negative ? "-" + text : text);
}

bool CutSeparator(const char* source, char* buffer, int32_t buffer_size) {
  if (!ValidTarget(source, buffer, buffer_size)) return false;
  const std::string_view t(source);
  std::string text;
  bool previous_kept = false;
  for (char c : t) {
    previous_kept = !(c == ',' && previous_kept);
    if (previous_kept) text += c;
  }
  return Store(buffer, buffer_size, text);
}

bool OutAC_Mask(const char* source, char* buffer, int32_t buffer_size, const char* mask) {
  if (!ValidTarget(source, buffer, buffer_size) || !mask) return false;
  const std::string_view value(source);
  const std::string_view m(mask);
  if (buffer_size <= static_cast<int64_t>(value.size()) - GetMaskLen(mask)) return false;
  // The shown text is walked with the mask, a character at a time: a literal passes over the
  // same character in the text, an 'x' takes the text's character, one or two bytes.
  std::string text;
  size_t at = 0;
  for (size_t i = 0; i < m.size() && at < value.size(); i += CharacterLength(m, i)) {
    if (!format_internal::IsAccountPlaceholder(m, i)) {
      at += CharacterLength(value, at);
      continue;
    }
    const size_t bytes = CharacterLength(value, at);
    text += value.substr(at, bytes);
    at += bytes;
  }
  if (at < value.size()) text += value.substr(at);
  return Store(buffer, buffer_size, text);
}

bool CutAccount(const char* source, char* buffer, int32_t buffer_size, const char* mask,
                int32_t display_form) {
  if (display_form <= 0) return false;
  if (!OutAC_Mask(source, buffer, buffer_size, mask ? mask : kDefaultAccountMask)) return false;
  std::string text(buffer);
  format_internal::ChangeCase(text, display_form);
  return Store(buffer, buffer_size, text);
}

}  // namespace merovane
