// DataTable: a cursor over one table of a connection.
//
// A cursor opens `<engine>/<database>/<table>.dbf` with the layout that the catalogue holds
// for a class ID, and keeps the current record as a value buffer: one Kestrion::Value per
// column, in column order. The host reads and changes the buffer through Get*() and Set(),
// and moves it to and from the file through the record operations:
//
//   merovane::DataTable entries(connection, u"books", u"LEDGER", u"LEDGER");
//   entries.OpenTable({});
//   entries.InitializeBuffer();
//   entries.Set(u"ACCT", u"1100");
//   entries.Set(u"QTY", 5);
//   entries.Write();                       // Success, or Duplicate when the key exists
//   entries.InitKey();                     // key 1 back to its initial values
//   while (entries.ReadNext() == QzAccess::Success) {
//     Decimal qty = entries.GetDecimal(u"QTY");
//   }
//   entries.CloseTable();
//
// Positioning works by key: set the values of a key's columns, then Read (that exact key),
// ReadNext (the first record after it) or ReadPrevious (the last record before it). After a
// read, ReadNext and ReadPrevious step from the record read until a field of the buffer is
// changed; then they seek from the buffer's key again.
//
// Column types and what the buffer holds for them:
//   String   std::u16string, at most `length` characters; trailing blanks do not survive.
//   Numeric  Kestrion::Decimal with at most `length` integer digits; decimals beyond
//            `backDecimal` are cut, not rounded. Integers, doubles and Decimals are accepted.
//   Date     Kestrion::DateTime; `backDecimal` time digits are kept (0: the date alone, 4:
//            hours and minutes, 6: seconds, 8 or 9: milliseconds to two or three digits).
//            A date before 1900 is stored as 1900-01-01.
//   Period   Kestrion::Period; Period::MinValue() is the empty period.
//   Binary   Kestrion::ByteArray of at most `length` bytes.
//
// Stored forms, kept for the files' sake: text is UTF-16LE, so keys sort by its bytes and not
// by letter; numbers are stored as text with a leading sign and sort in index order by the
// engine's zero-filled form, where negative numbers do not sort below positive ones. A binary
// column cannot take part in a positioning key. Rewrite and Delete find their record by key 1
// as it stands in the buffer, so changing a key-1 column and rewriting replaces the record
// with the new key.
//
// Statuses (Kestrion::QzAccess): Success; NotFound (4) no such record; Duplicate (6) the key
// exists; Locked (7) another user holds the record; Failed (2) the operation could not be
// done (no open table, a key number outside 1..KeyIndexCount(), a storage failure);
// ValueTooLong (20) a value wider than its column; WrongArgument (10) a value of the wrong
// kind; NotConnected (23) the connection is not open; OpenFailed (-1) the table did not open.
//
// A cursor is used by one thread at a time. Several cursors, in one process or in several,
// may have the same table open; they share it through record locks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kestrion/date_time.h"
#include "kestrion/db_records.h"
#include "kestrion/db_table.h"
#include "kestrion/decimal.h"
#include "kestrion/export.h"
#include "kestrion/period.h"
#include "kestrion/qz_access.h"
#include "kestrion/value.h"
#include "merovane/detached_table.h"

namespace merovane {

class QzZWConnector;

using AbstractConnector::DBConnection::CloneTableInfo;
using AbstractConnector::DBConnection::ColumnType;
using AbstractConnector::DBConnection::DataBaseType;
using AbstractConnector::DBConnection::DataTableColumn;
using AbstractConnector::DBConnection::TableMode;
using Kestrion::ByteArray;
using Kestrion::DateTime;
using Kestrion::Decimal;
using Kestrion::Period;
using Kestrion::QzAccess;
using Kestrion::Value;

// The catalogue tables that OpenSystemTable opens, read-only by intent.
enum class SystemTable : int32_t {
  SysClassId = 1,   // master/SYSCLASSID: database, table and class ID of each table
  SysDatabase = 2,  // master/SYSDATABASE: the databases
  Yelt = 3,         // master/YELT: one header row per definition
  YeltHeaderDetail = 4,
  YeltColumns = 5,
  YeltKeys = 6,
};

class KESTRION_EXPORT DataTable : public AbstractConnector::DBConnection::DBTable {
 public:
  // A cursor on `connection` (not owned; it must outlive the cursor) for the table `table` of
  // database `database`, laid out by the definition of `classId`. Opens nothing.
  DataTable(QzZWConnector* connection, std::u16string database, std::u16string table,
            std::u16string classId, DataBaseType mode = {});
  // A cursor whose names come with OpenTable({database, table, classId}).
  explicit DataTable(QzZWConnector* connection, DataBaseType mode = {});
  ~DataTable() override;

