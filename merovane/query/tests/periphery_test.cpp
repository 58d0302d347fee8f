/*
 * Checks the helpers around the parser one by one: splitting a range, testing and rewriting query
 * text, freeing chains, and copying statements with some ranges left out. The copying tests parse
 * a text with the fixture's parser, pass the chain or one of its conditions to the helper and
 * compare what comes back with the source. Source and copy lie in the same pool, so both must be
 * freed before its counter can return to the resting value.
 */
#include <gtest/gtest.h>

#include <string>

#include "parser_fixture.h"
#include "query/statement_parts.h"

namespace merovane {
namespace {

// The splitter answers 1 when it has cut the text at its dots, 0 when there is no range to cut and
// -1 when dots come twice. Dots inside quotes do not cut.
TEST(Periphery, RangeSplitterAndQueryTests) {
  const struct {
    const char* text;
    int32_t result;
    const char *from, *to;
  } ranges[] = {
      {"1..5", 1, "1", "5"}, {"'a..b'", 0, "", ""}, {"1..5..9", -1, "", ""}, {"x", 0, "", ""}};
  for (const auto& c : ranges) {
    // Cleared for each row, so that from and to read as empty where nothing was split.
    ItemWork work{};
    char text[16];
    std::snprintf(text, sizeof(text), "%s", c.text);
    EXPECT_EQ(AnalyRange(text, &work), c.result) << c.text;
    EXPECT_STREQ(work.from, c.from) << c.text;
    EXPECT_STREQ(work.to, c.to) << c.text;
  }
  // The answer is 4 for exactly one % item outside the parentheses, 1 for other well-formed text
  // and 0 for null or unbalanced text.
  EXPECT_EQ(FFP_CheckQueryStrStatus("A(1) %B()"), 4);
  EXPECT_EQ(FFP_CheckQueryStrStatus("A(1"), 0);
  // Equal numbers are not enough: there are two of each parenthesis, but one closes before its
  // partner opens.
  EXPECT_EQ(FFP_CheckQueryStrStatus("A(1))("), 0);
  EXPECT_EQ(FFP_CheckQueryStrStatus("A(1)"), 1);
  // The % inside A does not count and the two outside are one too many, so the answer is 1.
  EXPECT_EQ(FFP_CheckQueryStrStatus("A(%1) %B() %C()"), 1);
  EXPECT_EQ(FFP_CheckQueryStrStatus(nullptr), 0);
  // Parentheses and '%' inside a quoted value are characters of the value.
  EXPECT_EQ(FFP_CheckQueryStrStatus("A('(') %B()"), 4);
  EXPECT_EQ(FFP_CheckQueryStrStatus("A(')') B('%')"), 1);
  EXPECT_EQ(FFP_CheckQueryStrStatus("A('O\\'N)')"), 1);
  // The lead byte B3 takes 5C with it, so the next quote ends the value. Read as an escape, 5C
  // would keep the value open and swallow %B().
  EXPECT_EQ(FFP_CheckQueryStrStatus("A('\xB3\x5C') %B()"), 4);  // B35C ends in a backslash
  EXPECT_TRUE(ffpIsContentData("a..b"));
  EXPECT_TRUE(ffpIsContentData("a@b"));
  EXPECT_FALSE(ffpIsContentData("abc"));
  // The second byte of a double-byte character is no mark: A440, B77C and A45E end in @ | ^.
  EXPECT_FALSE(ffpIsContentData("\xA4\x40\xB7\x7C\xA4\x5E"));
  // A real @ after a whole double-byte character still counts.
  EXPECT_TRUE(ffpIsContentData("\xA4\x40@"));
}

// The small operations that nothing in the system calls, each with its one promise.
TEST_F(ParserTest, UncalledHelpersDoWhatTheySay) {
  // Positions start at 0, so column_count() itself is the first one past the end and gives null.
  const MPCOLINFO* column = parser_->ffpGetDdfColumn(6);
  ASSERT_NE(column, nullptr);
  EXPECT_STREQ(column->name, "qty");
  EXPECT_EQ(parser_->ffpGetDdfColumn(parser_->column_count()), nullptr);

  char dated[] = "'05/03/2024'..'2025'";
  EXPECT_TRUE(ffpCvntDateContent(&pool_, dated));
  // Each quote becomes a blank, so the text keeps its length and can be changed in place.
  EXPECT_STREQ(dated, " 05/03/2024 .. 2025 ");

  LPMEM* pool = nullptr;
  EXPECT_EQ(parser_->GetLpMem(&pool), 1);
  EXPECT_EQ(pool, &pool_);
  void* block = parser_->FF_Alloc(30);
  ASSERT_NE(block, nullptr);
  // The block goes back with the same size it was taken with, and the counter returns to its
  // resting value.
  EXPECT_EQ(parser_->FF_Free(block, 30), 1);
  EXPECT_EQ(pool_.lUsage, resting_);

  // Only the conditions of a statement go; the caller frees the rest as ever.
  QRYSTMT* chain = nullptr;
  ASSERT_EQ(parser_->ParseQueryString("A(1,2) N(3) SUM(qty)", &chain), 1);
  EXPECT_EQ(parser_->ffpConvertCaseSUM(chain), 0);
  // The first call frees the conditions and clears both fields. The second finds none left and
  // answers 0, while the command stays.
  EXPECT_EQ(ffpFreeQURYSTMT(&pool_, chain), 1);
  EXPECT_EQ(chain->infos, nullptr);
  EXPECT_EQ(chain->info_count, 0);
  EXPECT_EQ(ffpFreeQURYSTMT(&pool_, chain), 0);
  EXPECT_EQ(Render(chain), "#2/0/qty/0");
  parser_->FreeQueryStatement(&chain, nullptr);
  EXPECT_EQ(pool_.lUsage, resting_);
}

class RemoveStartEnd : public ParserTest {
 protected:
  // The chain belongs to the caller, who must free it. The check is an EXPECT because a gtest
  // ASSERT cannot be used in a function that returns a value.
  QRYSTMT* Parsed(const char* text) {
    QRYSTMT* chain = nullptr;
    EXPECT_EQ(parser_->ParseQueryString(text, &chain), 1) << text;
    return chain;
  }
};

TEST_F(RemoveStartEnd, DropsStartsAndEndsButKeepsMasks) {
  // N has plain ranges alone, while A has a mask in its second range, which is enough to keep its
  // first range too. Position 0 therefore loses its ranges and position 1 loses nothing.
  QRYSTMT* stmt = Parsed("N(1&2,3) A(x,:y*) SUM(qty * price)");
  const struct {
    uint32_t position;
    bool drop_empty, remove;
    const char* rendered;
  } cases[] = {
      {0, false, true, "N() A(1:x    :::,0:::y*???:) #2/1/price/0"},
      {0, true, true, "A(1:x    :::,0:::y*???:) #2/1/price/0"},
      {1, false, true, "N(1:00100:::&1:00200:::,1:00300:::) A(1:x    :::,0:::y*???:) #2/1/price/0"},
  };
  for (const auto& c : cases) {
    QRYSTMT* copy = nullptr;
    // Starts as the opposite of the expected value, so the call has to write it.
    bool no_change = true;
    ASSERT_EQ(
        FFP_RemoveStartEnd(&pool_, stmt, &copy, c.position, c.drop_empty, c.remove, &no_change), 1);
    EXPECT_FALSE(no_change);
    EXPECT_EQ(Render(copy), c.rendered);
    ASSERT_NE(copy->postfix, stmt->postfix);
    EXPECT_STREQ(copy->expression, "qty * price");
    EXPECT_EQ(FreeStatementChain(&pool_, &copy), 1);
  }
  bool no_change = false;
  QRYSTMT* copy = nullptr;
  // With both switches off there is nothing to do: the call succeeds, reports no change and makes
  // no copy, so nothing is freed here.
  EXPECT_EQ(FFP_RemoveStartEnd(&pool_, stmt, &copy, 0, false, false, &no_change), 1);
  EXPECT_TRUE(no_change);
  EXPECT_EQ(copy, nullptr);
  // The statement has conditions 0 and 1, so position 2 is refused.
  EXPECT_EQ(FFP_RemoveStartEnd(&pool_, stmt, &copy, 2, true, true, &no_change), 0);
  parser_->FreeQueryStatement(&stmt, nullptr);
  EXPECT_EQ(pool_.lUsage, resting_);
}

TEST_F(RemoveStartEnd, AConditionLosesItsLeftOutRanges) {
  QRYSTMT* stmt = Parsed("N(1&2, :3)");
  QRYINFO target{};
  int32_t state = 0;
  // A mask keeps every range.
  ASSERT_EQ(FFP_QRYINFO_RemoveStartEnd(&pool_, &stmt->infos[0], &target, true, true, &state), 1);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(target.range_count, 3);
  // The target owns its copied ranges, apart from those of the source, and is freed by itself.
  ffpFreeQURYINFO(&pool_, &target);
  parser_->FreeQueryStatement(&stmt, nullptr);

  // Without a mask all three ranges go. With the first switch false the condition stays with none,
  // state 2. With it true the state is 1, the case in which the statement copy above drops the
  // whole condition.
  stmt = Parsed("N(1&2,3)");
  ASSERT_EQ(FFP_QRYINFO_RemoveStartEnd(&pool_, &stmt->infos[0], &target, false, true, &state), 1);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(target.range_count, 0);
  EXPECT_EQ(target.ranges, nullptr);
  ASSERT_EQ(FFP_QRYINFO_RemoveStartEnd(&pool_, &stmt->infos[0], &target, true, true, &state), 1);
  EXPECT_EQ(state, 1);
  parser_->FreeQueryStatement(&stmt, nullptr);
  EXPECT_EQ(pool_.lUsage, resting_);
}

// Each allocation of a copy runs out in turn: the copy fails, hands out nothing and leaves the
// source whole. (A failed allocation keeps its size in the pool's counter, which is reset.)
TEST_F(RemoveStartEnd, CopiesThatRunOutOfMemoryLeaveTheSourceWhole) {
  QRYSTMT* stmt = Parsed("N(1&2,:3) A(x,:y*:E'z') SUM(qty * price)");
  const int32_t parsed = pool_.lUsage;
  const std::string rendered = Render(stmt);
  for (const bool whole_copy : {false, true}) {
    // There is no upper bound: n grows until the copy needs fewer than n allocations, succeeds and
    // leaves the loop.
    for (uint32_t n = 1;; ++n) {
      QRYSTMT* copy = nullptr;
      bool no_change = true;
      MemFailNthAlloc(n);
      // Position 1 is A, whose masks keep its ranges, so this copy too must render exactly like
      // the source.
      const int16_t result =
          whole_copy ? parser_->CopyQueryStatement(stmt, &copy)
                     : FFP_RemoveStartEnd(&pool_, stmt, &copy, 1, true, false, &no_change);
      MemFailNthAlloc(0);
      ASSERT_EQ(Render(stmt), rendered) << n;
      if (result == 1) {
        EXPECT_EQ(Render(copy), rendered);
        EXPECT_EQ(FreeStatementChain(&pool_, &copy), 1);
        EXPECT_EQ(pool_.lUsage, parsed);
        break;
      }
      EXPECT_EQ(copy, nullptr) << n;
      pool_.lUsage = parsed;
    }
  }
  parser_->FreeQueryStatement(&stmt, nullptr);
}

TEST_F(RemoveStartEnd, NormalizedTextAndPasses) {
  char* out = nullptr;
  ASSERT_TRUE(FFP_NormalizeQueryStr(&pool_, " A( 1 )\tB()", &out));
  EXPECT_STREQ(out, "A(1)B()");
  EXPECT_FALSE(FFP_NormalizeQueryStr(&pool_, "x", &out));  // out must be null on entry
  // Seven characters and the terminator make 8.
  MemFree(&pool_, out, 8);
  out = nullptr;
  EXPECT_FALSE(FFP_NormalizeQueryStr(&pool_, "", &out));

  char hidden[] = "!A(1) B(2)";
  char* text = hidden;
  EXPECT_EQ(ffpRepackShowHideStr(&pool_, &text), 1);
  // The hidden item moves behind the rest within the same 10 characters, so the caller's array
  // itself is changed.
  EXPECT_STREQ(hidden, " B(2)!A(1)");
  char inner[] = "A(1!2) !SUM((qty + 1) * price) B(3)";
  text = inner;
  EXPECT_EQ(ffpRepackShowHideStr(&pool_, &text), 1);
  // The ! inside A(1!2) is part of a value and marks nothing. Nested parentheses are matched, so
  // the hidden SUM moves as one piece.
  EXPECT_STREQ(inner, " B(3)A(1!2) !SUM((qty + 1) * price)");
  char unclosed[] = "A(1) !B(2";
  text = unclosed;
  EXPECT_EQ(ffpRepackShowHideStr(&pool_, &text), 0);

  char escaped[] = "A('O\\'N\\@\\#\\x')";
  EXPECT_TRUE(ffpCvntQryStmtContent(&pool_, escaped));
  // Three escapes shrink from two characters to one marker each, and three blanks at the end make
  // up the length. The pair \x is no escape and stays as it is.
  EXPECT_EQ(std::string(escaped), std::string("A('O\x01N\x02\x03\\x')   "));

  char* joined = nullptr;
  EXPECT_TRUE(ffpMemStrcat(&pool_, &joined, "ab"));
  EXPECT_TRUE(ffpMemStrcat(&pool_, &joined, "cd"));
  EXPECT_STREQ(joined, "abcd");
  MemFree(&pool_, joined, 5);
  EXPECT_EQ(pool_.lUsage, resting_);
}

TEST_F(RemoveStartEnd, FreeingChains) {
  QRYSTMT* chain = nullptr;
  // A pointer to a null chain is fine and gives 1, while a null pointer in its place gives 0.
  EXPECT_EQ(parser_->FreeQueryStatement(&chain, nullptr), 1);
  EXPECT_EQ(parser_->FreeQueryStatement(nullptr, nullptr), 0);
  chain = Parsed("{A(1)} in {A(2)} in {A(3)}");
  ASSERT_NE(chain->next, nullptr);
  ASSERT_NE(chain->next->next, nullptr);
  EXPECT_EQ(parser_->FreeQueryStatement(&chain, nullptr), 1);
  EXPECT_EQ(chain, nullptr);
  EXPECT_EQ(pool_.lUsage, resting_);
}

}  // namespace
}  // namespace merovane
