// Building criteria records from query texts, and the number forms they compare with.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/memory/lpmem.h"
#include "query/query_records.h"
#include "storage/view/decimal_text.h"
#include "storage/view/tests/view_fixture.h"

namespace merovane {
namespace {

// These tests turn query texts into criteria records through Gen_CBQRYSTMT over the fixture's
// definition and compare the records field by field: padded texts, digit strings, links and
// pattern readings. Others break the input, a column name or one allocation at a time, and expect
// null or the whole criteria. The last two leave queries aside and check how digit strings become
// signed decimal text and how such text is read and ordered by value.
class CriteriaBuilder : public ::testing::Test {
 protected:
  void SetUp() override { FillDefinition(&ddf_); }
  void TearDown() override {
    if (criteria_ != nullptr) Ex_DestroyQRYSTMT(&criteria_);
  }
  // Keeps one result for TearDown to free, overwriting the pointer held before. A test may call it
  // repeatedly as long as the earlier results were null, as in the refusal loop below.
  CBQRYSTMT* Build(const char16_t* query) {
    criteria_ = Gen_CBQRYSTMT(query, &ddf_, false);
    return criteria_;
  }
  DDFFmt ddf_;
  CBQRYSTMT* criteria_ = nullptr;
};

TEST_F(CriteriaBuilder, CopiesTheFirstStatementWithTextsByColumnKind) {
  // The backslash in "?\?/" splits what could otherwise be read as the trigraph for a backslash,
  // which would eat the slash of the date.
  const CBQRYSTMT* c = Build(u"NAME(許功, :E'*AB') AMT(-12.5..20) DAY(:?\?/03/2024)");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->usColCount, 3);

  const CBQRYINFO& name = c->pQryInfo[0];
  EXPECT_EQ(name.usColIndex, 0);
  EXPECT_EQ(name.field, CriteriaField::kWide);
  ASSERT_EQ(name.usRangeCount, 2);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(name.pRange[0].pLowValue)),
            u"許功        ");  // padded to ten characters, not ten bytes
  // The length is in bytes: ten characters of two bytes each.
  EXPECT_EQ(name.pRange[0].ulLowLen, 20u);
  EXPECT_EQ(name.pRange[0].byLink, kLinkOr);
  EXPECT_EQ(name.pRange[0].byCompFlag, kCompareEqual);
  EXPECT_EQ(name.pRange[1].byLink, kLinkLast);
  EXPECT_EQ(name.pRange[1].byInclExact, 1);
  EXPECT_EQ(name.pRange[1].match.reading, PatternReading::kEndsWith);
  // The text to compare starts after the leading '*', one character into the pattern.
  EXPECT_EQ(name.pRange[1].match.ulOffset, 1u);

  const CBQRYINFO& amt = c->pQryInfo[1];
  EXPECT_EQ(amt.usColIndex, 1);
  ASSERT_EQ(amt.usRangeCount, 1);
  // The column has two decimals, so -12.5 is 1250 hundredths in seven digits, 0001250. The sign is
  // carried by the last digit: a negative 0 is written 'p'. The upper end 20 is 2000 hundredths
  // and keeps plain digits.
  EXPECT_STREQ(static_cast<const char*>(amt.pRange[0].pLowValue), "000125p");
  EXPECT_STREQ(static_cast<const char*>(amt.pRange[0].pHighValue), "0002000");
  ASSERT_NE(amt.pRange[0].pNumbers, nullptr);
  // The same bound laid out with sign and point, five digits before it and two after, which is the
  // form that can be compared by value with a stored field.
  EXPECT_STREQ(amt.pRange[0].pNumbers->texts[0], "-00012.50");

  const CBQRYINFO& day = c->pQryInfo[2];
  EXPECT_EQ(day.field, CriteriaField::kBytes);
  // The query writes day, month, year; the pattern is turned into the stored order YYYYMMDD, so
  // the unknown day digits move to the end.
  EXPECT_STREQ(static_cast<const char*>(day.pRange[0].pMatchPattern), "202403??");
  EXPECT_EQ(day.pRange[0].match.reading, PatternReading::kDigits);
}

TEST_F(CriteriaBuilder, GivesNoCriteriaWhenTheQueryCannotBeTakenWhole) {
  const char16_t* refused[] = {
      u"NAME(\u0100)",               // no code page 950 form
      u"{NAME(Smith)} in {AMT(1)}",  // the second statement fails
      u"NAME(Smith",                 // a syntax error
      u"AMT(123456)",                // more integer digits than the column has
  };
  for (const char16_t* query : refused) EXPECT_EQ(Build(query), nullptr);
  EXPECT_EQ(Gen_CBQRYSTMT(nullptr, &ddf_, false), nullptr);
  EXPECT_EQ(Gen_CBQRYSTMT(u"NAME(a)", nullptr, false), nullptr);
  EXPECT_EQ(Ex_CloneQRYSTMT(nullptr, &ddf_), nullptr);
}

TEST(CriteriaColumns, ANameWithoutACodePageFormGivesNoCriteria) {
  DDFFmt ddf;
  FillDefinition(&ddf);
  const uint32_t no = ddf.CreateField();
  // The query names NAME alone, yet this other column's name must still spoil the build: column
  // names are converted whether or not the query uses them.
  ddf.SetFieldColID(no, u"X\u0100");
  ddf.SetFieldAttribute(no, 12, 4, 4, 4, 0);
  EXPECT_EQ(Gen_CBQRYSTMT(u"NAME(a)", &ddf, false), nullptr);
}