  // --- Opening and closing ---

  // Opens the table: `data` is empty (the names given before) or {database, table, classId}.
  // Creates the database folder and the table files from the definition when they are
  // missing, and registers both in the catalogue. Success; OpenFailed (-1) when the definition
  // cannot be loaded or the file does not open or does not match it (or is missing while the
  // catalogue registers the table with another class); WrongArgument (10) for another count of
  // names; NotConnected (23). An open table is closed first.
  QzAccess OpenTable(const Names& data) override;
  // The same, but a missing table is not created and no folder is made.
  QzAccess OpenTableInput(const Names& data) override;
  // Opens one of the six catalogue tables (1 to 6, SystemTable) with its built-in layout;
  // OpenFailed for another number, NotAllowed (19) when the cursor is open.
  QzAccess OpenSystemTable(int32_t tableType) override;
  // Closes the table. With isClearInfo false the definition, buffer and files' names are kept
  // for a quick OpenTable({}); true (the default) lets go of everything. AlreadyClosed (8)
  // when closed.
  QzAccess CloseTable(bool isClearInfo) override;
  QzAccess CloseTable() override { return CloseTable(true); }

  // --- Properties ---

  TableMode TableStatus() const override;
  // The number of records; moves the storage position (a following ReadNext seeks).
  int32_t RecordCount() override;
  int32_t KeyIndexCount() const override;  // key sets of the definition, 0 without one
  QzAccess Status() const override;        // of the last operation
  QzAccess LockedStatus() const override;  // of the last Lock or UnLock
  bool OpenTableStatus() const override;
  // The buffer value; an empty Value for an index or name outside the columns.
  Value Item(int32_t columnIndex) const override;
  Value Item(const std::u16string& columnName) const override;
  void SetItem(int32_t columnIndex, const Value& value) override { Set(columnIndex, value); }
  void SetItem(const std::u16string& columnName, const Value& value) override {
    Set(columnName, value);
  }
  std::u16string TableName() const override;
  void SetTableName(const std::u16string& name) override;
  std::u16string DataBaseName() const override;
  std::u16string ClassID() const override;
  void SetClassID(const std::u16string& classId) override;
  std::u16string ZEPLQuery() const override;
  std::u16string Encode() const override { return u"UTF-16"; }
  bool ReadByCursor() const override;
  void SetReadByCursor(bool on) override;
  uint16_t GetLastError() const override { return 0; }
  std::u16string GetLastErrorString() const override { return u"Error"; }
  QzZWConnector* Connection() const;
  // A place for the host's own data: a new empty map on every call, kept nowhere.
  std::map<std::u16string, Value> UserDefineData() const { return {}; }

  // --- Records ---

