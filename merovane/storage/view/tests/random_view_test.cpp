// Seeded random queries over a table of every column kind: a view must pass exactly the rows
// that a plain predicate written here picks, in both directions of both keys, in its count and
// in what DeleteAll removes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/os/utf.h"
#include "platform/xbase/context_setup.h"
#include "random_rows.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/table/codebase_tb.h"
#include "storage/view/query_view.h"
#include "test_dir.h"

namespace merovane {
namespace {

using random_view::Condition;
using random_view::Definition;
using random_view::Predicate;
using random_view::RandomRows;
using random_view::RawRecord;
using random_view::Row;

int CurrentId(CodeBaseTB& table) {
  platform::xbase::FIELD4* field = table.GetField(1);
  return std::stoi(std::string(platform::xbase::f4ptr(field), platform::xbase::f4len(field)));
}

// The ids in the order of key k, forward or backward.
std::vector<int> Walk(CodeBaseTB& table, int32_t k, bool forward) {
  std::vector<int> ids;
  EXPECT_EQ(table.SelectKeyIndex(k), k);
  for (int32_t rc = forward ? table.FindFirst() : table.FindLast(); rc == 0;
       rc = forward ? table.FindNext() : table.FindPrev())
    ids.push_back(CurrentId(table));
  return ids;
}

class RandomView : public ::testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
    code_ = platform::xbase::InitTBCode4(false, true, 0);
    path_ = platform::os::Utf8ToUtf16(dir_ / "random.dbf");
    table_ = std::make_unique<CodeBaseTB>(code_, path_.c_str());
    ASSERT_EQ(table_->Open(ddf_.get()), kTbOk);
  }
  void TearDown() override {
    table_.reset();
    platform::xbase::UnInitCode4(code_);
  }

  std::vector<int> Filtered(int32_t k, bool forward, const Predicate& holds) {
    std::vector<int> ids;
    for (const int id : Walk(*table_, k, forward))
      if (holds(rows_[static_cast<size_t>(id - 1)])) ids.push_back(id);
    return ids;
  }

  TestDir dir_;
  std::unique_ptr<DDFFmt> ddf_ = Definition();
  platform::xbase::CODE4* code_ = nullptr;
  std::u16string path_;
  std::unique_ptr<CodeBaseTB> table_;
  std::vector<Row> rows_;
};

TEST_P(RandomView, SelectsWhatThePlainPredicateSelects) {
  RandomRows random(GetParam());
  for (int id = 1; id <= 60; ++id) {
    rows_.push_back(random.MakeRow(id));
    const std::string raw = RawRecord(rows_.back(), random.engine());
    ASSERT_EQ(table_->WriteRec(raw.data(), static_cast<uint32_t>(raw.size()), true), kTbOk);
  }
  int selective = 0;
  for (int q = 0; q < 40; ++q) {
    const Condition query = random.Query(rows_);
    SCOPED_TRACE(query.text);
    const std::u16string text = platform::os::Utf8ToUtf16(query.text);
    std::unique_ptr<CodeBaseTB> view(
        OpenQueryView(table_.get(), path_.c_str(), text.c_str(), ddf_.get()));
    ASSERT_NE(view, nullptr);
    // Both directions of both keys, against the table's own order filtered here.
    for (const int32_t k : {1, 2}) {
      for (const bool forward : {true, false}) {
        const std::vector<int> expected = Filtered(k, forward, query.holds);
        EXPECT_EQ(Walk(*view, k, forward), expected)
            << "key " << k << (forward ? " forward" : " backward");
      }
    }
    const std::vector<int> expected = Filtered(1, true, query.holds);
    uint32_t count = 0;
    ASSERT_EQ(view->GetRecordCount(&count), kTbOk);
    EXPECT_EQ(count, expected.size());
    if (!expected.empty() && expected.size() < rows_.size()) ++selective;
    EXPECT_EQ(view->DropView(), kTbOk);
  }
  EXPECT_GT(selective, 10);  // the queries are neither all-or-nothing

  // DeleteAll through a view removes its rows and no others.
  const Condition query = random.Query(rows_);
  SCOPED_TRACE(query.text);
  const std::u16string text = platform::os::Utf8ToUtf16(query.text);
  std::unique_ptr<CodeBaseTB> view(
      OpenQueryView(table_.get(), path_.c_str(), text.c_str(), ddf_.get()));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->DeleteAll(), kTbOk);
  uint32_t left = 1;
  ASSERT_EQ(view->GetRecordCount(&left), kTbOk);
  EXPECT_EQ(left, 0u);
  view.reset();
  std::vector<int> kept;
  for (const Row& row : rows_)
    if (!query.holds(row)) kept.push_back(row.id);
  EXPECT_EQ(Walk(*table_, 1, true), kept);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomView, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
}  // namespace merovane
