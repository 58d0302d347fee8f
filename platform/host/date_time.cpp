/*
 * Converts between calendar dates with a time of day and a single count of ticks from the start of
 * 0001-01-01, and reads the local clock. TryMake checks the parts and computes the count; the
 * constructor, and Now through it, rely on that check. The getters and ToString work back from the
 * count. The calendar helpers number days from 1970, so kEpochDays is added on the way in and
 * taken off on the way out.
 */
#include "kestrion/date_time.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "platform/os/calendar.h"

namespace Kestrion {
namespace {

using platform::os::CivilDate;

// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kEpochDays = -platform::os::DaysFromCivil({1, 1, 1});
// The last tick of 9999-12-31: all days up to and including it, less one tick.
constexpr int64_t kMaxTicks =
    (platform::os::DaysFromCivil({9999, 12, 31}) + kEpochDays + 1) * DateTime::kTicksPerDay - 1;

CivilDate CivilOf(int64_t ticks) {
  return platform::os::CivilFromDays(ticks / DateTime::kTicksPerDay - kEpochDays);
}

}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second,
                   int millisecond) {
  if (!TryMake(year, month, day, hour, minute, second, millisecond, this)) {
    throw std::out_of_range("no such date or time");
  }
}

bool DateTime::TryMake(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, DateTime* value) {
  // A refused date or time leaves *value as it was.
  if (year < 1 || year > 9999 || !platform::os::IsValidDate(year, month, day)) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999) {
    return false;
  }
  const int64_t days = platform::os::DaysFromCivil({year, month, day}) + kEpochDays;
  value->ticks_ = days * kTicksPerDay + ((hour * 60 + minute) * 60 + second) * kTicksPerSecond +
                  millisecond * kTicksPerMillisecond;
  return true;
}

DateTime DateTime::FromTicks(int64_t ticks) {
  if (ticks < 0 || ticks > kMaxTicks) throw std::out_of_range("ticks out of range");
  DateTime value;
  value.ticks_ = ticks;
  return value;
}

DateTime DateTime::MaxValue() { return FromTicks(kMaxTicks); }

DateTime DateTime::Now() {
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local = {};
  localtime_r(&now.tv_sec, &local);
  // tm counts years from 1900 and months from 0. A leap second, 60, becomes 59, because the
  // constructor would throw on it.
  return DateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                  static_cast<int>(now.tv_nsec / 1'000'000));
}

int DateTime::Year() const { return CivilOf(ticks_).year; }
int DateTime::Month() const { return CivilOf(ticks_).month; }
int DateTime::Day() const { return CivilOf(ticks_).day; }

std::string DateTime::ToString() const {
  const CivilDate date = CivilOf(ticks_);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year, date.month,
                date.day, Hour(), Minute(), Second(), Millisecond());
  return text;
}

}  // namespace Kestrion
