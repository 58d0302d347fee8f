// QGDataBase::RewriteDDF: a class's definition replaced by the buffer, and every table of the
// class converted to it.
//
// The flow, in a pending folder of its own under <engine>/_DDFTEMP (pending_change.h):
//  1. the buffer is written as a temporary definition, so that it loads as a layout;
//  2. the class's layout lock is taken (one attempt), then the old layout is read, the using
//     count checked (0) and the tables registered with exactly this class ID listed;
//  3. each table is copied, converted, into the folder; the live tables stay open exclusively;
//  4. the copies are synced and the intent (the tables, the new catalogue rows) written:
//     from here the change is made, now or by the recovery of whoever opens the class next;
//  5. the class's rows are replaced, each copy moved over its table, the intent removed;
//  6. locks, the temporary definition and the folder go.
// Before step 4 every failure leaves the class as it was; from step 4 on it ends new.
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "api/database_rows.h"
#include "api/names.h"
#include "api/table_match.h"
#include "merovane/connector.h"
#include "merovane/database.h"
#include "platform/os/file.h"
#include "platform/os/path.h"
#include "platform/os/utf.h"
#include "platform/xbase/context_setup.h"
#include "storage/catalogue/codebase_db.h"
#include "storage/catalogue/pending_change.h"
#include "storage/catalogue/restructure_copy.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/table/codebase_tb.h"

namespace merovane {

namespace {

// One restructure at a time in a process.
std::mutex& RestructureMutex() {
  static std::mutex mutex;
  return mutex;
}

// The copy context and the live tables opened on it, closed before the context goes.
class CopyTables {
 public:
  CopyTables() : code_(platform::xbase::InitTBCode4(true, true, 0)) {}
  ~CopyTables() {
    live_.clear();
    if (code_ != nullptr) platform::xbase::UnInitCode4(code_);
  }
  CopyTables(const CopyTables&) = delete;
  CopyTables& operator=(const CopyTables&) = delete;

  platform::xbase::CODE4* code() const { return code_; }
  void Keep(std::unique_ptr<CodeBaseTB> live) { live_.push_back(std::move(live)); }

