// Every example of the query language guide parses against the guide's table.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/memory/lpmem.h"
#include "parser_fixture.h"

namespace merovane {
namespace {

std::string GuidePath() {
  std::string root = KESTRION_TEST_DATA;
  // The tail is removed by length without being compared, so the macro has to end in exactly this
  // path for the root to come out right.
  root.resize(root.size() - std::string("/merovane/query/tests/data").size());
  return root + "/docs/query-language.md";
}

// The query of each line of the guide's example blocks: the text before a run of blanks.
std::vector<std::string> Examples() {
  // A file that cannot be opened gives an empty list; the count check in the test turns that into
  // a failure that prints the path.
  std::ifstream file(GuidePath());
  std::stringstream text;
  text << file.rdbuf();
  std::vector<std::string> queries;
  bool in_block = false;
  std::string line;
  while (std::getline(text, line)) {
    if (line.rfind("```", 0) == 0) {
      in_block = !in_block;
      continue;
    }
    if (!in_block || line.find_first_not_of(' ') == std::string::npos) continue;
    // Without two blanks in a row find returns npos and substr keeps the whole line. Single blanks
    // inside a query do not end it.
    const size_t gap = line.find("  ");
    queries.push_back(line.substr(0, gap));
  }
  return queries;
}

TEST(Guide, EveryExampleParses) {
  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 4096), 1);
  FFP_COLARY* list = FFP_Init(&pool);
  // Each column's offset is the previous offset plus the previous width: 10 + 10 = 20, then 20 + 9
  // = 29, so a new column belongs at the end or shifts those after it.
  FFP_AddColumn(list, "NAME", nullptr, kTypeCharacter, 0, 0, 10, 10, 0, 0, false);
  FFP_AddColumn(list, "CITY", nullptr, kTypeCharacter, 0, 0, 10, 10, 10, 0, false);
  FFP_AddColumn(list, "AMT", nullptr, kTypeNumeric17, 5, 2, 9, 9, 20, 0, false);
  FFP_AddColumn(list, "QTY", nullptr, kTypeNumeric18, 5, 0, 6, 6, 29, 0, false);
  FFP_AddColumn(list, "DAY", nullptr, kTypeDate, 8, 0, 8, 8, 35, 0, false);
  FFP_AddColumn(list, "PERIOD", nullptr, kTypePeriod, 0, 0, 6, 6, 43, 0, false);
  FFP_AddColumn(list, "START", nullptr, kTypeDate, 0, 4, 4, 4, 49, 0, false);
  int32_t count = 0;
  MPCOLINFO* columns = FFP_GetColArray(list, &count);
  const std::vector<std::string> examples = Examples();
  ASSERT_GT(examples.size(), 40u) << GuidePath();
  for (const std::string& example : examples) {
    CZeplParser parser(columns, static_cast<uint16_t>(count), 0, nullptr, &kTableDateMask, &pool);
    QRYSTMT* chain = nullptr;
    EXPECT_EQ(parser.ParseQueryString(example.c_str(), &chain), 1) << example;
    parser.FreeQueryStatement(&chain, nullptr);
  }
  FFP_FreeColArray(list, &columns, count);
  FFP_Destroy(list);
  // Meaningful only here, after chains, column array and list are freed and before the pool itself
  // goes.
  EXPECT_EQ(pool.lUsage, 0);
  MemDestroy(pool);
}

}  // namespace
}  // namespace merovane
