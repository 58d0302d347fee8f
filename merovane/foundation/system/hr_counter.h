// HRCounter: a stopwatch over the high-resolution counter.
#pragma once

#include <cstdint>

namespace merovane {

class HRCounter {
 public:
  HRCounter();

  // Non-zero when the system has a high-resolution counter.
  int IsCountSupport();
  void Start();
  void End();
  void Reset();
  // Seconds from Start to End; 0.0 without a counter frequency.
  double Time();

 private:
  int64_t frequency_;
  int64_t start_ = 0;
  int64_t end_ = 0;
};

}  // namespace merovane
