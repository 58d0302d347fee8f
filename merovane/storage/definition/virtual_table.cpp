// Virtual tables: fields that come from physical tables, links to other tables' columns, the
// moves between physical packets and virtual record arrays, and access rights.
#include <cstring>
#include <vector>

#include "platform/os/clock.h"
#include "storage/definition/ddf_fmt.h"

namespace merovane {
namespace {

// The column of table `table` that a virtual field stands for; 0 when none.
int32_t PhysicalColumn(const DDFFIELD& field, int32_t table) {
  // The field's own column comes before its links; columns count from 1, which leaves 0 free to
  // mean none.
  if (field.lPhyTabIndex == table && field.lPhyFieldNo > 0) return field.lPhyFieldNo;
  for (const DDFVRTRSHIP* link = field.pRShip; link != nullptr; link = link->pNext) {
    if (link->lTargetTable == table) return link->lTargetColumn;
  }
  return 0;
}

}  // namespace

bool DDFFmt::SetFieldColIDEx(uint32_t ulFieldNo, const char16_t* pColID, const char16_t* pPhyTabID,
                             int32_t lPhyTabIndex, int32_t lPhyFieldNo) {
  if (pColID == nullptr || pPhyTabID == nullptr || lPhyTabIndex <= 0 || lPhyFieldNo <= 0) {
    return false;
  }
  DDFFIELD* field = GetDDFField(ulFieldNo);
  // The table index and column are set only after both texts are stored, so a failed call leaves
  // those two numbers as they were.
  if (field == nullptr || !SetFieldColID(ulFieldNo, pColID)) return false;
  if (!SetText(&field->pPhyTabID, pPhyTabID)) return false;
  field->lPhyTabIndex = lPhyTabIndex;
  field->lPhyFieldNo = lPhyFieldNo;
  return true;
}

// A further call adds a link and does not replace earlier ones, so one field can stand for columns
// of several tables.
bool DDFFmt::SetVrtTabRelation(uint32_t ulFieldNo, int32_t lTargetTable, int32_t lTargetColumn) {
  if (lTargetTable <= 0 || lTargetColumn <= 0) return false;
  DDFFIELD* field = GetDDFField(ulFieldNo);
  if (field == nullptr) return false;
  field->byRShipFlag = 1;
  return AddVrtRShip(&field->pRShip, lTargetTable, lTargetColumn);
}

bool DDFFmt::AddVrtRShip(DDFVRTRSHIP** ppHead, int32_t lTargetTable, int32_t lTargetColumn) {
  if (ppHead == nullptr || lTargetTable <= 0 || lTargetColumn <= 0) return false;
  auto* link = static_cast<DDFVRTRSHIP*>(pool_->QzAlloc(sizeof(DDFVRTRSHIP)));
  if (link == nullptr) return false;
  link->lTargetTable = lTargetTable;
  link->lTargetColumn = lTargetColumn;
  return LinkVrtRShip(link, ppHead);
}

bool DDFFmt::LinkVrtRShip(DDFVRTRSHIP* pNew, DDFVRTRSHIP** ppHead) {
  if (pNew == nullptr || ppHead == nullptr) return false;
  // The newest link goes to the front, where searches meet it first: after links (3, 7) and (3,
  // 9), PhysicalColumn gives 9 for table 3.
  pNew->pNext = *ppHead;
  *ppHead = pNew;
  return true;
}

uint32_t DDFFmt::GetVrtTableFieldNo(int32_t lTableIndex, int32_t lPhyFieldNo) const {
  // Fields are tried by rising number, each with its own column before its links, so the lowest
  // matching field wins.
  for (uint32_t number = 1; number <= field_count_; ++number) {
    const DDFFIELD* field = GetDDFField(number);
    if (field == nullptr) continue;
    if (field->lPhyTabIndex == lTableIndex && field->lPhyFieldNo == lPhyFieldNo) return number;
    for (const DDFVRTRSHIP* link = field->pRShip; link != nullptr; link = link->pNext) {
      if (link->lTargetTable == lTableIndex && link->lTargetColumn == lPhyFieldNo) return number;
    }
  }
  return 0;
}

// Only the fields' own table indexes trade places; the target tables in their links are not
// changed.
bool DDFFmt::SwapVrtTableIdx(int32_t lIndexA, int32_t lIndexB) {
  if (lIndexA <= 0 || lIndexB <= 0) return false;
  for (uint32_t number = 1; number <= field_count_; ++number) {
    DDFFIELD* field = GetDDFField(number);
    if (field == nullptr) continue;
    // The else branch matters: a field just moved from A to B must not be moved back in the same
    // pass.
    if (field->lPhyTabIndex == lIndexA) {
      field->lPhyTabIndex = lIndexB;
    } else if (field->lPhyTabIndex == lIndexB) {
      field->lPhyTabIndex = lIndexA;
    }
  }
  return true;
}

// Tells whether the columns of key set 1 come from one physical table: 1 when they do, 2 when they
// differ or a later part has no field, 0 when there is no usable key set or first field. The
// outputs are written only with 1, and pFieldNos then needs one byte per key column.
int32_t DDFFmt::VrtGetPhyPrmyKeyIdx(int32_t* plTableIndex, uint32_t* pulCount,
                                    uint8_t* pFieldNos) const {
  const DDFKEYSET* key_set = GetDDFKeySet(1);
  if (key_set == nullptr || key_set->ulFieldNum == 0 || key_set->pKeyInfo == nullptr) return 0;
  const DDFFIELD* first = key_set->pKeyInfo[0].pField;
  if (first == nullptr) return 0;
  std::vector<uint8_t> numbers;
  for (uint32_t i = 0; i < key_set->ulFieldNum; ++i) {
    const DDFFIELD* field = key_set->pKeyInfo[i].pField;
    if (field == nullptr || field->lPhyTabIndex != first->lPhyTabIndex) return 2;
    numbers.push_back(static_cast<uint8_t>(field->lPhyFieldNo));
  }
  if (plTableIndex != nullptr) *plTableIndex = first->lPhyTabIndex;
  if (pulCount != nullptr) *pulCount = key_set->ulFieldNum;
  if (pFieldNos != nullptr) std::memcpy(pFieldNos, numbers.data(), numbers.size());
  return 1;
}

// The virtual array needs a slot for each field of this definition. The result is true when at
// least one value was moved, so a packet with nothing for these fields gives false.
bool DDFFmt::PackPhyRec_To_VrtRec(uint32_t ulPhySlots, const uint8_t* pPacket, uint32_t ulLen,
                                  int32_t lTableIndex, DDFUNREC* pVrtAry, bool bReplace) const {
  if (pVrtAry == nullptr) return false;
  DDFUNREC* physical = nullptr;
  if (!UnStrRec_To_RecAry(pPacket, ulLen, ulPhySlots, &physical)) return false;
  uint32_t moved = 0;
  for (uint32_t number = 1; number <= field_count_; ++number) {
    const DDFFIELD* field = GetDDFField(number);
    if (field == nullptr) continue;
    const int32_t column = PhysicalColumn(*field, lTableIndex);
    // A column beyond the unpacked slots is passed over, such as column 9 with 8 slots.
    if (column <= 0 || static_cast<uint32_t>(column) > ulPhySlots) continue;
    const DDFUNREC& source = physical[column - 1];
    DDFUNREC& target = pVrtAry[number - 1];
    // A column missing from the packet leaves the target alone even when replacing.
    if (source.pData == nullptr || (!bReplace && target.pData != nullptr)) continue;
    // The value is copied because the physical array is freed below. Allocating before the old
    // value is released keeps that value when the pool has no room.
    auto* copy = static_cast<uint8_t*>(pool_->QzAlloc(source.usLen));
    if (copy == nullptr) continue;
    std::memcpy(copy, source.pData, source.usLen);
    // The old block is freed with its old length, so this must come before the slot is
    // overwritten.
    if (target.pData != nullptr) pool_->QzFree(target.pData, target.usLen);
    target = {copy, source.usLen};
    ++moved;
  }
  Free_RecAry(physical, ulPhySlots);
  return moved > 0;
}

// Writes column number, length and value for each filled field that maps to the table, in field
// order. When the buffer is too small *pulLen stays unset, though pBuf may already hold earlier
// entries; with nothing to write the length is 0 and the result false.
bool DDFFmt::GetPhyRec_From_VrtRec(const DDFUNREC* pVrtAry, int32_t lTableIndex, uint8_t* pBuf,
                                   uint32_t ulBufSize, uint32_t* pulLen) const {
  if (pVrtAry == nullptr || pBuf == nullptr || pulLen == nullptr) return false;
  uint32_t used = 0;
  uint32_t written = 0;
  for (uint32_t number = 1; number <= field_count_; ++number) {
    const DDFFIELD* field = GetDDFField(number);
    if (field == nullptr) continue;
    const int32_t column = PhysicalColumn(*field, lTableIndex);
    const DDFUNREC& value = pVrtAry[number - 1];
    // The column number is packed as 16 bits, so a larger one is left out rather than cut.
    if (column <= 0 || column > UINT16_MAX || value.pData == nullptr) continue;
    uint8_t prefixes[6];
    uint32_t prefix = PackByteLen(prefixes, static_cast<uint16_t>(column));
    prefix += PackByteLen(prefixes + prefix, value.usLen);
    // The sum is formed in 64 bits so that a large length cannot wrap and pass the test.
    if (uint64_t{used} + prefix + value.usLen > ulBufSize) return false;
    std::memcpy(pBuf + used, prefixes, prefix);
    std::memcpy(pBuf + used + prefix, value.pData, value.usLen);
    used += prefix + value.usLen;
    ++written;
  }
  *pulLen = used;
  return written > 0;
}

uint32_t DDFFmt::GetAccessRight(uint32_t ulAddress, uint32_t ulSocket, uint32_t ulAccessType,
                                bool bTransaction) {
  DDFTranInfo& gate = *gate_;
  // Access type 1 asks for right 2, which in a transaction takes the lock; any other type asks for
  // right 1.
  const uint32_t wanted = ulAccessType == 1 ? 2 : 1;
  uint32_t right = 0;
  // During a transaction the owner gets what it asks for, whatever the gate says, and other
  // clients get 0.
  if (gate.IsTranLocked()) {
    right = gate.IsTranUser(ulAddress, ulSocket) ? wanted : 0;
  } else if (bTransaction) {
    if (ulAddress == 0 || ulSocket == 0) return 0;
    if (wanted == 2) {
      // The gate closes before the lock is taken, so no new holder is admitted while the owner
      // waits for the count to fall.
      const bool closed = gate.CloseGate();
      if (closed && gate.TranLock(ulAddress, ulSocket)) {
        // The wait has no time limit and counts the caller's own earlier rights too, so those must
        // be freed first.
        right = 2;
        // The new owner waits for the holders of rights to leave.
        platform::os::SleepMilliseconds(10);
        while (gate.GetUsrCnt() > 0) platform::os::SleepMilliseconds(1);
        gate.FinishLock();
      } else if (closed) {
        gate.OpenGate();  // the lock went to another client: the gate is not ours to keep
      }
    } else if (gate.IsGateOpen()) {
      right = 1;
    }
  } else if (gate.IsGateOpen()) {
    right = wanted;
  }
  // A granted right is counted once, after any waiting, and needs one FreeAccessRight in return.
  if (right != 0) gate.IncUsrCnt();
  return right;
}

bool DDFFmt::TranUnlock(uint32_t ulAddress, uint32_t ulSocket) {
  // The gate's own TranUnlock also gives true when nothing is locked; this test makes such a call
  // fail and leaves the gate alone.
  if (!gate_->IsTranUser(ulAddress, ulSocket)) return false;
  if (!gate_->TranUnlock(ulAddress, ulSocket)) return false;
  // Releasing the lock does not open the gate; left closed, it would give later requests 0.
  gate_->OpenGate();
  return true;
}

void DDFFmt::FreeAccessRight(uint32_t ulRight) {
  if (ulRight != 0) gate_->DecUsrCnt();
}

}  // namespace merovane
