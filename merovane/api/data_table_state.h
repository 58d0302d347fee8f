// What a DataTable keeps, and the helpers its parts share.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/record_codec.h"
#include "api/table_log.h"
#include "merovane/data_table.h"
#include "platform/xbase/engine.h"
#include "storage/catalogue/codebase_db.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/table/codebase_tb.h"

namespace merovane {

struct DataTable::State {
  QzZWConnector* connection = nullptr;  // not owned
  DataBaseType mode{};

  std::vector<DataTableColumn> columns;
  std::vector<DataTableColumn> key_columns;  // key 1's
  bool has_key_list = false;
  std::map<std::u16string, int32_t> column_hash;

  std::u16string db_name, table_name, class_id;
  std::u16string path;  // of the table object held
  std::u16string zepl_query;
  bool closed = true;
  QzAccess status = QzAccess::Failed;
  QzAccess locked_status = QzAccess::Success;
  TableMode table_mode = TableMode::Table;
  bool log_found = false;
  bool field_edit = true;
  bool use_cursor = true;
  bool consecutive = false;  // the storage position is on the buffer's record
  int32_t selected_key = 1;

  // The connection's at open, not owned; a reconnect frees it, so it is reached only through
  // LiveCatalogue. Null for none attached (a system table).
  CodeBaseDB* catalogue = nullptr;
  platform::xbase::CODE4* code4 = nullptr;
  std::unique_ptr<CodeBaseTB> table_tb;
  CodeBaseTB* tb = nullptr;             // the table object in use
  std::unique_ptr<CodeBaseTB> view_tb;  // the query view over table_tb, while one is set
  std::unique_ptr<DDFFmt> ddf;
  // The class whose using count this cursor raised, empty when it raised none.
  std::u16string counted_class;

  // The buffer and the record as last read. A row read is kept as its bytes and decoded a column
  // at a time, when something asks for that column, so that a walk decodes only what the host
  // gets; a buffer initialised makes each column's initial value when something asks for it,
  // so that a keyed read sets its key and makes nothing else. Both are reached through these;
  // the Replace forms give up what waits, for a caller that sets every value.
  // Every column decoded, for a change to any of them: no column is kept as the row read it.
  std::vector<Value>& Buffer() const;
  const std::vector<Value>& Values() const;  // every column decoded, for reading
  const Value& BufferAt(size_t i) const;     // i < BufferSize(); this column decoded
  Value& MutableAt(size_t i);                // the same, for a change
  Value& ReplaceAt(size_t i);                // the same, for a new value: the row's is not decoded
  std::vector<Value>& Org() const;           // the record as read, decoded
  // record::PackKey of key set `keyNo` from the buffer: a column that nobody has changed since
  // the row was read is packed from the row's bytes, decoded or not.
  bool PackKey(uint32_t keyNo, std::vector<uint8_t>* key) const;
  // The buffer as a raw record to write (record::WriteRecord): a column that nobody has changed
  // since the row was read is copied from it as it stands, also when it has been looked at.
  QzAccess EncodeRecord(std::vector<uint8_t>* raw) const;
  std::vector<Value>& ReplaceBuffer();
  std::vector<Value>& ReplaceOrg();
  // Every column becomes its initial value, made when something asks for it.
  void InitialBuffer();
  // The record as read becomes every column's initial value, made when something asks for it.
  void InitialOrg();
  size_t BufferSize() const { return buffer_.size(); }
  // Takes the row just read into *raw, at least layout.length bytes of a complete layout, and
  // leaves another work area there: every column and the record as read wait for the row.
  void TakeRow(std::vector<uint8_t>* raw);
  record::RecordLayout layout;  // of the definition, from BuildLists

  // Work areas kept between calls, so that reading a row allocates nothing.
  std::vector<uint8_t> raw;
  std::vector<uint8_t> key;
  std::vector<uint8_t> check_key;
  std::vector<uint8_t> check_kept;
  std::vector<Value> scratch;

 private:
  mutable std::vector<Value> buffer_;
  mutable std::vector<Value> org_;
  mutable std::vector<uint8_t> row_;  // the row last read, while anything waits or is kept
  // What a column of buffer_ waits for: kRow to be decoded from row_, kInitial to be its initial
  // value. Each field that record::PackKey or record::WriteRecord looks at and that waits to be
  // initial takes its value before.
  enum Wait : uint8_t { kHeld = 0, kRow = 1, kInitial = 2 };
  mutable std::vector<uint8_t> pending_;  // a Wait per column
  mutable size_t pending_count_ = 0;      // the columns that wait
  mutable size_t initial_count_ = 0;      // of them, those that wait to be initial
  // 1 for a column whose bytes in row_ still stand for its value: one read and not changed
  // since, whether it waits or has been decoded. record::PackKey and record::WriteRecord take
  // these as the fields kept in row_, so that a column looked at keeps its stored bytes.
  mutable std::vector<uint8_t> kept_;
  mutable size_t kept_count_ = 0;
  mutable bool org_pending_ = false;  // org_ waits for row_ whole
  mutable bool org_initial_ = false;  // org_ waits to be the columns' initial values
  void Decode(size_t i) const;
  void Held(size_t i) const;     // column i, which waits, no longer does
  void Changed(size_t i) const;  // column i's bytes in row_ no longer stand for its value
  void ForgetKept() const;       // nor those of any column
  void MakeInitials() const;     // every column that waits to be initial

 public:
  // With a catalogue attached, the one the connection holds while it is open, else null.
  CodeBaseDB* LiveCatalogue() const;
  // Lowers the using count raised at open and frees the definition.
  void ReleaseDefinition();
  void FreeTable();
  // Open, with its connection still open.
  bool Ready() const;
  // The table open, with its connection still open, whatever the definition.
  bool TableReady() const;
};

namespace cursor {

inline bool LogOn() { return table_log::On(); }
void Log(std::u16string_view text);
void Log(std::string_view text);
// "<db> ; TableName:<table>" and its kin, built only when the log is on.
std::u16string Names(const DataTable::State& s);
std::u16string StatusName(QzAccess status);
std::u16string Number(int64_t n);
// The key text of the log lines: each key column's value in quotes.
std::u16string KeyStringDebug(const DataTable::State& s, int32_t keyIndex);

// The 0-based index of a column; std::out_of_range for a name that is not a column.
inline int32_t IndexOf(const DataTable::State& s, const std::u16string& name) {
  auto found = s.column_hash.find(name);
  if (found == s.column_hash.end()) throw std::out_of_range("no column of that name");
  return found->second;
}

// Storage codes of a write or lock to statuses.
QzAccess FromWriteCode(int code);

}  // namespace cursor
}  // namespace merovane
