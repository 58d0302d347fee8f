// DBDatabase: the host's view of the schema catalogue of a connection. It keeps one definition
// buffer that the host fills and edits, writes to the catalogue, or fills from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrion/db_records.h"
#include "kestrion/export.h"
#include "kestrion/qz_access.h"

namespace AbstractConnector::DBConnection {

class KESTRION_EXPORT DBDatabase {
 public:
  using QzAccess = Kestrion::QzAccess;
  using Names = std::vector<std::u16string>;

  DBDatabase() = default;
  virtual ~DBDatabase() = default;
  DBDatabase(const DBDatabase&) = delete;
  DBDatabase& operator=(const DBDatabase&) = delete;

  virtual int32_t RecordCountDDF() const = 0;
  virtual std::u16string Encode() const = 0;
  virtual void SetEncode(std::u16string encoding) = 0;
  virtual void Initialize() = 0;
  virtual uint16_t GetLastError() const = 0;
  virtual std::u16string GetLastErrorString() const = 0;

  virtual QzAccess GetTableID(const std::u16string& classId, std::u16string* tableId) = 0;
  virtual QzAccess GetClassID(const std::u16string& dbName, const std::u16string& tbName,
                              std::optional<std::u16string>* classId) = 0;
  virtual QzAccess GetAllTable(const std::u16string& dbName, Names* tables) = 0;
  virtual QzAccess GetAllDataBase(Names* databases) = 0;
  virtual QzAccess WriteDataBase(const std::u16string& dbName) = 0;
  virtual QzAccess RewriteDataBase() = 0;
  virtual QzAccess DeleteDataBase(const std::u16string& dbName) = 0;

  virtual QzAccess ReadDDF(const std::u16string& classId) = 0;
  virtual QzAccess ReadFirstDDF() = 0;
  virtual QzAccess ReadNextDDF(const std::u16string& classId) = 0;
  virtual QzAccess ReadPreviousDDF(const std::u16string& classId) = 0;
  virtual QzAccess ReadLastDDF() = 0;
  virtual QzAccess WriteDDF() = 0;
  virtual QzAccess RewriteDDF() = 0;
  virtual QzAccess DeleteDDF(const std::u16string& classId) = 0;
  virtual QzAccess DeleteAllDDF() = 0;
  virtual DDFStruct GetCurrentDDF() const = 0;

  virtual QzAccess ReadTable(const std::u16string& dbName, const std::u16string& tbName) = 0;
  virtual QzAccess WriteTable(const std::u16string& dbName, const std::u16string& tbName,
                              const std::u16string& classId) = 0;
  virtual QzAccess DeleteTable(const std::u16string& dbName, const std::u16string& tbName,
                               const std::u16string& classId) = 0;

  virtual QzAccess AddColumn(const DataTableColumn& column) = 0;
  virtual QzAccess AddColumn(const std::u16string& name, ColumnType type, int32_t fontDecimal,
                             int32_t backDecimal) = 0;
  virtual QzAccess AddColumn(const std::u16string& name, ColumnType type, int32_t length) = 0;
  virtual QzAccess DeleteColumn(const std::u16string& name) = 0;
  virtual QzAccess DeleteKey(int32_t keyPlace) = 0;
  virtual QzAccess SetKey(const Names& columnNames) = 0;
  virtual QzAccess InitKey() = 0;
  virtual QzAccess SetDDFHeader(const std::u16string& classId, const std::u16string& tableId,
                                int32_t version, const std::u16string& build,
                                const std::u16string& fileDescription,
                                const std::u16string& remarks) = 0;
  virtual QzAccess ExecuteCommand(const std::u16string& command) = 0;
};

}  // namespace AbstractConnector::DBConnection
