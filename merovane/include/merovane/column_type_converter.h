// ColumnTypeConverter: between the kinds a Kestrion::Value holds and the column types.
#pragma once

#include "kestrion/db_records.h"
#include "kestrion/export.h"
#include "kestrion/value.h"

namespace merovane {

// The host type that a column type reads into.
enum class SystemType { Text, Decimal, DateTime };

class KESTRION_EXPORT ColumnTypeConverter {
 public:
  // Numeric for the integer kinds, float, double and Decimal; Date for a DateTime; String for
  // every other kind (text, bool, char16_t, bytes, Period, an empty Value).
  static AbstractConnector::DBConnection::ColumnType SystemType2ColumnType(
      const Kestrion::Value& sample);
  // Decimal for Numeric, DateTime for Date, Text for every other column type.
  static SystemType ColumnType2SystemType(AbstractConnector::DBConnection::ColumnType colType);
};

}  // namespace merovane
