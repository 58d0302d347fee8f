// QGDataBase: the tables and databases of the catalogue, and their folders and files.
#include <cctype>
#include <cerrno>
#include <memory>

#include "api/names.h"
#include "api/table_match.h"
#include "merovane/connector.h"
#include "merovane/database.h"
#include "platform/os/file.h"
#include "platform/os/path.h"
#include "platform/os/utf.h"
#include "platform/xbase/context_setup.h"
#include "storage/catalogue/codebase_db.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/table/codebase_tb.h"

namespace merovane {

namespace dbc = AbstractConnector::DBConnection;

namespace {

// A context and a table object for one short task, released in the right order.
struct KitTable {
  platform::xbase::CODE4* code4;
  std::unique_ptr<CodeBaseTB> tb;
  KitTable(bool exclusive, const std::u16string& path)
      : code4(platform::xbase::InitTBCode4(exclusive, true, 0)),
        tb(std::make_unique<CodeBaseTB>(code4, path.c_str())) {}
  ~KitTable() {
    tb.reset();
    platform::xbase::UnInitCode4(code4);
  }
  KitTable(const KitTable&) = delete;
  KitTable& operator=(const KitTable&) = delete;
};

// The use of a class that a definition read with the count raised stands for, given back when
// the task ends, however it ends: kept, it would refuse every later change of the class.
class CountedUse {
 public:
  CountedUse(CodeBaseDB* db, const std::u16string& classId) : db_(db), classId_(classId) {}
  ~CountedUse() { db_->DecrementUsingCount(classId_.c_str()); }
  CountedUse(const CountedUse&) = delete;
  CountedUse& operator=(const CountedUse&) = delete;

