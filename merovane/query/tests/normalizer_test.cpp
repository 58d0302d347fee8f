/*
 * Builds statement chains by hand and checks the text, identifier and copies the parser makes from
 * them, so that writing is tested without parsing first. A test appends a statement, then its
 * conditions, their ranges and masks, and its commands; Normalized() then renders the whole chain.
 * All blocks come from the parser's pool and hang on chain_, which TearDown frees before the base
 * class compares the pool's usage with its baseline. Whatever else a call hands out, the test has
 * to give back itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory/lpmem.h"
#include "parser_fixture.h"
#include "query/math_translator.h"
#include "query/query_strings.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

char* Name(const char* text) { return const_cast<char*>(text); }

// NAME: character (5); AMT: numeric (5, 2); D: date; P: period; Q: date of quarters;
// LONG: character (8).
const MPCOLINFO kColumns[] = {
    {Name("NAME"), nullptr, kTypeCharacter, 0, 0, 5, 5, 0, 0, false},
    {Name("AMT"), Name("A"), kTypeNumeric17, 5, 2, 8, 7, 5, 0, false},
    {Name("D"), nullptr, kTypeDate, 8, 0, 8, 8, 12, 0, false},
    {Name("P"), nullptr, kTypePeriod, 0, 0, 6, 6, 20, 0, false},
    {Name("Q"), nullptr, kTypeDate, 8, 0, 8, 8, 26, 0, false},
    {Name("LONG"), nullptr, kTypeCharacter, 0, 0, 8, 8, 34, 0, false},
};
// Positions in kColumns, which Condition() uses as indexes; a reordered table needs these changed
// with it.
constexpr uint16_t kName = 0, kAmt = 1, kDate = 2, kPeriod = 3, kQuarter = 4, kLong = 5;

// Statements built by hand in the parser's pool, as the parser would leave them.
class NormalizerTest : public OwnColumnsParser {
 protected:
  void SetUp() override { Start(kColumns, std::size(kColumns)); }
  // The chain goes first: freeing it needs the parser, which the base class deletes, and its
  // blocks would otherwise count as a leak there.
  void TearDown() override {
    EXPECT_EQ(parser_->FreeQueryStatement(&chain_, nullptr), 1);
    OwnColumnsParser::TearDown();
  }

  // Copies into the pool, because the chain's strings are given back to it later and a literal
  // could not be. Null stays null, which marks an absent bound.
  char* Text(const char* text) {
    char* copy = nullptr;
    if (text != nullptr) CreateStr(&pool_, text, &copy);
    return copy;
  }
  // Lengthens an array by one and returns the new last element: at count 2 it allocates three,
  // copies two, frees the old block and returns element 2. The array moves on every call, so
  // pointers to earlier elements go stale; finish one range or condition before adding the next to
  // the same array.
  template <typename T>
  T* Grow(T** array, uint16_t* count) {
    auto* grown = static_cast<T*>(MemAlloc(&pool_, (*count + 1) * sizeof(T)));
    if (*count > 0) {
      std::memcpy(static_cast<void*>(grown), *array, *count * sizeof(T));
      MemFree(&pool_, *array, *count * sizeof(T));
    }
    *array = grown;
    return grown + (*count)++;
  }

  // Appends a statement to the chain.
  QRYSTMT* Statement() {
    // Only cmd_type is set here. The other fields, including the null next that ends the walk
    // below, rely on the pool handing out zeroed memory.
    auto* stmt = static_cast<QRYSTMT*>(MemAlloc(&pool_, sizeof(QRYSTMT)));
    stmt->cmd_type = kCmdNone;
    // Walking the links rather than the statements lets an empty chain take the same path.
    QRYSTMT** link = &chain_;
    while (*link != nullptr) link = &(*link)->next;
    *link = stmt;
    return stmt;
  }
  QRYINFO* Condition(QRYSTMT* stmt, uint16_t column, uint8_t date_kind = 0) {
    QRYINFO* info = Grow(&stmt->infos, &stmt->info_count);
    const MPCOLINFO& c = kColumns[column];
    info->column = column;
    info->type = c.type;
    info->front_digits = c.front_digits;
    info->back_digits = c.back_digits;
    info->width = c.width;
    info->date_kind = date_kind;
    return info;
  }
  // The default link suits the last range of a condition; earlier ones must pass kLinkOr or
  // kLinkAnd, which become ',' and '&' in the text.
  QRYRANGE* Range(QRYINFO* info, uint8_t comparison, const char* from, const char* to,
                  uint8_t link = kLinkLast) {
    QRYRANGE* range = Grow(&info->ranges, &info->range_count);
    range->comparison = comparison;
    range->link = link;
    range->from = Text(from);
    range->to = Text(to);
    range->from_length = from != nullptr ? static_cast<uint32_t>(std::strlen(from)) : 0;
    range->to_length = to != nullptr ? static_cast<uint32_t>(std::strlen(to)) : 0;
    return range;
  }
  void Include(QRYRANGE* range, const char* mask, const std::vector<QRYINEX>& segments,
               bool exact) {
    range->include = Text(mask);
    range->include_length = static_cast<uint32_t>(std::strlen(mask));
    range->include_exact = exact;
    for (const QRYINEX& s : segments) {
      *Grow(&range->include_segments, &range->include_segment_count) = s;
    }
  }
  void Command(QRYSTMT* stmt, uint8_t type, uint16_t column, uint8_t content_kind,
               int32_t top_count = 0) {
    QRYCMD* cmd = Grow(&stmt->cmds, &stmt->cmd_count);
    cmd->cmd_type = type;
    cmd->column = column;
    cmd->content_kind = content_kind;
    cmd->top_count = top_count;
    // The first command is mirrored in the statement's own fields; later ones live only in the
    // array.
    if (stmt->cmd_count == 1) {
      stmt->cmd_type = type;
      stmt->column = column;
      stmt->content_kind = content_kind;
      stmt->top_count = top_count;
    }
  }

  // The canonical text of the chain, or the failing code in brackets.
  std::string Normalized() {
    char* text = nullptr;
    const int16_t result = parser_->NormalizeQuery(chain_, &text, nullptr);
    // A failed call must leave no text behind. The code in brackets lets a test compare success
    // and failure alike as one string.
    if (result != 1) {
      EXPECT_EQ(text, nullptr);
      return "[" + std::to_string(result) + "]";
    }
    std::string out = text;
    parser_->FF_Free(text, 10240);
    return out;
  }

  QRYSTMT* chain_ = nullptr;
};

TEST_F(NormalizerTest, WritesConditionsAndCommands) {
  QRYSTMT* stmt = Statement();
  Range(Condition(stmt, kName), kCompareBetween, "AB   ", "CD   ");
  // Stored numbers carry no point: with two back digits, 0010000 is written as 00100.00.
  Range(Condition(stmt, kAmt), kCompareGreater, "0010000", nullptr);
  Command(stmt, kCmdSum, kAmt, kContentColumn);
  EXPECT_EQ(Normalized(), "NAME('AB   '..'CD   ')AMT(>00100.00)sum(AMT)");
}

TEST_F(NormalizerTest, WritesChainsInBraces) {
  Range(Condition(Statement(), kName), kCompareBetween, "AB   ", "CD   ");
  Range(Condition(Statement(), kName), kCompareEqual, "AB   ", nullptr);
  // A statement without a command still gets a kCmdNone entry, which adds nothing to the text.
  for (QRYSTMT* s = chain_; s != nullptr; s = s->next) Command(s, kCmdNone, 0, 0);
  EXPECT_EQ(Normalized(), "{NAME('AB   '..'CD   ')} in {NAME('AB   ')}");
}

TEST_F(NormalizerTest, WritesEveryComparisonForm) {
  QRYSTMT* stmt = Statement();
  QRYINFO* amt = Condition(stmt, kAmt);
  Range(amt, kCompareEqual, "0001250", nullptr, kLinkOr);
  // The final 'p' holds both the digit 0 and the minus sign, so 000125p reads as -00012.50. Upper
  // bounds, here and for kCompareLess, sit in the second text; the first stays null.
  Range(amt, kCompareUpTo, nullptr, "000125p", kLinkAnd);
  Range(amt, kCompareFrom, "0000000", nullptr, kLinkOr);
  Range(amt, kCompareLess, nullptr, "0000001", kLinkOr);
  Range(amt, kCompareNone, nullptr, nullptr);
  QRYINFO* hidden = Condition(stmt, kLong);
  hidden->hide = 1;
  Range(hidden, kCompareEqual, "O'NEIL  ", nullptr);
  EXPECT_EQ(Normalized(), "AMT(00012.50,..-00012.50&00000.00..,<00000.01,)!LONG('O\\'NEIL  ')");
}

TEST_F(NormalizerTest, WritesLevelsAndMasks) {
  QRYSTMT* stmt = Statement();
  QRYINFO* name = Condition(stmt, kName);
  name->level_start = 2;
  name->level_length = 3;
  Range(name, kCompareEqual, "X    ", nullptr);
  // Wildcards are written bare so that they stay wildcards; the padding is left out.
  QRYINFO* masked = Condition(stmt, kLong);
  QRYRANGE* wild = Range(masked, kCompareNone, nullptr, nullptr, kLinkOr);
  Include(wild, "a*b?????", {{kSegmentLiteral, 0, 1}, {kSegmentAnyRun, 1, 1}, {1, 2, 1}}, false);
  QRYRANGE* exact = Range(masked, kCompareNone, nullptr, nullptr, kLinkOr);
  Include(exact, "ab      ", {{kSegmentLiteral, 0, 2}}, true);
  QRYRANGE* literal = Range(masked, kCompareNone, nullptr, nullptr);
  // With a single literal segment, ',' and '*' are plain characters, so the mask has to be quoted.
  Include(literal, "a,*?????", {{kSegmentLiteral, 0, 3}}, false);
  // No segments are given for the exclude mask, and its padding is written out too, unlike that of
  // the include masks.
  literal->exclude = Text("x???????");
  EXPECT_EQ(Normalized(),
            "NAME(@??3,'X    ')LONG(:a*b,:e'ab',:'a,*':x" + std::string(7, '?') + ")");
}

TEST_F(NormalizerTest, RefusesMasksItCannotWriteBack) {
  QRYRANGE* range = Range(Condition(Statement(), kLong), kCompareNone, nullptr, nullptr);
  // A quoted ',' beside a wildcard: neither quoted nor bare text reads back the same.
  Include(range, "a,*?????", {{kSegmentLiteral, 0, 2}, {kSegmentAnyRun, 2, 1}}, false);
  // Quotes would turn the '*' into a plain character, and a bare ',' would start another range.
  EXPECT_EQ(Normalized(), "[0]");
}

TEST_F(NormalizerTest, WritesDatesAndPeriods) {
  QRYSTMT* stmt = Statement();
  QRYINFO* quarter = Condition(stmt, kQuarter, kDateQuarter);
  // August lies in the third quarter, so the first range becomes Q3/1900; the day is lost in that
  // form.
  Range(quarter, kCompareEqual, "19000815", nullptr, kLinkOr);
  Range(quarter, kCompareEqual, "19000815", nullptr);  // later ranges: plain dates
  Range(Condition(stmt, kDate, kDateFull), kCompareBetween, "20240305", "00000000");
  Range(Condition(stmt, kPeriod), kCompareEqual, "190001", nullptr);
  EXPECT_EQ(Normalized(), "Q(Q3/1900,15/08/1900)D(05/03/2024..'')P(01/1900)");
}

TEST_F(NormalizerTest, DateKindWithoutFormFails) {
  Range(Condition(Statement(), kDate, kDateTime4), kCompareEqual, "20240305", nullptr);
  // A failed conversion gives -1, distinct from the 0 of a mask that is refused.
  EXPECT_EQ(Normalized(), "[-1]");
}

TEST_F(NormalizerTest, WritesCommandWords) {
  QRYSTMT* stmt = Statement();
  Range(Condition(stmt, kAmt), kCompareNone, nullptr, nullptr);
  Command(stmt, kCmdTop, kAmt, kContentColumn, 5);
  Command(stmt, kCmdCount, 0, kContentCountAll);
  Command(stmt, kCmdCount, 0, kContentCountRows);
  Command(stmt, kCmdBottom, kAmt, kContentColumn, 2);
  EXPECT_EQ(Normalized(), "AMT()top(5,AMT)count(a)count(r)bottom(2,AMT)");

  char* texts_owner = nullptr;
  // Cut on its own, a count loses its argument: the full text has count(a), this one count().
  ASSERT_EQ(parser_->CutCommand(&stmt->cmds[1], &texts_owner, nullptr), 1);
  EXPECT_STREQ(texts_owner, "count()");
  FreeStr(&pool_, &texts_owner);

  char** texts = nullptr;
  uint32_t count = 0;
  // Yields one text per command, each repeating the conditions. The strings and the array are
  // separate pool blocks, and the array is freed with its exact size.
  ASSERT_EQ(parser_->CutMultiSumQuery(stmt, &pool_, &texts, &count, nullptr), 1);
  ASSERT_EQ(count, 4u);
  EXPECT_STREQ(texts[0], "AMT()top(5,AMT)");
  EXPECT_STREQ(texts[1], "AMT()count()");
  for (uint32_t i = 0; i < count; ++i) FreeStr(&pool_, &texts[i]);
  MemFree(&pool_, texts, count * sizeof(char*));

  char buffer[10240];
  // Leaves just the conditions, in a buffer the caller owns, so nothing is freed here.
  ASSERT_EQ(parser_->ZEPLCutCommand(stmt, buffer, nullptr), 1);
  EXPECT_STREQ(buffer, "AMT()");
}

TEST_F(NormalizerTest, DisplayMarkAndIdentifier) {
  QRYSTMT* stmt = Statement();
  Range(Condition(stmt, kName), kCompareEqual, "AB   ", nullptr);
  Range(Condition(stmt, kAmt), kCompareEqual, "0000100", nullptr);
  stmt->display_item = true;
  // Counted from zero, so 1 puts the '%' before the second condition.
  stmt->display_ordinal = 1;
  stmt->infos[1].display = 1;
  Command(stmt, kCmdSum, 3, kContentColumn);
  EXPECT_EQ(Normalized(), "NAME('AB   ')%AMT(00001.00)sum(P)");

  // Column 4 differs from the condition's position 1, which shows that the identifier takes the
  // column number. It ends in the condition count 0002, then 0000 and 0004.
  stmt->infos[1].column = 4;  // the identifier lists the condition columns
  char* id = nullptr;
  ASSERT_EQ(parser_->PackQueryID(stmt, &id), 1);
  EXPECT_STREQ(id,
               "20100030002"
               "0000"
               "0004");
  FreeStr(&pool_, &id);
  EXPECT_EQ(parser_->PackQueryID(stmt, nullptr), -1);
}

TEST_F(NormalizerTest, CopiesStatementsDeeply) {
  QRYSTMT* first = Statement();
  QRYRANGE* range = Range(Condition(first, kLong), kCompareEqual, "O'NEIL  ", nullptr, kLinkOr);
  // The mask is filled in before the next Range() call moves the array and leaves this pointer
  // stale.
  Include(range, "a*??????", {{kSegmentLiteral, 0, 1}, {kSegmentAnyRun, 1, 1}}, false);
  Range(&first->infos[0], kCompareFrom, "ZZ      ", nullptr);
  char expression[] = "AMT * 2";
  STACKITEM* postfix = nullptr;
  int32_t postfix_count = 0;
  ASSERT_EQ(MathTranslater(&pool_, expression, &postfix, &postfix_count, parser_, nullptr), 1);
  Command(first, kCmdSum, kAmt, kContentExpression);
  first->cmds[0].postfix = postfix;
  first->cmds[0].postfix_count = static_cast<uint16_t>(postfix_count);
  first->cmds[0].expression = Text("AMT*2");
  // The command keeps the translated postfix and the statement gets its own copy, as each is freed
  // separately with the chain; the expression text is doubled for the same reason.
  CopyMath(&pool_, postfix, &first->postfix, postfix_count);
  first->postfix_count = static_cast<uint16_t>(postfix_count);
  first->expression = Text("AMT*2");
  Range(Condition(Statement(), kAmt), kCompareEqual, "0000100", nullptr);
  first->next->cmd_count = 0;
  Command(first->next, kCmdNone, 0, 0);
  const std::string original = Normalized();
  EXPECT_EQ(original, "{LONG('O\\'NEIL  ':a*,'ZZ      '..)sum(AMT*2)} in {AMT(00001.00)}");

  QRYSTMT* copy = nullptr;
  ASSERT_EQ(parser_->CopyQueryStatement(chain_, &copy), 1);
  // Normalized() reads chain_, so the swap makes it render the copy. The original is then freed
  // through the other pointer, and the copy must survive that for the checks below.
  std::swap(copy, chain_);
  EXPECT_EQ(Normalized(), original);
  EXPECT_NE(chain_->infos[0].ranges[0].include_segments, copy->infos[0].ranges[0].include_segments);
  EXPECT_EQ(parser_->FreeQueryStatement(&copy, nullptr), 1);

  // A statement without conditions is refused, and nothing of the attempt is left.
  QRYSTMT* bare = chain_->next;
  // The second statement is the one emptied, so the copy fails after the first was already
  // duplicated, and those blocks must go back. Restoring the count lets TearDown free the
  // conditions; at 0 they would be left in the pool.
  const uint16_t infos = bare->info_count;
  bare->info_count = 0;
  EXPECT_EQ(parser_->CopyQueryStatement(chain_, &copy), -73);
  EXPECT_EQ(copy, nullptr);
  bare->info_count = infos;
}

}  // namespace
}  // namespace merovane
