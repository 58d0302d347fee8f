// Opening and dropping query views over a table object.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/os/utf.h"
#include "platform/xbase/context_setup.h"
#include "storage/table/codebase_tb.h"
#include "storage/view/query_view.h"
#include "storage/view/tests/view_fixture.h"
#include "test_dir.h"

namespace merovane {
namespace {

// The fixture gives a test a fresh context, a definition and a table object that is not yet open;
// the test opens the table and then views over it. The tests check when a view may be opened, that
// it drops once, and that it fails cleanly after its table closes. Views live in local pointers,
// so they go before TearDown releases the table.
class QueryViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillDefinition(&ddf_);
    code_ = platform::xbase::InitTBCode4(false, true, 0);
    table_ = std::make_unique<CodeBaseTB>(code_, path_.c_str());
  }
  void TearDown() override {
    // The table was built on this context, so it must go before the context does.
    table_.reset();
    platform::xbase::UnInitCode4(code_);
  }
  CodeBaseTB* Open(const char16_t* query) {
    return OpenQueryView(table_.get(), path_.c_str(), query, &ddf_);
  }

  // Declared before path_, whose initializer reads it; members are initialized in order of
  // declaration.
  TestDir dir_;
  std::u16string path_ = platform::os::Utf8ToUtf16(dir_ / "view.dbf");
  DDFFmt ddf_;
  platform::xbase::CODE4* code_ = nullptr;
  std::unique_ptr<CodeBaseTB> table_;
};

TEST_F(QueryViewTest, OpensOnlyOverAnOpenTableWithAQueryThatParses) {
  EXPECT_EQ(Open(u"NAME(a)"), nullptr);  // the table is not open
  ASSERT_EQ(table_->Open(&ddf_), kTbOk);
  EXPECT_EQ(Open(u"NAME(a"), nullptr);
  EXPECT_EQ(OpenQueryView(nullptr, path_.c_str(), u"NAME(a)", &ddf_), nullptr);

  std::unique_ptr<CodeBaseTB> view(Open(u"NAME(a)"));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->IsView());
  EXPECT_EQ(view->GetColumnCount(), table_->GetColumnCount());
  EXPECT_EQ(view->DropView(), kTbOk);  // frees the criteria
  EXPECT_EQ(view->DropView(), kTbFail);
}

TEST_F(QueryViewTest, AViewLetsGoWhenItsTableCloses) {
  ASSERT_EQ(table_->Open(&ddf_), kTbOk);
  std::unique_ptr<CodeBaseTB> view(Open(u"AMT(>0)"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(table_->Close(false), kTbOk);
  uint32_t count = 7;
  EXPECT_NE(view->GetRecordCount(&count), kTbOk);
  view.reset();  // the criteria go with the view
}

}  // namespace
}  // namespace merovane
