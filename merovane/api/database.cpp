// QGDataBase: the definition buffer and the definitions in the catalogue.
#include "merovane/database.h"

#include <memory>

#include "api/database_rows.h"
#include "api/ddf_struct.h"
#include "merovane/connector.h"
#include "storage/catalogue/codebase_db.h"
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
  std::optional<std::u16string> id = Walked(db->GetFirstClassID());
  return id ? ReadDDF(*id) : QzAccess::Failed;
}

QzAccess QGDataBase::ReadLastDDF() {
  CodeBaseDB* db = Catalogue();
  if (!db) return QzAccess::NotConnected;
  std::optional<std::u16string> id = Walked(db->GetLastClassID());
  return id ? ReadDDF(*id) : QzAccess::Failed;
}

QzAccess QGDataBase::ReadNextDDF(const std::u16string& classId) {
  CodeBaseDB* db = Catalogue();
  if (!db) return QzAccess::NotConnected;
  std::optional<std::u16string> id = Walked(db->GetNextClassID(classId.c_str()));
  return id ? ReadDDF(*id) : QzAccess::Failed;
}

QzAccess QGDataBase::ReadPreviousDDF(const std::u16string& classId) {
  CodeBaseDB* db = Catalogue();
  if (!db) return QzAccess::NotConnected;
  std::optional<std::u16string> id = Walked(db->GetPrevClassID(classId.c_str()));
  return id ? ReadDDF(*id) : QzAccess::Failed;
}

std::optional<std::u16string> QGDataBase::GetFirstClassID() {
  CodeBaseDB* db = Catalogue();
  return db ? Walked(db->GetFirstClassID()) : std::nullopt;
}
std::optional<std::u16string> QGDataBase::GetLastClassID() {
  CodeBaseDB* db = Catalogue();
  return db ? Walked(db->GetLastClassID()) : std::nullopt;
}
std::optional<std::u16string> QGDataBase::GetNextClassID(const std::u16string& classId) {
  CodeBaseDB* db = Catalogue();
  return db ? Walked(db->GetNextClassID(classId.c_str())) : std::nullopt;
}
std::optional<std::u16string> QGDataBase::GetPrevClassID(const std::u16string& classId) {
  CodeBaseDB* db = Catalogue();
  return db ? Walked(db->GetPrevClassID(classId.c_str())) : std::nullopt;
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

// Appends the buffer's rows: the header (left locked, so that no reader takes half a
// definition), the columns, the keys; then the header lock goes when isUnlock. A failure after
// the header takes back what was written: cut short, the definition would read back as one
// with fewer columns or keys.
bool QGDataBase::CreateISAMDDF(bool isUnlock) {
  CodeBaseDB* db = Catalogue();
  if (!db || api::WriteProblem(buffer_)) return false;
  CatalogueRow header = api::HeaderRow(buffer_);
  const bool headed = db->WriteDDFRec(header.data(), header.size(), kPartHeader, false) == kDbOk;
  bool ok = headed;
  for (size_t i = 0; ok && i < buffer_.ColumnList.size(); ++i) {
    CatalogueRow row = api::ColumnRowOfPlace(buffer_, i);
    ok = db->WriteDDFRec(row.data(), row.size(), kPartBody, true) == kDbOk;
  }
  for (size_t k = 0; ok && k < buffer_.KeyList.size(); ++k) {
    CatalogueRow row = api::KeyRowOfPlace(buffer_, k);
    ok = db->WriteDDFRec(row.data(), row.size(), kPartKey, true) == kDbOk;
  }
  // The header is this call's own, and still locked.
  if (headed && !ok) db->DeleteDDF(buffer_.ClassID.c_str(), false, false);
  if (isUnlock) db->UnlockClassID();
  return ok;
}

QzAccess QGDataBase::WriteDDF() {
  try {
    CodeBaseDB* db = Catalogue();
    if (!db) return QzAccess::NotConnected;
    // Checked before anything is written: a class ID that exists, or a buffer that cannot
    // make a sound definition, leaves the catalogue as it was.
    int32_t count = 0;
    if (api::WriteProblem(buffer_) || db->GetUsingCount(buffer_.ClassID.c_str(), &count) == kDbOk) {
      return QzAccess::Failed;
    }
    return CreateISAMDDF(true) ? QzAccess::Success : QzAccess::Failed;
  } catch (...) {
    return QzAccess::ErrorCaught;
  }
}

QzAccess QGDataBase::DeleteDDF(const std::u16string& classId) {
  try {
    CodeBaseDB* db = Catalogue();
    if (!db) return QzAccess::NotConnected;
    return db->DeleteDDF(classId.c_str(), true, true) == kDbOk ? QzAccess::Success
                                                               : QzAccess::Failed;
  } catch (...) {
    return QzAccess::Failed;
  }
}

}  // namespace merovane
