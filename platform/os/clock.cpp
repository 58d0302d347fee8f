/*
 * Turns the system clocks into calendar times and counters. Calendar times come from
 * CLOCK_REALTIME or the caller, and pass through Normalise, a C library breakdown and FromTm. The
 * tick and the high-resolution counter use CLOCK_MONOTONIC, which setting the date does not move.
 */
#include "platform/os/clock.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

namespace platform::os {
namespace {

SystemTime FromTm(const struct tm& tm, int64_t nanoseconds) {
  SystemTime time = {};
  // tm counts years from 1900 and months from 0, so 124 and 0 become January 2024.
  time.date = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
  time.hour = tm.tm_hour;
  time.minute = tm.tm_min;
  time.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second reads as the one before
  time.millisecond = static_cast<int32_t>(nanoseconds / 1000000);
  time.day_of_week = tm.tm_wday;
  return time;
}

// Seconds and nanoseconds with the nanoseconds brought into [0, 1e9).
void Normalise(int64_t* seconds, int64_t* nanoseconds) {
  *seconds += *nanoseconds / 1000000000;
  *nanoseconds %= 1000000000;
  // % keeps the sign of the dividend: 5 s and -1 ns become 4 s and 999999999 ns.
  if (*nanoseconds < 0) {
    *nanoseconds += 1000000000;
    *seconds -= 1;
  }
}

timespec Now(clockid_t clock) {
  timespec now = {};
  clock_gettime(clock, &now);
  return now;
}

}  // namespace

SystemTime LocalTimeOf(int64_t seconds, int64_t nanoseconds) {
  Normalise(&seconds, &nanoseconds);
  const auto moment = static_cast<time_t>(seconds);
  struct tm tm = {};
  localtime_r(&moment, &tm);
  return FromTm(tm, nanoseconds);
}

SystemTime UtcTimeOf(int64_t seconds, int64_t nanoseconds) {
  Normalise(&seconds, &nanoseconds);
  const auto moment = static_cast<time_t>(seconds);
  struct tm tm = {};
  gmtime_r(&moment, &tm);
  return FromTm(tm, nanoseconds);
}

SystemTime LocalNow() {
  const timespec now = Now(CLOCK_REALTIME);
  return LocalTimeOf(now.tv_sec, now.tv_nsec);
}

SystemTime UtcNow() {
  const timespec now = Now(CLOCK_REALTIME);
  return UtcTimeOf(now.tv_sec, now.tv_nsec);
}

uint64_t TickMilliseconds() {
  const timespec now = Now(CLOCK_MONOTONIC);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

int64_t HighResolutionCount() {
  const timespec now = Now(CLOCK_MONOTONIC);
  // The count is in nanoseconds, so its unit must change together with HighResolutionFrequency().
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t HighResolutionFrequency() { return 1000000000; }

void SleepMilliseconds(uint32_t milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  // 2500 ms becomes 2 s and 500000000 ns, as nanosleep refuses a full second in the nanoseconds.
  timespec rest = {static_cast<time_t>(milliseconds / 1000),
                   static_cast<long>(milliseconds % 1000) * 1000000};
  // nanosleep stores the unslept time in `rest`, so an interrupted sleep resumes instead of
  // starting over.
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

}  // namespace platform::os
