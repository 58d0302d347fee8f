// QGDataBase: the schema catalogue of a connection, seen through one definition buffer.
//
// A definition (a class ID's layout) is a header, columns and key sets. The host builds one
// in the buffer and writes it, or reads one into the buffer:
//
//   merovane::QGDataBase catalogue(&connection);      // on an open connection
//   catalogue.Initialize();
//   catalogue.SetDDFHeader(u"LEDGER", u"LEDGER", 1, u"1", u"Ledger entries", u"");
//   catalogue.AddColumn(u"ACCT", ColumnType::String, 10);
//   catalogue.AddColumn(u"AMOUNT", ColumnType::Numeric, 9, 2);  // 9 digits, 2 decimals
//   catalogue.SetKey({u"ACCT"});
//   catalogue.WriteDDF();
//   catalogue.WriteTable(u"books", u"LEDGER", u"LEDGER");     // creates the table files
//
// Column lengths: String and Binary `length` characters or bytes; Numeric `length` digits
// before the point and `backDecimal` after it; Date 8 with `backDecimal` time digits (0, 4,
// 6, 8 or 9); Period 6. Names of databases and tables are single path components of at most
// 55 characters; class IDs at most 50 characters, column names 60.
//
// Statuses: Success; Failed (2) not done; NotFound (4); Duplicate (6); WrongArgument (10);
// NotAllowed (19); NotSupported (21); NotConnected (23) when the connection was not open at
// construction or has closed since; ErrorCaught (1) for an error raised and caught.
//
// Caveat: the object takes the connection's catalogue when it is made. Make it after Open(),
// and do not use it after the connection's Close() (it then answers NotConnected).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrion/db_database.h"
#include "kestrion/db_records.h"
#include "kestrion/export.h"

namespace merovane {

class CodeBaseDB;
class QzZWConnector;

using AbstractConnector::DBConnection::ColumnType;
using AbstractConnector::DBConnection::DataTableColumn;
using AbstractConnector::DBConnection::DDFStruct;

class KESTRION_EXPORT QGDataBase : public AbstractConnector::DBConnection::DBDatabase {
 public:
  // `connector` is not owned and must outlive the object.
  explicit QGDataBase(QzZWConnector* connector);
  ~QGDataBase() override;

  int32_t RecordCountDDF() const override { return 0; }
  std::u16string Encode() const override { return encode_; }  // "Big5"
  void SetEncode(std::u16string encoding) override { encode_ = std::move(encoding); }
  // Empties the buffer: "" texts, version 0, no columns, descriptions or keys.
  void Initialize() override;
  uint16_t GetLastError() const override { return 0; }
  std::u16string GetLastErrorString() const override { return u"Error"; }

  // --- The buffer ---

  // A copy of the buffer.
  DDFStruct GetCurrentDDF() const override;
  // WrongArgument for a negative version; the buffer is then unchanged.
  QzAccess SetDDFHeader(const std::u16string& classId, const std::u16string& tableId,
                        int32_t version, const std::u16string& build,
                        const std::u16string& fileDescription,
                        const std::u16string& remarks) override;
  // Appends a column; Duplicate when one of that exact name exists, WrongArgument for a
  // length of 0 or less or negative decimals.
  QzAccess AddColumn(const DataTableColumn& column) override;
  QzAccess AddColumn(const std::u16string& name, ColumnType type, int32_t fontDecimal,
                     int32_t backDecimal) override;
  QzAccess AddColumn(const std::u16string& name, ColumnType type, int32_t length) override;
  // NotAllowed while a key names the column, NotFound when there is none.
  QzAccess DeleteColumn(const std::u16string& name) override;
  // Appends a key set of the named columns, in key order; WrongArgument for none, Duplicate
  // when an equal key set exists.
  QzAccess SetKey(const Names& columnNames) override;
  // Removes key set `keyPlace` (1-based); NotFound outside the key sets.
  QzAccess DeleteKey(int32_t keyPlace) override;
  QzAccess InitKey() override;  // removes all key sets

  // --- Definitions in the catalogue ---

