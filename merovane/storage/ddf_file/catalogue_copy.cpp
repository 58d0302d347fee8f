#include "storage/ddf_file/catalogue_copy.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/os/file.h"
#include "platform/os/path.h"
#include "platform/xbase/context_setup.h"
#include "platform/xbase/engine.h"
#include "storage/catalogue/catalogue_internal.h"
#include "storage/catalogue/catalogue_layouts.h"
#include "storage/table/codebase_tb.h"

namespace merovane {
namespace {

namespace cf = catalogue_field;

constexpr CatalogueTable kDefinitionTables[] = {CatalogueTable::kYelt,
                                                CatalogueTable::kYeltHeaderDetail,
                                                CatalogueTable::kYeltDdf, CatalogueTable::kYeltKey};

size_t Slot(CatalogueTable table) {
  switch (table) {
    case CatalogueTable::kYelt: return 0;
    case CatalogueTable::kYeltHeaderDetail: return 1;
    case CatalogueTable::kYeltDdf: return 2;
    default: return 3;
  }
}

std::u16string_view Text(const char16_t* text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

// Raw bytes cut to what the field holds, with the count stored.
bool SetRaw(CatalogueRow* row, uint32_t field, uint32_t length_field, const uint8_t* bytes,
            uint32_t length, uint32_t limit) {
  const uint32_t stored = std::min(length, limit);
  return row->SetBytes(field, std::span<const uint8_t>(bytes, bytes == nullptr ? 0 : stored)) &&
         row->SetNumber(length_field, stored);
}

// Every row of one definition; false when one of its values does not fit.
bool RowsOf(const DDFFmt& ddf, std::vector<CatalogueRow>* rows) {
  const std::u16string_view class_id = Text(ddf.GetRecID());
  CatalogueRow header(CatalogueTable::kYelt);
  bool fits = header.SetText(cf::kRecordID, class_id) &&
              header.SetText(cf::kTableID, Text(ddf.GetTabID())) &&
              header.SetText(cf::kBuild, Text(ddf.GetBuild())) &&
              header.SetNumber(cf::kVersion, ddf.GetDDFVersion()) &&
              header.SetText(cf::kRemark, Text(ddf.GetRemark())) &&
              header.SetText(cf::kHeaderDspt, Text(ddf.GetDescription())) &&
              header.SetNumber(cf::kUsingCnt, 0);
  rows->push_back(std::move(header));
  // A tag is a reserved item's key: of two items of one tag the first stays, as the table
  // would keep it.
  std::set<uint32_t> tags;
  for (const RESERVFIELD* item = ddf.GetReservList(); fits && item; item = item->pNext) {
    if (!tags.insert(item->DataID).second) continue;
    CatalogueRow row(CatalogueTable::kYeltHeaderDetail);
    fits = row.SetText(cf::kRecordID, class_id) && row.SetNumber(cf::kFieldID, item->DataID) &&
           SetRaw(&row, cf::kValue, cf::kValueLen, item->pData, item->ulLen, kMaxReservedItem);
    rows->push_back(std::move(row));
  }
  for (uint32_t number = 1; fits && number <= ddf.GetTotalFieldNum(); ++number) {
    const DDFFIELD* field = ddf.GetDDFField(number);
    if (field == nullptr) continue;
    CatalogueRow row(CatalogueTable::kYeltDdf);
    fits = row.SetText(cf::kRecordID, class_id) && row.SetNumber(cf::kFieldNo, number) &&
           row.SetText(cf::kColName, Text(field->ColID)) &&
           row.SetNumber(cf::kActualLen, field->ActLen) &&
           row.SetNumber(cf::kStoreLen, field->StorLen) &&
           row.SetNumber(cf::kFrontDec, field->TxtLen) &&
           row.SetNumber(cf::kBackDec, field->BackDec) &&
           SetRaw(&row, cf::kColDspt, cf::kColDsptLen, field->pDesp, field->ulDespLen,
                  kMaxColumnDescription);
    // A type too wide for Col_Type keeps its 0, which names no type.
    if (field->ModeType <= kMaxColType) row.SetNumber(cf::kColType, field->ModeType);
    rows->push_back(std::move(row));
  }
  for (uint32_t number = 1; fits && number <= ddf.GetTotalKeyNum(); ++number) {
    const DDFKEYSET* key_set = ddf.GetDDFKeySet(number);
    if (key_set == nullptr) continue;
    CatalogueRow row(CatalogueTable::kYeltKey);
    fits = row.SetText(cf::kRecordID, class_id) && row.SetNumber(cf::kKeyNo, number);
    if (key_set->ulFieldNum > 0 && key_set->pKeyInfo != nullptr) {
      // The numbers as the definition stream carries them.
      std::vector<int32_t> columns, starts, lengths;
      for (uint32_t i = 0; i < key_set->ulFieldNum; ++i) {
        const DDFKEYSETINFO& entry = key_set->pKeyInfo[i];
        columns.push_back(static_cast<int32_t>(entry.ulFieldNo));
        starts.push_back(static_cast<int32_t>(entry.pField ? entry.ulStorStart : entry.StartPos));
        lengths.push_back(static_cast<int32_t>(entry.pField ? entry.StorLen : entry.ContLen));
      }
      fits = fits && row.SetList(cf::kKeyCols, columns) && row.SetList(cf::kStartPos, starts) &&
             row.SetList(cf::kContLen, lengths);
    }
    rows->push_back(std::move(row));
  }
  return fits;
}

// The four tables, opened (or created) in one context of their own, closed on every path.
class DefinitionTables {
 public:
  explicit DefinitionTables(const char16_t* engine)
      : code_(platform::xbase::InitDBCode4(false, false, 4096)) {
    const std::u16string master = std::u16string(engine) + u"\\master";
    platform::os::MakeDirectories(platform::os::NativePath(master));
    open_ = true;
    for (const CatalogueTable table : kDefinitionTables) {
      layouts_[Slot(table)].reset(CreateCatalogueDDF(table));
      const std::u16string path = master + u"\\" + CatalogueTableName(table);
      tables_[Slot(table)] = std::make_unique<CodeBaseTB>(code_, path.c_str());
      if (open_ && tables_[Slot(table)]->Open(layouts_[Slot(table)].get()) != kTbOk) {
        open_ = false;
      }
    }
  }
  ~DefinitionTables() {
    for (auto& table : tables_) {
      if (table != nullptr && table->IsOpen()) table->Close(false);
      table.reset();
    }
    platform::xbase::UnInitCode4(code_);
  }
  DefinitionTables(const DefinitionTables&) = delete;
  DefinitionTables& operator=(const DefinitionTables&) = delete;

  bool open() const { return open_; }
  CodeBaseTB& operator[](CatalogueTable table) { return *tables_[Slot(table)]; }

 private:
  platform::xbase::CODE4* code_;
  std::unique_ptr<DDFFmt> layouts_[4];
  std::unique_ptr<CodeBaseTB> tables_[4];
  bool open_ = false;
};

// The rows of each of `classes` that has no header in YELT; false when a seek or write fails.
bool RemoveHeadlessRows(DefinitionTables& tables, const std::set<std::u16string>& classes) {
  using catalogue::DeleteRowsOfClass;
  platform::xbase::DATA4* headers = tables[CatalogueTable::kYelt].GetDATA4();
  for (const std::u16string& class_id : classes) {
    bool headed = false;
    if (catalogue::HasRowsOfClass(headers, kKeyYelt, class_id, &headed) != 0) return false;
    if (headed) continue;
    if (DeleteRowsOfClass(tables[CatalogueTable::kYeltHeaderDetail].GetDATA4(),
                          kKeyYeltHeaderDetail, class_id) != 0 ||
        DeleteRowsOfClass(tables[CatalogueTable::kYeltDdf].GetDATA4(), kKeyYeltDdf, class_id) !=
            0 ||
        DeleteRowsOfClass(tables[CatalogueTable::kYeltKey].GetDATA4(), kKeyYeltKey, class_id) != 0)
      return false;
  }
  return true;
}

}  // namespace

bool CopyToCatalogue(const char16_t* pEngineDir, std::span<const DDFFmt* const> definitions,
                     bool bUpdateOnly, const std::function<bool()>& before_writing) {
  if (pEngineDir == nullptr) return false;
  // Every row is made, and a row the tables would refuse as a twin is left out, before the
  // first write: a refusal half-way would leave some tables replaced and the rest not.
  std::vector<CatalogueRow> rows;
  std::set<std::u16string> classes;
  for (const DDFFmt* ddf : definitions) {
    // The catalogue keys a class by its ID padded with blanks, so IDs that differ in trailing
    // blanks alone are one class: the first stays, as of twin class IDs in a file.
    std::u16string class_id(Text(ddf->GetRecID()));
    while (!class_id.empty() && class_id.back() == u' ') class_id.pop_back();
    if (!classes.insert(std::move(class_id)).second) continue;
    if (!RowsOf(*ddf, &rows)) return false;
  }
  DefinitionTables tables(pEngineDir);
  if (!tables.open()) return false;
  // Readers of a definition lock its YELT header row first. Holding all of YELT while the
  // detail tables change, and changing YELT last (its deletion and appends release the lock),
  // no reader sees a header without its details, nor old details under a header.
  CodeBaseTB& header = tables[CatalogueTable::kYelt];
  if (platform::xbase::d4lockAll(header.GetDATA4()) != 0) return false;
  if (before_writing && !before_writing()) {
    platform::xbase::d4unlock(header.GetDATA4());
    return false;
  }
  // An update keeps the classes the catalogue has. A class without its header has none: its
  // deletion stopped half-way, and left column and key rows that nobody holds while YELT is held
  // whole. They go, or the class would come back with them beside the file's rows.
  if (bUpdateOnly && !RemoveHeadlessRows(tables, classes)) {
    platform::xbase::d4unlock(header.GetDATA4());
    return false;
  }
  const auto write = [&](CatalogueTable table) {
    if (!bUpdateOnly && tables[table].DeleteAll() != kTbOk) return false;
    for (const CatalogueRow& row : rows) {
      if (row.table() != table) continue;
      const int32_t result = tables[table].WriteRec(row.data(), row.size(), true);
      // An update keeps the rows the catalogue has already.
      if (result != kTbOk && !(bUpdateOnly && result == kTbDuplicate)) return false;
    }
    return true;
  };
  for (const CatalogueTable table : {CatalogueTable::kYeltHeaderDetail, CatalogueTable::kYeltDdf,
                                     CatalogueTable::kYeltKey, CatalogueTable::kYelt}) {
    if (!write(table)) {
      platform::xbase::d4unlock(header.GetDATA4());
      return false;
    }
  }
  platform::xbase::d4unlock(header.GetDATA4());
  return true;
}

}  // namespace merovane
