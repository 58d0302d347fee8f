// Locking and changing a row through a query view while another context changes the table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/os/utf.h"
#include "platform/xbase/context_setup.h"
#include "random_rows.h"
#include "storage/table/codebase_tb.h"
#include "storage/view/query_view.h"
#include "test_dir.h"

namespace merovane {
namespace {

using random_view::Definition;
using random_view::RawRecord;
using random_view::Row;

int CurrentId(CodeBaseTB& table) {
  platform::xbase::FIELD4* field = table.GetField(1);
  return std::stoi(std::string(platform::xbase::f4ptr(field), platform::xbase::f4len(field)));
}

Row MakeRow(int id, const std::u16string& name) {
  return Row{id, name, 100, 10, 20240101, 202401, 1200, 202401011200};
}

class ViewLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    code_ = platform::xbase::InitTBCode4(false, true, 0);
    table_ = std::make_unique<CodeBaseTB>(code_, path_.c_str());
    ASSERT_EQ(table_->Open(ddf_.get()), kTbOk);
    for (int id = 1; id <= 3; ++id) Write(*table_, MakeRow(id, u"AA"), true);
  }
  void TearDown() override {
    view_.reset();
    table_.reset();
    platform::xbase::UnInitCode4(code_);
  }

  void Write(CodeBaseTB& table, const Row& row, bool append) {
    const std::string raw = RawRecord(row, &random_);
    ASSERT_EQ(table.WriteRec(raw.data(), static_cast<uint32_t>(raw.size()), append), kTbOk);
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

  TestDir dir_;
  std::unique_ptr<DDFFmt> ddf_ = Definition();
  std::u16string path_ = platform::os::Utf8ToUtf16(dir_ / "locks.dbf");
  platform::xbase::CODE4* code_ = nullptr;
  std::unique_ptr<CodeBaseTB> table_;
  std::unique_ptr<CodeBaseTB> view_;
  std::mt19937 random_{11};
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
