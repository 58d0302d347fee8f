#include "api/database_rows.h"

#include "storage/catalogue/codebase_db.h"
#include "storage/table/codebase_tb.h"
#include "storage/table/engine_layout.h"

namespace merovane::api {
namespace {

using AbstractConnector::DBConnection::ColumnType;
using AbstractConnector::DBConnection::DataTableColumn;
using AbstractConnector::DBConnection::DDFStruct;
namespace cf = catalogue_field;

constexpr int32_t kMaxNumberWidth = 20;

int32_t ColumnPlace(const DDFStruct& ddf, const std::u16string& name) {
  for (size_t i = 0; i < ddf.ColumnList.size(); ++i) {
    if (ddf.ColumnList[i].columnName == name) return static_cast<int32_t>(i + 1);
  }
  return -1;
}

struct KeyLists {
  std::vector<int32_t> cols, starts, lengths;
};

// Each key column's place, start (the first column starts at 1, each next one after the
// previous one's width) and width.
KeyLists KeyListsOf(const DDFStruct& ddf, size_t place) {
  std::vector<int32_t> start_of(ddf.ColumnList.size() + 1, 0),
      width_of(ddf.ColumnList.size() + 1, 0);
  int32_t start = 1;
  for (size_t i = 0; i < ddf.ColumnList.size(); ++i) {
    ColumnRow row{};
    ColumnRowOf(ddf.ColumnList[i], &row);
    start_of[i + 1] = start;
    width_of[i + 1] = row.width;
    start += row.width;
  }
  KeyLists lists;
  for (const std::u16string& name : ddf.KeyList[place]) {
    int32_t column = ColumnPlace(ddf, name);
    lists.cols.push_back(column);
    lists.starts.push_back(column > 0 ? start_of[static_cast<size_t>(column)] : 0);
    lists.lengths.push_back(column > 0 ? width_of[static_cast<size_t>(column)] : 0);
  }
  return lists;
}

std::span<const uint8_t> DescriptionAt(const DDFStruct& ddf, size_t place) {
  if (place >= ddf.ColumnDescription.size()) return {};
  return ddf.ColumnDescription[place];
}

}  // namespace

bool ColumnRowOf(const DataTableColumn& c, ColumnRow* row) {
  const int32_t length = c.length, back = c.backDecimal;
  // Longer, the column would be written and its definition never read back.
  const bool readable = length <= static_cast<int32_t>(kMaxColumnLength);
  switch (c.type) {
    case ColumnType::String:
      *row = {12, length, length, length, 0, length};
      return length > 0 && readable;
    case ColumnType::Numeric:
      // Each part within the field first, so that the sums below cannot overflow.
      if (length <= 0 || length > kMaxNumberWidth || back < 0 || back > kMaxNumberWidth) {
        *row = {};
        return false;
      }
      *row = {18,           length + 1 + (back > 0 ? back + 1 : 0), length + back, length, back,
              length + back};
      // The table keeps a number, with its sign and point, in a field of at most 20
      // characters: a wider column would be written and no table of it ever made.
      return row->actual_len <= kMaxNumberWidth;
    case ColumnType::Date:
      if (back < 0 || back > 9) {
        *row = {};
        return false;
      }
      *row = {16, 8 + back, 8 + back, 8, back, 8 + back};
      return true;
    case ColumnType::Period: *row = {15, 6, 6, 6, 0, 6}; return true;
    case ColumnType::Binary:
      *row = {27, length, length / 2 + length % 2, length, 0, length / 2 + length % 2};
      return length > 0 && readable;
    default: return false;
  }
}

namespace {

// The catalogue gives a class ID back without its trailing blanks and tabs, and finds it by the
// ID padded with blanks: one of blanks only, or whose trailing run holds a tab, would be listed
// as a class ID that finds nothing, and every walk and export would stop there.
bool ReadsBack(std::u16string_view class_id) {
  const size_t blanks = class_id.find_last_not_of(u' ');
  return blanks != std::u16string_view::npos && class_id[blanks] != u'\t';
}

}  // namespace

const char* WriteProblem(const DDFStruct& ddf) {
  if (!IsClassIDText(ddf.ClassID) || !ReadsBack(ddf.ClassID)) return "class ID";
  if (ddf.ColumnList.empty()) return "no column";
  if (ddf.KeyList.empty()) return "no key";
  // Every row is built once here: a setter refuses what its field cannot hold.
  CatalogueRow header(CatalogueTable::kYelt);
  if (!header.SetText(cf::kRecordID, ddf.ClassID) || !header.SetText(cf::kTableID, ddf.TableID) ||
      !header.SetText(cf::kBuild, ddf.Build) || !header.SetNumber(cf::kVersion, ddf.Version) ||
      !header.SetText(cf::kRemark, ddf.Remarks) ||
      !header.SetText(cf::kHeaderDspt, ddf.FileDescription)) {
    return "header text too long";
  }
  for (size_t i = 0; i < ddf.ColumnList.size(); ++i) {
    const DataTableColumn& c = ddf.ColumnList[i];
    ColumnRow r{};
    // The catalogue keeps names without trailing blanks: "A " would read back as "A", and
    // beside a column "A" make a definition with one name twice.
    if (c.columnName.empty() || c.columnName.find(u'\0') != std::u16string::npos ||
        c.columnName.back() == u' ' || c.columnName.back() == u'\t') {
      return "column name";
    }
    if (ColumnPlace(ddf, c.columnName) != static_cast<int32_t>(i + 1)) return "column twice";
    if (!ColumnRowOf(c, &r)) return "column type or length";
    CatalogueRow row(CatalogueTable::kYeltDdf);
    if (!row.SetText(cf::kColName, c.columnName)) return "column name too long";
    if (!row.SetBytes(cf::kColDspt, DescriptionAt(ddf, i))) return "description too long";
  }
  for (size_t k = 0; k < ddf.KeyList.size(); ++k) {
    if (ddf.KeyList[k].empty()) return "empty key";
    for (const std::u16string& name : ddf.KeyList[k]) {
      if (ColumnPlace(ddf, name) < 0) return "key names no column";
    }
    KeyLists lists = KeyListsOf(ddf, k);
    // A key longer than the index holds: no table of the class would ever open.
    uint64_t key_bytes = 0;
    for (size_t part = 0; part < lists.cols.size(); ++part) {
      ColumnRow column{};
      ColumnRowOf(ddf.ColumnList[static_cast<size_t>(lists.cols[part] - 1)], &column);
      key_bytes += engine_layout::KeyPartBytes(static_cast<uint32_t>(column.col_type),
                                               static_cast<uint32_t>(lists.lengths[part]));
    }
    if (key_bytes > kMaxKeyBytes) return "key too long";
    CatalogueRow row(CatalogueTable::kYeltKey);
    if (!row.SetList(cf::kKeyCols, lists.cols) || !row.SetList(cf::kStartPos, lists.starts) ||
        !row.SetList(cf::kContLen, lists.lengths)) {
      return "key list too long";
    }
  }
  return nullptr;
}

CatalogueRow HeaderRow(const DDFStruct& ddf) {
  CatalogueRow row(CatalogueTable::kYelt);
  row.SetText(cf::kRecordID, ddf.ClassID);
  row.SetText(cf::kTableID, ddf.TableID);
  row.SetText(cf::kBuild, ddf.Build);
  row.SetNumber(cf::kVersion, ddf.Version);
  row.SetText(cf::kRemark, ddf.Remarks);
  row.SetText(cf::kHeaderDspt, ddf.FileDescription);
  row.SetNumber(cf::kUsingCnt, 0);
  return row;
}

CatalogueRow ColumnRowOfPlace(const DDFStruct& ddf, size_t place) {
  const DataTableColumn& c = ddf.ColumnList[place];
  ColumnRow r{};
  ColumnRowOf(c, &r);
  CatalogueRow row(CatalogueTable::kYeltDdf);
  row.SetText(cf::kRecordID, ddf.ClassID);
  row.SetNumber(cf::kFieldNo, static_cast<int64_t>(place + 1));
  row.SetText(cf::kColName, c.columnName);
  row.SetNumber(cf::kColType, r.col_type);
  row.SetNumber(cf::kActualLen, r.actual_len);
  row.SetNumber(cf::kStoreLen, r.store_len);
  row.SetNumber(cf::kFrontDec, r.front_dec);
  row.SetNumber(cf::kBackDec, r.back_dec);
  std::span<const uint8_t> description = DescriptionAt(ddf, place);
  row.SetBytes(cf::kColDspt, description);
  row.SetNumber(cf::kColDsptLen, static_cast<int64_t>(description.size()));
  return row;
}

CatalogueRow KeyRowOfPlace(const DDFStruct& ddf, size_t place) {
  KeyLists lists = KeyListsOf(ddf, place);
  CatalogueRow row(CatalogueTable::kYeltKey);
  row.SetText(cf::kRecordID, ddf.ClassID);
  row.SetNumber(cf::kKeyNo, static_cast<int64_t>(place + 1));
  row.SetList(cf::kKeyCols, lists.cols);
  row.SetList(cf::kStartPos, lists.starts);
  row.SetList(cf::kContLen, lists.lengths);
  return row;
}

std::vector<PendingRow> DefinitionRows(const DDFStruct& ddf) {
  std::vector<PendingRow> rows;
  const auto add = [&](int32_t part, const CatalogueRow& row) {
    rows.push_back({part, std::string(row.data(), row.size())});
  };
  add(kPartHeader, HeaderRow(ddf));
  for (size_t i = 0; i < ddf.ColumnList.size(); ++i) add(kPartBody, ColumnRowOfPlace(ddf, i));
  for (size_t k = 0; k < ddf.KeyList.size(); ++k) add(kPartKey, KeyRowOfPlace(ddf, k));
  return rows;
}

}  // namespace merovane::api
