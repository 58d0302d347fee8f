// Scoped changes of the engine context's lock settings: how often a lock is tried, and whether
// the engine unlocks on its own.
#pragma once

#include <cstdint>

#include "platform/xbase/engine.h"

namespace merovane {

// Sets the context's lock attempts for a while and restores them afterwards, unless kept.
class LockAttempts {
 public:
  LockAttempts(platform::xbase::CODE4* code, int32_t attempts)
      : code_(code), saved_(code->lockAttempts) {
    code->lockAttempts = attempts;
  }
  ~LockAttempts() {
    if (!kept_) code_->lockAttempts = saved_;
  }
  LockAttempts(const LockAttempts&) = delete;
  LockAttempts& operator=(const LockAttempts&) = delete;
  void Keep() { kept_ = true; }

 private:
  platform::xbase::CODE4* code_;
  int32_t saved_;
  bool kept_ = false;
};

// Switches the context's automatic unlocking on or off for a while and restores it afterwards,
// unless kept.
class AutoUnlock {
 public:
  AutoUnlock(platform::xbase::CODE4* code, bool on)
      : code_(code), saved_(platform::xbase::code4unlockAuto(code)) {
    platform::xbase::code4unlockAutoSetDo(code, on ? 1 : 0);
  }
  ~AutoUnlock() {
    if (!kept_) platform::xbase::code4unlockAutoSetDo(code_, saved_);
  }
  AutoUnlock(const AutoUnlock&) = delete;
  AutoUnlock& operator=(const AutoUnlock&) = delete;
  void Keep() { kept_ = true; }

 private:
  platform::xbase::CODE4* code_;
  int saved_;
  bool kept_ = false;
};

// Marks the table's row locks as short for a while (d4shortLocks): each is held for one change,
// and unlocked before the table is used for anything else. Any still held through the latch go
// at the end; one taken by system call stays until it is unlocked.
class ShortLocks {
 public:
  explicit ShortLocks(platform::xbase::DATA4* data)
      : data_(data), saved_(data != nullptr ? platform::xbase::d4shortLocks(data, 1) : 0) {}
  ~ShortLocks() {
    if (data_ != nullptr) platform::xbase::d4shortLocks(data_, saved_);
  }
  ShortLocks(const ShortLocks&) = delete;
  ShortLocks& operator=(const ShortLocks&) = delete;

 private:
  platform::xbase::DATA4* data_;
  int saved_;
};

}  // namespace merovane
