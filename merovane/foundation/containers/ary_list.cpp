#include "foundation/containers/ary_list.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "foundation/system/rwlock.h"
#include "platform/os/clock.h"

namespace merovane {

namespace {

constexpr uint32_t kDefaultCount = 10;
constexpr uint32_t kOwnPoolSize = 4096;
constexpr uint8_t kWriteLock = 2;

// The bytes of a slot array of `capacity` slots, or 0 when that does not fit a pool block.
uint32_t SlotBytes(uint32_t capacity) {
  const uint64_t bytes = uint64_t{capacity} * sizeof(void*);
  return bytes > UINT32_MAX - 20 ? 0 : static_cast<uint32_t>(bytes);
}

// Holds the list's lock for one scope when it is to be taken.
class Hold {
 public:
  Hold(void* lock, bool take, uint8_t type) : lock_(take ? lock : nullptr) {
    if (lock_ != nullptr) GetLock(lock_, type, 0);
  }
  ~Hold() {
    if (lock_ != nullptr) ReleaseLock(lock_, 0, 0);
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  void* lock_;
};

}  // namespace

AryList::AryList(uint32_t ulListNum, LPMEM* plpMem, bool isNeedLocking) {
  if (plpMem == nullptr) {
    // A pool that cannot be made leaves the list without a heap: every allocation from it
    // fails, so the list refuses every item.
    MemCreate(&m_lpMem, kOwnPoolSize);
    m_bOwnPool = true;
  } else {
    m_lpMem = *plpMem;
  }
  if (ulListNum == 0) ulListNum = kDefaultCount;
  m_ulCapacity = ulListNum;
  m_ulStep = ulListNum;
  m_bLocking = isNeedLocking;
  if (m_bLocking) {
    // Lock names are global: the time to the millisecond and the list's address make it
    // unique.
    platform::os::SleepMilliseconds(1);
    const platform::os::SystemTime now = platform::os::LocalNow();
    char name[100];
    std::snprintf(name, sizeof name, "QzAryList%d%d%d%d%d%d%d%" PRIuPTR, now.date.year,
                  now.date.month, now.date.day, now.hour, now.minute, now.second, now.millisecond,
                  reinterpret_cast<uintptr_t>(this));
    m_hLock = InitLock(&m_lpMem, name);
  }
  const uint32_t bytes = SlotBytes(m_ulCapacity);
  if (bytes != 0) m_pSlots = static_cast<void**>(MemAlloc(&m_lpMem, bytes));
}

AryList::~AryList() {
  DelReUseList();
  if (m_pSlots != nullptr) MemFree(&m_lpMem, m_pSlots, SlotBytes(m_ulCapacity));
  m_pSlots = nullptr;
  if (m_hLock != nullptr) DestroyLock(&m_lpMem, m_hLock);
  if (m_bOwnPool) MemDestroy(m_lpMem);
}

bool AryList::Grow() {
  if (m_ulCapacity > UINT32_MAX - m_ulStep) return false;
  const uint32_t capacity = m_ulCapacity + m_ulStep;
  const uint32_t bytes = SlotBytes(capacity);
  if (bytes == 0) return false;
  auto* slots = static_cast<void**>(MemAlloc(&m_lpMem, bytes));
  if (slots == nullptr) return false;
  Hold hold(m_hLock, m_bLocking, kWriteLock);
  if (m_pSlots != nullptr) {
    std::memcpy(slots, m_pSlots, size_t{m_ulCapacity} * sizeof(void*));
    MemFree(&m_lpMem, m_pSlots, SlotBytes(m_ulCapacity));
  }
  m_pSlots = slots;
  m_ulCapacity = capacity;
  return true;
}

uint32_t AryList::Ay_AddData(void* pData) {
  if (pData == nullptr || (m_bLocking && m_hLock == nullptr)) return 0;
  const bool reused = GetOnlyReUseIdx() != 0;
  const uint32_t position = reused ? GetOnlyReUseIdx() - 1 : m_ulUsed;
  if (m_lNearFull == 0 && uint64_t{position} * 100 / m_ulCapacity >= 80) m_lNearFull = 1;

  const bool grown = m_pSlots == nullptr || position >= m_ulCapacity;
  if (grown && !Grow()) return 0;
  if (reused) GetReUseIndex();
  m_pSlots[position] = pData;
  if (!reused) ++m_ulUsed;
  ++m_lLive;
  if (grown) m_lNearFull = 0;
  return position + 1;
}

void* AryList::Ay_GetData(uint32_t ulIndex) {
  if (ulIndex == 0) return nullptr;
  Hold hold(m_hLock, m_bLocking && m_lNearFull != 0, kReadLock);
  if (m_pSlots == nullptr || ulIndex - 1 >= m_ulCapacity) return nullptr;
  return m_pSlots[ulIndex - 1];
}

bool AryList::Ay_DelData(uint32_t ulIndex) {
  if (ulIndex == 0) return false;
  Hold hold(m_hLock, m_bLocking && m_lNearFull != 0, kReadLock);
  if (m_pSlots == nullptr || ulIndex - 1 >= m_ulCapacity) return false;
  m_pSlots[ulIndex - 1] = nullptr;
  --m_lLive;
  return true;
}

uint32_t AryList::Ay_GetNextIndex() {
  const uint32_t reuse = GetOnlyReUseIdx();
  return reuse != 0 ? reuse : m_ulUsed + 1;
}

uint32_t AryList::Ay_GetTotalCount() { return m_ulUsed + 1; }

bool AryList::AddReUseIndex(uint32_t ulIndex) {
  if (ulIndex == 0 || ulIndex > m_ulUsed) return false;
  auto* node = static_cast<ARYLISTREUSE*>(MemAlloc(&m_lpMem, sizeof(ARYLISTREUSE)));
  if (node == nullptr) return false;
  node->ulIndex = ulIndex;
  return LinkReUse(node);
}

uint32_t AryList::GetReUseIndex() {
  ARYLISTREUSE* head = m_pReUse;
  if (head == nullptr) return 0;
  m_pReUse = head->pNext;
  const uint32_t index = head->ulIndex;
  MemFree(&m_lpMem, head, sizeof(ARYLISTREUSE));
  return index;
}

uint32_t AryList::GetOnlyReUseIdx() { return m_pReUse != nullptr ? m_pReUse->ulIndex : 0; }

bool AryList::LinkReUse(ARYLISTREUSE* pNew) {
  // Only an index that was handed out names a slot of the array: a larger one would make the
  // next add store beyond it.
  if (pNew == nullptr || pNew->ulIndex == 0 || pNew->ulIndex > m_ulUsed) return false;
  pNew->pNext = nullptr;
  ARYLISTREUSE** tail = &m_pReUse;
  while (*tail != nullptr) tail = &(*tail)->pNext;
  *tail = pNew;
  return true;
}

bool AryList::DelReUseList() {
  while (m_pReUse != nullptr) GetReUseIndex();
  return true;
}

}  // namespace merovane
