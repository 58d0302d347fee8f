// A view walking a key that holds a queried column passes over entries by their keys: what it
// yields must stay what testing each row gives, across long runs of refused entries and rows
// that another context changes between two steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "random_table.h"
#include "storage/view/query_view.h"

namespace merovane {
namespace {

using random_view::CurrentId;
using random_view::MakeRow;
using random_view::RawRecord;
using random_view::Row;

// Key 2 is NAME and ID: the key holds NAME's bytes as the row does.
class KeyScreen : public random_view::RandomTableTest {
 protected:
  KeyScreen() : RandomTableTest(7) {}
  void Append(CodeBaseTB& table, const Row& row) { Write(table, row, true); }
  void OpenView(const char16_t* query) {
    view_.reset(OpenQueryView(table_.get(), path_.c_str(), query, ddf_.get()));
    ASSERT_NE(view_, nullptr);
    ASSERT_EQ(view_->SelectKeyIndex(2), 2);
  }
  std::vector<int> Walk(bool forward) {
    std::vector<int> ids;
    for (int32_t rc = forward ? view_->FindFirst() : view_->FindLast(); rc == 0;
         rc = forward ? view_->FindNext() : view_->FindPrev())
      ids.push_back(CurrentId(*view_));
    return ids;
  }
};

TEST_F(KeyScreen, LongRunsOfRefusedKeysHideNoRow) {
  // 1,000 rows: AA below 500, AC from there, and AB on every 300th, so the rows that pass lie
  // between runs of refused entries far longer than one read passes over.
  for (int id = 1; id <= 1000; ++id)
    Append(*table_, MakeRow(id, id % 300 == 0 ? u"AB" : id < 500 ? u"AA" : u"AC"));
  OpenView(u"NAME(AB..AB)");
  EXPECT_EQ(Walk(true), (std::vector<int>{300, 600, 900}));
  EXPECT_EQ(Walk(false), (std::vector<int>{900, 600, 300}));
  uint32_t count = 0;
  ASSERT_EQ(view_->GetRecordCount(&count), kTbOk);
  EXPECT_EQ(count, 3u);

  OpenView(u"NAME(<'AB')");
  uint32_t below = 0;
  ASSERT_EQ(view_->GetRecordCount(&below), kTbOk);
  EXPECT_EQ(below, 499u - 1);  // AA, but for 300
}

TEST_F(KeyScreen, RowsChangedByAnotherContextBetweenStepsAreSeenAsTheyStand) {
  const std::u16string names[] = {u"AA", u"AB", u"AC", u"BA", u"BB"};
  for (int id = 1; id <= 5; ++id) Append(*table_, MakeRow(id, names[id - 1]));
  OpenView(u"NAME(<'B')");
  ASSERT_EQ(view_->FindFirst(), kTbOk);
  EXPECT_EQ(CurrentId(*view_), 1);

  // Another context renames row 2 so that it no longer passes, and row 4 so that it now does;
  // both move within key 2, and a third row is added that passes.
  platform::xbase::CODE4* other_code = platform::xbase::InitTBCode4(false, true, 0);
  {
    CodeBaseTB other(other_code, path_.c_str());
    ASSERT_EQ(other.Open(ddf_.get()), kTbOk);
    ASSERT_EQ(other.SelectKeyIndex(1), 1);
    for (int32_t rc = other.FindFirst(); rc == 0; rc = other.FindNext()) {
      const int id = CurrentId(other);
      if (id != 2 && id != 4) continue;
      const std::string raw = RawRecord(MakeRow(id, id == 2 ? u"BZ" : u"AD"), &random_);
      ASSERT_EQ(other.WriteRec(raw.data(), static_cast<uint32_t>(raw.size()), false), kTbOk);
    }
    Append(other, MakeRow(6, u"AE"));
  }
  platform::xbase::UnInitCode4(other_code);

  std::vector<int> rest;
  for (int32_t rc = view_->FindNext(); rc == 0; rc = view_->FindNext())
    rest.push_back(CurrentId(*view_));
  EXPECT_EQ(rest, (std::vector<int>{3, 4, 6}));
  EXPECT_EQ(Walk(false), (std::vector<int>{6, 4, 3, 1}));
}

// A step back that passes over refused entries and runs off the start leaves the view on the
// row it stood on; a seek that finds that row again, and the step after it, go on from that
// row, not from the first refused entry that the step back reached.
TEST_F(KeyScreen, ASeekAfterAStepBackOffTheStartStepsFromTheRowFound) {
  for (int id = 1; id <= 6; ++id) Append(*table_, MakeRow(id, id <= 4 ? u"AA" : u"AB"));
  OpenView(u"NAME(AB..AB)");
  ASSERT_EQ(view_->FindFirst(), kTbOk);
  EXPECT_EQ(CurrentId(*view_), 5);
  EXPECT_EQ(view_->FindPrev(), kTbNotFound);
  const std::u16string name = u"AB";
  ASSERT_EQ(view_->FindRec(reinterpret_cast<const char*>(name.data()), 4), kTbOk);
  EXPECT_EQ(CurrentId(*view_), 5);
  ASSERT_EQ(view_->FindNext(), kTbOk);
  EXPECT_EQ(CurrentId(*view_), 6);
}

}  // namespace
}  // namespace merovane
