/*
 * Keeps the owner, the user count and the gate of a definition's transaction. A mutex joins the
 * transaction flag to its owner pair, while count and gate change by atomic operations outside it.
 * A transaction closes the gate, takes the lock, waits for the count to reach 0 and calls
 * FinishLock; releasing the lock leaves the gate closed, so OpenGate must follow.
 */
#include "storage/definition/tran_info.h"

namespace merovane {

bool DDFTranInfo::TranLock(uint32_t ulAddress, uint32_t ulSocket) {
  std::lock_guard<std::mutex> lock(guard_);
  if (!transaction_.load()) {
    transaction_.store(true);
    locking_.store(true);
    owner_address_ = ulAddress;
    owner_socket_ = ulSocket;
    return true;
  }
  return owner_address_ == ulAddress && owner_socket_ == ulSocket;
}

bool DDFTranInfo::TranUnlock(uint32_t ulAddress, uint32_t ulSocket) {
  std::lock_guard<std::mutex> lock(guard_);
  if (!transaction_.load()) return true;
  if (owner_address_ != ulAddress || owner_socket_ != ulSocket) return false;
  transaction_.store(false);
  owner_address_ = 0;
  owner_socket_ = 0;
  return true;
}

bool DDFTranInfo::IsTranUser(uint32_t ulAddress, uint32_t ulSocket) {
  std::lock_guard<std::mutex> lock(guard_);
  return transaction_.load() && owner_address_ == ulAddress && owner_socket_ == ulSocket;
}

bool DDFTranInfo::DecUsrCnt() {
  uint32_t count = users_.load();
  while (count > 0) {
    // A failed exchange reloads count, so the test for 0 is repeated and the unsigned value cannot
    // wrap below it.
    if (users_.compare_exchange_weak(count, count - 1)) return true;
  }
  return false;
}

bool DDFTranInfo::IsGateOpen() {
  int32_t expected = kOpen;
  return gate_.compare_exchange_strong(expected, kOpen);
}

bool DDFTranInfo::CloseGate() {
  int32_t expected = kOpen;
  return gate_.compare_exchange_strong(expected, kClosed);
}

bool DDFTranInfo::OpenGate() {
  int32_t expected = kClosed;
  return gate_.compare_exchange_strong(expected, kOpen);
}

}  // namespace merovane
