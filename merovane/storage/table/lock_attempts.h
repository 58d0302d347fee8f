// The table object's scoped change of how often the engine tries a lock.
#pragma once

#include <cstdint>

#include "platform/xbase/engine.h"

namespace merovane {

// Sets the context's lock attempts for a while and restores them afterwards.
class LockAttempts {
 public:
  LockAttempts(platform::xbase::CODE4* code, int32_t attempts)
      : code_(code), saved_(code->lockAttempts) {
    code->lockAttempts = attempts;
  }
  ~LockAttempts() { code_->lockAttempts = saved_; }
  LockAttempts(const LockAttempts&) = delete;
  LockAttempts& operator=(const LockAttempts&) = delete;

 private:
  platform::xbase::CODE4* code_;
  int32_t saved_;
};

}  // namespace merovane
