/*
 * Tests the column descriptions and the handling of single record fields. The first half builds a
 * two-level column tree in a pool, then flattens, copies, compares and frees it, with a fixture
 * that fails a test when a block is left over. The second half needs no pool: it fills, formats
 * and compares raw field bytes by column type, including levels that reach outside their field.
 */
#include "query/column_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/memory/lpmem.h"
#include "query/query_records.h"
#include "query/query_strings.h"

namespace merovane {
namespace {

class ColumnTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(MemCreate(&pool_, 4096), 1); }
  void TearDown() override {
    EXPECT_EQ(pool_.lUsage, 0) << "a block was not given back";
    MemDestroy(pool_);
  }

 public:
  // The name is a pool string owned by the entry, so an entry has to end up in a tree that is
  // freed, or the usage check fails.
  FFCOLINFO Entry(const char* name, uint16_t type, uint16_t front, uint16_t back, uint32_t width) {
    FFCOLINFO entry{};
    CreateStr(&pool_, name, &entry.name);
    entry.type = type;
    entry.front_digits = front;
    entry.back_digits = back;
    entry.width = width;
    entry.display_length = width + 2;
    return entry;
  }
  // Two top-level columns; the second is an index column of three lower-level columns.
  FFCOLINFO* Tree() {
    auto* top = static_cast<FFCOLINFO*>(MemAlloc(&pool_, 2 * sizeof(FFCOLINFO)));
    top[0] = Entry("AMT", kTypeNumeric17, 5, 2, 7);
    top[1] = Entry("KEY", kTypeCharacter, 0, 0, 16);
    // The further texts are set after the entry has been assigned, because the assignment replaces
    // the whole record.
    CreateStr(&pool_, "K", &top[1].short_name);
    CreateStr(&pool_, "NAME+DAY+CODE", &top[1].index_text);
    top[1].lower = static_cast<FFCOLINFO*>(MemAlloc(&pool_, 3 * sizeof(FFCOLINFO)));
    top[1].lower_count = 3;
    top[1].lower[0] = Entry("NAME", kTypeCharacter, 0, 0, 5);
    top[1].lower[1] = Entry("DAY", kTypeDate, 8, 0, 8);
    top[1].lower[2] = Entry("CODE", kTypeCharacter, 0, 0, 3);
    return top;
  }

 protected:
  LPMEM pool_;
};

TEST_F(ColumnTreeTest, FileDescriptionsGoWithTheirTexts) {
  auto* files = static_cast<FDBFILEINFO*>(MemAlloc(&pool_, 2 * sizeof(FDBFILEINFO)));
  ASSERT_NE(files, nullptr);
  CreateStr(&pool_, "LEDGER", &files[0].name);
  CreateStr(&pool_, "the books", &files[0].description);
  CreateStr(&pool_, "NOTES", &files[1].name);  // no description
  // The release clears the caller's pointer, which is why the second call below finds nothing and
  // returns false.
  EXPECT_TRUE(FreeFDBFileInfo(&pool_, &files, 2));
  EXPECT_EQ(files, nullptr);
  EXPECT_FALSE(FreeFDBFileInfo(&pool_, &files, 2));
}

TEST_F(ColumnTreeTest, FlattensBreadthFirst) {
  FFCOLINFO* tree = Tree();
  FFCOLINFO* flat = nullptr;
  uint16_t count = 0;
  // The 2 is the number of top-level entries and the 5 the number in the whole tree, lower level
  // included.
  ASSERT_EQ(PackFFColInfoToLinear(&pool_, tree, 2, 5, &flat, &count), 1);
  ASSERT_EQ(count, 5);
  std::string names;
  for (uint16_t i = 0; i < count; ++i) {
    names += std::string(flat[i].name) + " ";
    EXPECT_EQ(flat[i].lower, nullptr);
    // The first two flat entries match the top level and the rest the lower columns of KEY, so
    // flat[2] is compared with lower[0].
    EXPECT_NE(flat[i].name, i < 2 ? tree[i].name : tree[1].lower[i - 2].name);  // own copies
  }
  EXPECT_EQ(names, "AMT KEY NAME DAY CODE ");
  EXPECT_STREQ(flat[1].index_text, "NAME+DAY+CODE");

  // Each start is the sum of the widths before it: NAME at 0 with width 5, DAY at 5 with width 8,
  // CODE at 13.
  EXPECT_EQ(SetColumnStartPos(flat + 2, 3), 1);
  EXPECT_EQ(flat[3].start_pos, 5u);
  EXPECT_EQ(flat[4].start_pos, 13u);

  // A tree that holds more entries than it says is refused, not overrun.
  FFCOLINFO* short_list = nullptr;
  // The start value of 9 shows that a refused call resets the count as well as the list.
  uint16_t short_count = 9;
  EXPECT_EQ(PackFFColInfoToLinear(&pool_, tree, 2, 4, &short_list, &short_count), -1);
  EXPECT_EQ(short_list, nullptr);
  EXPECT_EQ(short_count, 0);

  FFCOLINFO* copy = nullptr;
  uint16_t copy_count = 0;
  // This copy keeps the tree shape, unlike the flat list, so the lower columns are reached through
  // their parent again.
  ASSERT_EQ(CopyFFColInfoEx(&pool_, tree, 2, &copy, &copy_count, true), 1);
  ASSERT_EQ(copy[1].lower_count, 3);
  EXPECT_STREQ(copy[1].lower[2].name, "CODE");
  EXPECT_TRUE(CheckFFColInfo(copy, tree, 2));
  FreeStr(&pool_, &copy[0].name);
  CreateStr(&pool_, "amt", &copy[0].name);
  EXPECT_TRUE(CheckFFColInfo(copy, tree, 2));  // names compare ignoring case
  // The width is 16 in the tree, and this one difference is enough to make the two unequal.
  copy[1].width = 15;
  EXPECT_FALSE(CheckFFColInfo(copy, tree, 2));
  // Zeroed entries have no names, and two entries without a name do not count as equal.
  FFCOLINFO unnamed[2] = {};
  EXPECT_FALSE(CheckFFColInfo(unnamed, unnamed + 1, 1));

  EXPECT_TRUE(FreeFFColInfo(&pool_, &copy, copy_count));
  EXPECT_EQ(copy, nullptr);
  EXPECT_TRUE(FreeFFColInfo(&pool_, &flat, count));
  // The count covers the top level alone, since each entry carries the number of its own lower
  // columns.
  EXPECT_TRUE(FreeFFColInfo(&pool_, &tree, 2));
  EXPECT_FALSE(FreeFFColInfo(&pool_, &tree, 2));
}

