#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "bench/ledger.h"
#include "bench/report.h"
#include "bench/workload.h"
#include "platform/os/child_process.h"
#include "test_dir.h"

namespace bench {
namespace {

TEST(Digits, FormatAndParseTheStoredForm) {
  const struct {
    int64_t value;
    int width, decimals;
    const char* text;
  } cases[] = {
      {0, 11, 2, "       0.00"},      {5, 11, 2, "       0.05"},
      {-5, 11, 2, "      -0.05"},     {-999999999, 11, 2, "-9999999.99"},
      {123456789, 9, 0, "123456789"}, {202401, 6, 0, "202401"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDigits(c.value, c.width, c.decimals), c.text) << c.value;
    int64_t back = 0;
    ASSERT_TRUE(ParseDigits(c.text, c.width, c.decimals, &back)) << c.text;
    EXPECT_EQ(back, c.value) << c.text;
  }
  int64_t value = 0;
  EXPECT_TRUE(ParseDigits("   12.5", 7, 2, &value));
  EXPECT_EQ(value, 1250);
  EXPECT_FALSE(ParseDigits("  1x.50", 7, 2, &value));
}

TEST(Dates, RoundTripAndRefuseImpossibleDays) {
  int64_t days = 0;
  ASSERT_TRUE(ParseDate("20240229", &days));
  EXPECT_EQ(FormatDate(days), "20240229");
  EXPECT_FALSE(ParseDate("20230229", &days));
  EXPECT_FALSE(ParseDate("2023 101", &days));
}

TEST(Generator, RowsAreFixedByTheirNumberAndFitTheirColumns) {
  const LedgerGenerator rows(7);
  std::set<std::string> accounts;
  for (int64_t seq = 1; seq <= 2000; ++seq) {
    const LedgerRow row = rows.Row(seq);
    EXPECT_EQ(row, LedgerGenerator(7).Row(seq));
    EXPECT_EQ(row.acct, rows.Account(seq));
    EXPECT_LE(row.acct.size(), 12u);
    EXPECT_LE(row.memo.size(), 40u);
    EXPECT_EQ(FormatDigits(row.amount, 11, 2).size(), 11u);
    EXPECT_EQ(row.period, FormatDate(row.posted).substr(0, 6));
    accounts.insert(row.acct);
  }
  EXPECT_GT(accounts.size(), 1000u);
  const std::vector<int64_t> picked = rows.Pick(100, 40, 1);
  EXPECT_EQ(std::set<int64_t>(picked.begin(), picked.end()).size(), 40u);
  for (int64_t seq : picked) EXPECT_TRUE(seq >= 1 && seq <= 100);
}

TEST(Report, JsonListsEveryOperation) {
  std::ostringstream out;
  WriteJson(out, {{"append", 1500, 44000.25, 4}, {"say \"hi\"", 1, 2, 0}});
  EXPECT_EQ(out.str(),
            "[\n  {\"name\": \"append\", \"merovane_ns\": 1500.0, \"sqlite_ns\": 44000.2},\n"
            "  {\"name\": \"say \\\"hi\\\"\", \"merovane_ns\": 1.0, \"sqlite_ns\": 2.0}\n]\n");
}

// An earlier run comes back as it was written, and the growth since is judged against the limit.
TEST(Report, AnEarlierRunReadsBackAndShowsTheGrowth) {
  std::ostringstream out;
  WriteJson(out, {{"read", 1000, 3000, 2.5}, {"rebuild", 500, 900, 1}});
  std::istringstream in(out.str());
  std::vector<Figure> earlier;
  ASSERT_TRUE(ReadJson(in, &earlier));
  ASSERT_EQ(earlier.size(), 2u);
  EXPECT_EQ(earlier[1].name, "rebuild");
  EXPECT_EQ(earlier[1].merovane_ns, 500);
  EXPECT_EQ(earlier[1].sqlite_ns, 900);

  std::ostringstream growth;
  // Ten times the rows: a time per row may grow threefold, a whole-table time thirtyfold.
  PrintGrowth(growth, {{"read", 2500, 0, 0}, {"rebuild", 1600, 0, 0, true}, {"new", 1, 1, 0}},
              earlier, 10, 3);
  const std::string text = growth.str();
  EXPECT_NE(text.find("2.50x"), std::string::npos) << text;
  EXPECT_NE(text.find("0.32x"), std::string::npos) << text;
  EXPECT_EQ(text.find("new"), std::string::npos) << text;
  EXPECT_NE(text.find("met"), std::string::npos) << text;
  EXPECT_EQ(text.find("MISSED"), std::string::npos) << text;
  std::ostringstream worse;
  PrintGrowth(worse, {{"read", 3100, 0, 0}}, earlier, 10, 3);
  EXPECT_NE(worse.str().find("MISSED"), std::string::npos) << worse.str();

  for (const char* bad : {"", "[\n  {\"name\": \"read\"}\n]\n", "[\n"}) {
    std::istringstream broken(bad);
    EXPECT_FALSE(ReadJson(broken, &earlier)) << bad;
  }
}

// A small whole run: both sides take every phase, the concurrent appends included, and agree.
TEST(Workload, BothSidesAgreeOnASmallLedger) {
  for (const char* merovane : {"engine", "connector"}) {
    TestDir dir;
    RunOptions options;
    options.rows = 400;
    options.folder = dir.path();
    options.executable = KESTRION_BINARY_DIR "/bin/bench";
    options.merovane = merovane;
    options.progress = false;
    RunResult result;
    ASSERT_NO_THROW(result = RunWorkload(options)) << merovane;
    const std::vector<Figure>& figures = result.figures;
    // Each side's worker opened and walked the ledger and read its own mappings.
    EXPECT_GT(result.footprint.merovane_mb, 0) << merovane;
    EXPECT_GT(result.footprint.sqlite_mb, 0) << merovane;
    std::vector<std::string> names;
    for (const Figure& f : figures) {
      names.push_back(f.name);
      EXPECT_GT(f.merovane_ns, 0) << f.name;
      EXPECT_GT(f.sqlite_ns, 0) << f.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"append", "scan", "read", "filter", "update",
                                               "delete", "append4", "rebuild"}));
  }
}

// Fewer rows to append at once than there are appenders: those left without rows open the
// ledger and close it, and the run goes on.
TEST(Workload, ALedgerOfFewerRowsThanAppendersRunsThrough) {
  TestDir dir;
  RunOptions options;
  options.rows = 10;  // two rows for the four appenders
  options.folder = dir.path();
  options.executable = KESTRION_BINARY_DIR "/bin/bench";
  options.progress = false;
  EXPECT_NO_THROW(RunWorkload(options));
}

// The program fails when its JSON cannot be written, even when that shows only as the file
// is closed.
TEST(Program, AJsonFileThatCannotBeWrittenFailsTheRun) {
  TestDir dir;
  platform::os::ChildProcess::Options quiet;
  quiet.quiet = true;
  platform::os::ChildProcess run = platform::os::ChildProcess::Start(
      KESTRION_BINARY_DIR "/bin/bench",
      {"--rows", "20", "--folder", dir.path(), "--json", "/dev/full"}, quiet);
  EXPECT_EQ(run.Wait().code, 1);
}

}  // namespace
}  // namespace bench
