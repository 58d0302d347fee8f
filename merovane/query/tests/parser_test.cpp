// Statements, their items and commands, chains of statements and the parser object.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "parser_fixture.h"

namespace merovane {
namespace {

// The grammar of a statement: range forms, separators, levels, marks, commands, statement
// checks, chains and renames, and the parser object.
class Parse : public ParserTest {};

// In the rendered text the comparison flag comes first, then the lower and the upper value, filled
// out to the column's width. N keeps two decimals in five digits, so 1 becomes 00100, and abc in A
// gets two trailing blanks. A one-sided form fills just its own side: ..5 and <5 leave the lower
// value empty, 1.. and >5 the upper one.
TEST_F(Parse, RangeFormsGiveTheirComparisonFlags) {
  Expect({
      {"N(1)", 1, "N(1:00100:::)"},
      {"N(1..5)", 1, "N(2:00100:00500::)"},
      {"N(..5)", 1, "N(3::00500::)"},
      {"N(1..)", 1, "N(4:00100:::)"},
      {"N(<5)", 1, "N(5::00500::)"},
      {"N(>5)", 1, "N(6:00500:::)"},
      {"N( > 5 )", 1, "N(6:00500:::)"},
      {"A(abc)", 1, "A(1:abc  :::)"},
      {"A(b..d)", 1, "A(2:b    :d    ::)"},
      {"A()", 1, "A()"},
      {"n(1)", 1, "N(1:00100:::)"},  // names ignore case
  });
}

// Four separators come down to two links: a comma and | both render as a comma, while & and ^ both
// render as &. Two conditions side by side need no separator between them.
TEST_F(Parse, SeparatorsLinkRanges) {
  Expect({
      {"N(1,2|3&4^5)", 1, "N(1:00100:::,1:00200:::,1:00300:::&1:00400:::&1:00500:::)"},
      {"N(1,2) A(x)", 1, "N(1:00100:::,1:00200:::) A(1:x    :::)"},
  });
}

TEST_F(Parse, LevelsCompareAPartOfACharacterColumn) {
  Expect({
      {"A(@2)", 1, "A[0+2]()"},
      {"A(@??3 x)", 1, "A[2+3](1:x    :::)"},
      {"A(x @1)", 1, "A[0+1](1:x    :::)"},
      {"A(@2 x, y)", 1, "A[0+2](1:x    :::,1:y    :::)"},
      // A level after the last value leaves that value the last range of its column.
      {"A(x, @2)", 1, "A[0+2](1:x    :::)"},
      {"A(x & @2)", 1, "A[0+2](1:x    :::)"},
      {"A(@2 5)", 1, "A[0+2](1:5    :::)"},
      {"N(@2 5)", -40, ""},
      {"A(@5?)", -40, ""},
      {"A(@0)", -40, ""},
      {"A(@100)", -40, ""},
      {"A(@????2 x)", -40, ""},  // past the column's width
      {"A(@1 @2)", -40, ""},
      // A quoted value keeps its '@' when the range's level stands elsewhere.
      {"Main(a..'a@1':@1)", 1, "Main[0+1](2:a         :a@1       ::)"},
      {"Main(@1 :'x@2':z)", 1,
       "Main[0+1](0:::x@2???????:z????????"
       "?)"},
      {"Main(E'a@b' :@1)", 1, "Main[0+1](1:a@b       :::)"},
  });
}

// An item marked ! goes behind the visible ones and keeps its mark in the rendered text, while %
// leaves no trace there. The rows accept % on one condition that stands beside an unmarked one and
// a visible SUM. They refuse it alone, twice, on a command, with a hidden SUM or with TOP. A
// parenthesis left open gives 0, not the -40 of a misplaced mark.
TEST_F(Parse, MarksHideReserveAndDisplay) {
  Expect({
      {"!A(1) N(2)", 1, "N(1:00200:::) !A(1:1    :::)"},
      {"~A(1)", 1, "~A(1:1    :::)"},
      {"A(1) %N() SUM(qty)", 1, "A(1:1    :::) N() #2/0/qty/0"},
      {"%N() SUM(qty)", -40, ""},
      {"A(1) %N() !SUM(qty)", -40, ""},
      {"A(1) %N() %Main() SUM(qty)", -40, ""},
      {"A(1) %SUM(qty)", -40, ""},
      {"A(1) %N() TOP(3, qty)", -40, ""},
      // A hidden item moves whole, the parentheses of its expression included.
      {"!SUM((qty + 1) * price) A(1)", 1, "A(1:1    :::) !#2/1/price/0"},
      {"A(1) !SUM(-(qty)) N(2)", 1, "A(1:1    :::) N(1:00200:::) !#2/1/qty/0"},
      {"!SUM((qty + 1) * price", 0, ""},
  });
}

// A command renders as #type/content/column/count, where content 1 is an expression, shown by the
// last column it names. SUM over two plain columns becomes two commands. TOP and BOTTOM fall back
// to a count of 10 when it is missing or 0. The count must fit a signed 32-bit number before it is
// narrowed: 4294967297 and -4294967295 would both wrap to 1 and pass as a valid count. COUNT needs
// a condition beside it, and SUM may not be mixed with MAX.
TEST_F(Parse, CommandsTakeColumnsAndExpressions) {
  Expect({
      {"SUM(qty)", 1, "#2/0/qty/0"},
      {"SUM(qty, price)", 1, "#2/0/qty/0 #2/0/price/0"},
      {"SUM (qty, price)", 1, "#2/0/qty/0 #2/0/price/0"},
      {"!SUM(qty, price)", 1, "!#2/0/qty/0 !#2/0/price/0"},
      {"SUM(qty * price)", 1, "#2/1/price/0"},
      {"SUMP(qty) SUMP(price)", 1, "#7/0/qty/0 #7/0/price/0"},
      {"TOP(5, qty)", 1, "#11/0/qty/5"},
      {"TOP(qty)", 1, "#11/0/qty/10"},
      {"TOP(0, qty)", 1, "#11/0/qty/10"},
      {"TOP()", 1, "#11/0/A/10"},  // the first column, of any type
      {"TOP(3, A)", 1, "#11/0/A/3"},
      {"BOTTOM(Main)", 1, "#12/0/Main/10"},
      {"TOP(3, A * qty)", -40, ""},
      {"BOTTOM(2, qty * price)", 1, "#12/1/price/2"},
      {"A(1) COUNT(r)", 1, "A(1:1    :::) #6/2/A/0"},
      {"A(1) COUNT(a)", 1, "A(1:1    :::) #6/3/A/0"},
      {"A(1) COUNT()", 1, "A(1:1    :::) #6/3/A/0"},
      {"A(1) MAX(qty)", 1, "A(1:1    :::) #4/0/qty/0"},
      {"SUM(A)", -40, ""},
      {"AVG(qty * price)", -40, ""},
      {"TOP(x, qty)", -40, ""},
      {"TOP(-1, qty)", -40, ""},
      {"TOP(2147483647, qty)", 1, "#11/0/qty/2147483647"},
      {"TOP(2147483648, qty)", -40, ""},  // a count beyond 32 bits does not wrap
      {"TOP(4294967297, qty)", -40, ""},
      {"TOP(-4294967295, qty)", -40, ""},
      {"BOTTOM(99999999999999999999, qty)", -40, ""},
      {"COUNT(a)", -40, ""},
      {"A(1) COUNT(qty)", -40, ""},
      {"SUM(qty) MAX(price)", -40, ""},
      {"MAX(qty) MAX(price)", -40, ""},
      {"SUM(nothing)", -40, ""},
      {"SUM(qty", 0, ""},
  });
}

// A command argument that the parser cannot take before a separator is refused at once: it was
// once read again from the same place until the statement held 65,535 commands.
TEST_F(Parse, CommandArgumentsBeforeSeparatorsEndTheParse) {
  for (const char* query : {"TOP(,qty (x)", "TOP(,q D(:x)", "SUM(qty & price)", "SUM(qty | x:y)",
                            "SUM(qty, price&)", "A(1) COUNT(,r)", "TOP(,A(1)"}) {
    // The steady clock is not moved by changes to the system time, so the measured span is real.
    const auto start = std::chrono::steady_clock::now();
    // The class name in front is needed: inside this fixture the plain name Parse means the
    // fixture class, which hides the inherited function.
    EXPECT_EQ(ParserTest::Parse(query).result, -40) << query;
    // The bound is looked at after the parse returns, so it catches a slow parse but cannot end
    // one that never returns.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << query;
  }
}

// The rows keep two kinds of refusal apart: 0 for text that never makes up complete items, such as
// an empty text, an open parenthesis or a trailing name, and -40 for items that break a rule. A
// text of blanks alone counts as the second kind. Bin takes no value, yet may be named with empty
// parentheses.
TEST_F(Parse, StatementChecks) {
  Expect({
      {"A(1) A(2)", -40, ""},
      {"A(,1)", -40, ""},
      {"A(1,)", -40, ""},
      {"A(5 <)", -40, ""},
      {"A(<<5)", -40, ""},
      {"A(<5..7)", -40, ""},
      {"N(1..5..7)", -40, ""},
      {"Idx(1)", -40, ""},
      {"Nothing(1)", -40, ""},
      {"A/B(1)", -40, ""},
      {"Bin(1)", -40, ""},
      {"Bin()", 1, "Bin()"},
      {"A(1) x", 0, ""},
      {"A(1) B", 0, ""},
      {"", 0, ""},
      {"   ", -40, ""},
      {"A(1", 0, ""},
  });
}

TEST_F(Parse, OverlongPartsAreSyntaxErrors) {
  // One character more than a work field holds. With 599 the value is read and then found too wide
  // for its column, -43; with 600 it is not read at all, -40.
  const std::string long_value(600, 'x');
  const std::string long_range(60000, ' ');
  const struct {
    std::string query;
    int16_t result;
  } cases[] = {
      {"Wide(" + std::string(599, 'x') + ")", -43},  // a work field holds 599 characters
      {"Wide(" + long_value + ")", -40},
      {"Wide('" + long_value + "')", -40},
      {"Wide(:" + long_value + ")", -40},
      {long_value + "(1)", -40},
      {"A(" + long_range + "1)", 0},  // a run the hidden-item pass cannot take
      {"SUM(" + long_value + ")", -40},
      {"TOP(" + std::string(300, '1') + ", qty)", -40},
  };
  // A failure prints the length and not the query, which can run to 60,000 characters.
  for (const auto& c : cases)
    EXPECT_EQ(ParserTest::Parse(c.query).result, c.result) << c.query.size();
}

// Each later statement may name just the columns of the one directly before it. {A N} in {N A} in
// {A} passes, but {A N} in {N} in {A} does not, although the first statement has A. A command must
// also match the one before it, column included. A value too wide for its column gives -43: abcdef
// has 6 characters and A takes 5.
TEST_F(Parse, StatementsChainAndNarrow) {
  Expect({
      {"{A(1)} in {A(2)}", 1, "A(1:1    :::) in A(1:2    :::)"},
      {"{A(1) N(1)} in {N(2) A(2)} in {A(3)}", 1,
       "A(1:1    :::) N(1:00100:::) in N(1:00200:::) A(1:2    :::) in A(1:3    :::)"},
      {"{A(1) N(1)} in {N(2)} in {A(3)}", 0, ""},
      {"{A(1)} in {N(2)}", 0, ""},
      {"{Main(1)} in {Main(2)}", 1, "Main(1:1         :::) in Main(1:2         :::)"},
      {"{A(1)} IN {A(2)}", 0, ""},  // no split: the second pair of braces stays
      {"{A(1)", -40, ""},
      {"A(1)}", 0, ""},
      {"in {A(1)}", 0, ""},
      {"{A(1) SUM(qty)} in {A(2) SUM(qty)}", 1,
       "A(1:1    :::) #2/0/qty/0 in A(1:2    :::) #2/0/qty/0"},
      {"{A(1) SUM(qty)} in {A(2) SUM(price)}", 0, ""},
      {"{A(1)} in {A(x..)} in {N(1)}", 0, ""},
      {"{A(1)} in {A(5 <)}", -40, "A(1:1    :::)"},  // the statements before the error stay
      {"{A(1)} in {A(abcdef)}", -43, ""},
      {"#X()", 0, ""},
      {"A(1) #X()", 0, ""},
  });
}

// In AS <A:X> the column comes first and its new name second. The AS part makes no statement of
// its own, so {AS <A:X>} in {X(1)} leaves a chain of one, and AS with nothing beside it gives 0.
// In the Day row a bare year becomes a range with flag 2, from 20240101 to 20241231.
TEST_F(Parse, RenamesHoldForLaterStatements) {
  const struct {
    const char* query;
    int16_t result;
    const char* rendered;
  } cases[] = {
      {"{AS <A:X>} in {X(1)}", 1, "A(1:1    :::)"},
      {"A(1) AS <A:X>", 1, "A(1:1    :::)"},
      {"AS <A:X, N:Y, Main:Z> Y(1,2)", 1, "N(1:00100:::,1:00200:::)"},
      {"AS <D:Day> Day(2024)", 1, "D@100(2:20240101:20241231::)"},
      {"AS <qty:q> SUM(q)", 1, "#2/0/qty/0"},
      {"AS <qty:q> TOP(3, q)", 1, "#11/0/qty/3"},
      {"AS <A:X>", 0, ""},
      {"AS <A:1x> A(1)", 0, ""},
      {"AS <A> A(1)", 0, ""},
      {"AS <:X> A(1)", 0, ""},
      {"AS <Nothing:X> A(1)", 0, ""},
      {"AS A:X A(1)", 0, ""},
  };
  for (const auto& c : cases) {
    // Each row needs a fresh parser, because a name from one row would still be known in the next
    // and could hide a rename that failed.
    CZeplParser parser(parser_->columns(), parser_->column_count(), 0, nullptr, &kTableDateMask,
                       &pool_);
    QRYSTMT* chain = nullptr;
    EXPECT_EQ(parser.ParseQueryString(c.query, &chain), c.result) << c.query;
    if (c.result == 1) {
      EXPECT_EQ(Render(chain), c.rendered) << c.query;
    }
    // Runs after refused queries as well, since freeing a null chain is allowed.
    parser.FreeQueryStatement(&chain, nullptr);
  }
  // Renames stay with the parser for its later parses.
  CZeplParser parser(parser_->columns(), parser_->column_count(), 0, nullptr, &kTableDateMask,
                     &pool_);
  QRYSTMT* chain = nullptr;
  // The rename stands behind the condition here, and the next query uses X with no AS of its own.
  EXPECT_EQ(parser.ParseQueryString("A(1) AS <A:X>", &chain), 1);
  parser.FreeQueryStatement(&chain, nullptr);
  EXPECT_EQ(parser.ParseQueryString("X(2)", &chain), 1);
  EXPECT_EQ(Render(chain), "A(1:2    :::)");
  parser.FreeQueryStatement(&chain, nullptr);
}

// A query without a command still gets one entry of kind kCmdNone, so cmds[0] can be read after
// any successful parse here. An expression is kept twice, as written and in postfix order.
TEST_F(Parse, EveryStatementHasACommand) {
  QRYSTMT* chain = nullptr;
  ASSERT_EQ(parser_->ParseQueryString("A(1)", &chain), 1);
  ASSERT_EQ(chain->cmd_count, 1);
  EXPECT_EQ(chain->cmds[0].cmd_type, kCmdNone);
  EXPECT_EQ(chain->cmd_type, kCmdNone);
  EXPECT_EQ(chain->next, nullptr);
  parser_->FreeQueryStatement(&chain, nullptr);

  ASSERT_EQ(parser_->ParseQueryString("SUM(qty * price + 1)", &chain), 1);
  ASSERT_NE(chain->expression, nullptr);
  EXPECT_STREQ(chain->expression, "qty * price + 1");
  EXPECT_EQ(chain->content_kind, kContentExpression);
  // In postfix order the expression is qty, price, *, 1, +, which makes five entries.
  EXPECT_EQ(chain->postfix_count, 5);
  ASSERT_NE(chain->cmds[0].postfix, chain->postfix);  // the statement keeps its own copy
  parser_->FreeQueryStatement(&chain, nullptr);
}

// Every pool allocation of a parse in turn runs out: the parse then fails, or gives the whole
// statement, never one that holds a marker byte in place of a character the query wrote.
TEST_F(Parse, RunningOutOfMemoryFailsTheParseWhole) {
  // Mixes a quoted value, an escaped quote, a mask, a range, an expression and a second SUM
  // column, so that failures strike many different steps of the parse.
  const char* query = "A(' x', O\\'N:*?) N(1..2) SUM(qty * price, qty)";
  const Outcome whole = ParserTest::Parse(query);
  ASSERT_EQ(whole.result, 1);
  // Once n is greater than the number of allocations the parse makes, none fails, and the result
  // must equal the undisturbed one.
  for (uint32_t n = 1; n < 300; ++n) {
    MemFailNthAlloc(n);
    QRYSTMT* chain = nullptr;
    const int16_t result = parser_->ParseQueryString(query, &chain);
    // Switched off before rendering and freeing, so that a count not yet used up cannot strike a
    // later allocation.
    MemFailNthAlloc(0);
    if (result == 1) {
      EXPECT_EQ(Render(chain), whole.rendered) << "allocation " << n << " failed";
    }
    // Freed after a failure too, because a refused parse may leave earlier statements in the
    // chain.
    EXPECT_EQ(parser_->FreeQueryStatement(&chain, nullptr), 1);
    pool_.lUsage = resting_;  // the counter keeps the size of the allocation that failed
  }
}

TEST(ParserObject, ConstructionFailsCleanly) {
  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 4096), 1);
  char good[] = "A";
  char empty[] = "";
  MPCOLINFO columns[2] = {};
  columns[0].name = good;
  // The empty name spoils just the case with a count of 2. The cases that pass the same array with
  // another count fail for their own reason, no columns or no pool.
  columns[1].name = empty;
  const struct {
    const MPCOLINFO* columns;
    uint16_t count;
    LPMEM* pool;
  } cases[] = {
      {columns, 2, &pool}, {nullptr, 1, &pool}, {columns, 0, &pool}, {columns, 1, nullptr}};
  for (const auto& c : cases) {
    CZeplParser parser(c.columns, c.count, 0, nullptr, &kTableDateMask, c.pool);
    EXPECT_TRUE(parser.failed());
    // Read while the failed parser still lives, so the constructor itself must have given back
    // what it took, without help from the destructor.
    EXPECT_EQ(pool.lUsage, 0);
    QRYSTMT* chain = nullptr;
    // A failed parser can still be called: it answers 0 and leaves the chain null.
    EXPECT_EQ(parser.ParseQueryString("A(1)", &chain), 0);
    EXPECT_EQ(chain, nullptr);
  }
  MemDestroy(pool);
}

