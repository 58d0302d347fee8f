// DataTable: values checked into the buffer, field and key bounds, and numeric arithmetic.
#include <limits>
#include <stdexcept>
#include <utility>
#include <variant>

#include "api/data_table_state.h"
#include "api/record_codec.h"
#include "storage/definition/mode_type.h"

namespace merovane {

using cursor::IndexOf;
using cursor::Log;
using cursor::LogOn;

namespace {

enum class Bound { kLowest, kHighest, kInitial };

Value BoundValue(const DataTableColumn& column, Bound bound) {
  const size_t length = static_cast<size_t>(std::max(column.length, 0));
  switch (column.type) {
    case ColumnType::Numeric: {
      if (bound != Bound::kHighest) return Value(Decimal());
      std::string nines(length, '9');
      if (nines.empty()) nines = "0";
      if (column.backDecimal > 0) nines += "." + std::string(column.backDecimal, '9');
      return Value(Decimal::Parse(nines));
    }
    case ColumnType::Date:
      return Value(bound == Bound::kHighest ? DateTime::MaxValue() : DateTime());
    case ColumnType::Period:
      return Value(bound == Bound::kHighest ? Period::MaxValue() : Period::MinValue());
    case ColumnType::Binary: return Value(ByteArray(length, bound == Bound::kHighest ? 0xFF : 0));
    default:
      if (bound == Bound::kHighest) return Value(std::u16string(length, u'\xFFFF'));
      return Value(bound == Bound::kInitial ? std::u16string(u" ") : std::u16string());
  }
}

bool IsIntegerKind(const Value& v) {
  return v.Is<int8_t>() || v.Is<uint8_t>() || v.Is<int16_t>() || v.Is<uint16_t>() ||
         v.Is<int32_t>() || v.Is<uint32_t>() || v.Is<int64_t>() || v.Is<uint64_t>();
}

void SetBound(DataTable::State& s, int32_t index, Bound bound) {
  if (index < 0 || static_cast<size_t>(index) >= s.columns.size() ||
      static_cast<size_t>(index) >= s.BufferSize()) {
    throw std::out_of_range("column index outside the columns");
  }
  s.MutableAt(static_cast<size_t>(index)) =
      BoundValue(s.columns[static_cast<size_t>(index)], bound);
  s.consecutive = false;
  s.field_edit = true;
}

}  // namespace

bool DataTable::IsEqualMaxKeyValue(int32_t keyIndex) {
  const State& s = *s_;
  if (!s.ddf || keyIndex < 1 || keyIndex > static_cast<int32_t>(s.ddf->GetTotalKeyNum())) {
    return true;
  }
  for (const DataTableColumn& column :
       record::KeyColumns(*s.ddf, s.columns, static_cast<uint32_t>(keyIndex))) {
    auto found = s.column_hash.find(column.columnName);
    if (found == s.column_hash.end() || static_cast<size_t>(found->second) >= s.BufferSize()) {
      return false;
    }
    const Value& value = s.BufferAt(static_cast<size_t>(found->second));
    switch (column.type) {
      case ColumnType::Numeric:
      case ColumnType::Date:
      case ColumnType::Period:
        if (!(value == BoundValue(column, Bound::kHighest))) return false;
        break;
      default: {
        // Every other column is compared as text with the highest text.
        const size_t length = static_cast<size_t>(std::max(column.length, 0));
        if (value.ToText() != std::u16string(length, u'\xFFFF')) return false;
      }
    }
  }
  return true;
}

QzAccess DataTable::InitializeBuffer() {
  State& s = *s_;
  if (LogOn()) Log(u"InitializeBuffer Start");
  QzAccess result = QzAccess::Failed;
  s.consecutive = false;
  if (!s.columns.empty()) {
    s.InitialBuffer();
    s.InitialOrg();
    result = QzAccess::Success;
  }
  if (LogOn()) Log(u"InitializeBuffer End--Status:" + cursor::StatusName(result));
  return result;
}

QzAccess DataTable::CheckValidValue(const DataTableColumn& column, Value* value) {
  try {
    switch (column.type) {
      case ColumnType::String: {
        const std::u16string* text = value->Get<std::u16string>();
        if (text && text->size() > static_cast<size_t>(column.length)) {
          return QzAccess::ValueTooLong;
        }
        return QzAccess::Success;
      }
      case ColumnType::Numeric: {
        const Decimal number = value->ToDecimal();
        char room[Decimal::kDigitsRoom];
        const size_t integer = number.Digits(room).size() - static_cast<size_t>(number.Scale());
        if (integer > static_cast<size_t>(column.length)) return QzAccess::ValueTooLong;
        *value = Value(number.Truncate(column.backDecimal));
        return QzAccess::Success;
      }
      case ColumnType::Date: {
        if (column.backDecimal == 0) {
          if (const DateTime* date = value->Get<DateTime>()) *value = Value(date->Date());
        }
        return QzAccess::Success;
      }
      case ColumnType::Binary: {
        const ByteArray* bytes = value->Get<ByteArray>();
        if (bytes && bytes->size() > static_cast<size_t>(column.length)) {
          return QzAccess::ValueTooLong;
        }
        return QzAccess::Success;
      }
      default: return QzAccess::Success;
    }
  } catch (...) {
    return QzAccess::ErrorCaught;
  }
}

QzAccess DataTable::SaveFieldValue(int32_t columnIndex, const Value& value) {
  State& s = *s_;
  s.consecutive = false;
  s.field_edit = true;
  if (!s.ddf || columnIndex < 0 ||
      static_cast<uint32_t>(columnIndex) >= s.ddf->GetTotalFieldNum() ||
      static_cast<size_t>(columnIndex) >= s.BufferSize() ||
      static_cast<size_t>(columnIndex) >= s.columns.size()) {
    return QzAccess::WrongArgument;
  }
  try {
    const size_t at = static_cast<size_t>(columnIndex);
    const DataTableColumn& column = s.columns[at];
    if (value.IsEmpty()) {
      s.ReplaceAt(at) = BoundValue(column, Bound::kLowest);
      return QzAccess::Success;
    }
    const uint32_t mode =
        at < s.layout.fields.size()
            ? s.layout.fields[at].mode
            : s.ddf->GetDDFField(static_cast<uint32_t>(columnIndex) + 1)->ModeType;
    bool checked = (value.Is<std::u16string>() && mode == kModeText) ||
                   (value.Is<DateTime>() && mode == kModeDate) ||
                   ((IsIntegerKind(value) || value.Is<double>() || value.Is<Decimal>()) &&
                    IsNumericMode(mode)) ||
                   (value.Is<ByteArray>() && mode == kModeBinary);
    if (value.Is<Period>() && mode == kModePeriod) {
      s.ReplaceAt(at) = value;
      return QzAccess::Success;
    }
    if (!checked) return QzAccess::WrongArgument;
    // Checked in the column itself: a text copied over a text reuses the column's storage.
    Value& stored = s.ReplaceAt(at);
    stored = value;
    QzAccess result = QzAccess::ErrorCaught;
    try {
      result = CheckValidValue(column, &stored);
      if (result == QzAccess::Success && IsNumericMode(mode) && !stored.Is<Decimal>()) {
        stored = Value(stored.ToDecimal());
      }
    } catch (...) {
      // A check that throws has passed nothing: the value is not left in the column.
      result = QzAccess::ErrorCaught;
    }
    // A refused value leaves the column as InitializeField would: one blank for a text.
    if (result != QzAccess::Success) stored = BoundValue(column, Bound::kInitial);
    return result;
  } catch (...) {
    return QzAccess::ErrorCaught;
  }
}

QzAccess DataTable::Set(const std::u16string& columnName, const Value& data) {
  State& s = *s_;
  if (LogOn()) {
    Log(u"Set Start--ColumnName:" + columnName + u"; data--'" +
        (data.IsEmpty() ? std::u16string(u"nullptr") : data.ToText()) + u"'");
  }
  QzAccess result = QzAccess::Failed;
  if (s.ddf) {
    auto found = s.column_hash.find(columnName);
    result =
        found == s.column_hash.end() ? QzAccess::ErrorCaught : SaveFieldValue(found->second, data);
  }
  if (LogOn()) Log(u"Set End");
  return result;
}

QzAccess DataTable::Set(int32_t columnIndex, const Value& data) {
  State& s = *s_;
  if (LogOn()) {
    Log(u"Set Start--columnIndex:" + cursor::Number(columnIndex) + u"; data--'" +
        (data.IsEmpty() ? std::u16string(u"nullptr") : data.ToText()) + u"'");
  }
  QzAccess result = QzAccess::Failed;
  if (s.ddf && columnIndex >= 0 && static_cast<size_t>(columnIndex) < s.BufferSize()) {
    result = SaveFieldValue(columnIndex, data);
  }
  if (LogOn()) Log(u"Set End");
  return result;
}

static QzAccess Arithmetic(DataTable::State& s, const std::u16string& name, const Value& value,
                           bool add) {
  int32_t index = IndexOf(s, name);
  if (index < 0 || static_cast<size_t>(index) >= s.columns.size() ||
      static_cast<size_t>(index) >= s.BufferSize()) {
    return QzAccess::OutOfRange;
  }
  const size_t at = static_cast<size_t>(index);
  bool accepted = value.Is<Decimal>() || value.Is<float>() || value.Is<double>() ||
                  value.Is<int32_t>() || value.Is<uint32_t>() || value.Is<int16_t>() ||
                  value.Is<uint16_t>() || value.Is<int8_t>() || value.Is<uint8_t>();
  const Decimal* current = s.BufferAt(at).Get<Decimal>();
  if (s.columns[at].type != ColumnType::Numeric || !accepted || !current) {
    return QzAccess::WrongArgument;
  }
  Decimal amount = value.ToDecimal();
  s.MutableAt(at) = Value(add ? *current + amount : *current - amount);
  s.consecutive = false;
  s.field_edit = true;
  return QzAccess::Success;
}

QzAccess DataTable::AddValue(const std::u16string& columnName, const Value& value) {
  if (LogOn()) Log(u"AddValue Start");
  QzAccess result = Arithmetic(*s_, columnName, value, true);
  if (LogOn()) Log(u"AddValue End");
  return result;
}

QzAccess DataTable::SubtractValue(const std::u16string& columnName, const Value& value) {
  if (LogOn()) Log(u"SubtractValue Start");
  QzAccess result = Arithmetic(*s_, columnName, value, false);
  if (LogOn()) Log(u"SybtractValue End");
  return result;
}

void DataTable::MinField(int32_t columnIndex) {
  if (LogOn()) Log(u"MinField Start");
  SetBound(*s_, columnIndex, Bound::kLowest);
  if (LogOn()) Log(u"MinField End");
}
void DataTable::MinField(const std::u16string& columnName) {
  if (LogOn()) Log(u"MinField Start");
  MinField(IndexOf(*s_, columnName));
  if (LogOn()) Log(u"MinField End");
}
void DataTable::MaxField(int32_t columnIndex) {
  if (LogOn()) Log(u"MaxField Start");
  SetBound(*s_, columnIndex, Bound::kHighest);
  if (LogOn()) Log(u"MaxField End");
}
void DataTable::MaxField(const std::u16string& columnName) {
  if (LogOn()) Log(u"MaxField Start");
  auto found = s_->column_hash.find(columnName);
  if (found != s_->column_hash.end()) MaxField(found->second);
  if (LogOn()) Log(u"MaxField End");
}
void DataTable::InitializeField(int32_t columnIndex) {
  if (LogOn()) Log(u"InitializeField Start");
  SetBound(*s_, columnIndex, Bound::kInitial);
  if (LogOn()) Log(u"InitializeField End");
}
void DataTable::InitializeField(const std::u16string& columnName) {
  if (LogOn()) Log(u"InitializeField Start");
  auto found = s_->column_hash.find(columnName);
  if (found != s_->column_hash.end()) InitializeField(found->second);
  if (LogOn()) Log(u"InitializeField End");
}

static void KeyBounds(DataTable::State& s, int32_t keyIndex, Bound bound, const char16_t* name) {
  if (LogOn()) Log(std::u16string(name) + u" Start");
  if (s.ddf && keyIndex >= 1 && static_cast<uint32_t>(keyIndex) <= s.ddf->GetTotalKeyNum()) {
    const DDFKEYSET* key = s.ddf->GetDDFKeySet(static_cast<uint32_t>(keyIndex));
    for (uint32_t i = 0; key && i < key->ulFieldNum; ++i) {
      int32_t column = static_cast<int32_t>(key->pKeyInfo[i].ulFieldNo) - 1;
      if (column >= 0 && static_cast<size_t>(column) < s.columns.size()) {
        SetBound(s, column, bound);
      }
    }
  }
  if (LogOn()) Log(std::u16string(name) + u" End");
}

void DataTable::InitKey(int32_t keyIndex) { KeyBounds(*s_, keyIndex, Bound::kInitial, u"InitKey"); }
void DataTable::MaxKeyValue(int32_t keyIndex) {
  KeyBounds(*s_, keyIndex, Bound::kHighest, u"MaxKeyValue");
}
void DataTable::MinKeyValue(int32_t keyIndex) {
  KeyBounds(*s_, keyIndex, Bound::kLowest, u"MinKeyValue");
}

// The forms without a key number take key 1, with their own pair of lines around its.
void DataTable::InitKey() {
  if (LogOn()) Log(u"InitKey Start");
  InitKey(1);
  if (LogOn()) Log(u"InitKey End");
}
void DataTable::MaxKeyValue() {
  if (LogOn()) Log(u"MaxKeyValue Start");
  MaxKeyValue(1);
  if (LogOn()) Log(u"MaxKeyValue End");
}
void DataTable::MinKeyValue() {
  if (LogOn()) Log(u"MinKeyValue Start");
  MinKeyValue(1);
  if (LogOn()) Log(u"MinKeyValue End");
}

DataTable::Record DataTable::GetCurrentRecord() const { return s_->Values(); }

QzAccess DataTable::SetCurrentRecord(const Record& record) {
  if (LogOn()) Log(u"SetCurrentRecord Start");
  QzAccess result = QzAccess::Success;
  if (record.size() < s_->columns.size()) throw std::out_of_range("too few values");
  for (size_t i = 0; i < s_->columns.size() && result == QzAccess::Success; ++i) {
    result = SaveFieldValue(static_cast<int32_t>(i), record[i]);
  }
  if (LogOn()) Log(u"SetCurrentRecord End");
  return result;
}

}  // namespace merovane
