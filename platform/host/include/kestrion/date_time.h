// DateTime: a date and time of day from 0001-01-01 to 9999-12-31 23:59:59.9999999, in ticks
// of 100 ns, as the host counts them.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "kestrion/export.h"

namespace Kestrion {

class KESTRION_EXPORT DateTime {
 public:
  static constexpr int64_t kTicksPerMillisecond = 10'000;
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

  constexpr DateTime() = default;  // MinValue
  // Throws std::out_of_range for a date or time that does not exist.
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
           int millisecond = 0);
  // False, and *value untouched, for a date or time that does not exist.
  static bool TryMake(int year, int month, int day, int hour, int minute, int second,
                      int millisecond, DateTime* value);
  static DateTime FromTicks(int64_t ticks);
  static DateTime MinValue() { return DateTime(); }
  static DateTime MaxValue();
  static DateTime Now();  // local time

  int64_t Ticks() const { return ticks_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const { return static_cast<int>(TimeOfDay() / (3600 * kTicksPerSecond)); }
  int Minute() const { return static_cast<int>(TimeOfDay() / (60 * kTicksPerSecond) % 60); }
  int Second() const { return static_cast<int>(TimeOfDay() / kTicksPerSecond % 60); }
  int Millisecond() const { return static_cast<int>(TimeOfDay() / kTicksPerMillisecond % 1000); }
  // Midnight of the same day.
  DateTime Date() const { return FromTicks(ticks_ - TimeOfDay()); }

  // "YYYY-MM-DD HH:MM:SS.mmm"
  std::string ToString() const;

  friend auto operator<=>(const DateTime&, const DateTime&) = default;

 private:
  int64_t TimeOfDay() const { return ticks_ % kTicksPerDay; }
  int64_t ticks_ = 0;
};

}  // namespace Kestrion
