#include "merovane/column_type_converter.h"

namespace merovane {

using AbstractConnector::DBConnection::ColumnType;

ColumnType ColumnTypeConverter::SystemType2ColumnType(const Kestrion::Value& sample) {
  if (sample.IsNumber()) return ColumnType::Numeric;
  if (sample.Is<Kestrion::DateTime>()) return ColumnType::Date;
  return ColumnType::String;
}

SystemType ColumnTypeConverter::ColumnType2SystemType(ColumnType colType) {
  switch (colType) {
    case ColumnType::Numeric: return SystemType::Decimal;
    case ColumnType::Date: return SystemType::DateTime;
    default: return SystemType::Text;
  }
}

}  // namespace merovane
