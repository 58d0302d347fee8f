// The one seam through which every file operation of the project passes.
//
// Each operation asks ShouldFail() before it calls the system. A test arms the seam to make the
// Nth operation from then on fail with a chosen error, and so walks a failure through every
// step of a write or a restructure. Disarmed, the seam costs one relaxed atomic load.
#pragma once

#include <cstdint>
#include <functional>

namespace platform::os::faults {

// Makes the nth file operation from now on (counting from 1) fail with `error`, an errno
// value; n = 0 disarms the seam. Every operation after the failing one succeeds again.
void FailNthCall(uint64_t n, int error = 5 /* EIO */);

// Makes every file operation from the nth on fail, until Disarm().
void FailFromCall(uint64_t n, int error = 5);

// Runs `action` just before the nth file operation or step (see Step) from now on, in the thread
// that makes it; the operation then goes on as usual. An action that tells the parent and then
// waits holds a second process at that point of its work, for the parent to act meanwhile and
// then kill it there.
void RunAtCall(uint64_t n, std::function<void()> action);

void Disarm();

// The number of file operations counted since the seam was last armed or disarmed; after
// RunAtCall, the steps as well.
uint64_t CallCount();

// Called by each file operation. Returns 0 to go on, or the errno value to fail with.
int ShouldFail();

// Called where a change takes a lock or gives it back without a system call: a point between
// two steps of the change, as a file operation is. RunAtCall counts it and may run its action
// there; nothing fails at it, and the failing modes do not count it.
void Step();

}  // namespace platform::os::faults
