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

CodeBaseTB* OpenQueryView(CodeBaseTB* pTable, const char16_t* pFileName, const char16_t* pQuery,
                          DDFFmt* pDDF) {
  if (pTable == nullptr || !pTable->IsOpen()) return nullptr;
  CBQRYSTMT* built = Gen_CBQRYSTMT(pQuery, pDDF, true);
  if (built == nullptr) return nullptr;
  std::unique_ptr<QueryCriteria> criteria(new (std::nothrow) QueryCriteria(built));
  if (criteria == nullptr) {
    Ex_DestroyQRYSTMT(&built);
    return nullptr;
  }
  std::unique_ptr<CodeBaseTB> view(new (std::nothrow) CodeBaseTB(pTable->GetCODE4(), pFileName));
  if (view == nullptr || view->OpenView(pTable, criteria.get()) != kTbOk) return nullptr;
  static_cast<void>(criteria.release());  // the view's from now on
  return view.release();
}

}  // namespace merovane