TEST(RecordCells, InitialValues) {
  char field[20] = {};
  ASSERT_EQ(InitialFDBRecord(field, 6, kTypePeriod), 1);
  EXPECT_EQ(std::string(field, 6), "190001");
  // A date field longer than eight bytes is filled up with zeros after 19000101. The results are
  // read with explicit lengths because the field gets no terminator to rely on.
  ASSERT_EQ(InitialFDBRecord(field, 19, kTypeDate), 1);
  EXPECT_EQ(std::string(field, 19), "1900010100000000000");
  ASSERT_EQ(InitialFDBRecord(field, 4, kTypeNumeric18), 1);
  EXPECT_EQ(std::string(field, 4), "0000");
  // A type without an initial value is refused with 0.
  EXPECT_EQ(InitialFDBRecord(field, 4, 13), 0);
  // The empty value differs from the initial one: a character field is filled with 0x7F bytes, and
  // a binary field has no empty value.
  ASSERT_EQ(InitialEmptyRecord(field, 3, kTypeCharacter), 1);
  EXPECT_EQ(std::string(field, 3), "\x7F\x7F\x7F");
  EXPECT_EQ(InitialEmptyRecord(field, 3, kTypeBinary), 0);
}

TEST(RecordCells, FormatsOneField) {
  FFCOLINFO number{};
  number.type = kTypeNumeric17;
  number.front_digits = 5;
  number.back_digits = 2;
  number.width = 7;
  number.display_length = 9;
  FFCOLINFO text{};
  text.type = kTypeCharacter;
  text.width = 6;
  // For a character column these two are the start and length of a level, so the full format of
  // "ABCDEF" shows three characters from offset 2, "CDE". For a date column the first one holds
  // the date kind instead.
  text.variant[0] = 2;
  text.variant[1] = 3;
  FFCOLINFO period{};
  period.type = kTypePeriod;
  period.width = 6;
  period.display_length = 7;
  FFCOLINFO date{};
  date.type = kTypeDate;
  date.width = 8;
  date.variant[0] = kDateFull;
  const DATEFORMAT mask{'/', 1, 1, 2, 1, 0, 0};
  const struct {
    const char* field;
    const FFCOLINFO* column;
    bool full;
    int16_t result;
    const char* text;
  } cases[] = {
      {"000125p", &number, true, 1, "-12.50"},     {"0000000", &number, true, 1, "0"},
      {"0001250", &number, false, 1, "0001250"},   {"ABCDEF", &text, true, 1, "CDE"},
      {"ABCDEF", &text, false, 1, "ABCDEF"},       {"202403", &period, true, 1, "03/2024"},
      {"20240305", &date, true, 1, "05/Mar/2024"}, {"20240230", &date, true, -1, ""},
  };
  // In "000125p" the last byte is a 0 with a minus, so the digits 0001250 with two decimals read
  // -12.50. Without the full format the stored bytes come out unchanged. 20240230 is no calendar
  // date and fails.
  for (const auto& c : cases) {
    char buffer[32] = {};
    uint32_t used = 0;
    EXPECT_EQ(FormatRecordCell(c.field, c.column, &mask, buffer, sizeof buffer, &used, c.full),
              c.result)
        << c.field;
    if (c.result == 1) {
      EXPECT_STREQ(buffer, c.text) << c.field;
      // The used length includes the terminator.
      EXPECT_EQ(used, std::strlen(c.text) + 1) << c.field;
    }
  }
  // The text "-12.50" needs seven bytes with its terminator, so four are too few. The null in
  // these calls shows that the used length is optional.
  char small[4];
  EXPECT_EQ(FormatRecordCell("000125p", &number, &mask, small, sizeof small, nullptr, true), -7);
  FFCOLINFO binary{};
  binary.type = kTypeBinary;
  binary.width = 2;
  EXPECT_EQ(FormatRecordCell("ab", &binary, &mask, small, sizeof small, nullptr, true), -108);
  // A numeric column whose stored width cannot hold its digits has no number to read.
  FFCOLINFO narrow = number;
  narrow.front_digits = 20;
  narrow.back_digits = 10;
  narrow.width = 4;
  char buffer[64] = {};
  EXPECT_EQ(FormatRecordCell("0012", &narrow, &mask, buffer, sizeof buffer, nullptr, true), -1);
  // Without the full format the digits are not interpreted, so the mismatch between digits and
  // width does not matter.
  EXPECT_EQ(FormatRecordCell("0012", &narrow, &mask, buffer, sizeof buffer, nullptr, false), 1);
  EXPECT_STREQ(buffer, "0012");
}