// Everything the row test reads of criteria, as text, so that two criteria compare in one
// assertion.
std::string Describe(const CBQRYSTMT& criteria) {
  std::string out;
  const auto text = [](const void* value, bool wide) {
    // Null prints as a bare dash and a present value in quotes, so an empty text and a missing one
    // stay different.
    if (value == nullptr) return std::string("-");
    if (!wide) return "'" + std::string(static_cast<const char*>(value)) + "'";
    const std::u16string w(static_cast<const char16_t*>(value));
    // The UTF-16 bytes are copied unconverted, so a wrong character cannot be hidden by a
    // conversion that maps two characters to one.
    return "'" + std::string(reinterpret_cast<const char*>(w.data()), w.size() * 2) + "'";
  };
  for (uint16_t i = 0; i < criteria.usColCount; ++i) {
    const CBQRYINFO& info = criteria.pQryInfo[i];
    const bool wide = info.field == CriteriaField::kWide;
    out += "col " + std::to_string(info.usColIndex) + ":";
    for (uint16_t r = 0; r < info.usRangeCount; ++r) {
      const CBQRYRANGE& range = info.pRange[r];
      out += " [" + std::to_string(range.byCompFlag) + "/" + std::to_string(range.byLink) + " " +
             text(range.pLowValue, wide) + " " + text(range.pHighValue, wide) + " " +
             text(range.pMatchPattern, wide) + " " + text(range.pExclPattern, wide) + "]";
    }
    out += "\n";
  }
  return out;
}

TEST(CriteriaMemory, AFailedAllocationGivesNoCriteriaOrTheWholeOnes) {
  DDFFmt ddf;
  FillDefinition(&ddf);
  // Escaped and quoted characters are held as marker bytes while the query is parsed: criteria
  // made when memory ran out must still hold the characters the query wrote.
  const char16_t* query =
      u"NAME(:S*, ' Smith', O\\'Neil:*:E'O\\'N*') AMT(1..2 & >1) DAY(:?\?/03/2024)";
  CBQRYSTMT* whole = Gen_CBQRYSTMT(query, &ddf, false);
  ASSERT_NE(whole, nullptr);
  // The undisturbed build is the yardstick for the loop, taken before any allocation is made to
  // fail.
  const std::string expected = Describe(*whole);
  Ex_DestroyQRYSTMT(&whole);
  // Every pool allocation of the parse in turn; the criteria themselves come from the heap.
  for (uint32_t n = 1; n < 600; ++n) {
    MemFailNthAlloc(n);
    CBQRYSTMT* c = Gen_CBQRYSTMT(query, &ddf, false);
    // Disarmed before anything else runs, so that the failure hits the build and not the
    // comparison or the cleanup.
    MemFailNthAlloc(0);
    // Null is an accepted outcome. What the loop rules out is criteria that exist but lost or
    // altered a text.
    if (c == nullptr) continue;
    EXPECT_EQ(Describe(*c), expected) << "allocation " << n << " failed";
    Ex_DestroyQRYSTMT(&c);
  }
}

TEST(CBEINumFmt, LaysFixedDigitsOutAsStoredNumbers) {
  const struct {
    const char* value;
    uint32_t front, back;
    const char* out;  // null: refused
  } cases[] = {
      {"0000125p", 6, 2, "-000012.50"}, {"00001250", 6, 2, "+000012.50"}, {"0012", 4, 0, "+0012"},
      {"001p", 4, 0, "-0010"},          {"0012", 3, 0, nullptr},  // not front + back digits
      {"0012", 0, 4, nullptr},          {"00a2", 4, 0, nullptr},
  };
  for (const auto& c : cases) {
    char out[160] = {};
    const bool ok = CBEINumFmt(c.value, out, c.front, c.back);
    EXPECT_EQ(ok, c.out != nullptr) << c.value;
    // EXPECT_EQ does not stop the test, so the expected text is checked for null again before it
    // is compared.
    if (ok && c.out != nullptr) {
      EXPECT_STREQ(out, c.out) << c.value;
    }
  }
  char out[160];
  EXPECT_FALSE(CBEINumFmt("0012", nullptr, 4, 0));
  EXPECT_FALSE(CBEINumFmt(nullptr, out, 4, 0));
  // 126 + 2 matches the 128 digits, so the refusal here is for the length itself and not for a
  // digit count that disagrees.
  const std::string long_value(128, '1');
  EXPECT_FALSE(CBEINumFmt(long_value.c_str(), out, 126, 2));
}

TEST(DecimalText, ReadsStoredNumbersByValue) {
  const auto read = [](const char* text, DecimalText* out) {
    return ReadDecimalText(text, static_cast<uint32_t>(std::strlen(text)), out);
  };
  const struct {
    const char *a, *b;
    // The sign of a compared with b: -1 below, 0 equal, 1 above.
    int order;
  } cases[] = {
      {"+00012.5", "+0012.50", 0},
      {"12.5", "+00012.50 ", 0},
      {"-0", "+0.00", 0},
      {"", "0", 0},
      {"-000012.50", "+00001.00", -1},
      {"-1", "-2", 1},
      {"+9.99", "+10", -1},
      {".5", "0.50", 0},
      {"  -3", "-3.01", 1},
  };
  for (const auto& c : cases) {
    DecimalText a, b;
    ASSERT_TRUE(read(c.a, &a)) << c.a;
    ASSERT_TRUE(read(c.b, &b)) << c.b;
    const int order = CompareDecimalText(a, b);
    // Reduces the result to -1, 0 or 1, so the test relies on its sign and not on its size.
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " " << c.b;
  }
  DecimalText x;
  // An empty text reads as zero above, but a sign or a point without digits is refused, as are a
  // second point, an inner blank, an exponent and a doubled sign.
  for (const char* bad : {"+", ".", "1.2.3", "1 2", "1e5", "--1", "*****"})
    EXPECT_FALSE(read(bad, &x)) << bad;
}

}  // namespace
}  // namespace merovane
