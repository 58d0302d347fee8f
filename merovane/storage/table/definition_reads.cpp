// Reading, checking, deleting and overwriting rows by the key of a record laid out by a
// definition, and the batch reads into row lists.
#include "platform/xbase/engine.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/table/codebase_tb.h"
#include "storage/table/table_text.h"

namespace merovane {

using namespace platform::xbase;

namespace {

// The engine key bytes of key set k built from a record (or a packed wide key), in a block of
// the table's pool that goes back when the holder goes.
class EngineKey {
 public:
  // The builders report only the bytes used, but FreeBlock needs the size allocated, so the size
  // is worked out again here from the key set: 10 key characters make a block of 22 bytes. The
  // formula must stay equal to the one in BuildKey. A null definition gives size 0 and a failed
  // build, and nothing is freed.
  EngineKey(CodeBaseTB* table, DDFFmt* ddf, uint32_t k, const char16_t* source, bool packed)
      : table_(table) {
    const DDFKEYSET* key_set = ddf != nullptr ? ddf->GetDDFKeySet(k) : nullptr;
    size_ = key_set != nullptr ? (key_set->ulKeyLen + 1) * 2 : 0;
    result_ = packed ? table->GetKeyRecordByKey(k, source, &bytes_, &length_, ddf)
                     : table->GetKeyRecord(k, source, &bytes_, &length_, ddf);
  }
  // A failed build has already given its block back and leaves bytes_ null, so only a finished key
  // is freed here.
  ~EngineKey() {
    if (bytes_ != nullptr) table_->FreeBlock(bytes_, size_);
  }
  // A copy would free the same pool block twice.
  EngineKey(const EngineKey&) = delete;
  EngineKey& operator=(const EngineKey&) = delete;
  // 0 when the key was built, else the builder's result.
  int32_t result() const { return result_; }
  const char* bytes() const { return bytes_; }
  // The bytes to seek with, which can be fewer than the block holds: a number or date part takes
  // one byte per character, not two.
  int32_t size() const { return static_cast<int32_t>(length_); }

