// DDFTranInfo: the transaction gate of one data definition.
//
// A client (address and socket) may hold the definition in a transaction; while it waits for
// the current holders of access rights to leave, the gate is closed to newcomers. The gate
// belongs to its definition and is created and destroyed with it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace merovane {

class DDFTranInfo {
 public:
  DDFTranInfo() = default;
  DDFTranInfo(const DDFTranInfo&) = delete;
  DDFTranInfo& operator=(const DDFTranInfo&) = delete;

  // True when the lock was granted now or is already held by this client.
  bool TranLock(uint32_t ulAddress, uint32_t ulSocket);
  // True when the lock was not held, or was held by this client and is now released.
  bool TranUnlock(uint32_t ulAddress, uint32_t ulSocket);
  bool IsTranUser(uint32_t ulAddress, uint32_t ulSocket);
  bool IsTranLocked() const { return transaction_.load(); }
  // The new owner no longer waits for current users to leave.
  void FinishLock() { locking_.store(false); }

  void IncUsrCnt() { ++users_; }
  // False, leaving 0, when there is no user.
  bool DecUsrCnt();
  uint32_t GetUsrCnt() const { return users_.load(); }

  bool IsGateOpen();
  // True when the gate changed from open to closed.
  bool CloseGate();
  // True when the gate changed from closed to open.
  bool OpenGate();

 private:
  static constexpr int32_t kOpen = 1;
  static constexpr int32_t kClosed = 2;

  std::atomic<bool> locking_{false};
  std::atomic<bool> transaction_{false};
  // Holders on several threads come and go, so the count is atomic.
  std::atomic<uint32_t> users_{0};
  uint32_t owner_address_ = 0;  // guarded by guard_
  uint32_t owner_socket_ = 0;   // guarded by guard_
  std::atomic<int32_t> gate_{kOpen};
  std::mutex guard_;
};

}  // namespace merovane