  // Sets every column to its initial value: "", 0, DateTime::MinValue(), Period::MinValue(),
  // zero bytes. The buffer is then also the "record as read".
  QzAccess InitializeBuffer() override;
  // First or last record in the order of key 1 (or keyIndex). NotFound on an empty table.
  // The forms without a key number read on key 1; they differ from those with one only in
  // their log lines.
  QzAccess ReadFirst() override;
  QzAccess ReadFirst(int32_t keyIndex) override;
  QzAccess ReadLast() override;
  QzAccess ReadLast(int32_t keyIndex) override;
  // The next or previous record: a step from the record read, or a seek from the buffer's key
  // when the buffer changed since (or the key number differs from the last read's).
  QzAccess ReadNext() override;
  QzAccess ReadNext(int32_t keyIndex) override;
  QzAccess ReadPrevious() override;
  QzAccess ReadPrevious(int32_t keyIndex) override;
  // The record whose key equals the buffer's.
  QzAccess Read() override;
  QzAccess Read(int32_t keyIndex) override;
  // Appends the buffer as a new record: Duplicate when a key exists, ValueTooLong when a
  // number outgrew its column (after AddValue, say).
  QzAccess Write() override;
  // Replaces the record whose key 1 equals the buffer's; NotFound when there is none.
  QzAccess Rewrite() override;
  // Deletes the record whose key 1 equals the buffer's; NotFound, Locked.
  QzAccess Delete() override;
  // Locks the record read (or, after the buffer changed, the one with the buffer's key) for
  // this cursor until UnLock, or until a Rewrite or Delete, which release the record they
  // change; Locked when another user holds it, NotFound when the record is gone. Reads take no
  // lock: lock, then read, a record that is to be rewritten from its read value.
  QzAccess Lock() override;
  QzAccess UnLock() override;
  // Deletes every record.
  QzAccess DeleteAllRecord() override;
  // Checks every tag against the records (Failed when one does not hold exactly its rows' keys),
  // and rebuilds every tag from the records. Both take the table's short writers' latch, which
  // waits, and run while other cursors have the table open and hold record locks.
  QzAccess ValidateIndex() override;
  QzAccess RebuildIndex() override;

  // --- Field values ---

  // Stores a value in the buffer after checking it against the column. An empty Value stores
  // the column's lowest value. ValueTooLong (the column is then set as InitializeField sets
  // it), WrongArgument (a kind the column does not take, a float among them; the buffer is
  // unchanged), ErrorCaught (1) for a name that is not a column.
  QzAccess Set(const std::u16string& columnName, const Value& data) override;
  QzAccess Set(int32_t columnIndex, const Value& data) override;
  // Adds to or subtracts from a numeric column; OutOfRange (12), WrongArgument (10) for
  // another column or a value that is not a decimal, float, double or integer up to 32 bits.
  QzAccess AddValue(const std::u16string& columnName, const Value& value) override;
  QzAccess SubtractValue(const std::u16string& columnName, const Value& value) override;

  // Typed reads of the buffer: the column's value when the column has the getter's type, else
  // the default ("", MinValue, 0, an empty array). The by-name forms throw
  // std::out_of_range for a name that is not a column; the integer forms throw
  // std::overflow_error for a value outside their range and cut decimals toward zero.
  std::u16string GetString(int32_t columnIndex);
  std::u16string GetString(const std::u16string& columnName);
  DateTime GetDateTime(int32_t columnIndex);
  DateTime GetDateTime(const std::u16string& columnName);
  Period GetPeriod(int32_t columnIndex);
  Period GetPeriod(const std::u16string& columnName);
  Decimal GetDecimal(int32_t columnIndex);
  Decimal GetDecimal(const std::u16string& columnName);
  float GetFloat(int32_t columnIndex);
  float GetFloat(const std::u16string& columnName);
  double GetDouble(int32_t columnIndex);
  double GetDouble(const std::u16string& columnName);
  int64_t GetLong(int32_t columnIndex);
  int64_t GetLong(const std::u16string& columnName);
  uint64_t GetULong(int32_t columnIndex);
  uint64_t GetULong(const std::u16string& columnName);
  int32_t GetInt(int32_t columnIndex);
  int32_t GetInt(const std::u16string& columnName);
  uint32_t GetUInt(int32_t columnIndex);
  uint32_t GetUInt(const std::u16string& columnName);
  int16_t GetShort(int32_t columnIndex);
  int16_t GetShort(const std::u16string& columnName);
  uint16_t GetUShort(int32_t columnIndex);
  uint16_t GetUShort(const std::u16string& columnName);
  ByteArray GetByteArray(int32_t columnIndex);
  ByteArray GetByteArray(const std::u16string& columnName);
  uint8_t GetByte(int32_t columnIndex);
  uint8_t GetByte(const std::u16string& columnName);
  int8_t GetSByte(int32_t columnIndex);
  int8_t GetSByte(const std::u16string& columnName);

