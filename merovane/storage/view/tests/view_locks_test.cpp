// Locking and changing a row through a query view while another context changes the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "random_table.h"
#include "storage/view/query_view.h"

namespace merovane {
namespace {

using random_view::CurrentId;
using random_view::MakeRow;

class ViewLocks : public random_view::RandomTableTest {
 protected:
  ViewLocks() : RandomTableTest(11) {}
  void SetUp() override {
    RandomTableTest::SetUp();
    for (int id = 1; id <= 3; ++id) Write(*table_, MakeRow(id, u"AA"), true);
  }

  // Another context renames row `id`, as another process would.
  void RenameElsewhere(int id, const std::u16string& name) {
    platform::xbase::CODE4* other_code = platform::xbase::InitTBCode4(false, true, 0);
    {
      CodeBaseTB other(other_code, path_.c_str());
      ASSERT_EQ(other.Open(ddf_.get()), kTbOk);
      for (int32_t rc = other.FindFirst(); rc == 0; rc = other.FindNext())
        if (CurrentId(other) == id) Write(other, MakeRow(id, name), false);
    }
    platform::xbase::UnInitCode4(other_code);
  }
  std::vector<int> Ids(CodeBaseTB& table) {
    std::vector<int> ids;
    for (int32_t rc = table.FindFirst(); rc == 0; rc = table.FindNext())
      ids.push_back(CurrentId(table));
    return ids;
  }
};

// A row that the view stood on but that another context has since taken out of its query is no
// longer a row of the view when its lock is granted: it is neither locked nor deleted through
// the view.
TEST_F(ViewLocks, ARowChangedOutOfTheQueryBeforeItsLockIsNotTouched) {
  view_.reset(OpenQueryView(table_.get(), path_.c_str(), u"NAME(AA)", ddf_.get()));
  ASSERT_NE(view_, nullptr);
  ASSERT_EQ(view_->FindFirst(), kTbOk);
  ASSERT_EQ(view_->FindNext(), kTbOk);
  ASSERT_EQ(CurrentId(*view_), 2);

  RenameElsewhere(2, u"BB");
  EXPECT_EQ(view_->DeleteCurrentRec(), kTbNotFound);
  EXPECT_EQ(view_->LockCurrentRecord(true), kTbNotFound);
  EXPECT_EQ(view_->UnlockCurrentRecord(true), kTbOk);
  EXPECT_EQ(Ids(*view_), (std::vector<int>{1, 3}));
  view_.reset();
  EXPECT_EQ(Ids(*table_), (std::vector<int>{1, 2, 3}));  // row 2 is still there

  // A row still in the query is locked and deleted as before.
  view_.reset(OpenQueryView(table_.get(), path_.c_str(), u"NAME(AA)", ddf_.get()));
  ASSERT_NE(view_, nullptr);
  ASSERT_EQ(view_->FindLast(), kTbOk);
  EXPECT_EQ(view_->DeleteCurrentRec(), kTbOk);
  EXPECT_EQ(Ids(*view_), (std::vector<int>{1}));
}

}  // namespace
}  // namespace merovane
