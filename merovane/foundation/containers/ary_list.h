// AryList: a growable array of item pointers addressed by 1-based indexes.
//
// The list stores pointers only; the items belong to the caller and are never freed here. The
// slot array grows by the initial capacity whenever an item does not fit. A deleted index is
// never handed out again; a reuse list of indexes exists beside it, but only indexes put there
// with AddReUseIndex come back out of it.
//
// The list keeps its slots and reuse nodes in its own pool or in a copy of the caller's record
// (the same heap, with a counter of its own), so the caller's pool must outlive it.
//
// Without locking a list belongs to one thread. With locking, a growth replaces the slot array
// under a write lock, and reads and deletions take the read lock while the list is near full
// (80 % or more of its capacity used), that is while a growth may replace the array under
// them. A list whose lock could not be made refuses to add.
#pragma once

#include <cstdint>

#include "foundation/memory/lpmem.h"

namespace merovane {

struct ARYLISTREUSE {
  uint32_t ulIndex;  // 1-based
  ARYLISTREUSE* pNext;
};

class AryList {
 public:
  // ulListNum 0 means 10; plpMem null makes an own pool.
  AryList(uint32_t ulListNum, LPMEM* plpMem, bool isNeedLocking);
  ~AryList();
  AryList(const AryList&) = delete;
  AryList& operator=(const AryList&) = delete;

  // The item's 1-based index; 0 for a null item or when the array cannot grow.
  uint32_t Ay_AddData(void* pData);
  // Null for index 0, an index beyond the capacity, or an empty slot.
  void* Ay_GetData(uint32_t ulIndex);
  // Clears the slot; the item is not freed and its index is not offered again.
  bool Ay_DelData(uint32_t ulIndex);
  // The index the next Ay_AddData will give.
  uint32_t Ay_GetNextIndex();
  // The used count + 1.
  uint32_t Ay_GetTotalCount();

  // Offers an index for reuse; false for 0 or an index not yet handed out.
  bool AddReUseIndex(uint32_t ulIndex);
  // Pops the head of the reuse list; 0 when it is empty.
  uint32_t GetReUseIndex();
  // The head of the reuse list without popping it; 0 when it is empty.
  uint32_t GetOnlyReUseIdx();
  // Appends a node from the list's pool at the tail; false, and the node stays the caller's,
  // for an index that AddReUseIndex would refuse.
  bool LinkReUse(ARYLISTREUSE* pNew);
  bool DelReUseList();

  uint32_t Capacity() const { return m_ulCapacity; }
  int32_t LiveCount() const { return m_lLive; }
  bool NearFull() const { return m_lNearFull != 0; }

 private:
  bool Grow();

  uint32_t m_ulUsed = 0;
  uint32_t m_ulCapacity = 0;
  uint32_t m_ulStep = 0;
  void** m_pSlots = nullptr;
  ARYLISTREUSE* m_pReUse = nullptr;
  bool m_bOwnPool = false;
  LPMEM m_lpMem;
  int32_t m_lLive = 0;
  void* m_hLock = nullptr;
  int32_t m_lNearFull = 0;
  bool m_bLocking = false;
};

}  // namespace merovane
