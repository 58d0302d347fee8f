// A cursor narrowed by a query, its copies into memory and its table description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "merovane/connector.h"
#include "merovane/data_table.h"
#include "merovane/database.h"
#include "platform/os/utf.h"
#include "test_dir.h"

namespace merovane {
namespace {

using Kestrion::Decimal;

// ID number(4, 0) and NAME text(8), key 1 on ID; AMT number(5, 2), key 2 on AMT and ID;
// DAY date, PER period.
class QueryCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(connection_.Open(), QzAccess::Success);
    QGDataBase db(&connection_);
    db.Initialize();
    ASSERT_EQ(db.SetDDFHeader(u"LEDGER", u"LEDGER", 1, u"", u"", u""), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"ID", ColumnType::Numeric, 4, 0), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"NAME", ColumnType::String, 8), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"AMT", ColumnType::Numeric, 5, 2), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"DAY", ColumnType::Date, 8, 0), QzAccess::Success);
    ASSERT_EQ(db.AddColumn(u"PER", ColumnType::Period, 6), QzAccess::Success);
    ASSERT_EQ(db.SetKey({u"ID"}), QzAccess::Success);
    ASSERT_EQ(db.SetKey({u"AMT", u"ID"}), QzAccess::Success);
    ASSERT_EQ(db.WriteDDF(), QzAccess::Success);
    ASSERT_EQ(cursor_.OpenTable({}), QzAccess::Success);
  }
  void TearDown() override {
    cursor_.CloseTable();
    connection_.Close();
  }

  void Add(int id, const char16_t* name, const char* amt) {
    cursor_.InitializeBuffer();
    ASSERT_EQ(cursor_.Set(u"ID", id), QzAccess::Success);
    ASSERT_EQ(cursor_.Set(u"NAME", name), QzAccess::Success);
    ASSERT_EQ(cursor_.Set(u"AMT", Decimal::Parse(amt)), QzAccess::Success);
    ASSERT_EQ(cursor_.Set(u"DAY", DateTime(2024, 3, id + 1)), QzAccess::Success);
    ASSERT_EQ(cursor_.Set(u"PER", Period(2024, id + 1)), QzAccess::Success);
    ASSERT_EQ(cursor_.Write(), QzAccess::Success);
  }
  void AddLedger() {
    Add(0, u"Zero", "-1");  // its key is the initial values' key
    Add(1, u"Smith", "12.5");
    Add(2, u"Smithson", "-12.5");
    Add(3, u"許功會", "0");
    Add(4, u"Jones", "250");
  }

  // The ids that reading by key k gives, forward or backward.
  std::vector<int> Ids(int32_t k, bool forward) {
    std::vector<int> ids;
    for (QzAccess r = forward ? cursor_.ReadFirst(k) : cursor_.ReadLast(k); r == QzAccess::Success;
         r = forward ? cursor_.ReadNext(k) : cursor_.ReadPrevious(k))
      ids.push_back(cursor_.GetInt(u"ID"));
    return ids;
  }

  TestDir dir_;
  QzZWConnector connection_{platform::os::Utf8ToUtf16(dir_.path())};
  DataTable cursor_{&connection_, u"BOOKS", u"LEDGER", u"LEDGER"};
};

