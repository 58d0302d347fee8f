/*
 * Takes two readings of the counter and divides their difference by the frequency read once at
 * construction, so Time gives a meaningful span only after Start and then End.
 */
#include "foundation/system/hr_counter.h"

#include "platform/os/clock.h"

namespace merovane {

HRCounter::HRCounter() : frequency_(platform::os::HighResolutionFrequency()) {}

int HRCounter::IsCountSupport() { return frequency_ > 0 ? 1 : 0; }

void HRCounter::Start() { start_ = platform::os::HighResolutionCount(); }

void HRCounter::End() { end_ = platform::os::HighResolutionCount(); }

void HRCounter::Reset() {
  start_ = 0;
  end_ = 0;
}

double HRCounter::Time() {
  if (frequency_ <= 0) return 0.0;
  return static_cast<double>(end_ - start_) / static_cast<double>(frequency_);
}

}  // namespace merovane
