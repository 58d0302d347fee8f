// Normalising a parsed query and parsing the text again gives the same statements.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "foundation/memory/lpmem.h"
#include "parser_fixture.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

char* Name(const char* text) { return const_cast<char*>(text); }

const MPCOLINFO kColumns[] = {
    {Name("NAME"), Name("N"), kTypeCharacter, 0, 0, 8, 8, 0, 0, false},
    {Name("AMT"), nullptr, kTypeNumeric17, 5, 2, 7, 7, 8, 0, false},
    {Name("QTY"), nullptr, kTypeNumeric18, 6, 0, 6, 6, 15, 0, false},
    {Name("DAY"), nullptr, kTypeDate, 8, 0, 8, 8, 21, 0, false},
    {Name("PER"), nullptr, kTypePeriod, 0, 0, 6, 6, 29, 0, false},
};

std::string Text(const char* text) { return text == nullptr ? "-" : "'" + std::string(text) + "'"; }

// Everything a statement chain says, as text, so that two chains compare in one assertion.
std::string Describe(const QRYSTMT* chain) {
  std::ostringstream out;
  for (const QRYSTMT* s = chain; s != nullptr; s = s->next) {
    out << "stmt cmd=" << int{s->cmd_type} << " col=" << s->column
        << " kind=" << int{s->content_kind} << " display=" << s->display_item << "/"
        << s->display_ordinal << " top=" << s->top_count << " expr=" << Text(s->expression) << "\n";
    for (uint16_t i = 0; i < s->info_count; ++i) {
      const QRYINFO& info = s->infos[i];
      out << " info col=" << info.column << " hide=" << int{info.hide}
          << " date=" << int{info.date_kind} << " level=" << info.level_start << "/"
          << info.level_length << "\n";
      for (uint16_t r = 0; r < info.range_count; ++r) {
        const QRYRANGE& range = info.ranges[r];
        out << "  range " << int{range.comparison} << " link=" << int{range.link}
            << " from=" << Text(range.from) << " to=" << Text(range.to)
            << " in=" << Text(range.include) << (range.include_exact ? "E" : "")
            << " ex=" << Text(range.exclude) << (range.exclude_exact ? "E" : "") << " segs=";
        for (uint16_t k = 0; k < range.include_segment_count; ++k) {
          const QRYINEX& g = range.include_segments[k];
          out << int{g.kind} << ":" << g.position << ":" << g.length << " ";
        }
        out << "\n";
      }
    }
    for (uint16_t i = 0; i < s->cmd_count; ++i) {
      const QRYCMD& cmd = s->cmds[i];
      out << " cmd " << int{cmd.cmd_type} << " col=" << cmd.column
          << " kind=" << int{cmd.content_kind} << " hide=" << int{cmd.hide}
          << " top=" << cmd.top_count << " expr=" << Text(cmd.expression)
          << " items=" << cmd.postfix_count << "\n";
    }
  }
  return out.str();
}

class RoundTrip : public OwnColumnsParser {
 protected:
  void SetUp() override { Start(kColumns, std::size(kColumns)); }

  // Parses, describes and frees; the parse result when it is not 1.
  std::string Parse(const std::string& text, int16_t* result) {
    QRYSTMT* chain = nullptr;
    *result = parser_->ParseQueryString(text.c_str(), &chain);
    std::string described = *result == 1 ? Describe(chain) : "";
    EXPECT_EQ(parser_->FreeQueryStatement(&chain, nullptr), 1);
    return described;
  }
  std::string Normalize(const std::string& text, int16_t* result) {
    char* out = nullptr;
    *result = parser_->NormalizeQuery(text.c_str(), &out, nullptr);
    if (*result != 1) return "";
    std::string normalized = out;
    parser_->FF_Free(out, 10240);
    return normalized;
  }
};

TEST_F(RoundTrip, NormalizedTextParsesToTheSameStatements) {
  const char* queries[] = {
      "NAME(AB..CD)AMT(>100)sum(AMT)",
      "n(ab)",
      "NAME('O\\'NEIL')",
      "NAME('a,b'|x&y^z)",
      "NAME(:a*b,:e'ab':c?)",
      "NAME(:'a*')",
      "NAME(@??3,X)",
      "NAME(X,@??3)",
      "AMT(12.5,..-3&0..,<0.01)QTY(>-7)",
      "AMT(-0)QTY(000012)",
      "!NAME(A)AMT(1)",
      "NAME(A)%AMT(1)sum(AMT)",
      "DAY(05/03/2024)",
      "DAY(03/2024..12/2024)",
      "DAY(2024)",
      "DAY(:?\?/03/2024)",
      "DAY(>05/03/2024,<01/01/2000)",
      "DAY(Q2/2024)",
      "DAY(W05/2024)",
      "DAY(H2/2024)",
      "DAY(D060/2024)",
      "AMT(:12.5)",
      "AMT(:99999.9,:-0.5:7)",
      "NAME(..ZZ)",
      "PER(03/2024,2024)",
      "{NAME(AB..CD)} in {NAME(AB)}",
      "AMT(1..9)top(5,AMT)",
      "TOP()",
      "bottom(3,DAY)",
      "AMT(1)count(a)",
      "AMT(1)sum(AMT,QTY)",
      "AMT(1)sum(AMT*QTY+1)",
      "NAME('\xB3\x5C\xA5\x5C\xB7\x7C')",  // three characters that end in \\ and |
      "NAME(:\xB3\x5C*)",
      "NAME(a\\\\@b,a\\\\#b,x\\\\\\')",  // a backslash before an escape
      "NAME(ab\\)",                      // a trailing backslash before the padding
  };
  for (const char* query : queries) {
    int16_t result = 0;
    const std::string first = Parse(query, &result);
    EXPECT_EQ(result, 1) << query;
    if (result != 1) continue;
    const std::string normalized = Normalize(query, &result);
    EXPECT_EQ(result, 1) << query;
    if (result != 1) continue;
    const std::string again = Parse(normalized, &result);
    EXPECT_EQ(result, 1) << query << " -> " << normalized;
    EXPECT_EQ(again, first) << query << " -> " << normalized;
    EXPECT_EQ(Normalize(normalized, &result), normalized) << query;
  }
}

