/*
 * Counts operations while armed and singles out the nth: ShouldFail hands its caller an errno
 * value or runs a stored action, while Step counts and acts only in the action mode. The
 * process-wide state behind both is set by Arm alone, through which every public setter goes.
 */
#include "platform/os/faults.h"

#include <atomic>
#include <utility>

namespace platform::os::faults {
namespace {

std::atomic<bool> armed{false};
std::atomic<uint64_t> calls{0};
std::atomic<uint64_t> fail_at{0};
std::atomic<bool> fail_onwards{false};
std::atomic<int> fail_error{0};
std::atomic<bool> running{false};  // RunAtCall's mode: the nth call runs `action`
std::function<void()>& Action() {
  static auto* action = new std::function<void()>();  // lives as long as the process
  return *action;
}

void Arm(uint64_t n, int error, bool onwards, std::function<void()> action = nullptr) {
  // Goes down first and up last, so that the fields change while new calls return early; n = 0
  // leaves it down.
  armed.store(false);
  calls.store(0);
  fail_at.store(n);
  fail_error.store(error);
  fail_onwards.store(onwards);
  running.store(static_cast<bool>(action));
  Action() = std::move(action);
  armed.store(n != 0);
}

}  // namespace

void FailNthCall(uint64_t n, int error) { Arm(n, error, false); }
void FailFromCall(uint64_t n, int error) { Arm(n, error, true); }
void RunAtCall(uint64_t n, std::function<void()> action) { Arm(n, 0, false, std::move(action)); }
void Disarm() { Arm(0, 0, false); }
uint64_t CallCount() { return calls.load(); }

int ShouldFail() {
  if (!armed.load(std::memory_order_relaxed)) return 0;
  const uint64_t call = calls.fetch_add(1) + 1;
  const uint64_t at = fail_at.load();
  if (running.load()) {
    if (call == at) Action()();
    return 0;
  }
  // Armed with n = 3, the single mode fails call 3 only, the onwards mode call 3 and every later
  // one.
  if (call == at || (fail_onwards.load() && call >= at)) return fail_error.load();
  return 0;
}

void Step() {
  if (!armed.load(std::memory_order_relaxed) || !running.load()) return;
  if (calls.fetch_add(1) + 1 == fail_at.load()) Action()();
}

}  // namespace platform::os::faults