 private:
  CodeBaseDB* db_;
  const std::u16string& classId_;
};

// Removes the folder with everything in it. A link in it is removed as a name and never followed:
// what it points to is no part of the folder.
platform::os::Error RemoveTree(const std::string& folder) {
  std::vector<std::string> names;
  if (platform::os::Error e = platform::os::ListDirectory(folder, &names)) return e;
  for (const std::string& name : names) {
    const std::string path = platform::os::JoinPath(folder, name);
    const bool inner = platform::os::IsDirectory(path) && !platform::os::IsSymbolicLink(path);
    if (platform::os::Error e = inner ? RemoveTree(path) : platform::os::Remove(path)) return e;
  }
  return platform::os::RemoveDirectory(folder);
}

}  // namespace

QzAccess QGDataBase::GetClassID(const std::u16string& dbName, const std::u16string& tbName,
                                std::optional<std::u16string>* classId) {
  try {
    if (classId) classId->reset();
    CodeBaseDB* db = Catalogue();
    if (!db) return QzAccess::NotConnected;
    char16_t* id = db->GetClassIDOfTable(dbName.c_str(), tbName.c_str());
    if (!id) return QzAccess::NotFound;
    if (classId) *classId = std::u16string(id);
    delete[] id;
    return QzAccess::Success;
  } catch (...) {
    return QzAccess::ErrorCaught;
  }
}

// The names one by one, not through the catalogue's comma-separated lists: a name may hold a
// comma.
QzAccess QGDataBase::GetAllTable(const std::u16string& dbName, Names* tables) {
  try {
    CodeBaseDB* db = Catalogue();
    if (!db) return QzAccess::NotConnected;
    Names names;
    if (db->ListTables(dbName.c_str(), &names) != kDbOk) return QzAccess::Failed;
    if (tables) *tables = std::move(names);
    return QzAccess::Success;
  } catch (...) {
    return QzAccess::ErrorCaught;
  }
}

QzAccess QGDataBase::GetAllDataBase(Names* databases) {
  try {
    CodeBaseDB* db = Catalogue();
    if (!db) return QzAccess::NotConnected;
    Names names;
    if (db->ListDatabases(&names) != kDbOk) return QzAccess::Failed;
    if (databases) *databases = std::move(names);
    return QzAccess::Success;
  } catch (...) {
    return QzAccess::ErrorCaught;
  }
}

QzAccess QGDataBase::ReadTable(const std::u16string& dbName, const std::u16string& tbName) {
  try {
    CodeBaseDB* db = Catalogue();
    if (!db) return QzAccess::NotConnected;
    char16_t* id = db->GetClassIDOfTable(dbName.c_str(), tbName.c_str());
    if (!id) return QzAccess::Failed;
    std::u16string classId(id);
    delete[] id;
    return ReadInto(classId);
  } catch (...) {
    return QzAccess::Failed;
  }
}

QzAccess QGDataBase::WriteTable(const std::u16string& dbName, const std::u16string& tbName,
                                const std::u16string& classId) {
  if (!connector_ || connector_->State() != dbc::ConnectionState::Open) {
    return QzAccess::NotConnected;
  }
  CodeBaseDB* db = Catalogue();
  if (!db || !IsDatabaseName(dbName) || !IsTableName(tbName) || !IsClassIDText(classId)) {
    return QzAccess::Failed;
  }
  const std::u16string& engine = connector_->EngineDirectory();
  if (!platform::os::IsDirectory(platform::os::NativePath(engine + u"/" + dbName))) {
    return QzAccess::Failed;
  }
  // A table registered with another class keeps that class: made or passed for this one, its
  // file would have a layout that its registered class could neither open nor restructure.
  if (api::RegisteredWithAnother(db, dbName, tbName, classId)) return QzAccess::Failed;
  KitTable kit(false, api::TablePath(engine, dbName, tbName, u".dbf"));
  std::unique_ptr<DDFFmt> ddf(db->GetDDFFmt(classId.c_str(), true, false));
  if (!ddf) return QzAccess::Failed;
  const CountedUse use(db, classId);
  QzAccess status = QzAccess::Failed;
  if (kit.tb->Open(ddf.get()) == 0) {
    if (api::MatchesDefinition(*kit.tb, *ddf)) status = QzAccess::Success;
    kit.tb->Close(false);
  }
  // Registered while the count still keeps the definition from being changed. A table that
  // another user registered meanwhile counts as made only when it has this class.
  if (status == QzAccess::Success &&
      db->SetSysClassID(kRegisterAdd, dbName.c_str(), tbName.c_str(), classId.c_str()) != kDbOk &&
      (db->CheckSysClassID(dbName.c_str(), tbName.c_str()) != kDbOk ||
       api::RegisteredWithAnother(db, dbName, tbName, classId))) {
    status = QzAccess::Failed;
  }
  return status;
}

QzAccess QGDataBase::DeleteTable(const std::u16string& dbName, const std::u16string& tbName,
                                 const std::u16string& classId) {
  CodeBaseDB* db = Catalogue();
  if (!db) return QzAccess::NotConnected;
  if (!IsDatabaseName(dbName) || !IsTableName(tbName)) return QzAccess::Failed;
  // A restructure that stopped with its intent written is finished first: finished later, it
  // would move its copy of the table back into place.
  db->RecoverPendingChanges();
  if (db->CheckSysClassID(dbName.c_str(), tbName.c_str()) != kDbOk) return QzAccess::Failed;
  const std::u16string& engine = connector_->EngineDirectory();
  KitTable kit(true, api::TablePath(engine, dbName, tbName, u".dbf"));
  const std::string table =
      platform::os::NativePath(api::TablePath(engine, dbName, tbName, u".dbf"));
  if (kit.tb->Open(nullptr) != 0) {
    // A deletion that stopped after removing the table, before its index or its registration,
    // is finished: kept, the registration would make every restructure of the class fail.
    if (platform::os::Exists(table)) return QzAccess::Failed;  // open elsewhere
    // Under the folder's lock, which the making of a table holds from putting its index in place
    // to putting its table beside it: an index found then alone is a leftover, not the index of
    // a table being made, and the table made after the lock is registered anew. A folder that
    // has gone holds no index.
    platform::os::File folder_lock;
    const platform::os::Error opened = platform::os::File::Open(
        std::string(platform::os::DirectoryOf(table)), platform::os::OpenMode::kRead, &folder_lock);
    if (opened != platform::os::kOk && opened != ENOENT) return QzAccess::Failed;
    if (opened == platform::os::kOk &&
        (folder_lock.LockWhole() != platform::os::kOk || platform::os::Exists(table))) {
      return QzAccess::Failed;
    }
    const std::string index =
        platform::os::NativePath(api::TablePath(engine, dbName, tbName, u".cdx"));
    if (platform::os::Exists(index) && platform::os::Remove(index) != platform::os::kOk) {
      return QzAccess::Failed;
    }
    return db->SetSysClassID(kRegisterRemove, dbName.c_str(), tbName.c_str(), classId.c_str()) ==
                   kDbOk
               ? QzAccess::Success
               : QzAccess::Failed;
  }
  // The registration goes only with the files, and before the folder's lock is let go: a table
  // made there anew meanwhile (its making takes that lock) is made after it, and its maker
  // registers it.
  platform::os::File folder_lock;
  if (platform::os::File::Open(std::string(platform::os::DirectoryOf(table)),
                               platform::os::OpenMode::kRead, &folder_lock) != platform::os::kOk ||
      folder_lock.LockWhole() != platform::os::kOk)
    return QzAccess::Failed;
  if (kit.tb->Drop() != 0) return QzAccess::Failed;
  // With the files gone, a registration that stays is reported: the deletion made again removes
  // it, which a success would keep the host from doing.
  if (db->SetSysClassID(kRegisterRemove, dbName.c_str(), tbName.c_str(), classId.c_str()) !=
          kDbOk &&
      db->CheckSysClassID(dbName.c_str(), tbName.c_str()) == kDbOk) {
    return QzAccess::Failed;
  }
  return QzAccess::Success;
}

QzAccess QGDataBase::DeleteDataBase(const std::u16string& dbName) {
  try {
    CodeBaseDB* db = Catalogue();
    if (!db) return QzAccess::NotConnected;
    if (!IsDatabaseName(dbName) || dbName == u"master") return QzAccess::Failed;
    // A restructure that stopped with its intent written is finished first: with the folder
    // gone its copies could not be moved, and the class would stay unreadable.
    db->RecoverPendingChanges();
    std::string folder = platform::os::NativePath(connector_->EngineDirectory() + u"/" + dbName);
    if (!platform::os::IsDirectory(folder)) return QzAccess::Failed;
    // Every table of the folder is held exclusively while the folder goes, so that none is
    // removed from under a user. The folder's lock, which every making of a table there takes,
    // keeps out a table made after the folder is listed: it is made once the folder is gone.
    platform::os::File folder_lock;
    if (platform::os::File::Open(folder, platform::os::OpenMode::kRead, &folder_lock) !=
            platform::os::kOk ||
        folder_lock.LockWhole() != platform::os::kOk)
      return QzAccess::Failed;
    std::vector<std::string> names;
    if (platform::os::ListDirectory(folder, &names) != platform::os::kOk) return QzAccess::Failed;
    std::vector<std::unique_ptr<KitTable>> held;
    std::vector<std::string> tables;
    for (const std::string& name : names) {
      if (name.size() < 4) continue;
      std::string extension = name.substr(name.size() - 4);
      for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (extension != ".dbf") continue;
      tables.push_back(platform::os::JoinPath(folder, name));
      auto kit = std::make_unique<KitTable>(true, platform::os::Utf8ToUtf16(tables.back()));
      if (kit->tb->Open(nullptr) != 0) return QzAccess::Failed;
      held.push_back(std::move(kit));
    }
    // The tables go before their indexes: a deletion that stops half-way leaves no table whose
    // index has gone, which would not open for the next deletion and keep the folder for ever.
    for (const std::string& table : tables) {
      if (platform::os::Remove(table) != platform::os::kOk) return QzAccess::Failed;
    }
    if (RemoveTree(folder) != platform::os::kOk) return QzAccess::Failed;
    held.clear();
    return db->DropDatabase(dbName.c_str()) == kDbOk ? QzAccess::Success : QzAccess::Failed;
  } catch (...) {
    return QzAccess::ErrorCaught;
  }
}

}  // namespace merovane
