// The English month names, the one table of them: dates are read and written with these
// everywhere, the query language included.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/text/ascii.h"

namespace merovane {

inline constexpr std::string_view kShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
inline constexpr std::string_view kFullMonthNames[12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The name of month 1 to 12; empty for any other number.
constexpr std::string_view ShortMonthName(int32_t month) {
  return month >= 1 && month <= 12 ? kShortMonthNames[month - 1] : std::string_view();
}
constexpr std::string_view FullMonthName(int32_t month) {
  return month >= 1 && month <= 12 ? kFullMonthNames[month - 1] : std::string_view();
}

enum class MonthCase : uint8_t {
  kExact,       // "Nov" only
  kIgnoreCase,  // "nov", "NOV", "Nov"
};

namespace month_names_internal {
constexpr bool Same(std::string_view a, std::string_view b, MonthCase rule) {
  return rule == MonthCase::kExact ? a == b : SameIgnoringAsciiCase(a, b);
}
constexpr int32_t Find(const std::string_view (&names)[12], std::string_view text, MonthCase rule) {
  for (int32_t i = 0; i < 12; ++i) {
    if (Same(names[i], text, rule)) return i + 1;
  }
  return 0;
}
}  // namespace month_names_internal

// The month (1 to 12) that `text` names, or 0.
constexpr int32_t MonthOfShortName(std::string_view text, MonthCase rule) {
  return month_names_internal::Find(kShortMonthNames, text, rule);
}
constexpr int32_t MonthOfFullName(std::string_view text, MonthCase rule) {
  return month_names_internal::Find(kFullMonthNames, text, rule);
}

}  // namespace merovane
