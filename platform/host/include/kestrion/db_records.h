// The records and enumerations of the host's connector interface, which a connector fills and
// the host reads.
#pragma once

#include <cstdint>
#include <map>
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

// A table cursor's description: what a clone of it starts from.
struct CloneTableInfo {
  DataBaseType Mode{};
  std::u16string DBName;
  std::u16string TBName;
  std::u16string ClassID;
  std::vector<DataTableColumn> TableColumnList;
  std::vector<DataTableColumn> TableKeyList;  // the columns of key 1
  std::vector<Kestrion::ByteArray> KeyList;   // per key set: its field numbers in key order
  std::vector<Kestrion::Value> RecordBuffer;
  std::vector<Kestrion::Value> OrgBuffer;
  std::map<std::u16string, int32_t> TableColumnHash;
  std::u16string ZEPLQuery;
};

// The records of the server-monitor interface. A local connector has no server, so it fills
// none of them.
enum class LoadFile : int32_t {};
enum class ServerType : int32_t { Local = 0 };
struct MemoryStatusStruct {};
struct QGMemoryStatusStruct {};
struct RangeInfo {};
struct ClientInfo {};
struct ConnectionInfo {};

}  // namespace AbstractConnector::DBConnection
