#include "kestrion/period.h"

#include <cstdio>
#include <stdexcept>

#include "kestrion/value.h"

namespace Kestrion {

Period::Period(int year, int period) {
  if (!TryMake(year, period, this)) throw std::out_of_range("no such period");
}

bool Period::TryMake(int year, int period, Period* value) {
  if (year < 1 || year > 9999 || period < 1 || period > 99) return false;
  value->year_ = static_cast<int16_t>(year);
  value->pp_ = static_cast<int16_t>(period);
  return true;
}

std::string Period::ToString() const {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d", year_, pp_);
  return text;
}

std::u16string Period::ToU16String() const {
  const std::string text = ToString();
  return std::u16string(text.begin(), text.end());
}

bool Period::NotEquals(const Value& other) const {
  const Period* period = other.Get<Period>();
  return period == nullptr || *period != *this;
}

}  // namespace Kestrion