  // Reads a definition into the buffer; Failed when there is none (buffer unchanged) or it
  // holds a column type the buffer cannot show, an encrypted column among them (buffer
  // emptied): written back, such a column would lose its mark.
  QzAccess ReadDDF(const std::u16string& classId) override;
  QzAccess ReadFirstDDF() override;
  QzAccess ReadLastDDF() override;
  // The definition after or before an existing class ID, in class-ID order.
  QzAccess ReadNextDDF(const std::u16string& classId) override;
  QzAccess ReadPreviousDDF(const std::u16string& classId) override;
  // Sets *tableId to classId itself (not the definition's table ID) when it can be read.
  QzAccess GetTableID(const std::u16string& classId, std::u16string* tableId) override;
  // Writes the buffer as a new definition. Failed, with nothing written, when the class ID
  // exists, the buffer has no column or no key set, a column name is empty, ends in a blank or
  // a tab or is used twice, a key names no column, a column type is outside 1 to 5, a text or
  // binary column is longer than 65,535, a number column needs more than 20 characters with
  // its sign and point (digits + 1, and decimals + 1 when there are decimals: 12 digits with 6
  // decimals, or 19 without), or a text is too long for the catalogue.
  QzAccess WriteDDF() override;
  // Replaces the definition of the buffer's class ID by the buffer and converts every table
  // registered with that class ID to it (restructure.cpp; docs/definition-files.md). Columns
  // are matched by name: a kept column keeps its values (text and binary may widen, numbers
  // gain digits and decimals); a new or retyped column starts empty. Success; NotConnected;
  // Failed, with the class and its tables as they were, when a table of it is open anywhere,
  // another holds its layout, a table does not match the old layout, or a value would not fit
  // (a shorter text, fewer digits). Killed or failing part-way, the class is wholly old or
  // wholly new by the time it is next opened. The buffer's ClassID is as before on return.
  QzAccess RewriteDDF() override;
  // Deletes a definition; Failed while a table of it is open anywhere.
  QzAccess DeleteDDF(const std::u16string& classId) override;
  // Class IDs in catalogue order, without reading the definition; nullopt when none.
  std::optional<std::u16string> GetFirstClassID();
  std::optional<std::u16string> GetLastClassID();
  std::optional<std::u16string> GetNextClassID(const std::u16string& classId);
  std::optional<std::u16string> GetPrevClassID(const std::u16string& classId);

  // --- Tables and databases ---

  // The class ID a table is registered with; NotFound (and nullopt) when it is not.
  QzAccess GetClassID(const std::u16string& dbName, const std::u16string& tbName,
                      std::optional<std::u16string>* classId) override;
  QzAccess GetAllTable(const std::u16string& dbName, Names* tables) override;
  QzAccess GetAllDataBase(Names* databases) override;
  // Reads the definition of a registered table into the buffer.
  QzAccess ReadTable(const std::u16string& dbName, const std::u16string& tbName) override;
  // Opens the table (creating its files from the definition when missing) and registers it.
  // The database folder must exist.
  QzAccess WriteTable(const std::u16string& dbName, const std::u16string& tbName,
                      const std::u16string& classId) override;
  // Removes a registered table's files and registration; Failed when it is open anywhere.
  QzAccess DeleteTable(const std::u16string& dbName, const std::u16string& tbName,
                       const std::u16string& classId) override;
  // Removes a database's folder with its tables, and its registrations. Failed for `master`,
  // for a database without folder, or one with a table open anywhere.
  QzAccess DeleteDataBase(const std::u16string& dbName) override;

  // --- Definition files and using counts (database_files.cpp) ---
  // Each does nothing, and gives false, when the connection is not open.
  // Replaces every definition of the catalogue by those of a DDF file, all using counts 0,
  // and registers the `master` database and its definition tables. The file is read and
  // checked whole first: false, with the catalogue as it was, for a missing, short or foreign
  // file or a failed write. An empty DDF file empties the catalogue's definitions.
  bool ImportDDF(const std::u16string& yeltDDFFileName);
  // The same, but only adding the rows the catalogue lacks.
  bool UpdateDDFFiles(const std::u16string& yeltDDFFileName);
  // Writes every definition of the catalogue, in class-ID order, into a new DDF file (a name
  // ending in "ddf"). False, with an existing file as it was, when a definition cannot be
  // read, its class ID, table ID or a column name does not survive code page 950, or the file
  // cannot be written.
  bool ExportDDF(const std::u16string& yeltDDFFileName);
  // Sets the using count of every class ID to 0, in one attempt at the whole YELT table.
  void ResetAllDDFUsingCount();
  // Sets one class ID's using count to 0 (nullopt: every class ID's); true when done, false
  // for a class ID without a header row or a lock not granted.
  bool ResetUsingCount(const std::optional<std::u16string>& classId);

  // Not supported: NotSupported (21).
  QzAccess WriteDataBase(const std::u16string& dbName) override;
  QzAccess RewriteDataBase() override;
  QzAccess DeleteAllDDF() override;
  QzAccess ExecuteCommand(const std::u16string& command) override;

  // Releases the buffer; the catalogue is not touched.
  void Dispose();

 protected:
  // The name of the buffer's column at a 1-based place; none outside 1..number of columns.
  std::optional<std::u16string> SearchIndexColumn(int32_t place) const;

 private:
  CodeBaseDB* Catalogue() const;
  // The 1-based place of the buffer's first column named `name`; -1 when there is none.
  int32_t SearchColumnIndex(const std::u16string& name) const;
  QzAccess ReadInto(const std::u16string& classId);
  bool CreateISAMDDF(bool isUnlock);
  bool CopyDDFFile(const std::u16string& fileName, bool updateOnly);
  QzAccess Restructure(CodeBaseDB* db, const std::u16string& classId);

  QzZWConnector* connector_;
  CodeBaseDB* catalogue_ = nullptr;
  DDFStruct buffer_;
  std::u16string encode_ = u"Big5";
};

}  // namespace merovane
