// DataTable: keys and fields as fixed-width texts, column information, descriptions and
// clones.
#include <algorithm>
#include <stdexcept>

#include "api/data_table_state.h"
#include "api/record_codec.h"
#include "kestrion/type_converter.h"
#include "merovane/connector.h"

namespace merovane {

using cursor::IndexOf;
using cursor::Log;
using cursor::LogOn;
using Kestrion::TypeConverter;

namespace {

// Joins the fixed-width texts of the given 0-based columns, in the order given, and builds beside
// them the text the same columns would have with initial values. An index outside the columns or
// the buffer is skipped; a negative one becomes a huge size_t and is skipped too.
std::u16string TextOf(const DataTable& table, const DataTable::State& s,
                      const std::vector<int32_t>& columns) {
  std::u16string text, initial, part, part_initial;
  for (int32_t c : columns) {
    const size_t at = static_cast<size_t>(c);
    if (at < s.columns.size() && at < s.BufferSize()) {
      table.GetCobolString(s.columns[at], s.BufferAt(at), &part, &part_initial);
      text += part;
      initial += part_initial;
    }
  }
  // Compared before the trim below, while both texts still have their full widths. Columns that
  // all hold initial values give an empty text, which ExchangeStringToArrayList turns back into
  // initial values.
  if (text == initial) return std::u16string();
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

// The columns of key keyIndex (counted from 1) in key order. The definition numbers fields from 1
// and the column list counts from 0, so field 3 becomes index 2. Without a definition or such a
// key the list is empty.
std::vector<int32_t> KeyColumnIndexes(const DataTable::State& s, int32_t keyIndex) {
  std::vector<int32_t> out;
  const DDFKEYSET* key =
      s.ddf && keyIndex >= 1 ? s.ddf->GetDDFKeySet(static_cast<uint32_t>(keyIndex)) : nullptr;
  for (uint32_t i = 0; key && i < key->ulFieldNum; ++i) {
    out.push_back(static_cast<int32_t>(key->pKeyInfo[i].ulFieldNo) - 1);
  }
  return out;
}

// Sets a key's columns, one value each, in key order, stopping at the first status that is
// not Success; that status is also the cursor's.
QzAccess SetColumns(DataTable& table, DataTable::State& s, const std::vector<int32_t>& indexes,
                    const DataTable::Record& values) {
  QzAccess result = QzAccess::Success;
  // Reads values[i] unchecked, so callers first make sure that both lists have the same size.
  // Columns set before a failing one keep their new values, and an empty list gives Success.
  for (size_t i = 0; i < indexes.size() && result == QzAccess::Success; ++i) {
    result = table.Set(indexes[i], values[i]);
  }
  s.status = result;
  return result;
}

}  // namespace

// Both texts are cleared and then filled, so they must be two different, non-null strings. A value
// that does not hold the column's type is written as that type's initial value, and a column type
// not handled here leaves both texts empty.
void DataTable::GetCobolString(const DataTableColumn& column, const Value& value,
                               std::u16string* text, std::u16string* initial) const {
  text->clear();
  initial->clear();
  switch (column.type) {
    case ColumnType::String: {
      const std::u16string* v = value.Get<std::u16string>();
      *text += TypeConverter::StringToString(v ? *v : std::u16string(), column.length);
      *initial += TypeConverter::StringToString(u"", column.length);
      return;
    }
    case ColumnType::Numeric: {
      const Decimal* v = value.Get<Decimal>();
      *text +=
          TypeConverter::DecToCobolString(v ? *v : Decimal(), column.length, column.backDecimal);
      *initial += TypeConverter::DecToCobolString(Decimal(), column.length, column.backDecimal);
      return;
    }
    case ColumnType::Date: {
      const DateTime* v = value.Get<DateTime>();
      *text += TypeConverter::DateToString(v ? *v : DateTime());
      *initial += TypeConverter::DateToString(DateTime());
      return;
    }
    case ColumnType::Period: {
      const Period* v = value.Get<Period>();
      *text += TypeConverter::PeriodToString(v ? *v : Period::MinValue());
      *initial += TypeConverter::PeriodToString(Period::MinValue());
      // A period stored wider than its six digits takes its whole width, as splitting a text
      // gives it, with zeros after the digits as its field holds them.
      const size_t width = static_cast<size_t>(std::max(column.length, 0));
      // Only ever widens: with a column length of 8, six digits get two zeros after them, while a
      // length of 6 or less changes nothing. The initial text is widened alike, so that TextOf can
      // still find the two equal.
      if (text->size() < width) text->resize(width, u'0');
      if (initial->size() < width) initial->resize(width, u'0');
      return;
    }
    default: return;
  }
}

// Cuts a text into one value per column, walking `at` forward by each column's width. It is the
// reverse of TextOf, and a text that ends early is not an error: the columns it does not reach get
// initial values.
DataTable::Record DataTable::ExchangeStringToArrayList(const Columns& columns,
                                                       const std::u16string& text) {
  Record out;
  size_t at = 0;
  for (const DataTableColumn& column : columns) {
    size_t width = 0;
    switch (column.type) {
      case ColumnType::String:
      case ColumnType::Date:
      case ColumnType::Period: width = static_cast<size_t>(column.length); break;
      case ColumnType::Numeric:
        // Digits before and after the decimal point are counted separately, so length 5 with
        // backDecimal 2 takes seven characters.
        width = static_cast<size_t>(column.length) + static_cast<size_t>(column.backDecimal);
        break;
      // Such a column takes no characters and adds no value, so the result can be shorter than the
      // column list; SetKeyString compares the sizes for this reason.
      default: continue;
    }
    std::u16string_view rest =
        at < text.size() ? std::u16string_view(text).substr(at) : std::u16string_view();
    if (column.type == ColumnType::String) {
      // A string takes whatever is left, even less than its width, because TextOf drops trailing
      // NULs from the end of the text. Padding goes as well, so a value's own trailing spaces do
      // not survive the trip.
      std::u16string part(rest.substr(0, width));
      while (!part.empty() && (part.back() == u'\0' || part.back() == u' ')) part.pop_back();
      out.emplace_back(part);
      at += std::min(width, rest.size());
      continue;
    }
    // The other types need their whole width. With "AB123" split into a String of 4 and a Numeric
    // of 3, the string takes "AB12", the "3" left is too short, and the number becomes zero.
    bool whole = rest.size() >= width;
    std::u16string_view part = whole ? rest.substr(0, width) : std::u16string_view();
    switch (column.type) {
      case ColumnType::Numeric:
        out.emplace_back(
            whole ? TypeConverter::CobolStringToDec(part, column.length, column.backDecimal)
                  : Decimal());
        break;
      case ColumnType::Date:
        out.emplace_back(whole ? TypeConverter::StringToDate(part) : DateTime());
        break;
      default: out.emplace_back(whole ? TypeConverter::StringToPeriod(part) : Period::MinValue());
    }
    // A piece that is too short uses up the rest, so that no later column is read from its
    // leftover characters.
    at += whole ? width : rest.size();
  }
  return out;
}

// An empty result has two meanings: the key does not exist, or all its columns hold initial
// values.
std::u16string DataTable::GetKeyString(int32_t keyIndex) {
  if (LogOn()) Log(u"GetKeyString Start");
  std::u16string result;
  if (s_->ddf && keyIndex >= 1 && keyIndex <= KeyIndexCount()) {
    result = TextOf(*this, *s_, KeyColumnIndexes(*s_, keyIndex));
  }
  if (LogOn()) Log(u"GetKeyString End");
  return result;
}

std::u16string DataTable::GetFieldString(const Names& fieldNames) {
  if (LogOn()) Log(u"GetFieldString Start");
  std::vector<int32_t> columns;
  // IndexOf throws std::out_of_range for an unknown name. The names set the order of the text, and
  // a name given twice appears twice.
  for (const auto& name : fieldNames) columns.push_back(IndexOf(*s_, name));
  std::u16string result = TextOf(*this, *s_, columns);
  if (LogOn()) Log(u"GetFieldString End");
  return result;
}

// Splits the text by the key's columns and sets them through SetColumns. OutOfRange stands for a
// missing definition, a key number outside 1 to KeyIndexCount(), and a value count that does not
// match; in these cases no column is set and s_->status stays as it was.
QzAccess DataTable::SetKeyString(int32_t keyIndex, const std::u16string& text) {
  if (LogOn()) Log(u"SetKeyString Start");
  QzAccess result = QzAccess::OutOfRange;
  if (s_->ddf && keyIndex >= 1 && keyIndex <= KeyIndexCount()) {
    std::vector<int32_t> indexes = KeyColumnIndexes(*s_, keyIndex);
    std::vector<DataTableColumn> columns;
    columns.reserve(indexes.size());
    for (int32_t c : indexes) columns.push_back(s_->columns.at(static_cast<size_t>(c)));
    std::vector<Value> values = ExchangeStringToArrayList(columns, text);
    if (values.size() == indexes.size()) result = SetColumns(*this, *s_, indexes, values);
  }
  if (LogOn()) Log(u"SetKeyString End");
  return result;
}

// Like SetKeyString, but with the values already separate: exactly one per key column, in key
// order rather than column order.
QzAccess DataTable::SetByKey(int32_t keyIndex, const Record& values) {
  if (LogOn()) Log(u"SetByKey Start");
  QzAccess result = QzAccess::OutOfRange;
  if (s_->ddf && keyIndex >= 1 && keyIndex <= KeyIndexCount()) {
    std::vector<int32_t> indexes = KeyColumnIndexes(*s_, keyIndex);
    if (values.size() == indexes.size()) result = SetColumns(*this, *s_, indexes, values);
  }
  if (LogOn()) Log(u"SetByKey End");
  return result;
}

QzAccess DataTable::SetFieldString(const std::u16string& text, const Names& fieldNames) {
  if (LogOn()) Log(u"SetFieldString Start");
  std::vector<int32_t> indexes;
  std::vector<DataTableColumn> columns;
  for (const auto& name : fieldNames) {
    // All names are looked up before the first Set, so an unknown one throws while the buffer is
    // still unchanged.
    indexes.push_back(IndexOf(*s_, name));
    columns.push_back(s_->columns.at(static_cast<size_t>(indexes.back())));
  }
  std::vector<Value> values = ExchangeStringToArrayList(columns, text);
  // Stays Failed when there is nothing to set, as with an empty name list. The loop stops at the
  // first status that is not Success, and columns set before it keep their new values.
  QzAccess result = QzAccess::Failed;
  for (size_t i = 0; i < indexes.size() && i < values.size(); ++i) {
    result = Set(indexes[i], values[i]);
    if (result != QzAccess::Success) break;
  }
  if (LogOn()) Log(u"SetFieldString End");
  return result;
}

QzAccess DataTable::GetColumnInfo(int32_t columnIndex, DataTableColumn* column) {
  if (LogOn()) Log(u"GetColumnInfo Start");
  QzAccess result = QzAccess::NotFound;
  DataTableColumn blank;
  blank.type = ColumnType::String;
  // The caller's column is reset first, so after NotFound it holds a blank String column and
  // nothing from an earlier call. A null pointer is accepted, to test only whether the column
  // exists.
  if (column) *column = blank;
  if (columnIndex >= 0 && static_cast<size_t>(columnIndex) < s_->columns.size()) {
    if (column) *column = s_->columns[static_cast<size_t>(columnIndex)];
    result = QzAccess::Success;
  }
  if (LogOn()) Log(u"GetColumnInfo End");
  return result;
}

QzAccess DataTable::GetColumnInfo(const std::u16string& columnName, DataTableColumn* column) {
  if (LogOn()) Log(u"GetColumnInfo Start");
  auto found = s_->column_hash.find(columnName);
  // An unknown name is passed on as -1, which the index form answers with NotFound and a blank
  // column, where IndexOf would throw.
  QzAccess result = GetColumnInfo(found == s_->column_hash.end() ? -1 : found->second, column);
  if (LogOn()) Log(u"GetColumnInfo End");
  return result;
}

QzAccess DataTable::GetAllColumn(Columns* columns) {
  if (LogOn()) Log(u"GetAllColumn Start");
  if (columns) *columns = s_->columns;
  QzAccess result = s_->columns.empty() ? QzAccess::Failed : QzAccess::Success;
  if (LogOn()) Log(u"GetAllColumn End");
  return result;
}

QzAccess DataTable::GetKeyIndexInformation(Columns* keyColumns) {
  if (LogOn()) Log(u"GetKeyIndexInformation Start");
  QzAccess result = QzAccess::Failed;
  if (keyColumns) keyColumns->clear();
  if (s_->has_key_list) {
    if (keyColumns) *keyColumns = s_->key_columns;
    result = QzAccess::Success;
  }
  if (LogOn()) Log(u"GetKeyIndexInformation End");
  return result;
}

// The key range is checked only when a definition is held; without one the list comes back empty
// with Success.
QzAccess DataTable::GetKeyIndexInformation(int32_t keyIndex, Columns* keyColumns) {
  if (LogOn()) Log(u"GetKeyIndexInformation Start");
  QzAccess result = QzAccess::Success;
  if (keyColumns) keyColumns->clear();
  if (s_->ddf) {
    if (keyIndex < 1 || keyIndex > KeyIndexCount()) {
      result = QzAccess::OutOfRange;
    } else if (keyColumns) {
      *keyColumns = record::KeyColumns(*s_->ddf, s_->columns, static_cast<uint32_t>(keyIndex));
    }
  }
  if (LogOn()) Log(u"GetKeyIndexInformation End");
  return result;
}

// --- Descriptions, clones and queries ---

CloneTableInfo DataTable::GetTableInfo() const {
  const State& s = *s_;
  CloneTableInfo info;
  info.Mode = s.mode;
  info.DBName = s.db_name;
  info.TBName = s.table_name;
  info.ClassID = s.class_id;
  info.ZEPLQuery = s.zepl_query;
  info.TableColumnList = s.columns;
  info.TableColumnHash = s.column_hash;
  info.TableKeyList = s.key_columns;
  // Values() and Org() decode every column still waiting for its row, so the description holds
  // finished values and does not depend on the row bytes.
  info.RecordBuffer = s.Values();
  info.OrgBuffer = s.Org();
  for (uint32_t k = 1; s.ddf && k <= s.ddf->GetTotalKeyNum(); ++k) {
    Kestrion::ByteArray fields;
    const DDFKEYSET* key = s.ddf->GetDDFKeySet(k);
    for (uint32_t i = 0; key && i < key->ulFieldNum; ++i) {
      // Field numbers stay counted from 1 here, unlike in KeyColumnIndexes, and take one byte
      // each. A key set that is null still adds an empty entry, so entry k - 1 is always key k.
      fields.push_back(static_cast<uint8_t>(key->pKeyInfo[i].ulFieldNo & 0xFF));
    }
    info.KeyList.push_back(std::move(fields));
  }
  return info;
}

// Takes over names, columns, key 1's columns and both records. It sets no definition and no table
// object, and does not read info.KeyList.
void DataTable::SetTableInfo(const CloneTableInfo& info) {
  State& s = *s_;
  s.mode = info.Mode;
  s.db_name = info.DBName;
  s.table_name = info.TBName;
  s.class_id = info.ClassID;
  s.zepl_query = info.ZEPLQuery;
  s.columns = info.TableColumnList;
  s.key_columns = info.TableKeyList;
  s.has_key_list = !info.TableKeyList.empty();
  // Every value is replaced, so the Replace forms are used: columns still waiting are given up
  // instead of being decoded for nothing.
  s.ReplaceBuffer() = info.RecordBuffer;
  s.ReplaceOrg() = info.OrgBuffer;
  s.column_hash = info.TableColumnHash;
}

// The clone shares the connection, which neither cursor owns, but has its own copies of the
// columns and values, so changing one buffer leaves the other alone.
std::unique_ptr<DataTable> DataTable::CloneTable() const {
  auto clone = std::make_unique<DataTable>(s_->connection, s_->mode);
  clone->SetTableInfo(GetTableInfo());
  return clone;
}

// Compares columns, current values and the columns of each key; table names, the record as read
// and the status do not count. Differing columns end it before any value is decoded.
bool DataTable::Equals(const DataTable& other) const {
  const State& a = *s_;
  const State& b = *other.s_;
  if (a.columns != b.columns || a.Values() != b.Values()) return false;
  if (KeyIndexCount() != other.KeyIndexCount()) return false;
  // Both definitions are dereferenced here, so the loop relies on KeyIndexCount() being 0 for a
  // cursor that holds none.
  for (int32_t k = 1; k <= KeyIndexCount(); ++k) {
    if (record::KeyColumns(*a.ddf, a.columns, static_cast<uint32_t>(k)) !=
        record::KeyColumns(*b.ddf, b.columns, static_cast<uint32_t>(k))) {
      return false;
    }
  }
  return true;
}

}  // namespace merovane
