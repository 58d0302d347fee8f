// Values by column type: numbers, character values and quoted data, double-byte characters,
// dates, times of day and periods.
#include <gtest/gtest.h>

#include <string>

#include "parser_fixture.h"
#include "platform/os/codepage.h"

namespace merovane {
namespace {

class ParseValues : public ParserTest {};

TEST_F(ParseValues, NumbersTakeTheFixedDigitForm) {
  Expect({
      {"N(12.5)", 1, "N(1:01250:::)"},
      {"N(-12.5)", 1, "N(1:0125p:::)"},
      {"N(12.345)", 1, "N(1:01234:::)"},
      {"N(-0)", 1, "N(1:0000p:::)"},
      {"N(:12)", 1, "N(0:::01200:)"},
      {"N(-2..-1)", 1, "N(2:0020p:0010p::)"},
      // -0 is 0 to the rows, so either order of the two bounds one range.
      {"N(0..-0)", 1, "N(2:00000:0000p::)"},
      {"N(-0..0)", 1, "N(2:0000p:00000::)"},
      {"N(1234)", -43, ""},
      {"N(5..3)", -40, ""},
      {"N(-1..-2)", -40, ""},
      {"N(:1?)", -40, ""},
      {"N(abc)", -40, ""},
      // An exponent form is no condition value: it is refused, not copied into the digits.
      {"N(1e5)", -40, ""},
      {"N(1E2..5)", -40, ""},
      {"N(:1e1)", -40, ""},
  });
}

TEST_F(ParseValues, CharacterValuesArePaddedToTheirColumn) {
  Expect({
      {"A(abcde)", 1, "A(1:abcde:::)"},
      {"A(abcdef)", -43, ""},
      {"A(a?)", -40, ""},
      {"A(a*)", -40, ""},
      {"A(:a*b)", 1, "A(0:::a*b??:)"},
      {"A(:a**b)", 1, "A(0:::a*b??:)"},
      {"A(:E'ab')", 1, "A(0:::ab   :)"},
      {"A(:a:b)", 1,
       "A(0:::a????:b???"
       "?)"},
      {"A(x:a)", 1, "A(1:x    ::a????:)"},
      {"A(:abcdef)", -43, ""},
      // A column wider than a work field takes no value or mask.
      {"Wide(x)", -43, ""},
      {"Wide(:x)", -43, ""},
      {"Wide()", 1, "Wide()"},
  });
}

TEST_F(ParseValues, QuotedValuesAreData) {
  Expect({
      {"A('a,b')", 1, "A(1:a,b  :::)"},
      {"A('  ')", 1, "A(1:     :::)"},
      {"A('')", 1, "A(1:     :::)"},
      {"A(' a ')", 1, "A(1: a   :::)"},
      {"A('a?')", 1, "A(1:a?   :::)"},
      {"A('a*')", 1, "A(1:a*   :::)"},
      {"A('1..2')", 1, "A(1:1..2 :::)"},
      {"A('<5')", 1, "A(1:<5   :::)"},
      {"A('>5')", 1, "A(1:>5   :::)"},
      {"A('AS IS')", 1, "A(1:AS IS:::)"},
      {"A('{x}')", 1, "A(1:{x}  :::)"},
      {"{A('{x}')} in {A('x}')}", 1, "A(1:{x}  :::) in A(1:x}   :::)"},
      {"A('a!b') N(1)", 1, "A(1:a!b  :::) N(1:00100:::)"},
      {"A('in')", 1, "A(1:in   :::)"},
      {"A('#X()')", 1, "A(1:#X() :::)"},
      {"A('O\\'N')", 1, "A(1:O'N  :::)"},
      {"A(a\\@b)", 1, "A(1:a@b  :::)"},
      {"A(a\\#b)", 1, "A(1:a#b  :::)"},
      {"A('a)b')", 1, "A(1:a)b  :::)"},
  });
}

// An escaped quote is a character of the value, also where it opens and closes an unquoted
// value: only the quotes that enclose a quoted value are grammar.
TEST_F(ParseValues, EscapedQuotesAtTheEdgesStayInTheValue) {
  Expect({
      {"A(\\'ab\\')", 1, "A(1:'ab' :::)"},
      {"A(\\'a\\'..\\'b\\')", 1, "A(2:'a'  :'b'  ::)"},
      {"A(..\\'b\\')", 1, "A(3::'b'  ::)"},
      {"A(<\\'ab\\')", 1, "A(5::'ab' ::)"},
      {"A(>\\'ab\\')", 1, "A(6:'ab' :::)"},
      {"A(:\\'ab\\')", 1, "A(0:::'ab'?:)"},
      {"Main(\\'O\\'Neil\\')", 1, "Main(1:'O'Neil'  :::)"},
      {"A('\\'ab\\'')", 1, "A(1:'ab' :::)"},
  });
}

// The two ends of a range are ordered by the characters written, a quoted '*' or '?' as well.
TEST_F(ParseValues, QuotedWildcardsOrderAsTheirCharacters) {
  Expect({
      {"A(a..a*)", 1, "A(2:a    :a*   ::)"},
      {"A('a'..'a*')", 1, "A(2:a    :a*   ::)"},
      {"A(a1..'a?')", 1, "A(2:a1   :a?   ::)"},
      {"A('a*'..'a+')", 1, "A(2:a*   :a+   ::)"},
      {"A(' a'..a)", 1, "A(2: a   :a    ::)"},
      {"A('a*'..a)", -40, ""},
      {"A('a*'..'a!')", -40, ""},
      {"A('a?'..a5)", -40, ""},
  });
}

TEST_F(ParseValues, DoubleByteCharactersAreWholeCharacters) {
  // Each of these ends in a byte that is '\', '\', '|', '|' or '@' on its own.
  const std::string xu = platform::os::cp950::ToNarrow(u"許");
  const std::string gong = platform::os::cp950::ToNarrow(u"功");
  const std::string hui = platform::os::cp950::ToNarrow(u"會");
  const std::string si = platform::os::cp950::ToNarrow(u"四");
  const std::string yi = platform::os::cp950::ToNarrow(u"一");
  const std::string caret = platform::os::cp950::ToNarrow(u"\u4E5E");  // ends in '^'
  ASSERT_EQ(xu, "\xB3\x5C");
  ASSERT_EQ(yi, "\xA4\x40");
  const std::string five = xu + gong + hui + si + yi;
  const struct {
    std::string query;
    int16_t result;
    std::string rendered;
  } cases[] = {
      {"A('" + xu + "')", 1, "A(1:" + xu + "    :::)"},
      {"A('" + gong + "') N(1)", 1, "A(1:" + gong + "    :::) N(1:00100:::)"},
      {"A(" + hui + ")", 1, "A(1:" + hui + "    :::)"},
      {"A(" + si + "," + yi + ")", 1, "A(1:" + si + "    :::,1:" + yi + "    :::)"},
      {"A(" + yi + yi + ")", 1, "A(1:" + yi + yi + "   :::)"},
      {"A(:" + yi + "*)", 1, "A(0:::" + yi + "*???:)"},
      // Five characters fill a column five characters wide, whatever their bytes.
      {"A(" + five + ")", 1, "A(1:" + five + ":::)"},
      {"A('" + five + "')", 1, "A(1:" + five + ":::)"},
      {"A(" + five + yi + ")", -43, ""},
      {"A(" + caret + ")", 1, "A(1:" + caret + "    :::)"},
      {"{A(" + si + ")} in {A(" + si + ")}", 1, "A(1:" + si + "    :::) in A(1:" + si + "    :::)"},
      // After a closing quote a character of 0x80 or above is no separator, as a letter there
      // is none: the statement does not end at it, dropping the items after it.
      {"A('x'" + yi + ") N(5)", -40, ""},
      {"A('x' " + yi + ", 'y') N(5)", -40, ""},
      {"A('x' \xFF) N(5)", -40, ""},
      {"A('x' y) N(5)", -40, ""},
  };
  for (const auto& c : cases) {
    const Outcome outcome = ParserTest::Parse(c.query);
    EXPECT_EQ(outcome.result, c.result) << c.query;
    if (c.result == 1) {
      EXPECT_EQ(outcome.rendered, c.rendered) << c.query;
    }
  }
}

TEST(ParserNames, ADoubleByteNameKeepsItsSecondBytes) {
  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 4096), 1);
  std::string name = platform::os::cp950::ToNarrow(u"\u624D");  // ends in '~'
  ASSERT_EQ(name, "\xA4\x7E");
  MPCOLINFO column{};
  column.name = name.data();
  column.type = kTypeCharacter;
  column.width = 5;
  {
    CZeplParser parser(&column, 1, 0, nullptr, &kTableDateMask, &pool);
    for (const std::string& query : {name + "(1)", "!" + name + "(1)", "~" + name + "(1)"}) {
      QRYSTMT* chain = nullptr;
      EXPECT_EQ(parser.ParseQueryString(query.c_str(), &chain), 1) << query;
      ASSERT_NE(chain, nullptr);
      EXPECT_EQ(chain->infos[0].hide, query[0] == '!' ? 1 : 0) << query;
      EXPECT_EQ(chain->infos[0].reserve, query[0] == '~' ? 1 : 0) << query;
      parser.FreeQueryStatement(&chain, nullptr);
    }
  }
  EXPECT_EQ(pool.lUsage, 0);
  MemDestroy(pool);
}

