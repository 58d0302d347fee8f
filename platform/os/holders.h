// Shared-memory objects that live exactly as long as someone holds them: named cells and named
// semaphores and events share this lifetime.
//
// Two byte-range locks on the object order its life. The gate (byte 0) is held exclusively
// while a holder joins or leaves, so that those steps never overlap; every holder keeps a
// shared lock on byte 1. A joiner that can take byte 1 exclusively knows that nobody else holds
// the object: whatever an earlier holder left there is dead, and it starts the object anew. A
// leaver that can take it exclusively was the last, and removes the name. The locks belong to
// the open file description, so a holder that dies, `kill -9` included, lets go of both.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/os/faults.h"
#include "platform/os/file.h"

namespace platform::os {

// Runs a system call through the fault seam, retrying when a signal interrupts it.
template <typename Call>
Error CheckedCall(Call call) {
  if (const Error injected = faults::ShouldFail()) return injected;
  for (;;) {
    if (call() != -1) return kOk;
    if (errno != EINTR) return errno;
  }
}

// One attempt at becoming a holder, from opening the object to holding it. Until Hold() and
// Finish() succeed, the entry lets go of everything when it is destroyed.
class HolderEntry {
 public:
  // Whether opening and locking go through the fault seam.
  enum class Seam { kThrough, kAround };

  HolderEntry() = default;
  ~HolderEntry();
  HolderEntry(const HolderEntry&) = delete;
  HolderEntry& operator=(const HolderEntry&) = delete;

  // Opens the object `name` of the shared-memory namespace, creating it (mode 0600) when
  // `create`, and takes its gate. A name removed while this waited for the gate is opened
  // again, so one name never has two objects.
  static Error Enter(const std::string& name, bool create, Seam seam, HolderEntry* entry);

  int fd() const { return fd_; }
  // The object as it stood when the gate was taken.
  const struct stat& status() const { return status_; }
  // Whether nobody else holds the object: its content is dead.
  bool alone() const { return alone_; }

  // Removes the name, for an object that is dead or could not be started.
  void Remove();
  // Takes this holder's shared lock; for an object that was alone, in one step from the
  // exclusive one.
  Error Hold();
  // Lets go of the gate and hands over the descriptor, which LeaveHolders releases.
  int Finish();

 private:
  int fd_ = -1;
  bool alone_ = false;
  Seam seam_ = Seam::kThrough;
  struct stat status_ = {};
  std::string name_;
};

// Lets go of a holder's descriptor and closes it; the last holder removes the name.
Error LeaveHolders(int fd, const std::string& name);

}  // namespace platform::os
