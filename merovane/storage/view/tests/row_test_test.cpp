// The row test over a table of every column kind, driven by query texts.
#include <gtest/gtest.h>

#include "storage/view/tests/view_fixture.h"

namespace merovane {
namespace {

const std::vector<ViewRow> kRows = {
    {"Smith", "+00012.50", "+0012", "20240305", "202403"},
    {"Smithson", "-00012.50", "-0003", "20240315", "202404"},
    {"許功會四一", "+00012.5", "+0000", "20241201", "202412"},  // trail bytes \ \ | | @
    {"AS IS", "+0012.50", "-0000", "20230310", "202303"},
    {"{x}", "+00009.99", "+0100", "20240229", "202402"},
    {"1234567ABC", "+00100.00", "+0001", "20250101", "202501"},
    {"ABCDEFGABC", "-00000.00", "+0002", "20250102", "202501"},
    {"ABC", "+00200.00", "+0003", "20250103", "202501"},
};

using Rows = std::vector<uint32_t>;
const Rows kNoCriteria = {0};

class RowTest : public ViewTable {
 protected:
  void SetUp() override {
    ViewTable::SetUp();
    Append(kRows);
  }
};

TEST_F(RowTest, TextConditions) {
  const struct {
    const char* query;
    Rows rows;
  } cases[] = {
      {"NAME(Smith)", {1}},
      {"NAME(Smith, Smithson)", {1, 2}},
      {"NAME(:Smith*)", {1, 2}},
      {"NAME(:S?ith)", {1, 2}},
      {"NAME(:E'Smith')", {1}},
      {"NAME(:S*:E'Smith')", {2}},
      {"NAME(:*mith*)", {1, 2}},
      {"NAME(:*ABC*)", {6, 7, 8}},
      // ABC at the field's very end, also where it occurs earlier too (row 7), and not before
      // blanks (row 8); as an exclusion, the rows that hold ABC elsewhere alone are left.
      {"NAME(:*ABC?)", {6, 7}},
      {"NAME(:*ABC*:*ABC?)", {8}},
      {"NAME(:E'*ABC')", {6, 7, 8}},
      {"NAME(:AB*XYZ)", {7, 8}},
      {"NAME('AS IS')", {4}},
      {"NAME('{x}')", {5}},
      {"NAME(許功會四一)", {3}},
      {"NAME(:許功*)", {3}},
      {"NAME(B..Smith)", {1}},
      // The parser orders a range's ends as code page 950 text, the view as stored wide text.
      {"NAME(A..許功會四一)", {}},
      // Equal for the first eight characters, more than a word of bytes; the ninth decides.
      {"NAME(ABCDEFGAB..ABCDEFGAC)", {7}},
      {"NAME(ABCDEFGAC..ABCDEFGAZ)", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Query(c.query), c.rows) << c.query;
}

TEST_F(RowTest, NumbersCompareByValue) {
  const struct {
    const char* query;
    Rows rows;
  } cases[] = {
      {"AMT(12.5)", {1, 3, 4}},                    // +00012.50, +00012.5 and +0012.50
      {"AMT(:12.5)", {1, 3, 4}}, {"AMT(0)", {7}},  // -00000.00
      {"AMT(<0)", {2}},          {"AMT(10..)", {1, 3, 4, 6, 8}},  // the negative row stays out
      {"AMT(..10)", {2, 5, 7}},  {"AMT(>10 & <13)", {1, 3, 4}},
      {"AMT(>-13 & <-12)", {2}}, {"AMT(-12.5)", {2}},
      {"QTY(0)", {3, 4}},        {"QTY(-3)", {2}},
      {"QTY(>2)", {1, 5, 8}},    {"AMT(:12.5:12.5)", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Query(c.query), c.rows) << c.query;
}

// A value with more decimals than its column bounds the rows where it was written: an equal
// value is the value cut to the column's decimals.
TEST_F(RowTest, ValuesWithMoreDecimalsThanTheColumnBoundWhereWritten) {
  const struct {
    const char* query;
    Rows rows;
  } cases[] = {
      {"AMT(<12.501)", {1, 2, 3, 4, 5, 7}},
      {"AMT(12.501..)", {6, 8}},
      {"AMT(>-12.501)", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"AMT(..-12.501)", {}},
      {"AMT(>12.499)", {1, 3, 4, 6, 8}},
      {"AMT(<-12.499)", {2}},
      {"AMT(..12.509)", {1, 2, 3, 4, 5, 7}},
      {"AMT(-12.509..)", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"AMT(12.499..12.501)", {1, 3, 4}},
      {"AMT(12.501..12.509)", {}},
      {"AMT(12.501)", {1, 3, 4}},
      {"QTY(2.5..)", {1, 5, 8}},
      {"QTY(<0.5)", {2, 3, 4}},
  };
  for (const auto& c : cases) EXPECT_EQ(Query(c.query), c.rows) << c.query;
}

TEST_F(RowTest, DatesAndPeriods) {
  const struct {
    const char* query;
    Rows rows;
  } cases[] = {
      {"DAY(03/2024)", {1, 2}},
      {"DAY(:?\?/03/2024)", {1, 2}},  // '?' is any digit
      {"DAY(:?\?/03/?\??\?)", {1, 2, 4}},
      {"DAY(:?\?/?\?/2024:?\?/12/?\??\?)", {1, 2, 5}},
      {"DAY(29/02/2024)", {5}},
      {"DAY(>2024)", {1, 2, 3, 5, 6, 7, 8}},  // after the first day of the year
      {"PER(03/2024)", {1}},
      {"PER(2024)", {1, 2, 3, 5}},
      {"PER(:?/2025)", {6, 7, 8}},
  };
  for (const auto& c : cases) EXPECT_EQ(Query(c.query), c.rows) << c.query;
}

TEST_F(RowTest, RangesAndColumnsCombine) {
  const struct {
    const char* query;
    Rows rows;
  } cases[] = {
      {"NAME(:Smith*) AMT(<0)", {2}},
      {"AMT(>150 & <250, 9.99)", {5, 8}},
      // An "and" group that fails at its first range still lets the next group decide.
      {"AMT(>300 & <400, 9.99)", {5}},
      {"AMT(>0 & <1, 9.99)", {5}},
      {"AMT(9.99, >150 & <250)", {5, 8}},
      {"{NAME(:S*)} in {NAME(Smith)}", {1, 2}},  // only the first statement narrows
      {"SUM(AMT)", {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases) EXPECT_EQ(Query(c.query), c.rows) << c.query;
}

// After '<' or '>' a quoted value is data as anywhere else: its comma does not end the range,
// and a blank value still compares, so a blank name is not greater than a blank.
TEST_F(ViewTable, AQuotedValueAfterAnOperatorIsOneValue) {
  Append({{"", "+00001.00", "+0001", "20240101", "202401"},
          {"a,b", "+00001.00", "+0001", "20240101", "202401"},
          {"abc", "+00001.00", "+0001", "20240101", "202401"},
          {"a b", "+00001.00", "+0001", "20240101", "202401"},
          {"a>b", "+00001.00", "+0001", "20240101", "202401"}});
  const struct {
    const char* query;
    Rows rows;
  } cases[] = {
      {"NAME(>'')", {2, 3, 4, 5}},
      {"NAME(> ' ')", {2, 3, 4, 5}},
      {"NAME(<' ')", {}},
      {"NAME(>'a,b')", {3, 5}},
      {"NAME(<'a,b')", {1, 4}},
      {"NAME(>'a,b', '')", {1, 3, 5}},
      {"NAME(<'a>b' & >'a b')", {2}},
      {"NAME(>'a b' & <abc)", {2, 5}},
      {"NAME(<'a,b'..abc)", kNoCriteria},
      {"NAME(<<'a')", kNoCriteria},
  };
  for (const auto& c : cases) EXPECT_EQ(Query(c.query), c.rows) << c.query;
}

// A definition whose text column is wider than the table's field gives values longer than the
// field: they compare up to its end, and what lies past it must be blank.
TEST_F(RowTest, ValuesLongerThanTheFieldStopAtItsEnd) {
  DDFFmt wider;
  for (const ViewColumn& c : kViewColumns) {
    const uint32_t no = wider.CreateField();
    wider.SetFieldColID(no, c.name);
    const uint32_t stor_len = no == kNameField ? c.stor_len + 2 : c.stor_len;
    wider.SetFieldAttribute(no, c.mode, c.act_len, stor_len, c.txt_len, c.back_dec);
  }
  const struct {
    const char* query;
    Rows rows;
  } cases[] = {
      {"NAME(Smith)", {1}},     {"NAME(Smith..Smithson)", {1, 2}}, {"NAME(:Smith)", {1, 2}},
      {"NAME(:E'Smith')", {1}}, {"NAME(:E'1234567ABC')", {6}},     {"NAME(:E'1234567ABCx')", {}},
  };
  for (const auto& c : cases) {
    const std::u16string query = platform::os::Utf8ToUtf16(c.query);
    CBQRYSTMT* criteria = Gen_CBQRYSTMT(query.c_str(), &wider, true);
    ASSERT_NE(criteria, nullptr) << c.query;
    EXPECT_EQ(Selected(criteria), c.rows) << c.query;
    Ex_DestroyQRYSTMT(&criteria);
  }
}

TEST_F(RowTest, QueriesThatGiveNoCriteria) {
  EXPECT_EQ(Query(u"NAME(\u0100)"), kNoCriteria);  // not in code page 950: never a '?'
  EXPECT_EQ(Query(u"NAME(\u0100*)"), kNoCriteria);
  const char* refused[] = {
      "", "AMT(1E5)", "NAME(abcdefghijk)", "{NAME(Smith)} in {AMT(1)}", "NOPE(1)", "NAME(許..A)"};
  for (const char* query : refused) EXPECT_EQ(Query(query), kNoCriteria) << query;
}

TEST_F(RowTest, NullAndEmptyCriteriaTakeEveryRow) {
  EXPECT_EQ(Selected(nullptr).size(), kRows.size());
  CBQRYSTMT empty{};
  EXPECT_EQ(Selected(&empty).size(), kRows.size());
}

}  // namespace
}  // namespace merovane
