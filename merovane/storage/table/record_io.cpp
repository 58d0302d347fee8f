// Records in and out: raw records, single fields, virtual records, the two-step append.
#include <algorithm>
#include <cstring>

#include "platform/xbase/engine.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/table/codebase_tb.h"
#include "storage/table/lock_settings.h"
#include "storage/table/table_text.h"

namespace merovane {

using namespace platform::xbase;
using table_text::IsDuplicate;

namespace {

// A refused row write's engine result as a table result.
int32_t RefusedResult(int result) {
  if (IsDuplicate(result)) return kTbDuplicate;
  return result == r4locked ? kTbLocked : result;
}

// An append's engine result as a table result.
int32_t AppendResult(DATA4* data, int result) {
  return result == 0 ? d4unlock(data) : RefusedResult(result);
}

// Starts an append with a blank record. The start first writes a change still in the record
// buffer; when that is refused no append may follow, or the new record, put together in the
// buffer, would be written over the current row at the next move.
int StartAppend(DATA4* data) {
  if (const int started = d4appendStart(data, 0)) return started;
  d4blank(data);
  return 0;
}

}  // namespace

int32_t CodeBaseTB::ReadRec(char** ppRec) {
  if (!open_ || ppRec == nullptr || *ppRec == nullptr) return kTbFail;
  char* out = *ppRec;
  if (fields_adjacent_ && !fields_.empty()) {
    std::memcpy(out, f4ptr(fields_.front()), raw_length_);
    return kTbOk;
  }
  for (FIELD4* field : fields_) {
    std::memcpy(out, f4ptr(field), f4len(field));
    out += f4len(field);
  }
  return kTbOk;
}

int32_t CodeBaseTB::GetDataRecord(char16_t* pRec, DDFFmt* /*pDDF*/) {
  if (!open_ || pRec == nullptr) return kTbFail;
  CopyVirtual(pRec);
  return kTbOk;
}

int32_t CodeBaseTB::WriteRec(const char* pRec, uint32_t ulLen, bool bIsAppend) {
  if (!open_ || pRec == nullptr) return kTbFail;
  error4set(code_, 0);
  const auto assign = [&] {
    // Fields that lie back to back take a whole record in one copy.
    if (fields_adjacent_ && !fields_.empty() && ulLen >= raw_length_) {
      f4assignRun(fields_.front(), pRec, raw_length_);
      return;
    }
    // A field that the record reaches only in part takes what is there, blank-padded.
    uint32_t at = 0;
    for (FIELD4* field : fields_) {
      if (at >= ulLen) break;
      const uint32_t width = std::min(f4len(field), ulLen - at);
      f4assignN(field, pRec + at, width);
      at += f4len(field);
    }
  };
  // Overwrite: the current row, under its lock.
  if (!bIsAppend) return ChangeCurrentRow(assign);
  if (const int started = StartAppend(data_)) return RefusedResult(started);
  assign();
  // The new row is locked for the append and released on its own; the table's other locks
  // stay.
  const LockAttempts attempts(code_, 3);
  const ShortLocks short_locks(data_);
  code4unlockAutoSetDo(code_, 0);
  const int appended = d4append(data_);
  code4unlockAutoSetDo(code_, 1);
  if (appended != 0) return RefusedResult(appended);
  ForgetFoundRows();
  return d4unlockRecord(data_, d4recNoLow(data_));
}

int32_t CodeBaseTB::SetField(uint32_t ulFieldNo, uint32_t ulModeType, const void* pValue) {
  if (fields_.empty() || ulModeType == 0 || ulFieldNo == 0 || ulFieldNo > field_count_ ||
      pValue == nullptr)
    return kTbFail;
  FIELD4* field = fields_[ulFieldNo - 1];
  int kind = 0;
  switch (ulModeType) {
    case kModeText:
    case kModePeriod:
    case kModeBinary: kind = 'Z'; break;
    case kModeDate: kind = 'C'; break;
    case kModeNumeric17:
    case kModeNumeric:
    case kModeNumeric19: kind = 'N'; break;
    default: return kTbBadType;
  }
  if (f4type(field) != kind) return kTbBadType;
  f4assignN(field, static_cast<const char*>(pValue), f4len(field));
  return kTbOk;
}

int32_t CodeBaseTB::PrepareToWrite() {
  if (!open_) return kTbFail;
  error4set(code_, 0);
  return StartAppend(data_) == 0 ? kTbOk : kTbFail;
}

int32_t CodeBaseTB::WriteChanged() {
  if (!open_) return kTbFail;
  return Appended(d4append(data_));
}

int32_t CodeBaseTB::Appended(int result) {
  // The new row, which may have taken the slot of a row found by key, is the current row of
  // every object on this handle.
  if (result == 0) ForgetFoundRows();
  return AppendResult(data_, result);
}

int32_t CodeBaseTB::AssignVirtual(const char16_t* pRec, uint32_t ulLen, DDFFmt* pDDF) {
  uint32_t at = 0;  // wide characters, for a record without a definition
  for (uint32_t i = 0; i < fields_.size(); ++i) {
    FIELD4* field = fields_[i];
    const uint32_t width = f4len(field);
    uint32_t start = at;
    bool stored_as_is = f4type(field) == 'Z';
    if (pDDF != nullptr) {
      const DDFFIELD* def = pDDF->GetDDFField(i + 1);
      if (def == nullptr) break;
      start = def->StartPos - 1;
      stored_as_is = def->ModeType == kModeText || def->ModeType == kModePeriod ||
                     def->ModeType == kModeBinary;
    }
    if (start >= ulLen) {
      f4assignN(field, nullptr, 0);
    } else if (stored_as_is) {
      const uint32_t bytes = std::min(width, 2 * (ulLen - start));
      f4assignN(field, reinterpret_cast<const char*>(pRec + start), bytes);
    } else {
      scratch_.resize(width);
      const uint32_t n = table_text::NarrowInto(pRec + start, std::min(width, ulLen - start),
                                                scratch_.data(), width);
      f4assignN(field, scratch_.data(), n);
    }
    at = start + (stored_as_is ? (width + 1) / 2 : width);
  }
  return kTbOk;
}

int32_t CodeBaseTB::Write(const char16_t* pRec, uint32_t ulLen, DDFFmt* pDDF) {
  if (!open_ || pRec == nullptr) return kTbFail;
  error4set(code_, 0);
  if (const int started = StartAppend(data_)) return RefusedResult(started);
  AssignVirtual(pRec, ulLen, pDDF);
  return Appended(d4append(data_));
}

}  // namespace merovane
