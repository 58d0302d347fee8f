/*
 * Builds one record definition in memory: texts, fields, key sets and reserved items, all
 * allocated from one QzMem pool. Fields and key sets are numbered from 1, and 0 stands for failure
 * or for none. SetFieldAttribute lays the fields out one after another and keeps running totals
 * for the record, storage and packed sizes, and SetKeyInfo copies those positions into key
 * entries. A field therefore needs its attributes before a key entry refers to it, and a key set
 * needs SetKeyColNum before SetKeyInfo. SortKeyInfoArray comes last, once the entries are filled.
 */
#include "storage/definition/ddf_fmt.h"

#include <cstring>
#include <new>

#include "foundation/text/codepage.h"

namespace merovane {
namespace {

constexpr uint32_t kListCount = 5;

// Counts char16_t units, not characters, so a surrogate pair counts as two. The text must not be
// null.
uint32_t WideLength(const char16_t* text) {
  uint32_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

}  // namespace

// With a pool passed in, the object only borrows it, and shared_pool_ records that. Otherwise it
// makes a pool of its own and deletes it at the end. Both lists are built on the pool, so the pool
// has to exist first.
DDFFmt::DDFFmt(QzMem* pShrMem) {
  gate_ = new (std::nothrow) DDFTranInfo();
  if (pShrMem != nullptr) {
    pool_ = pShrMem;
    shared_pool_ = true;
  } else {
    pool_ = new QzMem(4096, u"DDFFmt");
  }
  fields_ = new AryList(kListCount, pool_->Pool(), false);
  key_sets_ = new AryList(kListCount, pool_->Pool(), false);
}

// Every block goes back to the pool one by one, because a borrowed pool lives on after this
// object. The Destroy calls look their entries up through the lists and free them into the pool,
// so the lists are deleted after them and the pool last.
DDFFmt::~DDFFmt() {
  FreeText(&TabID);
  FreeText(&RecID);
  FreeText(&build_);
  FreeText(&description_);
  FreeText(&remark_);
  DestroyReserve();
  DestroyFieldAry();
  DestroyKeySetAry();
  delete fields_;
  delete key_sets_;
  delete gate_;
  if (!shared_pool_) delete pool_;
}

bool DDFFmt::SetText(char16_t** target, const char16_t* pText) {
  if (pText == nullptr) return false;
  // The new copy is made before the old text is freed. A failed allocation thus leaves the old
  // text in place, and pText may point at the very text being replaced.
  char16_t* copy = pool_->QzCharAlloc(pText);
  if (copy == nullptr) return false;
  FreeText(target);  // a text set again does not leave its earlier copy in the pool
  *target = copy;
  return true;
}

void DDFFmt::FreeText(char16_t** text) {
  if (*text != nullptr) pool_->QzCharFree(*text);
  *text = nullptr;
}

bool DDFFmt::SetRecID(const char16_t* pText) { return SetText(&RecID, pText); }
bool DDFFmt::SetTabID(const char16_t* pText) { return SetText(&TabID, pText); }
bool DDFFmt::SetBuild(const char16_t* pText) { return SetText(&build_, pText); }
bool DDFFmt::SetDescription(const char16_t* pText) { return SetText(&description_, pText); }
bool DDFFmt::SetRemark(const char16_t* pText) { return SetText(&remark_, pText); }

// Returns the new field's number, or 0 if either allocation fails. The setters test ColID, pDesp
// and StartPos for null or zero on a field nobody has filled yet, so they rely on the block
// arriving zeroed.
uint32_t DDFFmt::CreateField() {
  auto* field = static_cast<DDFFIELD*>(pool_->QzAlloc(sizeof(DDFFIELD)));
  if (field == nullptr) return 0;
  const uint32_t number = fields_->Ay_AddData(field);
  if (number == 0) {
    pool_->QzFree(field, sizeof(DDFFIELD));
    return 0;
  }
  field->ulFieldNo = number;
  // GetDDFField refuses numbers above this count, so the field cannot be reached until it is
  // raised.
  ++field_count_;
  return number;
}

bool DDFFmt::SetFieldColID(uint32_t ulFieldNo, const char16_t* pColID) {
  DDFFIELD* field = GetDDFField(ulFieldNo);
  const bool named = field != nullptr && field->ColID != nullptr;
  // Taken before SetText, since ulColIDLen is overwritten afterwards. A name counts two bytes a
  // unit plus one: changing AB to ABCDE takes off 5 and adds 11, so the header grows by 6.
  const uint32_t old_share = named ? 2 * field->ulColIDLen + 1 : 0;
  if (field == nullptr || !SetText(&field->ColID, pColID)) return false;
  field->ulColIDLen = WideLength(pColID);
  // A name given again replaces the old one's share of the header length.
  header_field_info_len_ =
      static_cast<uint16_t>(header_field_info_len_ - old_share + 2 * field->ulColIDLen + 1);
  return true;
}

namespace {

// What a field of these attributes adds to the record: places, packed bytes and header bytes.
struct Placement {
  uint64_t advance, packed, header;
};

// Numeric fields advance by their actual length, the others by their storage length. Numeric and
// binary lengths are halved, rounding up, for the packed size, and 4 is added in every mode. A
// numeric field of length 5 gives advance 5, packed 3 + 4 = 7 and header 3; a text field stored in
// 10 gives 10, 14 and 3. The sums are made in 64 bits so that a length near the 32-bit limit does
// not wrap.
Placement PlacementOf(uint32_t mode, uint32_t act_len, uint32_t stor_len) {
  if (IsNumericMode(mode)) return {act_len, (uint64_t{act_len} + 1) / 2 + 4, 3};
  if (mode == kModeBinary) return {stor_len, (uint64_t{stor_len} + 1) / 2 + 4, 3};
  const uint32_t header = mode == kModeText || mode == kModeDate ? 3 : mode == kModePeriod ? 1 : 0;
  return {stor_len, uint64_t{stor_len} + 4, header};
}

}  // namespace

bool DDFFmt::SetFieldAttribute(uint32_t ulFieldNo, uint32_t ulModeType, uint32_t ulActLen,
                               uint32_t ulStorLen, uint32_t ulTxtLen, uint32_t ulBackDec) {
  DDFFIELD* field = GetDDFField(ulFieldNo);
  if (field == nullptr) return false;
  // Where the field goes: after the last one, or, given again, where it stood.
  uint64_t start = next_start_pos_, stor_start = next_stor_start_, rec_size = RecSize,
           packed = packed_size_;
  Placement old{0, 0, 0};
  // A StartPos other than 0 marks a field that has been placed already.
  if (field->StartPos != 0) {
    // Attributes given again replace the first ones, and the field keeps its place: only the
    // last field placed can, or the fields after it would move.
    old = PlacementOf(field->ModeType, field->ActLen, field->StorLen);
    if (field->StartPos + old.advance != next_start_pos_ ||
        field->ulStorStart + field->StorLen != next_stor_start_) {
      return false;
    }
    // Takes the old placement back out, so that the new one is added as if the field were fresh.
    // If the last field starts at 21 with advance 10, the next start is 31; start returns to 21,
    // and a new advance of 4 makes the next start 25.
    start -= old.advance;
    stor_start -= field->StorLen;
    rec_size -= old.advance;
    packed -= old.packed;
  }
  // For binary fields the caller's ulStorLen is ignored and two units of actual length share one
  // of storage: an actual length of 5 is stored in 3.
  const uint32_t stor_len = ulModeType == kModeBinary ? (ulActLen + 1) / 2 : ulStorLen;
  const Placement placed = PlacementOf(ulModeType, ulActLen, stor_len);
  // A record that would reach past 32-bit offsets is refused: its places would wrap, and a
  // field would start at 0, which reads as one never placed.
  if (start + placed.advance > UINT32_MAX || stor_start + stor_len > UINT32_MAX ||
      rec_size + placed.advance > UINT32_MAX || packed + placed.packed > UINT32_MAX) {
    return false;
  }
  // Nothing is written before this point, so a refused call leaves the field and the running
  // totals as they were.
  field->ModeType = ulModeType;
  field->ActLen = ulActLen;
  field->StorLen = stor_len;
  field->TxtLen = ulTxtLen;
  field->BackDec = ulBackDec;
  field->StartPos = static_cast<uint32_t>(start);
  field->ulStorStart = static_cast<uint32_t>(stor_start);
  packed_size_ = static_cast<uint32_t>(packed + placed.packed);
  RecSize = static_cast<uint32_t>(rec_size + placed.advance);
  next_start_pos_ = static_cast<uint32_t>(start + placed.advance);
  next_stor_start_ = static_cast<uint32_t>(stor_start + stor_len);
  // For a field placed for the first time old.header is 0, so only the new share is added.
  header_field_info_len_ =
      static_cast<uint16_t>(header_field_info_len_ - old.header + placed.header);
  return true;
}

bool DDFFmt::SetDataDesp(uint32_t ulFieldNo, const uint8_t* pDesp, uint32_t ulLen) {
  DDFFIELD* field = GetDDFField(ulFieldNo);
  if (field == nullptr) return false;
  // No bytes to set counts as success and leaves an earlier description alone. ReadDDFContent
  // depends on this, as it makes the call for each new column whether or not a description was
  // waiting.
  if (pDesp == nullptr || ulLen == 0) return true;
  auto* copy = static_cast<uint8_t*>(pool_->QzAlloc(static_cast<int32_t>(ulLen)));
  if (copy == nullptr) return false;
  std::memcpy(copy, pDesp, ulLen);
  // Freed only after the copy, so a failed allocation keeps the old description. The pool is given
  // the old length, which is why ulDespLen changes afterwards.
  if (field->pDesp != nullptr) pool_->QzFree(field->pDesp, static_cast<int32_t>(field->ulDespLen));
  field->pDesp = copy;
  field->ulDespLen = ulLen;
  return true;
}

uint32_t DDFFmt::CreateKeySet() {
  auto* key_set = static_cast<DDFKEYSET*>(pool_->QzAlloc(sizeof(DDFKEYSET)));
  if (key_set == nullptr) return 0;
  const uint32_t number = key_sets_->Ay_AddData(key_set);
  if (number == 0) {
    pool_->QzFree(key_set, sizeof(DDFKEYSET));
    return 0;
  }
  key_set->ulKeyNo = number;
  ++key_count_;
  // The header count takes one for the key set itself, and SetKeyColNum adds one for each entry: a
  // set of 3 entries adds 4 in all.
  header_key_info_count_ = static_cast<uint16_t>(header_key_info_count_ + 1);
  return number;
}

// Sizes a key set once; a second call is refused because pKeyInfo is already there.
bool DDFFmt::SetKeyColNum(uint32_t ulKeyNo, uint32_t ulFieldNum) {
  if (ulKeyNo == 0 || ulFieldNum == 0) return false;
  DDFKEYSET* key_set = GetDDFKeySet(ulKeyNo);
  if (key_set == nullptr || key_set->pKeyInfo != nullptr) return false;
  // Keeps the byte count within the int32_t that the pool takes.
  if (ulFieldNum > INT32_MAX / sizeof(DDFKEYSETINFO)) return false;
  const auto bytes = static_cast<int32_t>(ulFieldNum * sizeof(DDFKEYSETINFO));
  // Without the first array the key set stays as it was: a count always has its entries.
  auto* entries = static_cast<DDFKEYSETINFO*>(pool_->QzAlloc(bytes));
  if (entries == nullptr) return false;
  // The running offset is shared by all key sets and restarts here, so one set's entries are
  // filled before the next set is sized.
  key_offset_ = 0;
  key_set->ulFieldNum = ulFieldNum;
  header_key_info_count_ = static_cast<uint16_t>(header_key_info_count_ + ulFieldNum);
  key_set->pKeyInfo = entries;
  key_set->pSortKeyInfo = static_cast<DDFKEYSETINFO*>(pool_->QzAlloc(bytes));
  return key_set->pSortKeyInfo != nullptr;
}

// Offsets follow the order of the calls, not ulKeyFieldNo, so entries are given in key order. Two
// fields of lengths 4 and 6 get offsets 0 and 4, and ulKeyLen ends at 10.
bool DDFFmt::SetKeyInfo(uint32_t ulKeyNo, uint32_t ulKeyFieldNo, uint32_t ulFieldNo,
                        uint32_t ulStartPos, uint32_t ulContLen) {
  if (ulKeyNo == 0 || ulKeyFieldNo == 0 || ulFieldNo == 0 || ulStartPos == 0 || ulContLen == 0) {
    return false;
  }
  DDFKEYSET* key_set = GetDDFKeySet(ulKeyNo);
  // A place beyond the key set's count, or before SetKeyColNum, has no entry to fill.
  if (key_set == nullptr || key_set->pKeyInfo == nullptr || key_set->pSortKeyInfo == nullptr ||
      ulKeyFieldNo > key_set->ulFieldNum) {
    return false;
  }
  DDFKEYSETINFO& entry = key_set->pKeyInfo[ulKeyFieldNo - 1];
  entry.ulFieldNo = ulFieldNo;
  entry.StartPos = ulStartPos;
  entry.ContLen = ulContLen;
  entry.ulKeyOffset = key_offset_;
  entry.pField = GetDDFField(ulFieldNo);
  // An entry for an unknown field is kept with the caller's start and length and still reports
  // success, but it adds nothing to the sort array, the offset or the key length.
  if (entry.pField == nullptr) return true;
  // The field's own layout replaces the values passed in. These are copies, so attributes changed
  // later do not reach the entry.
  entry.ContLen =
      IsNumericMode(entry.pField->ModeType) ? entry.pField->ActLen : entry.pField->StorLen;
  entry.StorLen = entry.pField->StorLen;
  entry.ulStorStart = entry.pField->ulStorStart;
  entry.StartPos = entry.pField->StartPos;
  key_offset_ += entry.ContLen;
  // Copied once all values are set, since the two arrays share nothing afterwards.
  key_set->pSortKeyInfo[ulKeyFieldNo - 1] = entry;
  key_set->ulKeyLen += entry.ContLen;
  return true;
}

// Orders only pSortKeyInfo by field number; pKeyInfo stays in key order. Each entry carries its
// ulKeyOffset along, so its place in the key is still known after the sort.
void DDFFmt::SortKeyInfoArray() {
  for (uint32_t key = 1; key <= key_count_; ++key) {
    DDFKEYSET* key_set = GetDDFKeySet(key);
    if (key_set == nullptr || key_set->pSortKeyInfo == nullptr) continue;
    DDFKEYSETINFO* entries = key_set->pSortKeyInfo;
    // An exchange sort of neighbours: equal field numbers keep their order.
    for (uint32_t pass = 0; pass + 1 < key_set->ulFieldNum; ++pass) {
      for (uint32_t i = 0; i + 1 < key_set->ulFieldNum - pass; ++i) {
        if (entries[i].ulFieldNo > entries[i + 1].ulFieldNo) std::swap(entries[i], entries[i + 1]);
      }
    }
  }
}

// Appends at the tail, so items keep the order they were added in, and a repeated ulDataID gives a
// second item. Null or empty data makes an item with no buffer.
bool DDFFmt::AddReservBuf(uint32_t ulDataID, const uint8_t* pData, uint32_t ulLen) {
  auto* item = static_cast<RESERVFIELD*>(pool_->QzAlloc(sizeof(RESERVFIELD)));
  if (item == nullptr) return false;
  if (pData != nullptr && ulLen > 0) {
    item->pData = static_cast<uint8_t*>(pool_->QzAlloc(static_cast<int32_t>(ulLen)));
    if (item->pData == nullptr) {
      // The item is not linked yet, so it has to be freed here or nothing would free it.
      pool_->QzFree(item, sizeof(RESERVFIELD));
      return false;
    }
    std::memcpy(item->pData, pData, ulLen);
    item->ulLen = ulLen;
  }
  item->DataID = ulDataID;
  RESERVFIELD** tail = &reserve_head_;
  while (*tail != nullptr) tail = &(*tail)->pNext;
  *tail = item;
  return true;
}

DDFFIELD* DDFFmt::GetDDFField(uint32_t ulFieldNo) const {
  // Number 0 and numbers past the count give null, so a setter handed the 0 of a failed
  // CreateField returns false.
  if (ulFieldNo == 0 || ulFieldNo > field_count_) return nullptr;
  return static_cast<DDFFIELD*>(fields_->Ay_GetData(ulFieldNo));
}

DDFKEYSET* DDFFmt::GetDDFKeySet(uint32_t ulKeyNo) const {
  if (ulKeyNo == 0 || ulKeyNo > key_count_) return nullptr;
  return static_cast<DDFKEYSET*>(key_sets_->Ay_GetData(ulKeyNo));
}

// A linear search by number: if two fields share a name, the lower number is found.
DDFFIELD* DDFFmt::GetDDFField_by_Col(const char16_t* pColID) const {
  if (pColID == nullptr) return nullptr;
  for (uint32_t number = 1; number <= field_count_; ++number) {
    DDFFIELD* field = GetDDFField(number);
    if (field != nullptr && field->ColID != nullptr && QzTstrcmp(field->ColID, pColID, 0) == 0) {
      return field;
    }
  }
  return nullptr;
}

void DDFFmt::DestroyReserve() {
  for (RESERVFIELD* item = reserve_head_; item != nullptr;) {
    // Read before the item is freed, as the link lies inside it.
    RESERVFIELD* next = item->pNext;
    if (item->pData != nullptr) pool_->QzFree(item->pData, static_cast<int32_t>(item->ulLen));
    pool_->QzFree(item, sizeof(RESERVFIELD));
    item = next;
  }
  reserve_head_ = nullptr;
}

void DDFFmt::DestroyRShip(DDFFIELD* field) {
  for (DDFVRTRSHIP* link = field->pRShip; link != nullptr;) {
    DDFVRTRSHIP* next = link->pNext;
    pool_->QzFree(link, sizeof(DDFVRTRSHIP));
    link = next;
  }
  field->pRShip = nullptr;
}

void DDFFmt::DestroyFieldAry() {
  for (uint32_t number = 1; number <= field_count_; ++number) {
    DDFFIELD* field = GetDDFField(number);
    if (field == nullptr) continue;
    // FreeText returns the text to this object's pool, so pPhyTabID has to come from that pool,
    // and so do the pRShip links.
    FreeText(&field->pPhyTabID);
    DestroyRShip(field);
    FreeText(&field->ColID);
    if (field->pDesp != nullptr)
      pool_->QzFree(field->pDesp, static_cast<int32_t>(field->ulDespLen));
    pool_->QzFree(field, sizeof(DDFFIELD));
  }
  // With the count at 0, GetDDFField answers null instead of a pointer to a freed field.
  field_count_ = 0;
}

void DDFFmt::DestroyKeySetAry() {
  for (uint32_t number = 1; number <= key_count_; ++number) {
    DDFKEYSET* key_set = GetDDFKeySet(number);
    if (key_set == nullptr) continue;
    // Both arrays were allocated with this same size, worked out from ulFieldNum. The pField
    // pointers in the entries are not followed, so the fields may already be gone.
    const auto bytes = static_cast<int32_t>(key_set->ulFieldNum * sizeof(DDFKEYSETINFO));
    if (key_set->pKeyInfo != nullptr) pool_->QzFree(key_set->pKeyInfo, bytes);
    if (key_set->pSortKeyInfo != nullptr) pool_->QzFree(key_set->pSortKeyInfo, bytes);
    pool_->QzFree(key_set, sizeof(DDFKEYSET));
  }
  key_count_ = 0;
}

}  // namespace merovane