// A level that does not lie inside its field, as a column description may carry, reads the
// whole field instead of bytes past it.
TEST(RecordCells, ALevelOutsideItsFieldIsNotRead) {
  FFCOLINFO text{};
  text.type = kTypeCharacter;
  text.width = 6;
  char buffer[32] = {};
  // Start 5 with length 2 ends one byte past the field and 7 begins outside it. UINT32_MAX plus 2
  // wraps to 1 in 32 bits, so a plain check of that sum against the width would let it through.
  for (const uint32_t start : {5u, 7u, UINT32_MAX}) {
    text.variant[0] = start;
    text.variant[1] = 2;
    EXPECT_EQ(FormatRecordCell("ABCDEF", &text, nullptr, buffer, sizeof buffer, nullptr, true), 1)
        << start;
    EXPECT_STREQ(buffer, "ABCDEF") << start;
  }
  // Fields of three bytes, with other bytes after them in memory.
  EXPECT_EQ(CompareRecords("ABCxyz", "ABCqrs", kTypeCharacter, 3, 2, 3, 0), 0);
  // The level from 2 with length 3 would end at 5 in a field of three, so the whole field is
  // compared: ABC sorts before ABD, and the bytes after it play no part.
  EXPECT_EQ(CompareRecords("ABCxyz", "ABDqrs", kTypeCharacter, 3, 2, 3, 0), -1);
  EXPECT_EQ(CompareRecords("ABCxyz", "ABCqrs", kTypeCharacter, 3, UINT32_MAX, 2, 0), 0);
  // This level lies inside the field, so "AB" is compared with "AB" and the differing first bytes
  // do not count.
  EXPECT_EQ(CompareRecords("xABxyz", "yABqrs", kTypeCharacter, 3, 1, 2, 0), 0);
}

TEST(RecordCells, OrdersFieldsByKind) {
  // Dates are equal when they fall in the same period of the given kind: 20240331 and 20240101
  // share a quarter, 20240401 opens the next. Weeks begin on Sunday, so 20240107 comes after
  // 20240106 but is in one week with 20240113. The numeric row compares -12.50 with a small
  // positive number, where plain byte order would give the opposite result. A type with no order
  // of its own compares as equal.
  const struct {
    const char *left, *right;
    uint16_t type, kind;
    uint32_t level_start, level_length;
    int sign;
  } cases[] = {
      {"20240331", "20240101", kTypeDate, kDateQuarter, 0, 0, 0},
      {"20240401", "20240331", kTypeDate, kDateQuarter, 0, 0, 1},
      {"20240630", "20240101", kTypeDate, kDateHalf, 0, 0, 0},
      {"20241231", "20240101", kTypeDate, kDateYear, 0, 0, 0},
      {"20240315", "20240301", kTypeDate, kDateMonth, 0, 0, 0},
      {"20240107", "20240106", kTypeDate, kDateWeek, 0, 0, 1},  // Sunday after Saturday
      {"20240113", "20240107", kTypeDate, kDateWeek, 0, 0, 0},  // Saturday, Sunday before
      {"20240201", "20240128", kTypeDate, kDateWeek, 0, 0, 0},  // across a month
      {"20240101", "20240131", kTypeDate, kDateWeek, 0, 0, -1},
      {"xxABzz", "yyABww", kTypeCharacter, 0, 2, 2, 0},
      {"000125p", "0000010", kTypeNumeric18, 0, 0, 0, -1},
      {"ab", "cd", 13, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // One length serves both sides, so the two texts of a row must be equally long.
    const uint32_t length = static_cast<uint32_t>(std::strlen(c.left));
    const int order =
        CompareRecords(c.left, c.right, c.type, length, c.level_start, c.level_length, c.kind);
    // Just the sign of the result is tested, since its size carries no meaning here.
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.left << " " << c.right;
  }
  // 1900 is divisible by 100 but not by 400 and so is no leap year, while 2000 is one. A month
  // outside the calendar gives 0 days.
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

}  // namespace
}  // namespace merovane
