// The clock: local and universal time to the millisecond, a millisecond tick and a
// high-resolution counter.
#pragma once

#include <cstdint>

#include "platform/os/calendar.h"

namespace platform::os {

struct SystemTime {
  CivilDate date;
  int32_t hour;         // 0 to 23
  int32_t minute;       // 0 to 59
  int32_t second;       // 0 to 59
  int32_t millisecond;  // 0 to 999
  int32_t day_of_week;  // 0 = Sunday
  friend bool operator==(const SystemTime&, const SystemTime&) = default;
};

SystemTime LocalNow();
SystemTime UtcNow();

// A moment given in seconds and nanoseconds since 1970-01-01 UTC, as file times are.
SystemTime LocalTimeOf(int64_t seconds, int64_t nanoseconds = 0);
SystemTime UtcTimeOf(int64_t seconds, int64_t nanoseconds = 0);

// Milliseconds since an arbitrary moment before this process started; never goes back.
uint64_t TickMilliseconds();

// The high-resolution counter and its counts per second.
int64_t HighResolutionCount();
int64_t HighResolutionFrequency();

// Sleeps for the time given; 0 only lets other threads run.
void SleepMilliseconds(uint32_t milliseconds);

}  // namespace platform::os
