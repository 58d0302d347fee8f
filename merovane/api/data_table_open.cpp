// DataTable: construction, the three opens, closing and destruction.
#include <algorithm>
#include <stdexcept>

#include "api/data_table_state.h"
#include "api/names.h"
#include "api/record_codec.h"
#include "api/table_match.h"
#include "merovane/connector.h"
#include "platform/os/file.h"
#include "platform/os/path.h"
#include "platform/xbase/context_setup.h"
#include "storage/catalogue/catalogue_layouts.h"
#include "storage/catalogue/codebase_db.h"

namespace merovane {

namespace dbc = AbstractConnector::DBConnection;
using cursor::Log;
using cursor::LogOn;

CodeBaseDB* DataTable::State::LiveCatalogue() const {
  if (!catalogue || !connection || connection->State() != dbc::ConnectionState::Open) {
    return nullptr;
  }
  // The catalogue the connection holds now, also after a reconnect made it another object: it
  // works on the same files, so a use counted through the one attached is given back through it.
  return connection->CodeBaseDBHandle();
}

bool DataTable::State::Ready() const { return ddf && TableReady(); }

bool DataTable::State::TableReady() const {
  return tb && !closed && connection && connection->State() == dbc::ConnectionState::Open;
}

void DataTable::State::ReleaseDefinition() {
  if (!counted_class.empty()) {
    if (CodeBaseDB* db = LiveCatalogue()) db->DecrementUsingCount(counted_class.c_str());
    counted_class.clear();
  }
  ddf.reset();
}

void DataTable::State::FreeTable() {
  tb = nullptr;
  view_tb.reset();   // lets go of the table it views
  table_tb.reset();  // before the context it works in
  platform::xbase::UnInitCode4(code4);
  code4 = nullptr;
  path.clear();
}

void DataTable::State::Decode(size_t i) const {
  if (pending_[i] == kRow) {
    record::ReadField(layout.fields[i], row_.data(), &buffer_[i]);
  } else {
    record::SetInitialValue(columns[i], &buffer_[i]);
  }
  Held(i);
}

void DataTable::State::Held(size_t i) const {
  if (pending_[i] == kInitial) --initial_count_;
  pending_[i] = kHeld;
  --pending_count_;
}

void DataTable::State::Changed(size_t i) const {
  if (kept_count_ > 0 && i < kept_.size() && kept_[i]) {
    kept_[i] = 0;
    --kept_count_;
  }
}

void DataTable::State::ForgetKept() const {
  if (kept_count_ > 0) std::fill(kept_.begin(), kept_.end(), 0);
  kept_count_ = 0;
}

void DataTable::State::MakeInitials() const {
  for (size_t i = 0; initial_count_ > 0 && i < pending_.size(); ++i) {
    if (pending_[i] == kInitial) Decode(i);
  }
}

std::vector<Value>& DataTable::State::Buffer() const {
  Values();
  ForgetKept();
  return buffer_;
}

const std::vector<Value>& DataTable::State::Values() const {
  for (size_t i = 0; pending_count_ > 0 && i < pending_.size(); ++i) {
    if (pending_[i]) Decode(i);
  }
  return buffer_;
}

const Value& DataTable::State::BufferAt(size_t i) const {
  if (pending_count_ > 0 && i < pending_.size() && pending_[i]) Decode(i);
  return buffer_[i];
}

bool DataTable::State::PackKey(uint32_t keyNo, std::vector<uint8_t>* key) const {
  if (initial_count_ > 0) {
    // The key's own columns take their initial values; the rest may go on waiting.
    if (keyNo >= 1 && keyNo <= layout.keys.size()) {
      for (const record::KeyPart& part : layout.keys[keyNo - 1].parts) {
        const size_t i = part.field_no - 1;
        if (part.in_layout && pending_[i] == kInitial) Decode(i);
      }
    } else {
      MakeInitials();
    }
  }
  const bool kept = kept_count_ > 0;
  return record::PackKey(*ddf, keyNo, buffer_, key, &layout, kept ? row_.data() : nullptr,
                         kept ? kept_.data() : nullptr);
}

QzAccess DataTable::State::EncodeRecord(std::vector<uint8_t>* raw) const {
  MakeInitials();
  for (size_t i = 0; kept_count_ > 0 && i < kept_.size(); ++i) {
    if (!kept_[i] || layout.fields[i].copyable) continue;
    if (pending_[i] == kRow) Decode(i);
    Changed(i);  // written from its value
  }
  const bool kept = kept_count_ > 0;
  return record::WriteRecord(*ddf, buffer_, &layout, row_.data(), kept ? kept_.data() : nullptr,
                             raw);
}

Value& DataTable::State::MutableAt(size_t i) {
  BufferAt(i);
  Changed(i);
  return buffer_[i];
}

Value& DataTable::State::ReplaceAt(size_t i) {
  if (pending_count_ > 0 && i < pending_.size() && pending_[i]) Held(i);
  Changed(i);
  return buffer_[i];
}

std::vector<Value>& DataTable::State::Org() const {
  if (org_initial_) {
    org_initial_ = false;
    org_.resize(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) record::SetInitialValue(columns[i], &org_[i]);
  }
  if (org_pending_) {
    org_pending_ = false;
    for (size_t i = 0; i < layout.fields.size(); ++i) {
      record::ReadField(layout.fields[i], row_.data(), &org_[i]);
    }
  }
  return org_;
}

std::vector<Value>& DataTable::State::ReplaceBuffer() {
  if (pending_count_ > 0) std::fill(pending_.begin(), pending_.end(), kHeld);
  pending_count_ = 0;
  initial_count_ = 0;
  ForgetKept();
  return buffer_;
}

std::vector<Value>& DataTable::State::ReplaceOrg() {
  org_pending_ = false;
  org_initial_ = false;
  return org_;
}

void DataTable::State::InitialBuffer() {
  const size_t count = columns.size();
  buffer_.resize(count);
  pending_.resize(count);
  std::fill(pending_.begin(), pending_.end(), kInitial);
  pending_count_ = count;
  initial_count_ = count;
  ForgetKept();
}

void DataTable::State::InitialOrg() {
  org_pending_ = false;
  org_initial_ = true;
}

void DataTable::State::TakeRow(std::vector<uint8_t>* raw) {
  const size_t count = layout.fields.size();
  row_.swap(*raw);
  buffer_.resize(count);
  org_.resize(count);
  // The marks of every row of a walk are set in place: the columns are the same each time.
  pending_.resize(count);
  std::fill(pending_.begin(), pending_.end(), kRow);
  pending_count_ = count;
  initial_count_ = 0;
  kept_.resize(count);
  std::fill(kept_.begin(), kept_.end(), 1);
  kept_count_ = count;
  org_pending_ = true;
  org_initial_ = false;
}

namespace {

// Columns, key list and buffer from the definition; a failing step skips the later ones.
void BuildLists(DataTable::State& s, DataTable& table) {
  s.key_columns.clear();
  s.has_key_list = false;
  // Nothing of a row read under the old layout may wait to be decoded under the new one, nor
  // stay in the buffer when the columns stop short of the buffer's set-up.
  s.ReplaceBuffer().clear();
  s.ReplaceOrg().clear();
  s.layout = record::LayoutOf(*s.ddf);
  if (!record::InitColumnLists(*s.ddf, &s.columns, &s.column_hash)) return;
  s.key_columns = record::KeyColumns(*s.ddf, s.columns, 1);
  s.has_key_list = s.ddf->GetTotalKeyNum() > 0;
  s.ReplaceBuffer().assign(s.columns.size(), Value());
  s.ReplaceOrg().assign(s.columns.size(), Value());
  table.InitializeBuffer();
}

// The table object for `path`, made anew when the names changed since a close that kept it.
void UseTableObject(DataTable::State& s, const std::u16string& path) {
  if (!s.code4) s.code4 = platform::xbase::InitTBCode4(false, true, 0);
  if (s.table_tb && s.path != path) {
    s.tb = nullptr;
    s.table_tb.reset();
  }
  if (!s.table_tb) {
    s.table_tb = std::make_unique<CodeBaseTB>(s.code4, path.c_str());
    s.path = path;
  }
  s.tb = s.table_tb.get();
}

// The class's definition from the connection's catalogue, counting one use of it.
void LoadDefinition(DataTable::State& s) {
  // The catalogue that the connection holds now: one met at an earlier open is gone once the
  // connection has closed and opened again. A use counted there was counted in the same files.
  if (!s.LiveCatalogue()) s.catalogue = s.connection->CodeBaseDBHandle();
  if (s.ddf && (s.counted_class != s.class_id || !s.LiveCatalogue())) s.ReleaseDefinition();
  if (s.ddf) return;
  if (CodeBaseDB* db = s.LiveCatalogue()) {
    s.ddf.reset(db->GetDDFFmt(s.class_id.c_str(), true, true));
    if (s.ddf) s.counted_class = s.class_id;
  }
}

// Opens the table (creating it from `create` when that is given and the file is missing) and
// refuses a file that does not match the definition. On success the cursor is open on key 1.
int OpenMatching(DataTable::State& s, DDFFmt* create) {
  int result = s.tb->Open(create);
  if (result == 0 && !api::MatchesDefinition(*s.tb, *s.ddf)) {
    s.tb->Close(false);
    result = 1;
  }
  if (result == 0) {
    s.closed = false;
    s.status = QzAccess::Success;
    s.selected_key = 1;
    s.consecutive = false;
  }
  return result;
}

}  // namespace

DataTable::DataTable(QzZWConnector* connection, DataBaseType mode) : s_(std::make_unique<State>()) {
  s_->log_found = table_log::SetUp();
  s_->mode = mode;
  s_->connection = connection;
}

DataTable::DataTable(QzZWConnector* connection, std::u16string database, std::u16string table,
                     std::u16string classId, DataBaseType mode)
    : DataTable(connection, mode) {
  s_->db_name = std::move(database);
  s_->table_name = std::move(table);
  s_->class_id = std::move(classId);
}

DataTable::~DataTable() {
  State& s = *s_;
  if (LogOn()) {
    Log(u"Destructor Start--DBName:" + cursor::Names(s) + u" ; ClassId:" + s.class_id);
  }
  // A cursor destroyed while open gives back the use it counted.
  if (!s.closed || s.ddf) s.ReleaseDefinition();
  s.FreeTable();
  if (LogOn()) Log(u"Destructor End");
}

// OpenTable (`create`: a missing folder and table are made, and both registered) and
// OpenTableInput (nothing is made; the table is registered when the catalogue lacks it).
static QzAccess OpenUserTable(DataTable& table, DataTable::State& s, const DataTable::Names& data,
                              bool create) {
  const char16_t* name = create ? u"OpenTable" : u"OpenTableInput";
  if (LogOn()) Log(std::u16string(name) + u" Start");
  s.status = QzAccess::OpenFailed;
  const bool named = data.size() == 3;
  auto finish = [&] {
    if (LogOn()) {
      Log(std::u16string(name) + u" End--Status:" + cursor::StatusName(s.status) + u" ; DBName:" +
          cursor::Names(s) + u" ; ClassId:" + s.class_id);
    }
    return s.status;
  };
  if (!s.connection || s.connection->State() != dbc::ConnectionState::Open) {
    s.status = QzAccess::NotConnected;
    return finish();
  }
  if (!data.empty() && !named) {
    s.status = QzAccess::WrongArgument;
    return s.status;
  }
  if (!s.closed) {
    table.CloseTable(true);
    s.status = QzAccess::OpenFailed;  // what the close reported is not the open's result
  }
  if (named) {
    s.db_name = data[0];
    s.table_name = data[1];
    s.class_id = data[2];
  }
  if (!IsDatabaseName(s.db_name) || !IsTableName(s.table_name) || !IsClassIDText(s.class_id)) {
    return finish();
  }
  const std::u16string& engine = s.connection->EngineDirectory();
  // The input form leaves the extension to storage.
  UseTableObject(s, api::TablePath(engine, s.db_name, s.table_name, create ? u".dbf" : u""));
  LoadDefinition(s);
  // An error raised from here on reaches the host, but the use counted above is given back
  // first: the cursor stays closed, and no close would give it back.
  try {
    if (s.ddf) {
      BuildLists(s, table);
      CodeBaseDB* db = s.LiveCatalogue();
      if (create) {
        std::string folder = platform::os::NativePath(engine + u"/" + s.db_name);
        if (!platform::os::IsDirectory(folder)) platform::os::MakeDirectories(folder);
        // A folder made by other means is registered too; a listed database stays as it is.
        if (db) db->SetSysDatabase(1, s.db_name.c_str());
      }
      // A table registered with another class is opened for this one, never made: made from
      // this definition, its registered class could neither open nor restructure it.
      const bool make =
          create && !(db && api::RegisteredWithAnother(db, s.db_name, s.table_name, s.class_id));
      const int result = OpenMatching(s, make ? s.ddf.get() : nullptr);
      if (result != 0) {
        if (LogOn()) Log(u"codebaseTB Open Fail. The error code is " + cursor::Number(result));
      } else if (db &&
                 (create || db->CheckSysClassID(s.db_name.c_str(), s.table_name.c_str()) != 0)) {
        db->SetSysClassID(1, s.db_name.c_str(), s.table_name.c_str(), s.class_id.c_str());
      }
    } else if (LogOn()) {
      Log(u"Init codebaseTB or Get DDF  Fail");
    }
  } catch (...) {
    if (s.closed) s.ReleaseDefinition();  // an open table gives it back when it closes
    throw;
  }
  if (s.ddf && s.status != QzAccess::Success) s.ReleaseDefinition();
  return finish();
}

QzAccess DataTable::OpenTable(const Names& data) { return OpenUserTable(*this, *s_, data, true); }

QzAccess DataTable::OpenTableInput(const Names& data) {
  return OpenUserTable(*this, *s_, data, false);
}

QzAccess DataTable::OpenSystemTable(int32_t tableType) {
  State& s = *s_;
  if (LogOn()) Log(u"OpenSystemTable Start");
  s.status = QzAccess::OpenFailed;
  if (!s.closed || !s.connection) {
    s.status = QzAccess::NotAllowed;
    if (LogOn()) Log(u"OpenSystemTable End");
    return s.status;
  }
  s.ReleaseDefinition();
  static const struct {
    const char16_t* table;
    const char16_t* class_id;
    DDFFmt* (*layout)();
  } kTables[] = {
      {u"SYSCLASSID", u"CBSYSCLASSID", CreateSysTableDDF},
      {u"SYSDATABASE", u"CBSYSDATABASE", CreateSysDBDDF},
      {u"YELT", u"YELT", CreateHeaderDDF},
      {u"YELT_H_D", u"YELT_H_D", CreateHeaderDetailDDF},
      {u"YELT_DDF", u"YELT_DDF", CreateBodyDDF},
      {u"YELT_KEY", u"YELT_KEY", CreateKeyDDF},
  };
  if (tableType >= 1 && tableType <= 6) {
    const auto& t = kTables[tableType - 1];
    s.db_name = u"master";
    s.table_name = t.table;
    s.class_id = t.class_id;
    s.ddf.reset(t.layout());
  }
  std::u16string path =
      api::TablePath(s.connection->EngineDirectory(), u"master", s.table_name, u".dbf");
  if (!s.code4) s.code4 = platform::xbase::InitTBCode4(false, true, 0);
  s.tb = nullptr;
  s.table_tb = std::make_unique<CodeBaseTB>(s.code4, path.c_str());
  s.path = path;
  s.tb = s.table_tb.get();
  s.catalogue = nullptr;  // a system table neither counts uses nor registers
  if (s.ddf) {
    BuildLists(s, *this);
    OpenMatching(s, nullptr);
  }
  if (s.ddf && s.status != QzAccess::Success) s.ddf.reset();
  if (LogOn()) Log(u"OpenSystemTable End");
  return s.status;
}

QzAccess DataTable::CloseTable(bool isClearInfo) {
  State& s = *s_;
  if (LogOn()) {
    Log(u"CloseTable Start--DBName:" + cursor::Names(s) + u" ; ClassId:" + s.class_id +
        u"; IsClearInfo:" + (isClearInfo ? u"True" : u"False"));
  }
  if (s.closed) {
    s.status = QzAccess::AlreadyClosed;
  } else {
    if (s.table_mode == TableMode::QueryView) ClearQuery();
    if (isClearInfo) {
      s.ReleaseDefinition();
      s.FreeTable();
      s.catalogue = nullptr;
    } else if (s.table_tb) {
      s.table_tb->Close(false);
    }
    s.closed = true;
    s.consecutive = false;
    s.status = QzAccess::Success;
  }
  if (LogOn()) Log(u"CloseTable End--Status:" + cursor::StatusName(s.status));
  return s.status;
}

// --- Properties ---

TableMode DataTable::TableStatus() const { return s_->table_mode; }
int32_t DataTable::KeyIndexCount() const {
  return s_->ddf ? static_cast<int32_t>(s_->ddf->GetTotalKeyNum()) : 0;
}
QzAccess DataTable::Status() const { return s_->status; }
QzAccess DataTable::LockedStatus() const { return s_->locked_status; }
bool DataTable::OpenTableStatus() const { return !s_->closed; }
std::u16string DataTable::TableName() const { return s_->table_name; }
void DataTable::SetTableName(const std::u16string& name) { s_->table_name = name; }
std::u16string DataTable::DataBaseName() const { return s_->db_name; }
std::u16string DataTable::ClassID() const { return s_->class_id; }
void DataTable::SetClassID(const std::u16string& classId) { s_->class_id = classId; }
std::u16string DataTable::ZEPLQuery() const { return s_->zepl_query; }
bool DataTable::ReadByCursor() const { return s_->use_cursor; }
void DataTable::SetReadByCursor(bool on) { s_->use_cursor = on; }
QzZWConnector* DataTable::Connection() const { return s_->connection; }

Value DataTable::Item(int32_t columnIndex) const {
  if (columnIndex < 0 || static_cast<size_t>(columnIndex) >= s_->BufferSize()) return Value();
  return s_->BufferAt(static_cast<size_t>(columnIndex));
}

Value DataTable::Item(const std::u16string& columnName) const {
  auto found = s_->column_hash.find(columnName);
  return found == s_->column_hash.end() ? Value() : Item(found->second);
}

}  // namespace merovane