 private:
  CodeBaseTB* table_;
  char* bytes_ = nullptr;
  uint32_t length_ = 0;
  uint32_t size_ = 0;  // the block's size, as GetKeyRecord allocates it
  int32_t result_ = kTbFail;
};

}  // namespace

// Results for a key number, record and output buffer; 0 when they can be used.
static int32_t CheckRecord(bool key_ok, const char16_t* pRec, uint32_t ulRecLen, DDFFmt* pDDF,
                           uint32_t virtual_length) {
  // The buffer must hold both lengths because CopyVirtual gets no length to stop at. With a record
  // size of 40 and a virtual length of 50, a buffer of 45 is refused as too short.
  if (pDDF == nullptr || pRec == nullptr || !key_ok) return kTbFail;
  if (ulRecLen < pDDF->GetRecSize() || ulRecLen < virtual_length) return kTbShortBuffer;
  return kTbOk;
}

// Finds one row and copies it out: '=' seeks the key itself, '>' goes through FindNext and any
// other character through FindPrev. The source may be the output buffer itself, since the key
// bytes are built before anything is written to pRec.
int32_t CodeBaseTB::ReadOne(char how, bool packed, uint32_t k, const char16_t* pSource,
                            char16_t* pRec, uint32_t ulRecLen, DDFFmt* pDDF) {
  if (pSource == nullptr) return kTbFail;
  if (const int32_t bad = CheckRecord(KeyNumberOk(k), pRec, ulRecLen, pDDF, virtual_length_))
    return bad;
  // The find calls get only key bytes, so the order they search must be selected first.
  SelectKeyIndex(static_cast<int32_t>(k));
  const EngineKey key(this, pDDF, k, pSource, packed);
  if (key.result() != kTbOk) return key.result();
  const int32_t found = how == '='   ? FindRec(key.bytes(), key.size())
                        : how == '>' ? FindNext(key.bytes(), key.size())
                                     : FindPrev(key.bytes(), key.size());
  if (found != kTbOk) return found;
  // Reached only after a successful find, so a failed one leaves the caller's record, and the key
  // values in it, as they were.
  CopyVirtual(pRec);
  return kTbOk;
}

// pRec goes in with the key fields filled and comes back as the whole row.
int32_t CodeBaseTB::Read(uint32_t k, char16_t* pRec, uint32_t ulRecLen, DDFFmt* pDDF) {
  return ReadOne('=', false, k, pRec, pRec, ulRecLen, pDDF);
}

int32_t CodeBaseTB::ReadNext(uint32_t k, char16_t* pRec, uint32_t ulRecLen, DDFFmt* pDDF) {
  return ReadOne('>', false, k, pRec, pRec, ulRecLen, pDDF);
}

int32_t CodeBaseTB::ReadPrev(uint32_t k, char16_t* pRec, uint32_t ulRecLen, DDFFmt* pDDF) {
  return ReadOne('<', false, k, pRec, pRec, ulRecLen, pDDF);
}

// pKey is the packed form, its parts one after another, so it can't be a record. It comes without
// a length and must hold the key set's full key length.
int32_t CodeBaseTB::ReadNextByKey(uint32_t k, const char16_t* pKey, char16_t* pRec,
                                  uint32_t ulRecLen, DDFFmt* pDDF) {
  return ReadOne('>', true, k, pKey, pRec, ulRecLen, pDDF);
}

int32_t CodeBaseTB::ReadPrevByKey(uint32_t k, const char16_t* pKey, char16_t* pRec,
                                  uint32_t ulRecLen, DDFFmt* pDDF) {
  return ReadOne('<', true, k, pKey, pRec, ulRecLen, pDDF);
}

// Gathers rows from the current position on, so the caller must have placed the table on the first
// candidate, checked pDDF and emptied both lists. Each row that passes adds one entry to the row
// list and one to the key list, so the two stay in step.
int32_t CodeBaseTB::Collect(bool forward, uint32_t ulRowCount, uint32_t k, uint32_t* pulCount,
                            RNEXT** ppRows, RNEXT** ppKeys, LPMEM* pMem, DDFFmt* pDDF) {
  const DDFKEYSET* key_set = pDDF->GetDDFKeySet(k);
  if (key_set == nullptr) return kTbFail;
  // CopyVirtual needs room for the virtual length and GetKeyData refuses less than the record
  // size, so the larger one serves both: 40 and 50 give 50.
  const uint32_t record_length = std::max(pDDF->GetRecSize(), virtual_length_);
  std::vector<char16_t> row(record_length + 1);
  std::vector<char16_t> key(key_set->ulKeyLen + 1);
  RNEXT* row_tail = nullptr;
  RNEXT* key_tail = nullptr;
  uint32_t count = 0;
  int step = 0;
  // The step sits in the loop header so that a row skipped by continue still moves on. Leaving by
  // break keeps step at 0, which tells a full batch from the end of the table or an error.
  for (; step == 0; step = Step(forward ? 1 : -1)) {
    // Rows that don't pass are not counted, so a limit of 10 means ten delivered rows, however
    // many are visited.
    if (!Passes()) continue;
    CopyVirtual(row.data());
    GetKeyData(k, row.data(), record_length, key.data(), key_set->ulKeyLen, pDDF);
    // Backward reads put each row first, so both lists stay in key order.
    if (!AddRNext(pMem, ppRows, &row_tail, row.data(), pDDF->GetRecSize(), !forward) ||
        !AddRNext(pMem, ppKeys, &key_tail, key.data(), key_set->ulKeyLen, !forward)) {
      DestroyRNextEx(pMem, ppRows, ppKeys);
      *pulCount = 0;
      return kTbFail;
    }
    // Counting before comparing stops a limit of 3 right after the third row, without a further
    // step.
    if (++count == ulRowCount) break;  // 0: no limit (ReadAll)
  }
  // Rows cut short by a step that failed are no batch.
  if (step != 0 && step != r4eof && step != r4bof) {
    DestroyRNextEx(pMem, ppRows, ppKeys);
    *pulCount = 0;
    // The engine's own code is handed on, not one of the kTb results.
    return step;
  }
  *pulCount = count;
  // Reaching either end of the table is a normal finish; it becomes kTbNotFound only when no
  // visited row passed.
  return count == 0 ? kTbNotFound : kTbOk;
}

// Clears the outputs before any other work, so a later early return leaves a count of 0 and null
// lists. If an argument is null, nothing is cleared.
static int32_t RangeArgs(uint32_t* pulCount, RNEXT** ppRows, RNEXT** ppKeys, LPMEM* pMem,
                         DDFFmt* pDDF) {
  if (pulCount == nullptr || ppRows == nullptr || ppKeys == nullptr || pMem == nullptr ||
      pDDF == nullptr)
    return kTbFail;
  *pulCount = 0;
  *ppRows = nullptr;
  *ppKeys = nullptr;
  return kTbOk;
}

// Shared body of the four range reads. The key must match exactly, and the matching row is the
// first one considered for the batch.
int32_t CodeBaseTB::ReadRange(bool forward, bool packed, uint32_t k, const char16_t* pSource,
                              uint32_t ulRowCount, uint32_t* pulCount, RNEXT** ppRows,
                              RNEXT** ppKeys, LPMEM* pMem, DDFFmt* pDDF) {
  // RangeArgs stands first so the outputs are cleared even when the source or key number is then
  // refused.
  if (RangeArgs(pulCount, ppRows, ppKeys, pMem, pDDF) != 0 || pSource == nullptr || !KeyNumberOk(k))
    return kTbFail;
  SelectKeyIndex(static_cast<int32_t>(k));
  const EngineKey key(this, pDDF, k, pSource, packed);
  if (key.result() != kTbOk) return key.result();
  // Must return before Collect, which takes a limit of 0 as no limit and would read to the end of
  // the table.
  if (ulRowCount == 0) return kTbNotFound;
  error4set(code_, 0);
  // A row found here that does not pass is no failure: Collect skips it and goes on in the chosen
  // direction.
  const int sought = d4seekN(data_, key.bytes(), static_cast<int16_t>(key.size()));
  if (sought == r4after || sought == r4eof) return kTbNotFound;
  if (sought != r4found) return sought;
  return Collect(forward, ulRowCount, k, pulCount, ppRows, ppKeys, pMem, pDDF);
}

int32_t CodeBaseTB::ReadNextRange(uint32_t k, const char16_t* pRec, uint32_t ulRecLen,
                                  uint32_t ulRowCount, uint32_t* pulCount, RNEXT** ppRows,
                                  RNEXT** ppKeys, LPMEM* pMem, DDFFmt* pDDF) {
  // A null definition is let through because ReadRange refuses it. A short record returns before
  // the outputs are cleared, so they must not be read after kTbShortBuffer.
  if (pDDF != nullptr && ulRecLen < pDDF->GetRecSize()) return kTbShortBuffer;
  return ReadRange(true, false, k, pRec, ulRowCount, pulCount, ppRows, ppKeys, pMem, pDDF);
}

int32_t CodeBaseTB::ReadPrevRange(uint32_t k, const char16_t* pRec, uint32_t ulRecLen,
                                  uint32_t ulRowCount, uint32_t* pulCount, RNEXT** ppRows,
                                  RNEXT** ppKeys, LPMEM* pMem, DDFFmt* pDDF) {
  // As in ReadNextRange, this return leaves the outputs untouched.
  if (pDDF != nullptr && ulRecLen < pDDF->GetRecSize()) return kTbShortBuffer;
  return ReadRange(false, false, k, pRec, ulRowCount, pulCount, ppRows, ppKeys, pMem, pDDF);
}

int32_t CodeBaseTB::ReadNextRangeByKey(uint32_t k, const char16_t* pKey, uint32_t ulRowCount,
                                       uint32_t* pulCount, RNEXT** ppRows, RNEXT** ppKeys,
                                       LPMEM* pMem, DDFFmt* pDDF) {
  return ReadRange(true, true, k, pKey, ulRowCount, pulCount, ppRows, ppKeys, pMem, pDDF);
}

int32_t CodeBaseTB::ReadPrevRangeByKey(uint32_t k, const char16_t* pKey, uint32_t ulRowCount,
                                       uint32_t* pulCount, RNEXT** ppRows, RNEXT** ppKeys,
                                       LPMEM* pMem, DDFFmt* pDDF) {
  return ReadRange(false, true, k, pKey, ulRowCount, pulCount, ppRows, ppKeys, pMem, pDDF);
}

// Needs no record: it starts at the top of key k's order and collects forward without a limit. An
// empty table gives kTbNotFound.
int32_t CodeBaseTB::ReadAll(uint32_t k, const char16_t* /*pRec*/, uint32_t /*ulRecLen*/,
                            uint32_t* pulCount, RNEXT** ppRows, RNEXT** ppKeys, LPMEM* pMem,
                            DDFFmt* pDDF) {
  if (RangeArgs(pulCount, ppRows, ppKeys, pMem, pDDF) != 0 || !KeyNumberOk(k)) return kTbFail;
  SelectKeyIndex(static_cast<int32_t>(k));
  error4set(code_, 0);
  const int top = d4top(data_);
  if (top == r4eof) return kTbNotFound;
  if (top != 0) return top;
  return Collect(true, 0, k, pulCount, ppRows, ppKeys, pMem, pDDF);
}

// Seeks straight in the key's own tag, with key 1 at tags_[0], so the selected order is not
// changed. Any seek result other than r4found, errors included, comes back as kTbNotFound.
int32_t CodeBaseTB::ChkIfRecExists(uint32_t k, const char16_t* pRec, DDFFmt* pDDF) {
  if (pDDF == nullptr || pRec == nullptr || !KeyNumberOk(k)) return kTbFail;
  const EngineKey key(this, pDDF, k, pRec, false);
  if (key.result() != kTbOk) return key.result();
  error4set(code_, 0);
  // Outside a view the row stays where it is; a view must look at the row it finds.
  const int found =
      t4seekN(tags_[k - 1], key.bytes(), static_cast<int16_t>(key.size()), view_ ? 1 : 0);
  return found == r4found && Passes() ? kTbOk : kTbNotFound;
}

// Only key 1's fields of pRec pick the row; its other fields are not compared.
int32_t CodeBaseTB::Delete(const char16_t* pRec, uint32_t ulRecLen, DDFFmt* pDDF) {
  if (pDDF == nullptr || pRec == nullptr || !KeyNumberOk(1)) return kTbFail;
  if (ulRecLen < pDDF->GetRecSize()) return kTbShortBuffer;
  // Key 1's bytes are sought in key 1's order, whatever was selected before.
  SelectKeyIndex(1);
  const EngineKey key(this, pDDF, 1, pRec, false);
  if (key.result() != kTbOk) return key.result();
  const int32_t found = FindRec(key.bytes(), key.size());
  if (found != kTbOk) return found;
  // The lock comes before the change, and any nonzero result ends the call with the row untouched.
  if (const int32_t locked = LockFoundRow(d4recNoLow(data_))) return locked;
  d4delete(data_);
  return d4unlock(data_);
}

// Key k's fields find the row, then the whole record is handed over for writing. With k = 2 the
// record may carry new values for key 1, which is how an overwrite can run into a duplicate.
int32_t CodeBaseTB::Rewrite(uint32_t k, const char16_t* pRec, uint32_t ulRecLen, DDFFmt* pDDF) {
  if (pDDF == nullptr || pRec == nullptr || !KeyNumberOk(k)) return kTbFail;
  if (ulRecLen < pDDF->GetRecSize()) return kTbShortBuffer;
  SelectKeyIndex(static_cast<int32_t>(k));
  const EngineKey key(this, pDDF, k, pRec, false);
  if (key.result() != kTbOk) return key.result();
  const int32_t found = FindRec(key.bytes(), key.size());
  if (found != kTbOk) return found;
  if (const int32_t locked = LockFoundRow(d4recNoLow(data_))) return locked;
  AssignVirtual(pRec, ulRecLen, pDDF);
  // The unlock writes the change; a refused one leaves the row as it was.
  const int written = d4unlock(data_);
  // Duplicates and locks are turned into kTb results; any other code, 0 included, passes through
  // unchanged.
  if (table_text::IsDuplicate(written)) return kTbDuplicate;
  return written == r4locked ? kTbLocked : written;
}

}  // namespace merovane
