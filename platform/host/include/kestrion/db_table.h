// DBTable: the host's view of a cursor over one table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrion/db_records.h"
#include "kestrion/export.h"
#include "kestrion/qz_access.h"
#include "kestrion/value.h"

namespace AbstractConnector::DBConnection {

class KESTRION_EXPORT DBTable {
 public:
  using QzAccess = Kestrion::QzAccess;
  using Value = Kestrion::Value;
  using Record = std::vector<Kestrion::Value>;
  using Names = std::vector<std::u16string>;
  using Columns = std::vector<DataTableColumn>;

  DBTable() = default;
  virtual ~DBTable() = default;
  DBTable(const DBTable&) = delete;
  DBTable& operator=(const DBTable&) = delete;

  virtual TableMode TableStatus() const = 0;
  virtual int32_t RecordCount() = 0;
  virtual int32_t KeyIndexCount() const = 0;
  virtual QzAccess Status() const = 0;
  virtual QzAccess LockedStatus() const = 0;
  virtual bool OpenTableStatus() const = 0;
  virtual Value Item(int32_t columnIndex) const = 0;
  virtual Value Item(const std::u16string& columnName) const = 0;
  virtual void SetItem(int32_t columnIndex, const Value& value) = 0;
  virtual void SetItem(const std::u16string& columnName, const Value& value) = 0;
  virtual std::u16string TableName() const = 0;
  virtual void SetTableName(const std::u16string& name) = 0;
  virtual std::u16string DataBaseName() const = 0;
  virtual std::u16string ClassID() const = 0;
  virtual void SetClassID(const std::u16string& classId) = 0;
  virtual std::u16string ZEPLQuery() const = 0;
  virtual std::u16string Encode() const = 0;
  virtual bool ReadByCursor() const = 0;
  virtual void SetReadByCursor(bool on) = 0;

  virtual QzAccess InitializeBuffer() = 0;
  virtual CloneTableInfo GetTableInfo() const = 0;
  virtual uint16_t GetLastError() const = 0;
  virtual std::u16string GetLastErrorString() const = 0;
  virtual QzAccess OpenTable(const Names& data) = 0;
  virtual QzAccess OpenTableInput(const Names& data) = 0;
  virtual QzAccess OpenSystemTable(int32_t tableType) = 0;
  virtual QzAccess CloseTable(bool isClearInfo) = 0;
  virtual QzAccess CloseTable() = 0;
  virtual QzAccess GetKeyIndexInformation(Columns* keyColumns) = 0;
  virtual QzAccess GetKeyIndexInformation(int32_t keyIndex, Columns* keyColumns) = 0;

  virtual QzAccess ReadFirst() = 0;
  virtual QzAccess ReadFirst(int32_t keyIndex) = 0;
  virtual QzAccess ReadNext() = 0;
  virtual QzAccess ReadNext(int32_t keyIndex) = 0;
  virtual QzAccess ReadPrevious() = 0;
  virtual QzAccess ReadPrevious(int32_t keyIndex) = 0;
  virtual QzAccess ReadLast() = 0;
  virtual QzAccess ReadLast(int32_t keyIndex) = 0;
  virtual QzAccess Read() = 0;
  virtual QzAccess Read(int32_t keyIndex) = 0;
  virtual QzAccess Write() = 0;
  virtual QzAccess Rewrite() = 0;
  virtual QzAccess Delete() = 0;

  virtual void MinField(int32_t columnIndex) = 0;
  virtual void MinField(const std::u16string& columnName) = 0;
  virtual void MaxField(int32_t columnIndex) = 0;
  virtual void MaxField(const std::u16string& columnName) = 0;
  virtual void InitializeField(int32_t columnIndex) = 0;
  virtual void InitializeField(const std::u16string& columnName) = 0;
  virtual void InitKey() = 0;
  virtual void InitKey(int32_t keyIndex) = 0;
  virtual void MaxKeyValue() = 0;
  virtual void MaxKeyValue(int32_t keyIndex) = 0;
  virtual void MinKeyValue() = 0;
  virtual void MinKeyValue(int32_t keyIndex) = 0;

  virtual QzAccess Set(const std::u16string& columnName, const Value& data) = 0;
  virtual QzAccess Set(int32_t columnIndex, const Value& data) = 0;
  virtual QzAccess SetFieldString(const std::u16string& text, const Names& fieldNames) = 0;
  virtual QzAccess GetColumnInfo(int32_t columnIndex, DataTableColumn* column) = 0;
  virtual QzAccess GetColumnInfo(const std::u16string& columnName, DataTableColumn* column) = 0;
  virtual QzAccess SetByKey(int32_t keyIndex, const Record& values) = 0;
  virtual QzAccess SetKeyString(int32_t keyIndex, const std::u16string& text) = 0;
  virtual Record GetCurrentRecord() const = 0;
  virtual QzAccess SetCurrentRecord(const Record& record) = 0;
  virtual std::u16string GetKeyString(int32_t keyIndex) = 0;
  virtual QzAccess AddValue(const std::u16string& columnName, const Value& value) = 0;
  virtual QzAccess SubtractValue(const std::u16string& columnName, const Value& value) = 0;
  virtual QzAccess DeleteAllRecord() = 0;
  virtual QzAccess SetQuery(const std::u16string& query, bool full) = 0;
  virtual QzAccess ClearQuery() = 0;
  virtual QzAccess GetAllColumn(Columns* columns) = 0;
  virtual QzAccess Lock() = 0;
  virtual QzAccess UnLock() = 0;
  virtual QzAccess ValidateIndex() = 0;
  virtual QzAccess RebuildIndex() = 0;
};

}  // namespace AbstractConnector::DBConnection
