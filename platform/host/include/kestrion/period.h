// Period: an accounting period, a year and a period number within it.
//
// Years run from 1 to 9999 and period numbers from 1 to 99, so that a period always prints
// as six digits, YYYYPP. Year 1 period 1 is MinValue, which tables store as the empty period.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "kestrion/export.h"

namespace Kestrion {

class Value;

class KESTRION_EXPORT Period {
 public:
  constexpr Period() = default;  // MinValue
  // Throws std::out_of_range outside the range above.
  Period(int year, int period);
  static bool TryMake(int year, int period, Period* value);
  static constexpr Period MinValue() { return Period(); }
  static Period MaxValue() { return Period(9999, 99); }

  int Year() const { return year_; }
  int PP() const { return pp_; }
  // "YYYYPP"
  std::string ToString() const;
  std::u16string ToU16String() const;

  // True unless `other` holds a Period equal to this one.
  bool NotEquals(const Value& other) const;

  friend auto operator<=>(const Period&, const Period&) = default;

 private:
  int16_t year_ = 1;
  int16_t pp_ = 1;
};

}  // namespace Kestrion