TEST(ParserObject, OwnsOnlyTheAliasTableItMade) {
  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 4096), 1);
  char name[] = "A";
  MPCOLINFO column{};
  column.name = name;
  column.type = kTypeCharacter;
  column.width = 5;
  CAlias aliases(&pool);
  ASSERT_EQ(aliases.AddAlias("big", "A(1,2)", false), 1);
  // Taken after the alias is stored, so the figure includes the caller's table. The same figure
  // must come back once the parser is gone.
  const int32_t before = pool.lUsage;
  {
    CZeplParser parser(&column, 1, 0, &aliases, &kTableDateMask, &pool);
    ASSERT_FALSE(parser.failed());
    QRYSTMT* chain = nullptr;
    // The alias text A(1,2) takes the place of #big(), which gives two ranges on one column.
    EXPECT_EQ(parser.ParseQueryString("#big()", &chain), 1);
    EXPECT_EQ(Render(chain), "A(1:1    :::,1:2    :::)");
    parser.FreeQueryStatement(&chain, nullptr);
  }
  EXPECT_EQ(pool.lUsage, before);
  uint32_t count = 0;
  // A parser that freed a table it was handed would lose this entry, and the DelAllAlias call
  // below would then work on freed memory.
  EXPECT_EQ(aliases.GetAliasNumber(&count), 1);
  EXPECT_EQ(count, 1u);
  aliases.DelAllAlias();
  EXPECT_EQ(pool.lUsage, 0);
  MemDestroy(pool);
}

