// The records and enumerations of the host's connector interface, which a connector fills and
// the host reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrion/value.h"

namespace AbstractConnector::DBConnection {

enum class ColumnType : int32_t {
  None = 0,
  String = 1,
  Numeric = 2,
  Date = 3,
  Period = 4,
  Binary = 5
};

// Stored and copied, never interpreted by the connector.
enum class DataBaseType : int32_t {};

enum class TableMode : int32_t { Table = 0, QueryView = 2 };

enum class ConnectionState : int32_t { Closed = 0, Open = 2 };

struct DataTableColumn {
  std::u16string columnName;
  ColumnType type = ColumnType::None;
  int32_t length = 0;
  int32_t backDecimal = 0;
  bool encrypted = false;
  std::vector<Kestrion::Value> parameters;
  friend bool operator==(const DataTableColumn&, const DataTableColumn&) = default;
};

// One data definition as the host sees it.
struct DDFStruct {
  std::u16string ClassID;
  std::u16string TableID;
  int32_t Version = 0;
  std::u16string Build;
  std::u16string FileDescription;
  std::u16string Remarks;
  std::vector<DataTableColumn> ColumnList;
  std::vector<Kestrion::ByteArray> ColumnDescription;  // one per column
  std::vector<std::vector<std::u16string>> KeyList;    // each key set: its column names
};

}  // namespace AbstractConnector::DBConnection
