// DetachedTable: rows copied out of a table cursor, held in memory with no tie to the file.
//
// Each column carries the host type that its column type reads into (ColumnTypeConverter):
// Decimal for numbers, DateTime for dates, Text for the rest. A row holds the cursor's buffer
// values as they were read, one per column: text as std::u16string, numbers as Decimal, dates
// as DateTime, periods as Period and binary columns as ByteArray.
#pragma once

#include <string>
#include <vector>

#include "kestrion/value.h"
#include "merovane/column_type_converter.h"

namespace merovane {

struct DetachedColumn {
  std::u16string ColumnName;
  SystemType DataType = SystemType::Text;
  friend bool operator==(const DetachedColumn&, const DetachedColumn&) = default;
};

struct DetachedTable {
  std::u16string TableName;
  std::vector<DetachedColumn> Columns;
  std::vector<std::vector<Kestrion::Value>> Rows;
};

}  // namespace merovane