  // Set one column, or every column of a key (1 to KeyIndexCount(); the forms without a
  // number take key 1), to its lowest, highest or initial value:
  //   lowest   "", 0, DateTime::MinValue(), Period::MinValue(), zero bytes
  //   highest  `length` U+FFFF, `length` nines with `backDecimal` nines after the point,
  //            DateTime::MaxValue(), Period::MaxValue(), 0xFF bytes
  //   initial  " " (one blank), 0, DateTime::MinValue(), Period::MinValue(), zero bytes
  // The by-index forms throw std::out_of_range outside the columns; MinField by name throws
  // for a name that is not a column, MaxField and InitializeField ignore it.
  void MinField(int32_t columnIndex) override;
  void MinField(const std::u16string& columnName) override;
  void MaxField(int32_t columnIndex) override;
  void MaxField(const std::u16string& columnName) override;
  void InitializeField(int32_t columnIndex) override;
  void InitializeField(const std::u16string& columnName) override;
  void InitKey() override;
  void InitKey(int32_t keyIndex) override;
  void MaxKeyValue() override;
  void MaxKeyValue(int32_t keyIndex) override;
  void MinKeyValue() override;
  void MinKeyValue(int32_t keyIndex) override;

  // A copy of the buffer; SetCurrentRecord sets every column from `record` in order (it
  // needs a value per column) and stops at the first status that is not Success.
  Record GetCurrentRecord() const override;
  QzAccess SetCurrentRecord(const Record& record) override;
  // The record as last read, and change tests of the buffer against it.
  Record GetOrgRecord();
  Value GetOrgField(const std::u16string& columnName);
  bool IsRecordContentChange(Columns* changedColumns);
  bool IsRecordContentChange();
  bool IsFieldContentChange(const std::u16string& columnName);

  // --- Key and field texts ---

  // The key's columns in their fixed-width text forms (Kestrion::TypeConverter) one after
  // another; "" when every column holds its initial value or keyIndex is no key.
  std::u16string GetKeyString(int32_t keyIndex) override;
  std::u16string GetFieldString(const Names& fieldNames);
  // The reverse: splits `text` over the key's columns and sets them; columns the text does
  // not reach get their initial values. OutOfRange (12) for a key number outside the keys or
  // a key with a binary column.
  QzAccess SetKeyString(int32_t keyIndex, const std::u16string& text) override;
  QzAccess SetFieldString(const std::u16string& text, const Names& fieldNames) override;
  // Sets the key's columns from one value each; OutOfRange for another count.
  QzAccess SetByKey(int32_t keyIndex, const Record& values) override;
  // One column's fixed-width text of `value` and of the column's initial value, in place of
  // what `text` and `initial` held; both are left empty for a binary column.
  void GetCobolString(const DataTableColumn& column, const Value& value, std::u16string* text,
                      std::u16string* initial) const;

  // --- Columns and keys ---

  // NotFound (4), and a blank column of type String, outside the columns.
  QzAccess GetColumnInfo(int32_t columnIndex, DataTableColumn* column) override;
  QzAccess GetColumnInfo(const std::u16string& columnName, DataTableColumn* column) override;
  QzAccess GetAllColumn(Columns* columns) override;  // Failed when there are none
  // Key 1's columns (Failed without keys), or those of keyIndex (OutOfRange outside).
  QzAccess GetKeyIndexInformation(Columns* keyColumns) override;
  QzAccess GetKeyIndexInformation(int32_t keyIndex, Columns* keyColumns) override;

  // --- Descriptions and queries ---