TEST(ParserText, MarkersAndNames) {
  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 4096), 1);
  // Markers 1, 2 and 3 stand for ', @ and #; mode 0 gives back the bare character and mode 1 puts
  // a backslash before it. Mode 2 turns 4 and 7 into blanks, 5 into * and 6 into ?, while mode 0
  // leaves a 4 alone. The literals are split because \x takes in every hex digit that follows, so
  // \x01b would be one character.
  const struct {
    std::string text;
    uint8_t mode;
    std::string restored;
  } cases[] = {
      {"a\x01"
       "b",
       0, "a'b"},
      {"a\x01\x02\x03", 1, "a\\'\\@\\#"},
      {"\x04"
       "a\x05\x06\x04",
       2, " a*? "},
      {"\x07", 2, " "},
      {"\x04"
       "a",
       0,
       "\x04"
       "a"},
  };
  for (const auto& c : cases) {
    // The zero fill ends the text, since string copy adds no terminator. The text can grow in
    // place: in mode 1 an a and three markers go from 4 to 7 characters.
    char buffer[32] = {};
    c.text.copy(buffer, c.text.size());
    ASSERT_TRUE(ffpCvntContent(&pool, buffer, c.mode));
    EXPECT_EQ(std::string(buffer), c.restored);
  }
  EXPECT_EQ(pool.lUsage, 0);
  // Equal names give 1, the reverse of strcmp, and a null name equals nothing here.
  EXPECT_EQ(ffpInsensitiveStrcmp("Name", "NAME"), 1);
  EXPECT_EQ(ffpInsensitiveStrcmp(nullptr, "NAME"), 0);
  EXPECT_EQ(ffpInsensitiveStrcmp("Nam", "NAME"), 0);
  char quoted[] = "  ' x '  ";
  // With 1 the quotes go as well, and so do the blanks just inside them.
  EXPECT_EQ(FFParserCutSpace(quoted, 1, false), 1);
  EXPECT_STREQ(quoted, "x");
  char spaced[] = " a b\tc ";
  // The last argument also takes out blanks and tabs between the characters, not just those at the
  // ends.
  EXPECT_EQ(FFParserCutSpace(spaced, 0, true), 1);
  EXPECT_STREQ(spaced, "abc");
  MemDestroy(pool);
}

}  // namespace
}  // namespace merovane
