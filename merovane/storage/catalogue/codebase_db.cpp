// The catalogue object: opening and creating its tables, its exclusive lock, and the row
// operations that its other files share.
#include "storage/catalogue/codebase_db.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/os/clock.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/path.h"
#include "platform/os/utf.h"
#include "platform/xbase/context_setup.h"
#include "storage/catalogue/catalogue_internal.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/table/codebase_tb.h"
#include "storage/table/lock_settings.h"

namespace merovane {

using namespace platform::xbase;

namespace catalogue {

// Where the trace lines would go; nothing reads them.
static void DebugLog(const char* pText) { (void)pText; }

// Holds the exclusive lock for its own lifetime. The lock is not re-entrant, so a second section
// on the same thread would wait forever. The leave text is kept as a pointer and must outlive the
// section.
ExclusiveSection::ExclusiveSection(CodeBaseDB& db, const char* enter, const char* leave)
    : db_(db), leave_(leave) {
  DebugLog(enter);
  db_.GetExclusiveLock();
}

ExclusiveSection::~ExclusiveSection() {
  db_.ReleaseExclusiveLock();
  DebugLog(leave_);
}

// Fills the field exactly with a sign and zero-padded digits: 42 in a field of width 6 becomes
// +00042. A negative value is stored as zero.
bool AssignNumber(DATA4* data, uint32_t field, int64_t value) {
  const uint32_t width = FieldWidth(data, field);
  char text[32];
  const int length = std::snprintf(text, sizeof text, "+%0*lld", static_cast<int>(width) - 1,
                                   static_cast<long long>(value < 0 ? 0 : value));
  // 100000 in a width of 6 formats to seven characters, so it is refused and the field keeps its
  // content instead of taking a cut number.
  if (length != static_cast<int>(width)) return false;
  f4assignN(d4fieldJ(data, static_cast<int>(field)), text, width);
  return true;
}

bool RowStartsWith(DATA4* data, const char* key, uint32_t length) {
  if (d4eof(data) || d4bof(data) || d4deleted(data)) return false;
  // The fields lie back to back in the record buffer.
  const int fields = d4numFields(data);
  FIELD4* last = d4fieldJ(data, fields);
  // Measured from the first field to the end of the last, so that a key longer than the row gives
  // false instead of a comparison past the fields.
  const auto row = static_cast<uint32_t>(f4ptr(last) + f4len(last) - FieldBytes(data, 1));
  return length <= row && std::memcmp(FieldBytes(data, 1), key, length) == 0;
}

SeekKey ClassKey(int32_t mode, std::u16string_view class_id, int64_t number) {
  SeekKey key;
  char* bytes = nullptr;
  key.length = PackISAMDDFKeyRec(&bytes, mode, class_id.data(),
                                 static_cast<uint32_t>(class_id.size()), number);
  // The key takes over the buffer that the packer allocated, so callers of Seek free nothing
  // themselves.
  key.bytes.reset(bytes);
  return key;
}

SeekKey RegistryKey(std::u16string_view db) {
  SeekKey key;
  char* bytes = nullptr;
  key.length = PackSysTabKeyRec(&bytes, kKeySysDatabase, db.data(),
                                static_cast<uint32_t>(db.size()), nullptr, 0);
  key.bytes.reset(bytes);
  return key;
}

SeekKey RegistryKey(std::u16string_view db, std::u16string_view tb) {
  SeekKey key;
  char* bytes = nullptr;
  key.length = PackSysTabKeyRec(&bytes, kKeySysClassID, db.data(), static_cast<uint32_t>(db.size()),
                                tb.data(), static_cast<uint32_t>(tb.size()));
  key.bytes.reset(bytes);
  return key;
}

int Seek(DATA4* data, const SeekKey& key) {
  return d4seekN(data, key.data(), static_cast<int16_t>(key.length));
}

// The caller frees the result with delete[]. An empty view gives a text that holds just the
// terminator, not null.
char16_t* NewText(std::u16string_view text) {
  auto* copy = new char16_t[text.size() + 1];
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = 0;
  return copy;
}

}  // namespace catalogue

namespace {

// Both "C:/data" and "C:/data/" lead to "C:/data/master/" plus the table name. An empty engine
// path would give a relative path, which is why the constructor tests for it first.
std::u16string MasterPath(std::u16string_view engine, CatalogueTable table) {
  std::u16string path(engine);
  if (!path.empty() && path.back() != u'/' && path.back() != u'\\') path += u'/';
  return path + u"master/" + CatalogueTableName(table);
}

}  // namespace

CodeBaseDB::CodeBaseDB(const char16_t* pEnginePath) {
  catalogue::DebugLog("New CodebaseDB--Enter\n");
  engine_path_ = catalogue::ViewOf(pEnginePath);
  code_ = InitDBCode4(false, true, 4096);
  // Without an engine directory there is no catalogue to open: "master" would land in the
  // current folder.
  if (!engine_path_.empty()) {
    for (const CatalogueTable table : kCatalogueTables) OpenOrCreate(table);
    RecoverPendingChanges();
  }
  catalogue::DebugLog("New CodebaseDB--Leave\n");
}

CodeBaseDB::~CodeBaseDB() {
  catalogue::DebugLog("Destructor CodebaseDB--Enter\n");
  // The tables go before the context they were opened on, the definition tables first and the two
  // registry tables last. An absent table is a null slot and is skipped.
  for (const CatalogueTable table :
       {CatalogueTable::kYelt, CatalogueTable::kYeltHeaderDetail, CatalogueTable::kYeltDdf,
        CatalogueTable::kYeltKey, CatalogueTable::kSysClassID, CatalogueTable::kSysDatabase}) {
    DATA4*& data = tables_[static_cast<int>(table)];
    if (data != nullptr) d4close(data);
    data = nullptr;
  }
  UnInitCode4(code_);
  code_ = nullptr;
  catalogue::DebugLog("Destructor CodebaseDB--Leave\n");
}

DATA4* CodeBaseDB::OpenTable(CatalogueTable table) {
  const std::u16string wide = MasterPath(engine_path_, table);
  const std::string path =
      code_->utf8Names == 1 ? platform::os::Utf16ToUtf8(wide) : platform::os::cp950::ToNarrow(wide);
  // Clears an error left by an earlier call, such as the failed open after which OpenOrCreate
  // makes the table and comes back here.
  error4set(code_, 0);
  DATA4* data = d4open(code_, path.c_str());
  if (data == nullptr) return nullptr;
  // Seeks and walks run in key set 1's order: the tag after the engine's default tag (the
  // slot-reuse tag sorts first).
  TAG4* key_tag = d4tagNext(data, d4tagDefault(data));
  // A table without a second tag or with another column count is closed and reported as null, just
  // like a missing file, so OpenOrCreate cannot tell these cases apart.
  if (key_tag == nullptr || d4numFields(data) != static_cast<int>(CatalogueColumns(table).size())) {
    d4close(data);
    return nullptr;
  }
  d4tagSelect(data, key_tag);
  return data;
}

// Must run without the exclusive lock, because the registry calls below take it themselves. The
// slot is filled through a reference, so those calls already find the new table.
void CodeBaseDB::OpenOrCreate(CatalogueTable table) {
  DATA4*& data = tables_[static_cast<int>(table)];
  data = OpenTable(table);
  if (data != nullptr) return;

  if (table == CatalogueTable::kSysDatabase || table == CatalogueTable::kYelt) {
    std::u16string folder = MasterPath(engine_path_, table);
    // Cuts the table name off, leaving the path that ends in "master". MasterPath puts a slash
    // before the name, so the search finds one.
    folder.resize(folder.find_last_of(u'/'));
    platform::os::MakeDirectories(platform::os::NativePath(folder));
  }
  if (table == CatalogueTable::kYelt && Table(CatalogueTable::kSysDatabase) != nullptr)
    SetSysDatabase(kRegisterAdd, u"master");

  // Only one of several processes that find the table missing creates it: the engine refuses
  // to replace a file, and the others open what the first made.
  bool created = false;
  {
    DDFFmt* layout = CreateCatalogueDDF(table);
    const std::u16string path = MasterPath(engine_path_, table);
    auto* maker = new CodeBaseTB(code_, path.c_str());
    created = maker->Open(layout) == kTbOk;
    delete maker;
    delete layout;
  }
  // Tried even when the creation failed, since another process may have made the file meanwhile.
  // Registering is then left to the process that created it.
  data = OpenTable(table);
  if (!created || data == nullptr) return;

  // The table registry cannot list anything before it exists, so its creation registers both
  // registry tables. The definition tables register themselves in the branch below.
  if (table == CatalogueTable::kSysClassID) {
    if (Table(CatalogueTable::kSysDatabase) == nullptr) return;
    for (const CatalogueTable registry :
         {CatalogueTable::kSysDatabase, CatalogueTable::kSysClassID})
      SetSysClassID(kRegisterAdd, u"master", CatalogueTableName(registry),
                    CatalogueClassID(registry));
    SetSysDatabase(kRegisterAdd, u"master");
  } else if (table != CatalogueTable::kSysDatabase &&
             Table(CatalogueTable::kSysClassID) != nullptr) {
    SetSysClassID(kRegisterAdd, u"master", CatalogueTableName(table), CatalogueClassID(table));
  }
}

bool CodeBaseDB::GetExclusiveLock() {
  int32_t expected = 0;
  while (!lock_word_.compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
    // A failed exchange stores the value it found in expected. Without this reset the next try
    // would swap 1 for 1 and succeed while another thread still holds the lock.
    expected = 0;
    platform::os::SleepMilliseconds(1);
  }
  return true;
}

// Only the holder may call this, as the owner is not checked. The release order pairs with the
// acquire in GetExclusiveLock, so the next holder sees the changes made under the lock.
bool CodeBaseDB::ReleaseExclusiveLock() {
  lock_word_.exchange(0, std::memory_order_release);
  return true;
}

// Null stands both for a part outside 1 to 4 and for an absent table; a caller that reports them
// differently has to check the number itself.
DATA4* CodeBaseDB::PartTable(int32_t iPart) const {
  switch (iPart) {
    case kPartHeader: return Table(CatalogueTable::kYelt);
    case kPartHeaderDetail: return Table(CatalogueTable::kYeltHeaderDetail);
    case kPartBody: return Table(CatalogueTable::kYeltDdf);
    case kPartKey: return Table(CatalogueTable::kYeltKey);
    default: return nullptr;
  }
}

int32_t CodeBaseDB::LockRow(DATA4* data, uint32_t recno) {
  // The catalogue releases exactly what it locked: an engine that released the table's other
  // locks on the way would drop a layout lock or a header that is being written.
  const AutoUnlock unlock(code_, false);
  return d4lock(data, recno);
}

int32_t CodeBaseDB::UnlockRow(DATA4* data, uint32_t recno) {
  // Held rows are noted by number alone, so the table is compared too: row 5 of another table must
  // not pass for row 5 of YELT.
  if (data == Table(CatalogueTable::kYelt) && IsHeld(recno)) {
    // Kept until UnlockClassID; only the change is written.
    return d4skip(data, 0);
  }
  return d4unlockRecord(data, recno);
}

void CodeBaseDB::NoteHeld(uint32_t recno) {
  if (!IsHeld(recno)) held_rows_.push_back({recno, std::this_thread::get_id()});
  if (layout_active_.load() && layout_owner_ == std::this_thread::get_id()) {
    // Added without a check for duplicates, unlike held_rows_, so a row noted twice during a
    // layout change appears here twice.
    layout_rows_.push_back(recno);
  }
}

bool CodeBaseDB::IsHeld(uint32_t recno) const {
  for (const HeldRow& held : held_rows_) {
    if (held.recno == recno) return true;
  }
  return false;
}

// False for a free row and also for one the calling thread holds itself.
bool CodeBaseDB::HeldByOtherThread(uint32_t recno) const {
  for (const HeldRow& held : held_rows_) {
    if (held.recno == recno && held.thread != std::this_thread::get_id()) return true;
  }
  return false;
}

void CodeBaseDB::FillRecord(DATA4* data, const char* pRec, uint32_t ulLen) {
  d4blank(data);
  uint32_t used = 0;
  const int fields = d4numFields(data);
  for (int i = 1; i <= fields; ++i) {
    FIELD4* field = d4fieldJ(data, i);
    const uint32_t width = f4len(field);
    // Fields are copied whole, so the raw row must end between two fields. With widths 4, 10 and 6
    // and a length of 14, two are copied and the third stays empty; a length of 15 would read past
    // the row.
    if (used < ulLen) {
      f4assignN(field, pRec + used, width);
    } else if (f4type(field) == 'Z') {
      // An empty text: wide blanks, as every reader expects.
      std::vector<char> blanks(width, 0);
      for (uint32_t at = 0; at < width; at += 2) blanks[at] = ' ';
      f4assignN(field, blanks.data(), width);
    }
    used += width;
  }
}

int32_t CodeBaseDB::AppendRow(DATA4* data, const char* pRec, uint32_t ulLen, bool unlock) {
  d4appendStart(data, 0);
  FillRecord(data, pRec, ulLen);
  int result = 0;
  {
    const AutoUnlock unlock(code_, false);
    result = d4append(data);
  }
  if (result == 0) {
    const uint32_t recno = d4recNoLow(data);
    // This tests the parameter; the guard of the same name ended with the block above.
    if (unlock) return d4unlockRecord(data, recno);
    // Only YELT rows are noted for UnlockClassID. A row of another table stays locked in the
    // engine without a note here.
    if (data == Table(CatalogueTable::kYelt)) {
      NoteHeld(recno);
      writing_rows_.push_back(recno);
    }
    return kDbOk;
  }
  // A duplicate key can come back under either code, and callers see one result for both.
  if (result == r4unique || result == e4unique) return kDbDuplicate;
  if (result == r4locked) return kDbLocked;
  return result;
}

// The caller has already sought the row. locked_result lets each registry report a foreign lock
// with its own code, for example kDbDatabaseLocked.
int32_t CodeBaseDB::RemoveCurrentRow(DATA4* data, const char* key, uint32_t key_length,
                                     int32_t locked_result) {
  const uint32_t recno = d4recNoLow(data);
  const int locked = LockRow(data, recno);
  if (locked == r4locked) return locked_result;
  if (locked != 0) return locked;
  // The row as it was sought: now that it is locked it must still be live and the same.
  if (!catalogue::RowStartsWith(data, key, key_length)) {
    UnlockRow(data, recno);
    return kDbFail;
  }
  d4delete(data);
  // Writes the deletion mark while the row is still locked. The unlock follows even if this fails,
  // and the write's error is the one returned.
  const int written = d4skip(data, 0);
  const int unlocked = UnlockRow(data, recno);
  return written != 0 ? written : unlocked;
}

}  // namespace merovane
