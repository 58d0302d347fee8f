// A parser over a table with a column of every kind, and a compact rendering of its results.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "foundation/format/date_format.h"
#include "foundation/memory/lpmem.h"
#include "query/column_list.h"
#include "query/query_records.h"
#include "query/zepl_parser.h"

namespace merovane {

struct TestColumn {
  const char* name;
  uint16_t type, front, back;
  uint32_t width;
  bool index;
};

// Column numbers are positions in this table.
inline constexpr TestColumn kTestColumns[] = {
    {"A", 12, 0, 0, 5, false},       // 0 character
    {"N", 17, 3, 2, 6, false},       // 1 numeric (3, 2)
    {"D", 16, 8, 0, 8, false},       // 2 date
    {"P", 15, 0, 0, 6, false},       // 3 period
    {"T", 16, 0, 4, 4, false},       // 4 time of four digits
    {"Main", 12, 0, 0, 10, false},   // 5 character
    {"qty", 18, 5, 0, 6, false},     // 6 numeric (5, 0)
    {"price", 17, 7, 2, 10, false},  // 7 numeric (7, 2)
    {"Idx", 12, 0, 0, 5, true},      // 8 index column
    {"Wide", 12, 0, 0, 700, false},  // 9 wider than a work field
    {"Bin", 27, 0, 0, 8, false},     // 10 binary
    {"T6", 16, 0, 6, 6, false},      // 11 time of six digits
};

// The table storage's date mask: day/month/year with four-digit years.
inline constexpr DATEFORMAT kTableDateMask{'/', 1, 1, 0, 0, 0, 0};

// Renders a chain: statements joined by " in ", each its conditions and then its commands.
// A condition is NAME(range range...) with '!' for hide, '~' for reserve, @kind for a date
// kind and [start+length] for a level; a range is flag:from:to:include:exclude followed by
// ',' (or), '&' (and) or nothing (last). A command is #type/kind/column/top.
inline std::string Render(const QRYSTMT* chain) {
  std::string text;
  for (const QRYSTMT* stmt = chain; stmt != nullptr; stmt = stmt->next) {
    if (!text.empty()) text += " in ";
    std::string part;
    for (uint16_t i = 0; i < stmt->info_count; ++i) {
      const QRYINFO& info = stmt->infos[i];
      if (!part.empty()) part += ' ';
      if (info.hide) part += '!';
      if (info.reserve) part += '~';
      part += kTestColumns[info.column].name;
      if (info.date_kind != 0) part += "@" + std::to_string(info.date_kind);
      if (info.level_length != 0)
        part +=
            "[" + std::to_string(info.level_start) + "+" + std::to_string(info.level_length) + "]";
      part += '(';
      for (uint16_t r = 0; r < info.range_count; ++r) {
        const QRYRANGE& range = info.ranges[r];
        const auto field = [](const char* t) { return std::string(t != nullptr ? t : ""); };
        part += std::to_string(range.comparison) + ":" + field(range.from) + ":" + field(range.to) +
                ":" + field(range.include) + ":" + field(range.exclude);
        if (range.link == kLinkOr) part += ',';
        if (range.link == kLinkAnd) part += '&';
      }
      part += ')';
    }
    for (uint16_t i = 0; i < stmt->cmd_count; ++i) {
      const QRYCMD& cmd = stmt->cmds[i];
      if (cmd.cmd_type == kCmdNone) continue;
      if (!part.empty()) part += ' ';
      if (cmd.hide) part += '!';
      part += "#" + std::to_string(cmd.cmd_type) + "/" + std::to_string(cmd.content_kind) + "/" +
              kTestColumns[cmd.column].name + "/" + std::to_string(cmd.top_count);
    }
    text += part;
  }
  return text;
}

// A parser over a column table of the test's own, with day/month/year dates, in a pool of its
// own; every block it takes must be back when the test ends.
class OwnColumnsParser : public ::testing::Test {
 protected:
  void Start(const MPCOLINFO* columns, uint16_t count,
             const DATEFORMAT& mask = DATEFORMAT{'/', 1, 1, 1, 1, 0, 0}) {
    ASSERT_EQ(MemCreate(&pool_, 4096), 1);
    parser_ = new CZeplParser(columns, count, 0, nullptr, &mask, &pool_);
    ASSERT_FALSE(parser_->failed());
    baseline_ = pool_.lUsage;
  }
  void TearDown() override {
    EXPECT_EQ(pool_.lUsage, baseline_) << "a block was not given back";
    delete parser_;
    MemDestroy(pool_);
  }

  LPMEM pool_;
  CZeplParser* parser_ = nullptr;
  int32_t baseline_ = 0;
};

class ParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(MemCreate(&pool_, 4096), 1);
    FFP_COLARY* list = FFP_Init(&pool_);
    ASSERT_NE(list, nullptr);
    for (const TestColumn& c : kTestColumns)
      ASSERT_TRUE(FFP_AddColumn(list, c.name, nullptr, c.type, c.front, c.back, c.width, c.width, 0,
                                0, c.index));
    int32_t count = 0;
    MPCOLINFO* array = FFP_GetColArray(list, &count);
    ASSERT_NE(array, nullptr);
    parser_ =
        new CZeplParser(array, static_cast<uint16_t>(count), 0, nullptr, &kTableDateMask, &pool_);
    FFP_FreeColArray(list, &array, count);
    FFP_Destroy(list);
    ASSERT_FALSE(parser_->failed());
    resting_ = pool_.lUsage;
  }
  void TearDown() override {
    delete parser_;
    parser_ = nullptr;
    EXPECT_EQ(pool_.lUsage, 0) << "the parser left blocks in its pool";
    MemDestroy(pool_);
  }

  // Parses, renders, frees, and checks that the pool holds only the parser's own blocks (the
  // rename table grows when a clause names new columns, so renames are reset per parse here).
  struct Outcome {
    int16_t result;
    std::string rendered;
  };
  Outcome Parse(const std::string& text) {
    QRYSTMT* chain = nullptr;
    const int16_t result = parser_->ParseQueryString(text.c_str(), &chain);
    Outcome outcome{result, Render(chain)};
    EXPECT_EQ(parser_->FreeQueryStatement(&chain, nullptr), 1);
    EXPECT_EQ(chain, nullptr);
    if (parser_->rename_count() == 0) {
      EXPECT_EQ(pool_.lUsage, resting_) << "a parse of " << text << " left blocks in the pool";
    }
    return outcome;
  }

  // A table of queries with their results and, for result 1, their rendering (null: not
  // looked at).
  struct Case {
    const char* query;
    int16_t result;
    const char* rendered;
  };
  void Expect(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      const Outcome outcome = Parse(c.query);
      EXPECT_EQ(outcome.result, c.result) << c.query;
      if (c.rendered != nullptr && c.result == 1) {
        EXPECT_EQ(outcome.rendered, c.rendered) << c.query;
      }
    }
  }

  LPMEM pool_;
  CZeplParser* parser_ = nullptr;
  int32_t resting_ = 0;
};

}  // namespace merovane
