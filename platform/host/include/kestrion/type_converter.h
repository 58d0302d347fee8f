// TypeConverter: the host's fixed-width text forms of values.
//
// Numbers take the fixed-digit form: exactly length + backDecimal digits with neither sign nor
// point, the value cut to backDecimal decimals, and a negative value marked by adding 0x40 to
// its last digit ('0' to '9' become 'p' to 'y').
#pragma once

#include <string>
#include <string_view>

#include "kestrion/date_time.h"
#include "kestrion/decimal.h"
#include "kestrion/export.h"
#include "kestrion/period.h"
#include "kestrion/value.h"

namespace Kestrion {

class KESTRION_EXPORT TypeConverter {
 public:
  // Exactly `length` characters: cut, or padded with blanks.
  static std::u16string StringToString(std::u16string_view text, int length);
  // Throws std::overflow_error when the integer part needs more than `length` digits.
  static std::u16string DecToCobolString(const Decimal& value, int length, int backDecimal);
  static Decimal CobolStringToDec(std::u16string_view text, int length, int backDecimal);
  // "YYYYMMDD"; StringToDate gives MinValue for text that is no date.
  static std::u16string DateToString(const DateTime& value);
  static DateTime StringToDate(std::u16string_view text);
  // "YYYYPP"; StringToPeriod gives MinValue for text that is no period.
  static std::u16string PeriodToString(const Period& value);
  static Period StringToPeriod(std::u16string_view text);
  // Throws std::invalid_argument when the value is not a number.
  static Decimal NumericToDecimal(const Value& value);
};

}  // namespace Kestrion
