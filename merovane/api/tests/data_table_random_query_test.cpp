// Seeded random queries set on a cursor: its reads in both directions of both keys, its
// RecordCount and its DeleteAllRecord see exactly the rows that a plain predicate picks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "merovane/connector.h"
#include "merovane/data_table.h"
#include "merovane/database.h"
#include "platform/os/utf.h"
#include "storage/view/tests/random_rows.h"
#include "test_dir.h"

namespace merovane {
namespace {

using Kestrion::Decimal;
using random_view::Condition;
using random_view::NumberText;
using random_view::RandomRows;
using random_view::Row;

// The columns of the random rows that a cursor writes through its values: ID, NAME, AMT,
// RATE, DAY and PER. Key 1: ID; key 2: NAME and ID.
constexpr int kCursorColumns = 6;

class RandomQueryCursor : public ::testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
    ASSERT_EQ(connection_.Open(), QzAccess::Success);
    QGDataBase db(&connection_);
    db.Initialize();
    ASSERT_EQ(db.SetDDFHeader(u"RANDOM", u"RANDOM", 1, u"", u"", u""), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"ID", ColumnType::Numeric, 4, 0), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"NAME", ColumnType::String, 8), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"AMT", ColumnType::Numeric, 7, 2), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"RATE", ColumnType::Numeric, 3, 1), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"DAY", ColumnType::Date, 8, 0), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"PER", ColumnType::Period, 6), QzAccess::Success);
    ASSERT_EQ(db.SetKey({u"ID"}), QzAccess::Success);
    ASSERT_EQ(db.SetKey({u"NAME", u"ID"}), QzAccess::Success);
    ASSERT_EQ(db.WriteDDF(), QzAccess::Success);
    ASSERT_EQ(cursor_.OpenTable({}), QzAccess::Success);
  }
  void TearDown() override {
    cursor_.CloseTable();
    connection_.Close();
  }

  void Add(const Row& row) {
    cursor_.InitializeBuffer();
    ASSERT_EQ(cursor_.Set(u"ID", row.id), QzAccess::Success);
    ASSERT_EQ(cursor_.Set(u"NAME", row.name), QzAccess::Success);
    ASSERT_EQ(cursor_.Set(u"AMT", Decimal::Parse(NumberText(row.amt, 2))), QzAccess::Success);
    ASSERT_EQ(cursor_.Set(u"RATE", Decimal::Parse(NumberText(row.rate, 1))), QzAccess::Success);
    ASSERT_EQ(cursor_.Set(u"DAY", DateTime(row.day / 10000, row.day / 100 % 100, row.day % 100)),
              QzAccess::Success);
    ASSERT_EQ(cursor_.Set(u"PER", Period(row.per / 100, row.per % 100)), QzAccess::Success);
    ASSERT_EQ(cursor_.Write(), QzAccess::Success);
  }

  // The ids that reading by key k gives, forward or backward. With `keyed`, a RecordCount
  // between two reads makes each next read find its place from the buffer's key.
  std::vector<int> Ids(int32_t k, bool forward, bool keyed = false) {
    std::vector<int> ids;
    for (QzAccess r = forward ? cursor_.ReadFirst(k) : cursor_.ReadLast(k); r == QzAccess::Success;
         r = forward ? cursor_.ReadNext(k) : cursor_.ReadPrevious(k)) {
      ids.push_back(cursor_.GetInt(u"ID"));
      if (keyed) cursor_.RecordCount();
    }
    return ids;
  }

  // The table's own order of key k, kept to the rows that `query` picks.
  std::vector<int> Expected(const std::vector<int>& order, const Condition& query) const {
    std::vector<int> ids;
    for (const int id : order)
      if (query.holds(rows_[static_cast<size_t>(id - 1)])) ids.push_back(id);
    return ids;
  }

  TestDir dir_;
  QzZWConnector connection_{platform::os::Utf8ToUtf16(dir_.path())};
  DataTable cursor_{&connection_, u"BOOKS", u"RANDOM", u"RANDOM"};
  std::vector<Row> rows_;
};

TEST_P(RandomQueryCursor, SelectsWhatThePlainPredicateSelects) {
  RandomRows random(GetParam());
  for (int id = 1; id <= 40; ++id) {
    rows_.push_back(random.MakeRow(id));
    Add(rows_.back());
  }
  // The orders of the whole table, forward and backward, by key 1 and by key 2.
  std::vector<int> orders[2][2];
  for (const int32_t k : {1, 2})
    for (const bool forward : {true, false}) orders[k - 1][forward] = Ids(k, forward);
  ASSERT_EQ(orders[0][true].size(), rows_.size());

  int selective = 0;
  for (int q = 0; q < 30; ++q) {
    const Condition query = random.Query(rows_, kCursorColumns);
    SCOPED_TRACE(query.text);
    ASSERT_EQ(cursor_.SetQuery(platform::os::Utf8ToUtf16(query.text), true), QzAccess::Success);
    for (const int32_t k : {1, 2}) {
      for (const bool forward : {true, false}) {
        const std::vector<int> expected = Expected(orders[k - 1][forward], query);
        EXPECT_EQ(Ids(k, forward), expected) << "key " << k << (forward ? " forward" : " back");
        EXPECT_EQ(Ids(k, forward, true), expected)
            << "key " << k << (forward ? " forward" : " back") << ", by key";
      }
    }
    const size_t selected = Expected(orders[0][true], query).size();
    EXPECT_EQ(cursor_.RecordCount(), static_cast<int32_t>(selected));
    if (selected > 0 && selected < rows_.size()) ++selective;
    ASSERT_EQ(cursor_.ClearQuery(), QzAccess::Success);
  }
  EXPECT_GT(selective, 5);  // the queries are neither all-or-nothing

  // DeleteAllRecord under a query removes its rows and no others.
  const Condition query = random.Query(rows_, kCursorColumns);
  SCOPED_TRACE(query.text);
  ASSERT_EQ(cursor_.SetQuery(platform::os::Utf8ToUtf16(query.text), true), QzAccess::Success);
  ASSERT_EQ(cursor_.DeleteAllRecord(), QzAccess::Success);
  EXPECT_EQ(cursor_.RecordCount(), 0);
  ASSERT_EQ(cursor_.ClearQuery(), QzAccess::Success);
  std::vector<int> kept;
  for (const Row& row : rows_)
    if (!query.holds(row)) kept.push_back(row.id);
  EXPECT_EQ(Ids(1, true), kept);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomQueryCursor, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
}  // namespace merovane
