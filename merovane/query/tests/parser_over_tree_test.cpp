/*
 * Runs the parser on columns that it fetches itself from a column source, here a stub with a small
 * tree of two columns and three parts under the second. The stub builds the tree in the pool it is
 * given, and the parser lays it out as one flat array. The test then reads back that array, the
 * name lookups and a column type. A second stub that reports failure must leave the parser in its
 * failed state.
 */
#include <gtest/gtest.h>

#include "foundation/memory/lpmem.h"
#include "query/column_tree.h"
#include "query/query_strings.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

// A column source over two top-level columns, the second an index column of three.
class TreeSource : public CFdbFile {
 public:
  explicit TreeSource(int16_t result) : result_(result) {}
  int16_t GetColumnTree(LPMEM* pool, FFCOLINFO** tree, uint16_t* top, bool, bool, uint16_t* total,
                        uint32_t) override {
    // Any result but 1 returns before the pool or an out parameter is touched.
    if (result_ != 1) return result_;
    auto* entries = static_cast<FFCOLINFO*>(MemAlloc(pool, 2 * sizeof(FFCOLINFO)));
    entries[0] = Entry(pool, "AMT", kTypeNumeric17, 5, 2, 7);
    entries[1] = Entry(pool, "KEY", kTypeCharacter, 0, 0, 16);
    CreateStr(pool, "K", &entries[1].short_name);
    CreateStr(pool, "NAME+DAY+CODE", &entries[1].index_text);
    // The three parts hang below KEY, so total is 2 + 3 = 5 while top counts just the two upper
    // entries.
    entries[1].lower = static_cast<FFCOLINFO*>(MemAlloc(pool, 3 * sizeof(FFCOLINFO)));
    entries[1].lower_count = 3;
    entries[1].lower[0] = Entry(pool, "NAME", kTypeCharacter, 0, 0, 5);
    entries[1].lower[1] = Entry(pool, "DAY", kTypeDate, 8, 0, 8);
    entries[1].lower[2] = Entry(pool, "CODE", kTypeCharacter, 0, 0, 3);
    *tree = entries;
    *top = 2;
    *total = 5;
    return 1;
  }

 private:
  static FFCOLINFO Entry(LPMEM* pool, const char* name, uint16_t type, uint16_t front,
                         uint16_t back, uint32_t width) {
    FFCOLINFO entry{};
    CreateStr(pool, name, &entry.name);
    entry.type = type;
    entry.front_digits = front;
    entry.back_digits = back;
    entry.width = width;
    // CODE is 3 wide and so gets 5, the figure the test reads back as its actual length.
    entry.display_length = width + 2;
    return entry;
  }
  int16_t result_;
};

TEST(ParserOverTree, TakesTheFlattenedColumns) {
  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 4096), 1);
  const DATEFORMAT mask{'/', 1, 1, 1, 1, 0, 0};
  TreeSource source(1);
  {
    // The inner scope ends the parser before the pool counter is read at the end of the test.
    CZeplParser parser(&source, &pool, &mask);
    ASSERT_FALSE(parser.failed());
    EXPECT_EQ(parser.column_count(), 5);
    EXPECT_EQ(parser.fact_column_count(), 2);
    EXPECT_TRUE(parser.columns()[1].index_column);
    EXPECT_STREQ(parser.columns()[1].short_name, "K");
    // Ten to the 7th: AMT has 5 front and 2 back digits.
    EXPECT_EQ(parser.columns()[0].maximum, 10000000u);
    EXPECT_EQ(parser.columns()[4].actual_length, 5u);
    uint16_t column = 0;
    EXPECT_EQ(parser.GetColumnIndex("key", &column, false), -42);  // index columns when asked
    EXPECT_EQ(parser.GetColumnIndex("k", &column, true), 1);
    EXPECT_EQ(column, 1);
    // Flattening puts the parts after the top-level columns: AMT 0, KEY 1, NAME 2, DAY 3, CODE 4.
    EXPECT_EQ(parser.GetColumnIndex("day", &column, false), 1);
    EXPECT_EQ(column, 3);
    uint16_t type = 0, front = 0, back = 0, kind = 0;
    ASSERT_EQ(parser.GetColumnType(3, &type, &front, &back, &kind), 1);
    EXPECT_EQ(type, kTypeDate);
    EXPECT_EQ(kind, 103);
  }
  TreeSource failing(0);
  {
    CZeplParser refused(&failing, &pool, &mask);
    EXPECT_TRUE(refused.failed());
  }
  EXPECT_EQ(pool.lUsage, 0);
  MemDestroy(pool);
}

}  // namespace
}  // namespace merovane
