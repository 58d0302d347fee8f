/*
 * Opens a view that passes only the rows a query selects, and answers its questions about rows and
 * index keys. Matches runs the whole row test, while ScreenFor finds which criteria columns can be
 * read straight from a tag's keys and returns a screen that calls AcceptsKey. A key that passes
 * has been tested on those columns only, so the row test is still needed.
 */
#include "storage/view/query_view.h"

#include <memory>
#include <new>

#include "storage/view/row_test.h"

namespace merovane {
namespace {

platform::xbase::FIELD4* FieldOfTable(const void* owner, uint32_t field_no) {
  return static_cast<const CodeBaseTB*>(owner)->GetField(field_no);
}

}  // namespace

bool QueryCriteria::Matches(CodeBaseTB& table) {
  return MatchCriteriaRow(criteria_, &FieldOfTable, &table);
}

const platform::xbase::KeyScreen* QueryCriteria::ScreenFor(CodeBaseTB& table,
                                                           platform::xbase::TAG4* tag) {
  if (tag == nullptr || criteria_ == nullptr) return nullptr;
  // Repeated steps in one tag reuse the list; it is rebuilt only when another tag is asked for.
  if (tag != screened_tag_) {
    screened_tag_ = tag;
    key_columns_.clear();
    for (uint16_t i = 0; i < criteria_->usColCount; ++i) {
      const CBQRYINFO& info = criteria_->pQryInfo[i];
      platform::xbase::FIELD4* field = table.GetField(static_cast<uint32_t>(info.usColIndex) + 1);
      const int offset = platform::xbase::t4fieldOffset(tag, field);
      // A negative offset leaves the column to the row test alone.
      if (offset >= 0)
        key_columns_.push_back(
            {&info, static_cast<uint32_t>(offset), platform::xbase::f4len(field)});
    }
  }
  // With no column to test on the key, the step runs unscreened.
  return key_columns_.empty() ? nullptr : &screen_;
}

bool QueryCriteria::AcceptsKey(const void* owner, const uint8_t* key) {
  for (const KeyColumn& column : static_cast<const QueryCriteria*>(owner)->key_columns_) {
    if (!ColumnHoldsOn(*column.info, reinterpret_cast<const char*>(key) + column.offset,
                       column.length))
      return false;
  }
  return true;
}

CodeBaseTB* OpenQueryView(CodeBaseTB* pTable, const char16_t* pFileName, const char16_t* pQuery,
                          DDFFmt* pDDF) {
  if (pTable == nullptr || !pTable->IsOpen()) return nullptr;
  CBQRYSTMT* built = Gen_CBQRYSTMT(pQuery, pDDF, true);
  if (built == nullptr) return nullptr;
  std::unique_ptr<QueryCriteria> criteria(new (std::nothrow) QueryCriteria(built));
  if (criteria == nullptr) {
    // The criteria object was never constructed, so the statement still belongs to this function.
    Ex_DestroyQRYSTMT(&built);
    return nullptr;
  }
  std::unique_ptr<CodeBaseTB> view(new (std::nothrow) CodeBaseTB(pTable->GetCODE4(), pFileName));
  if (view == nullptr || view->OpenView(pTable, criteria.get()) != kTbOk) return nullptr;
  // Released only once OpenView has succeeded; DropView deletes the criteria.
  static_cast<void>(criteria.release());  // the view's from now on
  return view.release();
}

}  // namespace merovane
