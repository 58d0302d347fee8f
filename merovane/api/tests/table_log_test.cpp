// The cursors' log, switched on by the registry. The writer is one per process and stays
// open, so this file's tests share one log folder.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "api/table_log.h"
#include "ledger_fixture.h"

namespace merovane {
namespace {

// Points the registry at a fresh folder once for the whole suite, so the tests append to a single
// D_Datatable.txt. Since the log only grows from test to test, a test that counts lines or checks
// exact lines first notes how many there are and then looks past that point. Tables are closed,
// threads joined and children waited for before the file is read, so that their last lines are in
// it.
class TableLogTest : public testing::LedgerTest {
 protected:
  static void SetUpTestSuite() {
    log_dir_ = new TestDir();
    std::ofstream(*log_dir_ / "registry.ini")
        << "[Software\\Kestrion\\DataTable]\nLog Path=" << log_dir_->path() << "\n";
    // Must be set before the first DataTable of the process is built, since that opens the shared
    // writer. The stream above is a temporary, closed at the end of its statement, so the registry
    // text is already on disk.
    setenv("KESTRION_REGISTRY", (*log_dir_ / "registry.ini").c_str(), 1);
  }
  static void TearDownTestSuite() {
    unsetenv("KESTRION_REGISTRY");
    delete log_dir_;
  }
  // Reads the whole log afresh on each call. getline drops the "\n" but keeps the "\r" before it,
  // which is why the patterns and searches in these tests end in "\r".
  static std::vector<std::string> Lines() {
    std::ifstream in(*log_dir_ / "D_Datatable.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Static because the suite hooks are static and the folder must outlive the fixture object that
  // each test gets.
  static TestDir* log_dir_;
};

TestDir* TableLogTest::log_dir_ = nullptr;

TEST_F(TableLogTest, TracesEachOperationWithItsStatus) {
  {
    auto t = Open();
    t->InitializeBuffer();
    t->Set(u"ACCT", Value());
    t->Set(u"ACCT", u"帳");
    t->ReadNext();
    t->SubtractValue(u"AMOUNT", 1);
    t->InitKey();
    t->GetInt(u"ENTRY");
    DataTableColumn column;
    t->GetColumnInfo(u"MEMO", &column);
  }
  std::vector<std::string> lines = Lines();
  const std::regex form(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d--\d+--\d+--.*\r)");
  for (const auto& line : lines) EXPECT_TRUE(std::regex_match(line, form)) << line;
  // The "--" in front and the "\r" behind pin the end of the line: "OpenTable Start" is not found
  // in a line that goes on after those words.
  auto has = [&](const std::string& text) {
    for (const auto& line : lines) {
      if (line.find("--" + text + "\r") != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("OpenTable Start"));
  EXPECT_TRUE(
      has("OpenTable End--Status:Success ; DBName:books ; TableName:LEDGER ; ClassId:LEDGER"));
  EXPECT_TRUE(has("Set Start--ColumnName:ACCT; data--'nullptr'"));
  EXPECT_TRUE(has("Set Start--ColumnName:ACCT; data--'帳'"));
  EXPECT_TRUE(has("ReadNext End--Status:NotFound ; KeyString is ('帳' '000000' '0' )") ||
              has("ReadNext End--Status:NotFound ; KeyString is ('帳' '000101' '0' )"));
  EXPECT_TRUE(has("SybtractValue End"));
  // A form that hands over to its twin writes its own pair around the twin's.
  auto run = [&](const std::vector<std::string>& texts) {
    // Compares neighbouring lines only. The bound is written as a sum because lines.size() -
    // texts.size() would wrap around when the log is shorter than the run.
    for (size_t i = 0; i + texts.size() <= lines.size(); ++i) {
      size_t n = 0;
      while (n < texts.size() && lines[i + n].find("--" + texts[n] + "\r") != std::string::npos)
        ++n;
      if (n == texts.size()) return true;
    }
    return false;
  };
  // The order proves the nesting: two separate calls would log Start, End, Start, End and not
  // match.
  EXPECT_TRUE(run({"InitKey Start", "InitKey Start", "InitKey End", "InitKey End"}));
  EXPECT_TRUE(run({"GetInt Start", "GetInt Start", "GetInt End", "GetInt End"}));
  EXPECT_TRUE(run(
      {"GetColumnInfo Start", "GetColumnInfo Start", "GetColumnInfo End", "GetColumnInfo End"}));
  EXPECT_TRUE(has("Destructor End"));
}

TEST_F(TableLogTest, AReadNamesTheKeyNumberOnlyWhenGivenOne) {
  const size_t before = Lines().size();
  {
    auto t = Open();
    t->InitializeBuffer();
    t->Set(u"ACCT", u"none");
    t->ReadFirst();
    t->ReadFirst(2);
    t->ReadLast();
    t->Read();
    t->Read(1);
    // There is no key number 3, so the key cannot be packed: a "Pack Key Fail" line comes between
    // Start and End, the status is Failed and the key string is empty.
    t->ReadNext(3);
  }
  std::vector<std::string> lines = Lines();
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
  std::string texts;
  for (const std::string& line : lines) {
    // Finds the third "--", after the time and two numbers. With "2001/02/03 04:05:06--12--34--Set
    // End\r" it is at 27, the text starts at 29, and its length is 37 - 27 - 3 = 7, which leaves
    // out the "\r".
    const size_t at = line.find("--", line.find("--", line.find("--") + 2) + 2);
    if (line.find("Read") != std::string::npos || line.find("Pack") != std::string::npos)
      texts += line.substr(at + 2, line.size() - at - 3) + "\n";
  }
  const std::string where = "DBName:books ; TableName:LEDGER";
  const std::string key = "'none' '000101' '0' ";
  // One comparison of the joined text checks wording, order and that no further read lines appear.
  // Read() puts the key in parentheses, while Read(1) writes it bare.
  EXPECT_EQ(texts, "ReadFirst Start--" + where + "\nReadFirst End--Status:NotFound\n" +
                       "ReadFirst Start--keyIndex:2 ; " + where +
                       "\nReadFirst End--Status:NotFound\n" + "ReadLast Start--" + where +
                       "\nReadLast End--Status:NotFound\n" + "Read Start--" + where +
                       "\nRead End--Status:NotFound ; KeyString is (" + key + ")\n" +
                       "Read Start--" + where + "\nRead End--Status:NotFound ; KeyString is " +
                       key + "\n" + "ReadNext Start--" + where +
                       "\nPack Key Fail.May be can't find the keyIndex--3\n" +
                       "ReadNext End--Status:Failed ; KeyString is ()\n");
}

TEST_F(TableLogTest, LinesFromSeveralThreadsStayWhole) {
  const size_t before = Lines().size();
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([this] {
      DataTable t(connection_.get());
      for (int n = 0; n < 200; ++n) t.Set(u"ACCT", u"x");  // no definition: two lines each
    });
  }
  for (auto& thread : threads) thread.join();
  std::vector<std::string> lines = Lines();
  // Each thread writes 2 * 200 lines for its Set calls and 2 for its table's destructor: 4 * 402 =
  // 1608.
  EXPECT_EQ(lines.size() - before, 4u * (2 * 200 + 2));
  const std::regex form(
      R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d--\d+--\d+--(Set Start--ColumnName:ACCT; data--'x'|Set End|Destructor Start--DBName: ; TableName: ; ClassId:|Destructor End)\r)");
  for (size_t i = before; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], form)) << lines[i];
  }
}

// Processes forked after the log was opened share its open file with their parent, and with it
// the whole-file lock: each still writes every line whole, after the others'.
TEST_F(TableLogTest, ProcessesForkedWithTheLogOpenKeepEveryLine) {
  {
    DataTable t(connection_.get());  // opens the shared writer
  }
  // Counted after the block has closed, so the table's destructor lines belong to the old part.
  const size_t before = Lines().size();
  constexpr int kLines = 400;
  const auto write = [](const char* who) {
    for (int n = 0; n < kLines; ++n)
      table_log::DebugLog(std::string(who) + " " + std::to_string(n));
  };
  std::vector<pid_t> children;
  for (const char* who : {"first", "second"}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      write(who);
      // _exit ends the child on the spot. Returning would let it run the remaining tests and the
      // suite's teardown, which deletes the folder the parent still uses.
      _exit(0);
    }
    children.push_back(child);
  }
  // The parent writes before it waits, so that all three processes can compete for the file.
  write("parent");
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), before + 3 * kLines);
  const std::regex form(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d--\d+--\d+--(first|second|parent) \d+\r)");
  // How the three writers interleave is not fixed, so only the form of each line is checked.
  for (size_t i = before; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], form)) << lines[i];
  }
}