// The display mark counts commands among the items, and a command may stand before the display
// item; the text, which writes every condition first, still marks the condition that carried it,
// and refuses a display item that would come first.
TEST_F(RoundTrip, TheDisplayMarkStaysOnItsCondition) {
  const struct {
    const char* query;
    int16_t result;
    const char* normalized;
  } cases[] = {
      {"NAME(A)%AMT(1)sum(AMT)", 1, "NAME('A       ')%AMT(00001.00)sum(AMT)"},
      {"sum(AMT)NAME(A)%AMT(1)", 1, "NAME('A       ')%AMT(00001.00)sum(AMT)"},
      {"NAME(A)sum(AMT)%AMT(1)", 1, "NAME('A       ')%AMT(00001.00)sum(AMT)"},
      {"sum(AMT)%NAME(A)", 0, ""},
  };
  for (const auto& c : cases) {
    int16_t result = 0;
    Parse(c.query, &result);
    ASSERT_EQ(result, 1) << c.query;
    EXPECT_EQ(Normalize(c.query, &result), c.normalized) << c.query;
    EXPECT_EQ(result, c.result) << c.query;
  }
}

// No escape writes a backslash, so a quoted value cannot end in one; and a lone lead byte
// before a quote would take the quote's escape as its second byte. Such values are refused
// rather than written as text that reads as something else.
TEST_F(RoundTrip, ValuesEndingInABackslashBeforeTheQuoteAreNotWritten) {
  for (const char* query : {"NAME(:ab\\)", "NAME(abcdefg\\)", "NAME(:\xBE'')"}) {
    int16_t result = 0;
    Parse(query, &result);
    ASSERT_EQ(result, 1) << query;
    Normalize(query, &result);
    EXPECT_EQ(result, 0) << query;
  }
}

// Under a mask of two-digit years, two digits read back as 1951 to 2050 only: a year outside
// that window, or a masked year that two digits would narrow or move, keeps its four digits.
class TwoDigitYears : public RoundTrip {
 protected:
  void SetUp() override { Start(kColumns, std::size(kColumns), DATEFORMAT{'/', 1, 0, 1, 1, 0, 0}); }
};

TEST_F(TwoDigitYears, AYearKeepsItsCenturyWhenTwoDigitsWouldChangeIt) {
  const struct {
    const char *query, *normalized;
  } cases[] = {
      {"DAY(05/03/2020)", "DAY(05/03/20)"},
      {"DAY(05/03/1920)", "DAY(05/03/1920)"},
      {"DAY(05/03/2050)", "DAY(05/03/50)"},
      {"DAY(05/03/2051)", "DAY(05/03/2051)"},
      {"DAY(05/03/1951)", "DAY(05/03/51)"},
      {"DAY(1920)", "DAY(1920..1920)"},
      {"DAY(03/1920..05/2020)", "DAY(03/1920..05/20)"},
      {"DAY(:?\?/03/20?\?)", "DAY(:?\?/03/?\?)"},
      {"DAY(:?\?/03/19?\?)", "DAY(:?\?/03/19?\?)"},
      {"DAY(:?\?/03/2??\?)", "DAY(:?\?/03/2??\?)"},
      {"DAY(:?\?/03/195?)", "DAY(:?\?/03/5?)"},
      {"DAY(:?\?/03/205?)", "DAY(:?\?/03/205?)"},
  };
  for (const auto& c : cases) {
    int16_t result = 0;
    const std::string first = Parse(c.query, &result);
    ASSERT_EQ(result, 1) << c.query;
    const std::string normalized = Normalize(c.query, &result);
    ASSERT_EQ(result, 1) << c.query;
    EXPECT_EQ(normalized, c.normalized) << c.query;
    EXPECT_EQ(Parse(normalized, &result), first) << c.query << " -> " << normalized;
  }
}

TEST_F(RoundTrip, FailedParsesLeaveThePoolEmpty) {
  for (const char* query : {"NAME(", "NOSUCH(1)", "AMT(1E5)", "AMT(123456)", "NAME(a?)", ""}) {
    char* out = Name("untouched");
    EXPECT_LT(parser_->NormalizeQuery(query, &out, nullptr), 1) << query;
    EXPECT_EQ(out, nullptr) << query;
  }
}

}  // namespace
}  // namespace merovane
