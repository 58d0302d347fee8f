#include "api/ddf_struct.h"

#include "storage/definition/mode_type.h"

namespace merovane {

namespace dbc = AbstractConnector::DBConnection;

namespace {

std::u16string Copy(const char16_t* text) { return text ? std::u16string(text) : u""; }

}  // namespace

bool ColumnOfField(const DDFFIELD& f, bool encryptedColumns, dbc::DataTableColumn* column) {
  column->columnName = Copy(f.ColID);
  column->encrypted = (f.ModeType & kModeEncrypted) != 0;
  if (column->encrypted && !encryptedColumns) return false;
  const uint32_t mode = f.ModeType & ~kModeEncrypted;
  if (mode == kModeText) {
    column->type = dbc::ColumnType::String;
    column->length = static_cast<int32_t>(f.ActLen);
  } else if (mode == kModePeriod) {
    column->type = dbc::ColumnType::Period;
    column->length = static_cast<int32_t>(f.StorLen);
  } else if (mode == kModeDate) {
    column->type = dbc::ColumnType::Date;
    column->length = 8;
    column->backDecimal = static_cast<int32_t>(f.BackDec);
  } else if (IsNumericMode(mode)) {
    column->type = dbc::ColumnType::Numeric;
    column->length = static_cast<int32_t>(f.TxtLen);
    column->backDecimal = static_cast<int32_t>(f.BackDec);
  } else if (mode == kModeBinary) {
    column->type = dbc::ColumnType::Binary;
    column->length = static_cast<int32_t>(f.ActLen);
  } else {
    return false;
  }
  return true;
}

bool ConvertDDFStruct(const DDFFmt& ddf, const std::u16string& classId, bool encryptedColumns,
                      dbc::DDFStruct* record) {
  *record = dbc::DDFStruct();
  record->ClassID = classId;
  record->TableID = Copy(ddf.GetTabID());
  record->Version = static_cast<int32_t>(ddf.GetDDFVersion());
  record->Build = Copy(ddf.GetBuild());
  record->FileDescription = Copy(ddf.GetDescription());
  record->Remarks = Copy(ddf.GetRemark());
  for (uint32_t i = 1; i <= ddf.GetTotalFieldNum(); ++i) {
    const DDFFIELD* f = ddf.GetDDFField(i);
    dbc::DataTableColumn column;
    if (f == nullptr || !ColumnOfField(*f, encryptedColumns, &column)) {
      *record = dbc::DDFStruct();
      return false;
    }
    record->ColumnList.push_back(std::move(column));
    record->ColumnDescription.emplace_back(f->pDesp, f->pDesp + (f->pDesp ? f->ulDespLen : 0));
  }
  if (record->ColumnList.empty()) return true;
  for (uint32_t k = 1; k <= ddf.GetTotalKeyNum(); ++k) {
    const DDFKEYSET* key = ddf.GetDDFKeySet(k);
    std::vector<std::u16string> names;
    for (uint32_t i = 0; key && i < key->ulFieldNum; ++i) {
      const uint32_t field = key->pKeyInfo[i].ulFieldNo;
      if (field < 1 || field > record->ColumnList.size()) break;
      names.push_back(record->ColumnList[field - 1].columnName);
    }
    record->KeyList.push_back(std::move(names));
  }
  return true;
}

}  // namespace merovane