// A line that the file takes only in part (a full disk, a size limit) is taken back whole: the
// next line starts on a line of its own instead of being glued to the broken one.
TEST_F(TableLogTest, ALineTheFileTakesOnlyInPartIsTakenBack) {
  {
    DataTable t(connection_.get());  // opens the shared writer
  }
  const size_t before = Lines().size();
  // The size limit applies to a whole process, so it is lowered in a child and the parent's own
  // stays as it was.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process when a write passes the limit; ignored, it lets the
    // write come back short or failed.
    signal(SIGXFSZ, SIG_IGN);
    const off_t size =
        static_cast<off_t>(std::filesystem::file_size(*log_dir_ / "D_Datatable.txt"));
    struct rlimit limit = {};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t hard = limit.rlim_max;
    // The text logged below is longer than 40 bytes by itself, so the limit always falls inside
    // its line.
    limit.rlim_cur = static_cast<rlim_t>(size) + 40;  // the head of a line, not its end
    setrlimit(RLIMIT_FSIZE, &limit);
    table_log::DebugLog("a line that the file cuts short, long enough to pass the limit");
    // A process may raise its soft limit again up to the hard one, which was left unchanged.
    limit.rlim_cur = hard;
    setrlimit(RLIMIT_FSIZE, &limit);
    table_log::DebugLog("the line after it");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), before + 1);
  // The count alone would not show a leftover head: glued to the next line, it would still make
  // one line. Matching the whole line does.
  EXPECT_TRUE(std::regex_match(
      lines.back(), std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d--\d+--\d+--the line after it\r)")))
      << lines.back();
}

TEST(TableLogSetUp, ALogPathThatIsNoTextIsRefusedAndNoneLogsNothing) {
  // The shared writer may still be open from earlier tests; it has to be closed for the registry
  // written here to be read.
  table_log::Shut();
  TestDir dir;
  const std::string registry = dir / "registry.ini";
  setenv("KESTRION_REGISTRY", registry.c_str(), 1);
  std::ofstream(registry) << "[Software\\Kestrion\\DataTable]\nLog Path=dword:00000001\n";
  EXPECT_THROW(DataTable{nullptr}, std::runtime_error);
  std::ofstream(registry) << "[Software\\Kestrion\\DataTable]\nOther=" << dir.path() << "\n";
  {
    DataTable t(nullptr);
    EXPECT_EQ(t.OpenTable({}), QzAccess::NotConnected);
    t.Set(u"ACCT", u"x");
  }
  // Checked after a table has been built, used and destroyed: without a Log Path none of these
  // steps turns the log on.
  EXPECT_FALSE(table_log::On());
  unsetenv("KESTRION_REGISTRY");
}

}  // namespace
}  // namespace merovane