TEST_F(ParseValues, DatesStandForTheirWholeSpan) {
  Expect({
      {"D(05/03/2024)", 1, "D@103(1:20240305:::)"},
      {"D(5/3/2024)", 1, "D@103(1:20240305:::)"},
      {"D(03/2024)", 1, "D@101(2:20240301:20240331::)"},
      {"D(Mar/2024)", 1, "D@101(2:20240301:20240331::)"},
      {"D(March/2024)", 1, "D@101(2:20240301:20240331::)"},
      {"D(02/2024)", 1, "D@101(2:20240201:20240229::)"},
      {"D(2024)", 1, "D@100(2:20240101:20241231::)"},
      {"D(Q2/2024)", 1, "D@111(2:20240401:20240630::)"},
      {"D(q2/2024)", 1, "D@103(2:20240401:20240630::)"},
      {"D(W1/2024)", 1, "D@112(2:20240101:20240106::)"},
      {"D(H2/2024)", 1, "D@113(2:20240701:20241231::)"},
      {"D(D060/2024)", 1, "D@114(1:20240229:::)"},
      {"D(01/03/2024..31/03/2024)", 1, "D@103(2:20240301:20240331::)"},
      {"D(01/03/2024..)", 1, "D@103(4:20240301:::)"},
      {"D(..31/03/2024)", 1, "D@103(3::20240331::)"},
      {"D(>03/2024)", 1, "D@101(6:20240301:::)"},
      {"D(<03/2024)", 1, "D@101(5::20240331::)"},
      {"D(:?"
       "?/03/2024)",
       1, "D@103(0:::202403??:)"},
      {"D(2024,2025)", 1, "D@100(2:20240101:20241231::,2:20250101:20251231::)"},
      {"D(31/03/2024..01/03/2024)", -40, ""},
      {"D(:Q1/2024)", -40, ""},
      {"D(2024..Q1/2024)", -40, ""},
      {"D(2024/03/05)", -40, ""},
      {"D(5.3.2024)", -40, ""},
      {"D(>2024..2025)", -40, ""},
      {"D(?"
       "?/03/2024)",
       -40, ""},
  });
}

