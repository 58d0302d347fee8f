// Views: a second table object that borrows an open table and filters it through criteria.
#include "storage/table/codebase_tb.h"

namespace merovane {

using namespace platform::xbase;

int32_t CodeBaseTB::OpenView(CodeBaseTB* pViewed, RowCriteria* pCriteria) {
  if (open_ || view_ || pViewed == nullptr || pViewed == this || pViewed->code_ == nullptr ||
      pViewed->data_ == nullptr || pCriteria == nullptr)
    return kTbFail;
  view_ = true;
  code_ = pViewed->code_;
  criteria_ = pCriteria;
  viewed_ = pViewed;
  pViewed->views_.push_back(this);
  // The shared handle keeps its selected key and its current row.
  return TakeHandles(pViewed->data_);
}

int32_t CodeBaseTB::DropView() {
  if (!view_) return kTbFail;
  FreeMem();
  delete criteria_;
  criteria_ = nullptr;
  view_ = false;
  return kTbOk;
}

bool CodeBaseTB::MatchCriteria(RowCriteria* pCriteria) {
  return pCriteria == nullptr || pCriteria->Matches(*this);
}

bool CodeBaseTB::Passes() { return !view_ || MatchCriteria(criteria_); }

int CodeBaseTB::Step(int direction) {
  const KeyScreen* screen =
      view_ && criteria_ != nullptr ? criteria_->ScreenFor(*this, d4tagSelected(data_)) : nullptr;
  return d4skipScreened(data_, direction, screen);
}

}  // namespace merovane
