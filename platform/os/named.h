// Named semaphores and events, shared by every process of the machine as kernel objects are.
//
// A name stands for one object while any handle on it is open, in this process or another;
// when the last handle closes the object is gone, and a process that dies closes its handles.
// Semaphores and events share one namespace: opening a name as the other kind fails with
// EINVAL. An empty name makes an object of this handle's own that no name reaches.
//
// Each object is a small block of shared memory with a process-shared mutex and condition
// variable. Who holds a handle is recorded by a shared lock on the block's file, which the
// system drops when the holder closes or dies, so a name is never left behind by a crash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/file.h"

namespace platform::os {

inline constexpr uint32_t kWaitForever = 0xFFFFFFFF;

enum class WaitResult { kSignalled, kTimedOut, kFailed };

namespace named_detail {
struct Block;
}

class NamedObject {
 public:
  NamedObject() = default;
  ~NamedObject();
  NamedObject(NamedObject&& other) noexcept;
  NamedObject& operator=(NamedObject&& other) noexcept;
  NamedObject(const NamedObject&) = delete;
  NamedObject& operator=(const NamedObject&) = delete;

  bool IsOpen() const { return block_ != nullptr; }
  void Close();

 protected:
  enum class Kind : uint32_t { kSemaphore = 1, kEvent = 2 };
  // Opens the object of the name, or makes it with (count, maximum, manual) when none exists;
  // *existed says which.
  Error Attach(std::string_view name, Kind kind, int32_t count, int32_t maximum, bool manual,
               bool* existed);

  named_detail::Block* block_ = nullptr;
  int fd_ = -1;
  std::string name_;  // the object's name in the shared-memory namespace, "" when unnamed
};

class NamedSemaphore : public NamedObject {
 public:
  // Creates the semaphore with `initial` of `maximum` counts, or opens the existing one of the
  // name (its counts stay as they are). *existed, when given, says which happened.
  static Error Create(std::string_view name, int32_t initial, int32_t maximum,
                      NamedSemaphore* semaphore, bool* existed = nullptr);

  // Takes one count, waiting up to `milliseconds` (kWaitForever: without limit) for one.
  WaitResult Wait(uint32_t milliseconds);
  // Adds `count`; EOVERFLOW, changing nothing, when that would pass the maximum, EINVAL for a
  // count below 1. *previous, when given, receives the count before.
  Error Release(int32_t count, int32_t* previous = nullptr);
};

class NamedEvent : public NamedObject {
 public:
  // A manual-reset event stays set until Reset(); an automatic one lets one waiter through and
  // clears itself.
  static Error Create(std::string_view name, bool manual_reset, bool initially_set,
                      NamedEvent* event, bool* existed = nullptr);

  Error Set();
  Error Reset();
  WaitResult Wait(uint32_t milliseconds);
};

}  // namespace platform::os
