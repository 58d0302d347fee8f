// Definitions out of catalogue rows and into them: GetDDFFmt, WriteDDFRec, DeleteDDF.
#include <memory>

#include "storage/catalogue/catalogue_internal.h"
#include "storage/catalogue/codebase_db.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/table/lock_settings.h"

namespace merovane {

using namespace platform::xbase;
using catalogue::ExclusiveSection;
using catalogue::NumberOf;
using catalogue::RowStartsWith;
using catalogue::SeekKey;
using catalogue::TextOf;
namespace field = catalogue_field;

namespace {

constexpr uint32_t kClassBytes = 2 * kMaxClassID;  // Record_ID, as the keys begin
constexpr int kHeaderTries = 8;

// Lengths that a table and its virtual record can agree on: the engine field that the type
// makes must take the places that the definition gives it.
bool LengthsAgree(uint32_t mode, uint32_t act, uint32_t stor, uint32_t txt, uint32_t dec) {
  switch (mode) {
    case kModeText: return act > 0 && stor == act;
    case kModePeriod: return stor > 0;
    case kModeDate: return stor > 0 && stor == txt + dec;
    case kModeNumeric17:
    case kModeNumeric:
    case kModeNumeric19: return act > 0 && act == txt + 1 + (dec > 0 ? dec + 1 : 0);
    case kModeBinary: return act > 0;
    default: return true;  // refused by whoever makes a table or a host column of it
  }
}

// A seek that found its row, the next one or none; not one that failed.
bool Sought(int result) { return result == 0 || result == r4after || result == r4eof; }

// A walk over a class's rows that stopped at their end or at a row it does not take, not at a
// step that failed: rows cut short would make a definition that lacks columns or keys.
bool WalkEnded(int step) { return step == 0 || step == r4eof; }

// Reads a number field that must hold 0 .. limit.
bool Count(DATA4* data, uint32_t number, int64_t limit, uint32_t* out) {
  int64_t value = 0;
  if (!NumberOf(data, number, &value) || value < 0 || value > limit) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

// The first `count` bytes of a raw-bytes field; false when the count exceeds the field.
bool RawBytes(DATA4* data, uint32_t bytes_field, uint32_t count_field, const uint8_t** bytes,
              uint32_t* count) {
  if (!Count(data, count_field, catalogue::FieldWidth(data, bytes_field), count)) return false;
  *bytes = reinterpret_cast<const uint8_t*>(catalogue::FieldBytes(data, bytes_field));
  return true;
}

// The header row's texts and version, and the class's header items when the catalogue has
// their table.
bool ReadHeader(DATA4* yelt, DATA4* items, std::u16string_view class_id, DDFFmt* ddf) {
  ddf->SetTabID(TextOf(yelt, field::kTableID).c_str());
  ddf->SetBuild(TextOf(yelt, field::kBuild).c_str());
  uint32_t version = 0;
  if (!Count(yelt, field::kVersion, UINT32_MAX, &version)) return false;
  ddf->SetVersion(version);
  ddf->SetRemark(TextOf(yelt, field::kRemark).c_str());
  ddf->SetDescription(TextOf(yelt, field::kHeaderDspt).c_str());
  if (items == nullptr) return true;
  const SeekKey key = catalogue::ClassKey(kKeyYeltHeaderDetail, class_id);
  const int found = catalogue::Seek(items, key);
  if (!Sought(found)) return false;
  int step = found == 0 || found == r4after ? 0 : r4eof;
  for (; step == 0 && RowStartsWith(items, key.data(), kClassBytes); step = d4skip(items, 1)) {
    uint32_t data_id = 0;
    uint32_t length = 0;
    const uint8_t* bytes = nullptr;
    if (!Count(items, field::kFieldID, UINT32_MAX, &data_id) ||
        !RawBytes(items, field::kValue, field::kValueLen, &bytes, &length))
      return false;
    ddf->AddReservBuf(data_id, bytes, length);
  }
  return WalkEnded(step);
}

// Columns: rows numbered 1, 2, ... of this class ID, up to the first gap; there must be one.
bool ReadColumns(DATA4* columns, std::u16string_view class_id, bool light, DDFFmt* ddf) {
  const SeekKey first = catalogue::ClassKey(kKeyYeltDdf, class_id, 1);
  if (catalogue::Seek(columns, first) != 0) return false;
  int step = 0;
  for (; step == 0 && RowStartsWith(columns, first.data(), kClassBytes);
       step = d4skip(columns, 1)) {
    int64_t number = 0;
    if (!NumberOf(columns, field::kFieldNo, &number) || number != ddf->GetTotalFieldNum() + 1)
      break;
    uint32_t mode = 0, act = 0, stor = 0, txt = 0, dec = 0;
    if (!Count(columns, field::kColType, kMaxColType, &mode) ||
        !Count(columns, field::kActualLen, kMaxColumnLength, &act) ||
        !Count(columns, field::kStoreLen, kMaxColumnLength, &stor) ||
        !Count(columns, field::kFrontDec, kMaxColumnLength, &txt) ||
        !Count(columns, field::kBackDec, kMaxColumnLength, &dec) ||
        !LengthsAgree(mode, act, stor, txt, dec))
      return false;
    const uint32_t at = ddf->CreateField();
    if (at == 0 || !ddf->SetFieldColID(at, TextOf(columns, field::kColName).c_str()) ||
        !ddf->SetFieldAttribute(at, mode, act, stor, txt, dec))
      return false;
    if (!light) {
      uint32_t length = 0;
      const uint8_t* bytes = nullptr;
      if (!RawBytes(columns, field::kColDspt, field::kColDsptLen, &bytes, &length)) return false;
      ddf->SetDataDesp(at, bytes, length);
    }
  }
  return WalkEnded(step) && ddf->GetTotalFieldNum() > 0;
}

// One key set out of its row: its Key_Cols must name existing columns only.
bool ReadKeySet(DATA4* keys, bool light, DDFFmt* ddf) {
  constexpr size_t kMaxParts = 60;
  uint32_t parts[kMaxParts];
  const int32_t count = ParseCatalogueList(TextOf(keys, field::kKeyCols), parts);
  if (count <= 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (parts[i] == 0 || parts[i] > ddf->GetTotalFieldNum()) return false;
  }
  // Starts and lengths only inform: each key part takes its field's own.
  uint32_t starts[kMaxParts];
  uint32_t lengths[kMaxParts];
  int32_t informed = 0;
  if (!light) {
    const int32_t s = ParseCatalogueList(TextOf(keys, field::kStartPos), starts);
    const int32_t l = ParseCatalogueList(TextOf(keys, field::kContLen), lengths);
    informed = s < l ? s : l;
  }
  const uint32_t key = ddf->CreateKeySet();
  if (key == 0 || !ddf->SetKeyColNum(key, static_cast<uint32_t>(count))) return false;
  for (int32_t i = 0; i < count; ++i) {
    const bool given = i < informed && starts[i] > 0 && lengths[i] > 0;
    ddf->SetKeyInfo(key, static_cast<uint32_t>(i) + 1, parts[i], given ? starts[i] : 1,
                    given ? lengths[i] : 1);
  }
  return true;
}

// Key sets: rows numbered 1, 2, ... of this class ID, up to the first gap; there may be none.
bool ReadKeySets(DATA4* keys, std::u16string_view class_id, bool light, DDFFmt* ddf) {
  const SeekKey first = catalogue::ClassKey(kKeyYeltKey, class_id, 1);
  const int found = catalogue::Seek(keys, first);
  if (!Sought(found)) return false;
  if (found != 0) return true;
  int step = 0;
  for (; step == 0 && RowStartsWith(keys, first.data(), kClassBytes); step = d4skip(keys, 1)) {
    int64_t number = 0;
    if (!NumberOf(keys, field::kKeyNo, &number) || number != ddf->GetTotalKeyNum() + 1) break;
    if (!ReadKeySet(keys, light, ddf)) return false;
  }
  return WalkEnded(step);
}

// Whether the class has a column row: kDbOk and `any`, or the failed seek's result.
int32_t HasColumnRows(DATA4* columns, std::u16string_view class_id, bool* any) {
  return catalogue::HasRowsOfClass(columns, kKeyYeltDdf, class_id, any);
}

// A row ends between two fields, at most after the last.
bool EndsBetweenFields(DATA4* data, uint32_t length) {
  uint32_t end = 0;
  const int fields = d4numFields(data);
  for (int i = 1; i <= fields && end < length; ++i) end += catalogue::FieldWidth(data, i);
  return length != 0 && end == length;
}

}  // namespace

int32_t CodeBaseDB::LockHeader(std::u16string_view class_id, uint32_t* recno) {
  DATA4* yelt = Table(CatalogueTable::kYelt);
  const SeekKey key = catalogue::ClassKey(kKeyYelt, class_id);
  if (yelt == nullptr || !key) return kDbFail;
  // A row deleted, or its slot reused, while this waited for the lock is not the header any
  // more: look again.
  for (int attempt = 0; attempt < kHeaderTries; ++attempt) {
    const int sought = catalogue::Seek(yelt, key);
    if (!Sought(sought)) return sought;  // a failed seek is not a missing header
    if (sought != 0) return kDbNotFound;
    *recno = d4recNoLow(yelt);
    const int locked = LockRow(yelt, *recno);
    if (locked != 0) return locked;
    if (RowStartsWith(yelt, key.data(), key.length)) return kDbOk;
    UnlockRow(yelt, *recno);
  }
  return kDbNotFound;
}

DDFFmt* CodeBaseDB::GetDDFFmt(const char16_t* pClassID, bool bIsAddUsingCnt, bool bLightWeight) {
  const std::u16string_view class_id = catalogue::ViewOf(pClassID);
  if (code_ == nullptr || !IsClassIDText(class_id)) return nullptr;
  // A change whose process stopped is finished before the class is read. One that stops while
  // this waits for the header lock (its process held it, having written its intent) is seen
  // only once the lock is granted: it is finished then, and the class read once more.
  for (int round = 0; round < 2; ++round) {
    RecoverPendingChanges();
    bool pending = false;
    DDFFmt* ddf = ReadUnderHeaderLock(class_id, bIsAddUsingCnt, bLightWeight, &pending);
    if (!pending) return ddf;
  }
  return nullptr;
}

DDFFmt* CodeBaseDB::ReadUnderHeaderLock(std::u16string_view class_id, bool add, bool light,
                                        bool* pending) {
  ExclusiveSection section(*this, "GetDDFFmt--Enter\n", "GetDDFFmt--Leave\n");
  error4set(code_, 0);
  DATA4* yelt = Table(CatalogueTable::kYelt);
  uint32_t recno = 0;
  // The header stays locked while the other rows are read: a writer holds it from its header
  // append to its last row, so the definition is whole.
  if (LockHeader(class_id, &recno) != kDbOk) return nullptr;
  // A class whose layout another thread is changing, or whose change stopped half-way and is
  // not finished yet, has no definition to give.
  if (ChangedByOtherThread(class_id)) {
    UnlockRow(yelt, recno);
    return nullptr;
  }
  if (PendingIntentFor(class_id)) {
    *pending = true;
    UnlockRow(yelt, recno);
    return nullptr;
  }
  // The lock does not keep out this catalogue's own writer, on another thread.
  for (const uint32_t writing : writing_rows_) {
    if (writing == recno) {
      UnlockRow(yelt, recno);
      return nullptr;
    }
  }
  std::unique_ptr<DDFFmt> ddf(ReadDefinition(class_id, light));
  int64_t users = 0;
  if (ddf != nullptr && add) {
    if (!NumberOf(yelt, field::kUsingCnt, &users) || users < 0) users = 0;
    if (!catalogue::AssignNumber(yelt, field::kUsingCnt, users + 1)) ddf.reset();
  }
  // The count rises only with a definition handed out, and only when it was written.
  if (UnlockRow(yelt, recno) != 0) ddf.reset();
  return ddf.release();
}

DDFFmt* CodeBaseDB::ReadDefinition(std::u16string_view class_id, bool light) {
  DATA4* columns = Table(CatalogueTable::kYeltDdf);
  DATA4* keys = Table(CatalogueTable::kYeltKey);
  if (columns == nullptr || keys == nullptr) return nullptr;
  const std::u16string id(class_id);
  auto ddf = std::make_unique<DDFFmt>();
  ddf->SetRecID(id.c_str());
  if (!light && !ReadHeader(Table(CatalogueTable::kYelt), Table(CatalogueTable::kYeltHeaderDetail),
                            class_id, ddf.get()))
    return nullptr;
  if (!ReadColumns(columns, class_id, light, ddf.get()) ||
      !ReadKeySets(keys, class_id, light, ddf.get()))
    return nullptr;
  ddf->SortKeyInfoArray();
  return ddf.release();
}

int32_t CodeBaseDB::WriteDDFRec(const char* pRec, uint32_t ulLen, int32_t iPart, bool bIsUnlock) {
  if (iPart < kPartHeader || iPart > kPartKey) return kDbBadPart;
  DATA4* data = PartTable(iPart);
  if (pRec == nullptr || data == nullptr || !EndsBetweenFields(data, ulLen)) return kDbFail;
  ExclusiveSection section(*this, "WriteDDFRec--Enter\n", "WriteDDFRec--Leave\n");
  error4set(code_, 0);
  if (ulLen >= kClassBytes && ChangedByOtherThread(CatalogueText(pRec, kClassBytes))) {
    return kDbInUse;
  }
  return AppendRow(data, pRec, ulLen, bIsUnlock);
}

int32_t CodeBaseDB::DeleteDDF(const char16_t* pClassID, bool bDeleteHeaderDetail, bool bLock) {
  const std::u16string_view class_id = catalogue::ViewOf(pClassID);
  DATA4* yelt = Table(CatalogueTable::kYelt);
  if (yelt == nullptr || Table(CatalogueTable::kYeltHeaderDetail) == nullptr ||
      Table(CatalogueTable::kYeltDdf) == nullptr || Table(CatalogueTable::kYeltKey) == nullptr ||
      !IsClassIDText(class_id))
    return kDbFail;
  ExclusiveSection section(*this, "DeleteDDF--Enter\n", "DeleteDDF--Leave\n");
  error4set(code_, 0);
  if (ChangedByOtherThread(class_id)) return kDbInUse;

  const SeekKey header = catalogue::ClassKey(kKeyYelt, class_id);
  uint32_t recno = 0;
  bool locked = false;
  bool found = false;
  if (bLock) {
    const int32_t result = LockHeader(class_id, &recno);
    if (result < 0) return result;
    if (result != kDbOk && result != kDbNotFound) return kDbInUse;
    found = locked = result == kDbOk;
  } else {
    const int sought = catalogue::Seek(yelt, header);
    if (!Sought(sought)) return sought;
    found = sought == 0;
    recno = d4recNoLow(yelt);
  }
  if (found) {
    // A definition that another thread of this catalogue is writing, or whose layout it has
    // locked, holds its header as a process does: the lock does not keep that thread out.
    if (HeldByOtherThread(recno)) {
      if (locked) UnlockRow(yelt, recno);
      return kDbInUse;
    }
    // A change of the class whose process held the header while this waited for it, and
    // stopped with its intent written, is still to be finished: finished after the deletion, it
    // would put the class back. The caller finishes it first.
    if (locked && PendingIntentFor(class_id)) {
      UnlockRow(yelt, recno);
      return kDbInUse;
    }
    int64_t users = 0;
    if (NumberOf(yelt, field::kUsingCnt, &users) && users > 0) {
      if (locked) UnlockRow(yelt, recno);
      return kDbInUse;
    }
    d4delete(yelt);
    const int written = d4skip(yelt, 0);
    if (written != 0) {
      if (locked) UnlockRow(yelt, recno);
      return written;
    }
  }

  int32_t result = DeleteClassRows(class_id, bDeleteHeaderDetail);
  if (locked) {
    const int unlocked = UnlockRow(yelt, recno);
    if (result == kDbOk) result = unlocked;
  }
  return result;
}

int32_t CodeBaseDB::RemoveRowsLeftBehind(const char16_t* pClassID) {
  const std::u16string_view class_id = catalogue::ViewOf(pClassID);
  if (Table(CatalogueTable::kYeltDdf) == nullptr || Table(CatalogueTable::kYeltKey) == nullptr ||
      !IsClassIDText(class_id))
    return kDbFail;
  ExclusiveSection section(*this, "RemoveRowsLeftBehind--Enter\n", "RemoveRowsLeftBehind--Leave\n");
  error4set(code_, 0);
  // Any writer of the class holds its header, which is the caller's: rows of the class are
  // nobody's.
  return DeleteClassRows(class_id, false);
}

int32_t CodeBaseDB::RemoveUnwrittenHeader(std::u16string_view class_id) {
  DATA4* yelt = Table(CatalogueTable::kYelt);
  DATA4* columns = Table(CatalogueTable::kYeltDdf);
  if (code_ == nullptr || yelt == nullptr || columns == nullptr || !IsClassIDText(class_id))
    return kDbFail;
  ExclusiveSection section(*this, "RemoveUnwrittenHeader--Enter\n",
                           "RemoveUnwrittenHeader--Leave\n");
  error4set(code_, 0);
  bool any = false;
  if (const int32_t looked = HasColumnRows(columns, class_id, &any); looked != kDbOk) return looked;
  if (any) return kDbOk;  // a definition, whole or being read
  // One attempt: a live writer holds its header from its append to its last row, so a header
  // that another holds is not a stopped writer's, nor one that this catalogue's writer holds.
  uint32_t recno = 0;
  int32_t locked = kDbOk;
  {
    const LockAttempts once(code_, 1);
    locked = LockHeader(class_id, &recno);
  }
  if (locked == kDbNotFound) return kDbOk;
  if (locked != kDbOk) return kDbInUse;
  if (IsHeld(recno)) {
    UnlockRow(yelt, recno);  // still held, by the thread that holds it
    return kDbInUse;
  }
  // Under the lock, the column rows looked for again: a writer may have finished meanwhile. A
  // change still to finish rewrites the class itself.
  int32_t result = HasColumnRows(columns, class_id, &any);
  if (result == kDbOk && !any && !PendingIntentFor(class_id)) {
    d4delete(yelt);
    result = d4skip(yelt, 0);
  }
  const int unlocked = UnlockRow(yelt, recno);
  return result != kDbOk ? result : unlocked;
}

// Called inside the section.
int32_t CodeBaseDB::DeleteClassRows(std::u16string_view class_id, bool header_detail) {
  // Every row of the class, whatever its number.
  int32_t result = kDbOk;
  const std::pair<CatalogueTable, int32_t> details[] = {
      {CatalogueTable::kYeltHeaderDetail, kKeyYeltHeaderDetail},
      {CatalogueTable::kYeltDdf, kKeyYeltDdf},
      {CatalogueTable::kYeltKey, kKeyYeltKey}};
  for (const auto& [table, mode] : details) {
    if (table == CatalogueTable::kYeltHeaderDetail && !header_detail) continue;
    if (result == kDbOk) result = catalogue::DeleteRowsOfClass(Table(table), mode, class_id);
  }
  return result;
}

namespace catalogue {

int32_t HasRowsOfClass(DATA4* data, int32_t mode, std::u16string_view class_id, bool* any) {
  const SeekKey first = ClassKey(mode, class_id);
  const int found = Seek(data, first);
  if (!Sought(found)) return found;
  *any = found != r4eof && RowStartsWith(data, first.data(), kClassBytes);
  return kDbOk;
}

int32_t DeleteRowsOfClass(DATA4* data, int32_t mode, std::u16string_view class_id) {
  const SeekKey key = ClassKey(mode, class_id);
  for (;;) {
    const int seek = Seek(data, key);
    if (!Sought(seek)) return seek;  // rows left behind are no deletion
    if (seek == r4eof || !RowStartsWith(data, key.data(), kClassBytes)) return kDbOk;
    d4delete(data);
    if (const int written = d4skip(data, 0)) return written;
  }
}

}  // namespace catalogue

int32_t CodeBaseDB::ReplaceDefinitionRows(std::u16string_view class_id,
                                          const std::vector<PendingRow>& rows) {
  DATA4* yelt = Table(CatalogueTable::kYelt);
  const SeekKey key = catalogue::ClassKey(kKeyYelt, class_id);
  if (yelt == nullptr || Table(CatalogueTable::kYeltDdf) == nullptr ||
      Table(CatalogueTable::kYeltKey) == nullptr || !key || rows.empty())
    return kDbFail;
  // The header first, and only there.
  for (const PendingRow& row : rows) {
    DATA4* data = row.part >= kPartHeader && row.part <= kPartKey ? PartTable(row.part) : nullptr;
    const auto length = static_cast<uint32_t>(row.bytes.size());
    if (data == nullptr || !EndsBetweenFields(data, length) ||
        (&row == &rows.front()) != (row.part == kPartHeader))
      return kDbFail;
  }
  ExclusiveSection section(*this, "ReplaceDefinitionRows--Enter\n",
                           "ReplaceDefinitionRows--Leave\n");
  error4set(code_, 0);
  // The header row is rewritten where it stands, so that a reader meanwhile finds the class and
  // waits for its lock: were it deleted and appended anew, a reader in between would find no
  // class at all. A class without one gets it appended.
  const std::string& header = rows.front().bytes;
  const auto header_length = static_cast<uint32_t>(header.size());
  const int sought = catalogue::Seek(yelt, key);
  if (!Sought(sought)) return sought;
  int32_t result = kDbOk;
  if (sought == 0) {
    const uint32_t recno = d4recNoLow(yelt);
    if (!IsHeld(recno)) {
      result = LockRow(yelt, recno);
      if (result != 0) return result;
      NoteHeld(recno);
    }
    // Until UnlockClassID, as an appended header: the other threads read no half-written rows.
    writing_rows_.push_back(recno);
    FillRecord(yelt, header.data(), header_length);
    result = d4skip(yelt, 0);
  } else {
    result = AppendRow(yelt, header.data(), header_length, false);
  }
  // The column and key rows are read only under the header's lock, which the caller holds.
  if (result == kDbOk) result = DeleteClassRows(class_id, false);
  for (auto row = rows.begin() + 1; row != rows.end() && result == kDbOk; ++row) {
    result = AppendRow(PartTable(row->part), row->bytes.data(),
                       static_cast<uint32_t>(row->bytes.size()), true);
  }
  return result;
}

}  // namespace merovane
