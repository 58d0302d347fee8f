// QGDataBase: the definition buffer and the definitions in the catalogue.
#include "merovane/database.h"

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/database_rows.h"
#include "api/ddf_struct.h"
#include "merovane/connector.h"
#include "platform/os/file.h"
#include "storage/catalogue/codebase_db.h"
#include "storage/catalogue/pending_change.h"
#include "storage/definition/ddf_fmt.h"

namespace merovane {

namespace dbc = AbstractConnector::DBConnection;

QGDataBase::QGDataBase(QzZWConnector* connector) : connector_(connector) {
  if (connector_ && connector_->State() == dbc::ConnectionState::Open) {
    catalogue_ = connector_->CodeBaseDBHandle();
  }
}

QGDataBase::~QGDataBase() = default;

// The catalogue taken at construction while its connection is still open on it.
CodeBaseDB* QGDataBase::Catalogue() const {
  if (!catalogue_ || !connector_ || connector_->State() != dbc::ConnectionState::Open ||
      connector_->CodeBaseDBHandle() != catalogue_) {
    return nullptr;
  }
  return catalogue_;
}

// --- The buffer ---

void QGDataBase::Initialize() { buffer_ = DDFStruct(); }

DDFStruct QGDataBase::GetCurrentDDF() const { return buffer_; }

QzAccess QGDataBase::SetDDFHeader(const std::u16string& classId, const std::u16string& tableId,
                                  int32_t version, const std::u16string& build,
                                  const std::u16string& fileDescription,
                                  const std::u16string& remarks) {
  if (version < 0) return QzAccess::WrongArgument;
  buffer_.ClassID = classId;
  buffer_.TableID = tableId;
  buffer_.Version = version;
  buffer_.Build = build;
  buffer_.FileDescription = fileDescription;
  buffer_.Remarks = remarks;
  return QzAccess::Success;
}

int32_t QGDataBase::SearchColumnIndex(const std::u16string& name) const {
  for (size_t i = 0; i < buffer_.ColumnList.size(); ++i) {
    if (buffer_.ColumnList[i].columnName == name) return static_cast<int32_t>(i + 1);
  }
  return -1;
}

std::optional<std::u16string> QGDataBase::SearchIndexColumn(int32_t place) const {
  if (place < 1 || static_cast<size_t>(place) > buffer_.ColumnList.size()) return std::nullopt;
  return buffer_.ColumnList[static_cast<size_t>(place) - 1].columnName;
}

QzAccess QGDataBase::AddColumn(const DataTableColumn& column) {
  if (SearchColumnIndex(column.columnName) > 0) return QzAccess::Duplicate;
  buffer_.ColumnList.push_back(column);
  return QzAccess::Success;
}

QzAccess QGDataBase::AddColumn(const std::u16string& name, ColumnType type, int32_t fontDecimal,
                               int32_t backDecimal) {
  if (SearchColumnIndex(name) > 0) return QzAccess::Duplicate;
  if (fontDecimal <= 0 || backDecimal < 0) return QzAccess::WrongArgument;
  DataTableColumn column;
  column.columnName = name;
  column.type = type;
  column.length = fontDecimal;
  column.backDecimal = backDecimal;
  buffer_.ColumnList.push_back(std::move(column));
  return QzAccess::Success;
}

QzAccess QGDataBase::AddColumn(const std::u16string& name, ColumnType type, int32_t length) {
  if (SearchColumnIndex(name) > 0) return QzAccess::Duplicate;
  if (length <= 0) return QzAccess::WrongArgument;
  DataTableColumn column;
  column.columnName = name;
  column.type = type;
  column.length = length;
  buffer_.ColumnList.push_back(std::move(column));
  return QzAccess::Success;
}

QzAccess QGDataBase::DeleteColumn(const std::u16string& name) {
  for (const auto& key : buffer_.KeyList) {
    for (const auto& column : key) {
      if (column == name) return QzAccess::NotAllowed;
    }
  }
  int32_t place = SearchColumnIndex(name);
  if (place < 0) return QzAccess::NotFound;
  const size_t at = static_cast<size_t>(place - 1);
  buffer_.ColumnList.erase(buffer_.ColumnList.begin() + static_cast<std::ptrdiff_t>(at));
  if (at < buffer_.ColumnDescription.size()) {
    buffer_.ColumnDescription.erase(buffer_.ColumnDescription.begin() +
                                    static_cast<std::ptrdiff_t>(at));
  }
  return QzAccess::Success;
}

QzAccess QGDataBase::SetKey(const Names& columnNames) {
  if (columnNames.empty()) return QzAccess::WrongArgument;
  for (const auto& key : buffer_.KeyList) {
    if (key == columnNames) return QzAccess::Duplicate;
  }
  buffer_.KeyList.push_back(columnNames);
  return QzAccess::Success;
}

QzAccess QGDataBase::DeleteKey(int32_t keyPlace) {
  if (keyPlace < 1 || static_cast<size_t>(keyPlace) > buffer_.KeyList.size()) {
    return QzAccess::NotFound;
  }
  buffer_.KeyList.erase(buffer_.KeyList.begin() + keyPlace - 1);
  return QzAccess::Success;
}

QzAccess QGDataBase::InitKey() {
  buffer_.KeyList.clear();
  return QzAccess::Success;
}

void QGDataBase::Dispose() {
  buffer_ = DDFStruct();
  encode_.clear();
}

QzAccess QGDataBase::WriteDataBase(const std::u16string&) { return QzAccess::NotSupported; }
QzAccess QGDataBase::RewriteDataBase() { return QzAccess::NotSupported; }
QzAccess QGDataBase::DeleteAllDDF() { return QzAccess::NotSupported; }
QzAccess QGDataBase::ExecuteCommand(const std::u16string&) { return QzAccess::NotSupported; }

// --- Definitions ---

// Definition to buffer; Failed (buffer emptied) at a field type the buffer cannot show.
QzAccess QGDataBase::ReadInto(const std::u16string& classId) {
  CodeBaseDB* db = Catalogue();
  if (!db) return QzAccess::NotConnected;
  std::unique_ptr<DDFFmt> ddf(db->GetDDFFmt(classId.c_str(), false, false));
  if (!ddf) return QzAccess::Failed;
  // An encrypted column cannot come into the buffer: written back it would lose its mark.
  if (!ConvertDDFStruct(*ddf, classId, false, &buffer_)) return QzAccess::Failed;
  return QzAccess::Success;
}

QzAccess QGDataBase::ReadDDF(const std::u16string& classId) {
  try {
    return ReadInto(classId);
  } catch (...) {
    return QzAccess::ErrorCaught;
  }
}

namespace {
std::optional<std::u16string> Walked(const char16_t* id) {
  if (!id) return std::nullopt;
  return std::u16string(id);
}
}  // namespace

QzAccess QGDataBase::ReadFirstDDF() {
  CodeBaseDB* db = Catalogue();
  if (!db) return QzAccess::NotConnected;
  db->RecoverPendingChanges();  // what a stopped writer left is not walked to
  std::optional<std::u16string> id = Walked(db->GetFirstClassID());
  return id ? ReadDDF(*id) : QzAccess::Failed;
}

QzAccess QGDataBase::ReadLastDDF() {
  CodeBaseDB* db = Catalogue();
  if (!db) return QzAccess::NotConnected;
  db->RecoverPendingChanges();  // what a stopped writer left is not walked to
  std::optional<std::u16string> id = Walked(db->GetLastClassID());
  return id ? ReadDDF(*id) : QzAccess::Failed;
}

QzAccess QGDataBase::ReadNextDDF(const std::u16string& classId) {
  CodeBaseDB* db = Catalogue();
  if (!db) return QzAccess::NotConnected;
  db->RecoverPendingChanges();  // what a stopped writer left is not walked to
  std::optional<std::u16string> id = Walked(db->GetNextClassID(classId.c_str()));
  return id ? ReadDDF(*id) : QzAccess::Failed;
}

QzAccess QGDataBase::ReadPreviousDDF(const std::u16string& classId) {
  CodeBaseDB* db = Catalogue();
  if (!db) return QzAccess::NotConnected;
  db->RecoverPendingChanges();  // what a stopped writer left is not walked to
  std::optional<std::u16string> id = Walked(db->GetPrevClassID(classId.c_str()));
  return id ? ReadDDF(*id) : QzAccess::Failed;
}

std::optional<std::u16string> QGDataBase::GetFirstClassID() {
  CodeBaseDB* db = Catalogue();
  if (!db) return std::nullopt;
  db->RecoverPendingChanges();  // what a stopped writer left is not listed
  return Walked(db->GetFirstClassID());
}
std::optional<std::u16string> QGDataBase::GetLastClassID() {
  CodeBaseDB* db = Catalogue();
  if (!db) return std::nullopt;
  db->RecoverPendingChanges();  // what a stopped writer left is not listed
  return Walked(db->GetLastClassID());
}
std::optional<std::u16string> QGDataBase::GetNextClassID(const std::u16string& classId) {
  CodeBaseDB* db = Catalogue();
  if (!db) return std::nullopt;
  db->RecoverPendingChanges();
  return Walked(db->GetNextClassID(classId.c_str()));
}
std::optional<std::u16string> QGDataBase::GetPrevClassID(const std::u16string& classId) {
  CodeBaseDB* db = Catalogue();
  if (!db) return std::nullopt;
  db->RecoverPendingChanges();
  return Walked(db->GetPrevClassID(classId.c_str()));
}

QzAccess QGDataBase::GetTableID(const std::u16string& classId, std::u16string* tableId) {
  try {
    if (buffer_.ClassID == classId) {
      if (tableId) *tableId = buffer_.ClassID;
      return QzAccess::Success;
    }
    if (ReadInto(classId) != QzAccess::Success) return QzAccess::Failed;
    if (tableId) *tableId = buffer_.ClassID;
    return QzAccess::Success;
  } catch (...) {
    return QzAccess::ErrorCaught;
  }
}

namespace {

// Appends the rows: the header (left locked, so that no reader takes half a definition), then
// `headed`, which must succeed, then the others. The class's column and key rows that a deletion
// stopped half-way left go first: the header that the deletion took first is what made the
// class free. A failure after the header takes back what was written: cut short, the
// definition would read back as one with fewer columns or keys.
bool AppendDefinition(CodeBaseDB* db, const std::u16string& classId,
                      const std::vector<PendingRow>& rows, const std::function<bool()>& headed) {
  const auto put = [&](const PendingRow& row, bool unlock) {
    return db->WriteDDFRec(row.bytes.data(), static_cast<uint32_t>(row.bytes.size()), row.part,
                           unlock) == kDbOk;
  };
  const bool header = put(rows.front(), false);
  bool ok = header && db->RemoveRowsLeftBehind(classId.c_str()) == kDbOk && (!headed || headed());
  for (auto row = rows.begin() + 1; ok && row != rows.end(); ++row) ok = put(*row, true);
  // The header is this call's own, and still locked.
  if (header && !ok) db->DeleteDDF(classId.c_str(), false, false);
  return ok;
}

}  // namespace

bool QGDataBase::CreateISAMDDF(bool isUnlock) {
  CodeBaseDB* db = Catalogue();
  if (!db || api::WriteProblem(buffer_)) return false;
  const bool ok = AppendDefinition(db, buffer_.ClassID, api::DefinitionRows(buffer_), nullptr);
  if (isUnlock) db->UnlockClassID();
  return ok;
}

QzAccess QGDataBase::WriteDDF() {
  try {
    CodeBaseDB* db = Catalogue();
    if (!db) return QzAccess::NotConnected;
    // Checked before anything is written: a class ID that exists, or a buffer that cannot
    // make a sound definition, leaves the catalogue as it was. What a writer of the class that
    // stopped half-way left is finished or taken away first: the class exists, or not.
    db->RecoverPendingChanges();
    int32_t count = 0;
    if (api::WriteProblem(buffer_) || db->GetUsingCount(buffer_.ClassID.c_str(), &count) == kDbOk) {
      return QzAccess::Failed;
    }
    // A writer killed half-way would leave the header and the rows before it: a definition
    // with columns or keys missing, which tables would be made and opened with. So once the
    // header stands, and holds the class, the rows go into an intent in a folder of the change's
    // own: a writer stopped after that has its definition finished by the next reader of the
    // class, as a restructure without tables; one stopped before leaves at most the header,
    // which gives no definition and which the recovery takes away.
    const std::string root = PendingRoot(connector_->EngineDirectory());
    PendingFolder folder;
    const platform::os::Error made = PendingFolder::Create(root, &folder);
    if (made == EACCES || made == EPERM || made == EROFS) {
      // An engine directory that only its catalogue and databases may write in has no room for
      // the folder: the definition is written as it always was, without an intent.
      return CreateISAMDDF(true) ? QzAccess::Success : QzAccess::Failed;
    }
    if (made != platform::os::kOk) return QzAccess::Failed;
    PendingIntent intent;
    intent.rows = api::DefinitionRows(buffer_);
    const bool written =
        folder.WriteOwner({PendingKind::kRestructure, buffer_.ClassID, u""}) == platform::os::kOk &&
        AppendDefinition(db, buffer_.ClassID, intent.rows,
                         [&] { return folder.WriteIntent(intent) == platform::os::kOk; });
    // The intent goes before the header's lock: a reader let in then finds no change pending.
    folder.Remove();
    db->UnlockClassID();
    platform::os::RemoveDirectory(root);  // once nothing is left in it
    return written ? QzAccess::Success : QzAccess::Failed;
  } catch (...) {
    return QzAccess::ErrorCaught;
  }
}

QzAccess QGDataBase::DeleteDDF(const std::u16string& classId) {
  try {
    CodeBaseDB* db = Catalogue();
    if (!db) return QzAccess::NotConnected;
    // A change of the class that stopped with its intent written (a restructure, a definition
    // being written) is finished first: finished later, it would put the class back. One that
    // stops while the deletion waits for the class's header is found under the header's lock,
    // and finished before the deletion is made again.
    for (int round = 0; round < 2; ++round) {
      db->RecoverPendingChanges();
      if (db->DeleteDDF(classId.c_str(), true, true) == kDbOk) return QzAccess::Success;
      if (!db->HasPendingIntent(classId.c_str())) break;
    }
    return QzAccess::Failed;
  } catch (...) {
    return QzAccess::Failed;
  }
}

}  // namespace merovane