TEST_F(QueryCursor, ReadsCountsAndDeletesOnlyTheSelectedRows) {
  AddLedger();
  ASSERT_EQ(cursor_.SetQuery(u"NAME(:Smith*, 許功會) AMT(>-20)", true), QzAccess::Success);
  EXPECT_EQ(cursor_.TableStatus(), TableMode::QueryView);
  EXPECT_EQ(cursor_.SetQuery(u"ID(1)", true), QzAccess::NotAllowed);
  EXPECT_EQ(Ids(1, true), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Ids(1, false), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(Ids(2, true), (std::vector<int>{2, 3, 1}));  // by the amounts' key bytes
  EXPECT_EQ(cursor_.RecordCount(), 3);

  ASSERT_EQ(cursor_.ClearQuery(), QzAccess::Success);
  EXPECT_EQ(cursor_.ClearQuery(), QzAccess::Failed);
  EXPECT_EQ(cursor_.RecordCount(), 5);

  ASSERT_EQ(cursor_.SetQuery(u"AMT(<0)", true), QzAccess::Success);
  ASSERT_EQ(cursor_.DeleteAllRecord(), QzAccess::Success);
  EXPECT_EQ(cursor_.RecordCount(), 0);
  ASSERT_EQ(cursor_.ClearQuery(), QzAccess::Success);
  EXPECT_EQ(Ids(1, true), (std::vector<int>{1, 3, 4}));
}

// A number written after ':' means exactly that number, and takes every value its column
// takes: the sign and the point are no digits.
TEST_F(QueryCursor, AnExactNumberTakesTheColumnsWidestValues) {
  AddLedger();
  Add(5, u"Wide", "-99999.99");
  Add(6, u"Wide", "99999.99");
  const struct {
    const char16_t* query;
    std::vector<int> ids;
  } cases[] = {
      {u"AMT(:-99999.99)", {5}}, {u"AMT(:99999.99)", {6}}, {u"AMT(:-12.5)", {2}},
      {u"AMT(:12.5)", {1}},      {u"ID(:-0)", {0}},        {u"AMT(-99999.99)", {5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::os::Utf16ToUtf8(c.query));
    ASSERT_EQ(cursor_.SetQuery(c.query, true), QzAccess::Success);
    EXPECT_EQ(Ids(1, true), c.ids);
    ASSERT_EQ(cursor_.ClearQuery(), QzAccess::Success);
  }
  // More integer digits than the column has are still refused.
  for (const char16_t* query : {u"AMT(:100000)", u"AMT(:-100000.5)", u"ID(:-10000)"})
    EXPECT_EQ(cursor_.SetQuery(query, true), QzAccess::QueryViewFailed);
}

TEST_F(QueryCursor, RefusesQueriesItCannotTakeWhole) {
  AddLedger();
  for (const char16_t* query : {u"NAME(Smith", u"NOPE(1)", u"NAME(\u0100)", u""}) {
    EXPECT_EQ(cursor_.SetQuery(query, true), QzAccess::QueryViewFailed);
    EXPECT_EQ(cursor_.TableStatus(), TableMode::Table);
  }
  // A query is never cut short at a zero character: the conditions after it would be lost.
  const std::u16string cut(u"AMT(<0)\0 NAME(Smith)", 20);
  EXPECT_EQ(cursor_.SetQuery(cut, true), QzAccess::QueryViewFailed);
  EXPECT_EQ(cursor_.TableStatus(), TableMode::Table);
  EXPECT_EQ(cursor_.RecordCount(), 5);
  cursor_.CloseTable();
  EXPECT_EQ(cursor_.SetQuery(u"ID(1)", true), QzAccess::NotAllowed);
}

TEST_F(QueryCursor, CloseTableClearsTheQuery) {
  AddLedger();
  ASSERT_EQ(cursor_.SetQuery(u"ID(1)", true), QzAccess::Success);
  ASSERT_EQ(cursor_.CloseTable(false), QzAccess::Success);
  EXPECT_EQ(cursor_.SetQuery(u"ID(1)", true), QzAccess::QueryViewFailed) << "closed files";
  EXPECT_EQ(cursor_.TableStatus(), TableMode::Table);
  ASSERT_EQ(cursor_.OpenTable({}), QzAccess::Success);
  EXPECT_EQ(cursor_.TableStatus(), TableMode::Table);
  EXPECT_EQ(cursor_.RecordCount(), 5);
}

TEST_F(QueryCursor, ToSystemDataTableCopiesEveryRow) {
  DetachedTable empty = cursor_.ToSystemDataTable();
  EXPECT_EQ(empty.TableName, u"LEDGER");
  ASSERT_EQ(empty.Columns.size(), 5u);
  EXPECT_EQ(empty.Columns[0], (DetachedColumn{u"ID", SystemType::Decimal}));
  EXPECT_EQ(empty.Columns[1], (DetachedColumn{u"NAME", SystemType::Text}));
  EXPECT_EQ(empty.Columns[3], (DetachedColumn{u"DAY", SystemType::DateTime}));
  EXPECT_EQ(empty.Columns[4], (DetachedColumn{u"PER", SystemType::Text}));
  EXPECT_TRUE(empty.Rows.empty());

  AddLedger();
  const DetachedTable all = cursor_.ToSystemDataTable();
  ASSERT_EQ(all.Rows.size(), 5u);  // the row whose key equals the initial key as well
  EXPECT_EQ(all.Rows[0][1], Value(u"Zero"));
  EXPECT_EQ(all.Rows[4][1], Value(u"Jones"));

  const DetachedTable some = cursor_.ToSystemDataTable(u"AMT(..0)", true);
  ASSERT_EQ(some.Rows.size(), 3u);
  EXPECT_EQ(some.Rows[1][1], Value(u"Smithson"));
  EXPECT_EQ(cursor_.TableStatus(), TableMode::Table);
  EXPECT_TRUE(cursor_.ToSystemDataTable(u"AMT(", true).Rows.empty());
}

TEST_F(QueryCursor, TableInfoDescribesAClosedTableAndLeavesItClosed) {
  cursor_.CloseTable(true);
  DataTable::TableInfo info;
  info.SetTableInfo(cursor_);
  EXPECT_EQ(info.TableName, u"LEDGER");
  EXPECT_EQ(info.DataBaseName, u"BOOKS");
  EXPECT_EQ(info.ClassID, u"LEDGER");
  ASSERT_EQ(info.KeyFieldInfo.size(), 2u);
  ASSERT_EQ(info.KeyFieldInfo[1].size(), 2u);
  EXPECT_EQ(info.KeyFieldInfo[1][0].columnName, u"AMT");
  EXPECT_FALSE(cursor_.OpenTableStatus());
  EXPECT_EQ(cursor_.KeyIndexCount(), 2);  // the definition stays loaded
}

// A row found by key 1 before a query and read again through it in key 2's order is the row
// the cursor stands on once the query is cleared: it locks and unlocks there, and is not
// checked against the key 1 bytes it was found by before the query.
TEST_F(QueryCursor, ARowReadThroughAQueryLocksOnceTheQueryIsCleared) {
  AddLedger();
  cursor_.InitializeBuffer();
  ASSERT_EQ(cursor_.Set(u"ID", 2), QzAccess::Success);
  ASSERT_EQ(cursor_.Read(), QzAccess::Success);
  ASSERT_EQ(cursor_.SetQuery(u"ID(2)", true), QzAccess::Success);
  ASSERT_EQ(cursor_.ReadFirst(2), QzAccess::Success);
  ASSERT_EQ(cursor_.ClearQuery(), QzAccess::Success);
  EXPECT_EQ(cursor_.Lock(), QzAccess::Success);
  EXPECT_EQ(cursor_.UnLock(), QzAccess::Success);
  EXPECT_EQ(cursor_.GetInt(u"ID"), 2);
}

}  // namespace
}  // namespace merovane