 private:
  platform::xbase::CODE4* code_;
  std::vector<std::unique_ptr<CodeBaseTB>> live_;
};

// The new definition's catalogue rows under the class ID, as the intent keeps them.
std::vector<PendingRow> RowsOf(DDFStruct buffer, const std::u16string& classId) {
  buffer.ClassID = classId;
  return api::DefinitionRows(buffer);
}

// Copies every table into the folder; true when each copy is whole and synced. The live
// tables are kept open in `tables`.
bool CopyAll(const std::u16string& engine, const PendingIntent& intent, PendingFolder& folder,
             DDFFmt* oldDDF, DDFFmt* newDDF, CopyTables* tables) {
  if (tables->code() == nullptr) return false;
  for (size_t n = 1; n <= intent.tables.size(); ++n) {
    const auto& [dbName, tbName] = intent.tables[n - 1];
    // The intent keeps only such names: a change whose intent would not read back is not begun.
    if (!IsDatabaseName(dbName) || !IsTableName(tbName)) return false;
    auto live = std::make_unique<CodeBaseTB>(
        tables->code(), api::TablePath(engine, dbName, tbName, u".dbf").c_str());
    const std::u16string copyPath = platform::os::Utf8ToUtf16(folder.CopyPath(n, ".dbf"));
    auto copy = std::make_unique<CodeBaseTB>(tables->code(), copyPath.c_str());
    const int32_t copied = CpyTableByDDF(live.get(), copy.get(), oldDDF, newDDF, 0);
    const bool whole = copied == kTbOk && api::MatchesDefinition(*live, *oldDDF) &&
                       copy->FlushCache(true) == kTbOk && copy->Close(false) == kTbOk;
    tables->Keep(std::move(live));
    if (!whole) return false;
    // The copies take the live files' places, and so their rights, owner and group: made new,
    // they would be open to everyone, or no longer to the group that shares the table, and,
    // made by an administrator, no longer their owner's.
    for (const std::u16string_view extension : {u".dbf", u".cdx"}) {
      const std::string livePath =
          platform::os::NativePath(api::TablePath(engine, dbName, tbName, extension));
      const std::string copyFile = folder.CopyPath(n, platform::os::Utf16ToUtf8(extension));
      if (!platform::os::Exists(livePath) || !platform::os::Exists(copyFile)) continue;
      platform::os::KeepOwnerOf(livePath, copyFile);
      if (platform::os::CopyPermissions(livePath, copyFile) != platform::os::kOk) return false;
    }
  }
  return true;
}

}  // namespace

QzAccess QGDataBase::RewriteDDF() {
  CodeBaseDB* db = Catalogue();
  if (!db) return QzAccess::NotConnected;
  const std::u16string classId = buffer_.ClassID;
  QzAccess status = QzAccess::Failed;
  try {
    status = Restructure(db, classId);
  } catch (...) {
    status = QzAccess::Failed;
  }
  buffer_.ClassID = classId;
  return status;
}

QzAccess QGDataBase::Restructure(CodeBaseDB* db, const std::u16string& classId) {
  if (!IsClassIDText(classId) || api::WriteProblem(buffer_)) return QzAccess::Failed;
  const std::lock_guard<std::mutex> one_at_a_time(RestructureMutex());
  const std::u16string& engine = connector_->EngineDirectory();
  // What earlier changes left is finished or discarded first.
  db->RecoverPendingChanges();

  const std::string root = PendingRoot(engine);
  PendingFolder folder;
  if (PendingFolder::Create(root, &folder) != platform::os::kOk) return QzAccess::Failed;
  const std::u16string tempId = u"_TEMP_DDF_" + platform::os::Utf8ToUtf16(folder.name());
  PendingOwner owner{PendingKind::kRestructure, classId, tempId};
  if (folder.WriteOwner(owner) != platform::os::kOk ||
      !db->BeginLayoutChange(classId.c_str(), folder.name())) {
    folder.Remove();
    return QzAccess::Failed;
  }

  bool committed = false;
  bool finished = false;
  // An error raised inside gives back the layout lock and the layout change on its way up:
  // kept, they would refuse every later change of this catalogue and keep readers of the class
  // elsewhere waiting for its header. The folder stays for the recovery, which discards the
  // change or, its intent written, finishes it.
  try {
    CopyTables tables;
    buffer_.ClassID = tempId;
    const bool tempWritten = CreateISAMDDF(true);
    buffer_.ClassID = classId;
    // The layout lock before the old layout is read: nobody changes or opens it meanwhile.
    const bool locked = tempWritten && db->LockClassID(classId.c_str(), 1, true) == kDbOk;
    std::unique_ptr<DDFFmt> oldDDF, newDDF;
    int32_t users = -1;
    PendingIntent intent;
    bool ready = locked && !db->HasPendingIntent(classId.c_str());
    if (ready) {
      oldDDF.reset(db->GetDDFFmt(classId.c_str(), false, true));
      newDDF.reset(db->GetDDFFmt(tempId.c_str(), false, true));
      ready = oldDDF && newDDF && db->GetUsingCount(classId.c_str(), &users) == kDbOk &&
              users == 0 && db->ListTablesOfClass(classId.c_str(), &intent.tables) == kDbOk;
    }
    if (ready) {
      ready = CopyAll(engine, intent, folder, oldDDF.get(), newDDF.get(), &tables);
    }
    if (ready) {
      intent.rows = RowsOf(buffer_, classId);
      committed = folder.WriteIntent(intent) == platform::os::kOk;
    }
    if (committed) {
      finished = db->FinishRestructure(classId, folder, intent, true) == kDbOk;
    }
    // The live tables close here: replaced by their copies, or as they were.
  } catch (...) {
    db->UnlockClassID();
    db->EndLayoutChange();
    throw;
  }
  if (!committed || finished) folder.RemoveWork();
  db->UnlockClassID();
  db->EndLayoutChange();
  // A change committed and not finished keeps its folder, and the temporary definition its
  // recovery deletes; the recovery runs at the next read of a definition, here or elsewhere.
  // The owner names the temporary definition: it stays until that is gone, for the recovery.
  if ((!committed || finished) && db->DeleteDDF(tempId.c_str(), true, true) == kDbOk) {
    folder.Remove();
    platform::os::RemoveDirectory(root);
  }
  return committed && finished ? QzAccess::Success : QzAccess::Failed;
}

}  // namespace merovane