TEST_F(ParseValues, TimesOfDay) {
  Expect({
      {"T(8:30)", 1, "T@108(1:0830:::)"},
      {"T(8:30PM..21:00)", 1, "T@108(2:2030:2100::)"},
      {"T(12:00AM..1:00)", 1, "T@108(2:0000:0100::)"},
      {"T(8:30..17:00)", 1, "T@108(2:0830:1700::)"},
      {"T(8:30PM..)", 1, "T@108(4:2030:::)"},
      {"T(..17:00)", 1, "T@108(3::1700::)"},
      {"T(<8:30)", 1, "T@108(5::0830::)"},
      {"T(:?9:00)", 1, "T@108(0:::?900:)"},
      {"T(>8:30)", 1, "T@108(6:0830:::)"},
      {"T6(8:30:15)", 1, "T6@109(1:083015:::)"},
      {"T(17:00..8:30)", -40, ""},
      {"T(?9:00..20:00)", -40, ""},  // a wildcard belongs in a mask, not in a range
      {"T(8:30PM)", -40, ""},
      {"T(25:00)", -40, ""},
      {"T(8:61)", -40, ""},
  });
}

TEST_F(ParseValues, PeriodsTakeYearAndPeriodNumber) {
  Expect({
      {"P(2024)", 1, "P(2:202401:202499::)"},
      {"P(03/2024)", 1, "P(1:202403:202403::)"},
      {"P(01/2024..06/2024)", 1, "P(2:202401:202406::)"},
      {"P(:?/2024)", 1, "P(0:::2024??:)"},
      {"P(:03/20?"
       "?)",
       1, "P(0:::20??03:)"},
      {"P(2100)", -40, ""},
      {"P(100/2024)", -40, ""},
  });
}

}  // namespace
}  // namespace merovane
