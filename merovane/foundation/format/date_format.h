// DATEFORMAT: how one way of writing a date is described. The formatting library reads and
// writes dates under it; the query language keeps one per parser and tries a table of them on
// every date value.
#pragma once

#include <cstdint>

namespace merovane {

// Seven bytes, in this order; the layout is shared with the query language's records.
struct DATEFORMAT {
  char separator;           // between the parts ('/', '-'...); 0 for none
  uint8_t order;            // a DateOrder
  uint8_t year_form;        // a YearForm
  uint8_t month_form;       // a MonthForm
  uint8_t day_form;         // a DayForm
  uint8_t week_pad;         // write week numbers with two digits
  uint8_t day_of_year_pad;  // write days of the year with three digits
  friend bool operator==(const DATEFORMAT&, const DATEFORMAT&) = default;
};
static_assert(sizeof(DATEFORMAT) == 7);

namespace DateOrder {
inline constexpr uint8_t kYearMonthDay = 0;
inline constexpr uint8_t kDayMonthYear = 1;
inline constexpr uint8_t kMonthDayYear = 2;
inline constexpr uint8_t kQuarterYear = 3;
inline constexpr uint8_t kHalfYear = 4;
inline constexpr uint8_t kDayOfYear = 5;
inline constexpr uint8_t kWeekYear = 6;
inline constexpr uint8_t kMonthYear = 7;
inline constexpr uint8_t kYearOnly = 8;
inline constexpr uint8_t kNone = 255;  // no mask
}  // namespace DateOrder

namespace YearForm {
inline constexpr uint8_t kTwoDigits = 0;
inline constexpr uint8_t kFourDigits = 1;
inline constexpr uint8_t kEra = 2;  // the year minus 1911
}  // namespace YearForm

namespace MonthForm {
inline constexpr uint8_t kNumber = 0;
inline constexpr uint8_t kTwoDigits = 1;
inline constexpr uint8_t kShortName = 2;  // Jan
inline constexpr uint8_t kFullName = 3;   // January
}  // namespace MonthForm

namespace DayForm {
inline constexpr uint8_t kNumber = 0;
inline constexpr uint8_t kTwoDigits = 1;
}  // namespace DayForm

// How a written period (a month, a quarter, a year...) becomes one YYYYMMDD date.
namespace SaveType {
inline constexpr int32_t kFirstDay = 0;
inline constexpr int32_t kLastDay = 1;
inline constexpr int32_t kWildcards = 2;  // any other value: '?' for the parts not written
}  // namespace SaveType

// Era years count from 1911: era year 1 is 1912.
inline constexpr int32_t kEraBase = 1911;

}  // namespace merovane