  // The cursor's names, columns, keys and buffers; a clone starts from them.
  CloneTableInfo GetTableInfo() const override;
  void SetTableInfo(const CloneTableInfo& info);
  // A closed cursor on the same connection with this one's names, columns and buffer.
  std::unique_ptr<DataTable> CloneTable() const;
  // Same columns, keys and buffer values.
  bool Equals(const DataTable& other) const;
  // Narrows the cursor to the rows a query selects (docs/query-language.md): until
  // ClearQuery, every read, RecordCount and DeleteAllRecord sees only those rows. The query is
  // built once here; `full` plays no part, and the selected key and the buffer stay as they
  // are. Success; QueryViewFailed (15) when the query does not parse, holds a character that
  // code page 950 cannot hold or a zero character, or the view cannot open (as on a cursor closed
  // with CloseTable(false)); NotAllowed (19) while a query is set, or on a cursor never opened or
  // closed with clearing.
  QzAccess SetQuery(const std::u16string& query, bool full) override;
  // Back to the whole table: Success, or Failed (2) when no query is set.
  QzAccess ClearQuery() override;
  // Every record (of the query's view, with the second form), read in the order of key 1 into
  // a table in memory with one column per column. Both leave the buffer, position and key
  // selection changed; with a query that does not give a view the table has no rows. The
  // second form also answers no rows while a query is already set.
  DetachedTable ToSystemDataTable();
  DetachedTable ToSystemDataTable(const std::u16string& zeplCriteria, bool isGetAllColumn);

  // The names, query text and key columns of a table.
  class KESTRION_EXPORT TableInfo {
   public:
    std::u16string TableName;
    std::u16string DataBaseName;
    std::u16string ClassID;
    std::u16string ZEPLQuery;
    std::vector<Columns> KeyFieldInfo;  // per key set, its columns in key order

    // Copies them from `table`, opening it without creating it when it is closed (and closing
    // it again afterwards, keeping its definition for a quick reopen).
    void SetTableInfo(DataTable& table);
  };

  struct State;

 protected:
  // Stores `value` in column `columnIndex` of the buffer: an empty Value stores the column's
  // lowest value, a Period goes to a period column unchecked, and a value of a kind the
  // column takes is stored once CheckValidValue passes it. A refused value leaves the column as
  // InitializeField sets it (one blank for a text) and returns the check's status.
  // WrongArgument for a kind the column does not take or an index outside the definition;
  // ErrorCaught for an error on the way.
  virtual QzAccess SaveFieldValue(int32_t columnIndex, const Value& value);
  // Checks `*value` against `column` and converts it to what is stored: ValueTooLong for a
  // text or byte array longer than the column, or a number with more integer digits; numbers
  // cut to `backDecimal` decimals, dates without time digits kept at midnight; ErrorCaught
  // when the value does not convert.
  virtual QzAccess CheckValidValue(const DataTableColumn& column, Value* value);
  // Splits a text of fixed-width column texts over `columns`, one value per column in order.
  // A column the text does not reach whole gets its initial value and takes the rest of the
  // text; a string column takes up to `length` characters, trailing blanks and NULs dropped.
  // A binary column takes no value.
  virtual Record ExchangeStringToArrayList(const Columns& columns, const std::u16string& text);
  // True when every column of the key (1 to KeyIndexCount()) holds its highest value, as
  // MaxField sets it; also true for a key number that names no key set.
  virtual bool IsEqualMaxKeyValue(int32_t keyIndex);
  // Switches the log on in the folder "Log" beside this library's own file (made when
  // missing), in place of the registry's "Log Path".
  void EnableLog();
  // Assigns the buffer to the engine's current record one field at a time, in the stored
  // forms of a write (a period always as YYYYPP). False without a definition, for a buffer of
  // another length, a value that has no stored form or a refused assignment.
  bool AssignFieldsToCodeBase();
  // Fills the buffer from the current row through the typed field readers: texts unpadded to
  // their full width, numbers parsed from their text. Success; Failed (2) without an open
  // table and definition or for a field that does not read; NotAllowed (19) for a field type
  // no column shows. The record as last read stays as it is.
  QzAccess SetRecordBufEx();

 private:
  std::unique_ptr<State> s_;
};

}  // namespace merovane
