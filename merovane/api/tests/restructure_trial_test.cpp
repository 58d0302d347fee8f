// A restructure of a class with several tables, stopped at each of its file operations in
// turn (by an injected error, by a process that stops doing anything there, and by one held
// there while another process reads the catalogue, then killed), and killed at random instants.
// Whatever happened, the next open finds the class wholly old or wholly new, every row present,
// every index sound and nothing left of the change.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/os/child_process.h"
#include "platform/os/faults.h"
#include "platform/os/process.h"
#include "restructure_fixture.h"

namespace merovane {
namespace {

using testing::CheckLedger;
using testing::Layout;
using testing::Wide;
namespace faults = platform::os::faults;
using platform::os::ChildProcess;
using platform::os::Pipe;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kKills = 80;
#else
constexpr int kKills = 300;
#endif

struct Ledger : testing::LedgerTest {
  using LedgerTest::DefineLedger;
};

// The engine directory every run starts from, made once.
class RestructureTrial : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    start_ = new TestDir;
    QzZWConnector connection(Wide(start_->path()));
    ASSERT_EQ(connection.Open(), QzAccess::Success);
    QGDataBase catalogue(&connection);
    Ledger::DefineLedger(&catalogue, u"LEDGER");
    ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
    testing::FillLedgerTables(&connection, start_->path());
    connection.Close();
  }
  static void TearDownTestSuite() {
    delete start_;
    start_ = nullptr;
  }

  // A fresh copy of the starting directory.
  static void Fresh(const TestDir& dir) {
    std::filesystem::copy(start_->path(), dir.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }

  // Opens the engine directory and changes the layout, the seam armed by `arm` just before
  // the change. *calls: the file operations the seam counted meanwhile.
  template <typename Arm>
  static QzAccess Restructure(const std::string& engine, Arm arm, uint64_t* calls) {
    QzZWConnector connection(Wide(engine));
    if (connection.Open() != QzAccess::Success) return QzAccess::NotConnected;
    QGDataBase catalogue(&connection);
    testing::WidenLedger(&catalogue);
    arm();
    const QzAccess status = catalogue.RewriteDDF();
    *calls = faults::CallCount();
    faults::Disarm();
    return status;
  }

  // Counts the outcome of one run, failing the test for anything but a whole class.
  template <typename Outcome>
  void Count(const Outcome& outcome, const std::string& run, bool succeeded) {
    ASSERT_NE(outcome.layout, Layout::kBroken) << run << ": " << outcome.why;
    if (succeeded) {
      EXPECT_EQ(outcome.layout, Layout::kNew) << run;
    }
    ++(outcome.layout == Layout::kNew ? news_ : olds_);
  }

  static TestDir* start_;
  int olds_ = 0;
  int news_ = 0;
};

TestDir* RestructureTrial::start_ = nullptr;

// Runs `child(i)` for each of the fresh engine directories in a process of its own, all at
// once; `parent(i, process)` runs meanwhile in a thread per child, which then checks the class.
// The exit codes, and what the checks found.
struct Outcome {
  int code = -1;
  Layout layout = Layout::kBroken;
  std::string why;
};
template <typename Child, typename Parent>
std::vector<Outcome> RunChildren(std::vector<std::unique_ptr<TestDir>>& dirs, Child child,
                                 Parent parent) {
  std::vector<ChildProcess> children;
  for (size_t i = 0; i < dirs.size(); ++i) {
    children.push_back(ChildProcess::Fork([&child, i] { return child(i); }));
  }
  std::vector<Outcome> outcomes(dirs.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < dirs.size(); ++i) {
    threads.emplace_back([&, i] {
      parent(i, children[i]);
      outcomes[i].code = children[i].Wait().code;
      outcomes[i].layout = CheckLedger(dirs[i]->path(), &outcomes[i].why);
    });
  }
  for (std::thread& thread : threads) thread.join();
  return outcomes;
}

constexpr size_t kAtOnce = 4;
constexpr int kUnreached = 4;  // exit code bit: the seam never reached the operation
constexpr int kDone = 2;       // exit code bit: the change reported Success
constexpr int kUntold = 64;    // exit code: the child could not tell the parent where it stood

std::vector<std::unique_ptr<TestDir>> FreshDirs(size_t count) {
  std::vector<std::unique_ptr<TestDir>> dirs;
  for (size_t i = 0; i < count; ++i) {
    dirs.push_back(std::make_unique<TestDir>());
    RestructureTrial::Fresh(*dirs.back());
  }
  return dirs;
}

// How a child is stopped at one file operation of its change.
enum class Stop {
  kError,           // that operation fails with an error
  kErrorFromThere,  // it and every one after it fail, and the process then ends without a word
  kHeld,            // the process waits there until it is killed
};

// In child i: only its own pipe stays open for writing, so that its end is the end of its pipe
// once the parent has closed its own writing ends.
void KeepOwnPipe(std::vector<Pipe>& pipes, size_t i) {
  for (size_t j = 0; j < pipes.size(); ++j) {
    if (j != i) pipes[j].CloseWriting();
  }
}

// Says that the child has come to where it is held and waits for the kill.
[[noreturn]] void HoldHere(Pipe& ready) {
  if (ready.Write("x") != platform::os::kOk) platform::os::ExitAtOnce(kUntold);
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// True while a change of a catalogue table is under way: its index's change counter (bytes 8-11,
// big-endian) is odd. A reader then waits for the writer's latch, which a held writer keeps.
bool CatalogueChangeUnderWay(const std::string& engine) {
  for (const auto& entry : std::filesystem::directory_iterator(engine + "/master")) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cdx" && extension != ".CDX") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    char header[12] = {};
    if (in.read(header, sizeof header) && (header[11] & 1) != 0) return true;
  }
  return false;
}

// The class as a reader in another process finds it while the change is held: listed among the
// class IDs. An empty text when it is.
std::string ListedWhileHeld(const std::string& engine) {
  if (CatalogueChangeUnderWay(engine)) return "";  // the reader would wait for the change
  QzZWConnector connection(Wide(engine));
  if (connection.Open() != QzAccess::Success) return "no connection";
  QGDataBase catalogue(&connection);
  for (auto id = catalogue.GetFirstClassID(); id; id = catalogue.GetNextClassID(*id)) {
    if (*id == u"LEDGER") return "";
  }
  return "LEDGER is not among the class IDs";
}

// Each operation in turn is stopped as `stop` says, and the class then checked.
void StopAtEachOperation(RestructureTrial* trial, Stop stop) {
  bool reached_end = false;
  for (uint64_t first = 1; !reached_end && !::testing::Test::HasFatalFailure(); first += kAtOnce) {
    auto dirs = FreshDirs(kAtOnce);
    std::vector<Pipe> ready(kAtOnce);
    const auto codes = RunChildren(
        dirs,
        [&](size_t i) {
          KeepOwnPipe(ready, i);
          const uint64_t n = first + i;
          uint64_t calls = 0;
          const QzAccess status = RestructureTrial::Restructure(
              dirs[i]->path(),
              [&] {
                switch (stop) {
                  case Stop::kError: faults::FailNthCall(n); break;
                  case Stop::kErrorFromThere: faults::FailFromCall(n); break;
                  case Stop::kHeld: faults::RunAtCall(n, [&] { HoldHere(ready[i]); }); break;
                }
              },
              &calls);
          return (calls < n ? kUnreached : 0) | (status == QzAccess::Success ? kDone : 0);
        },
        [&](size_t i, ChildProcess& child) {
          ready[i].CloseWriting();
          if (stop != Stop::kHeld || !ready[i].ReadByte()) return;
          EXPECT_EQ(ListedWhileHeld(dirs[i]->path()), "") << "held at operation " << first + i;
          child.Kill();
        });
    for (size_t i = 0; i < kAtOnce; ++i) {
      const std::string run = "operation " + std::to_string(first + i);
      ASSERT_NE(codes[i].code, kUntold) << run;
      // Only a held child is killed (and has no code).
      if (stop != Stop::kHeld) {
        ASSERT_GE(codes[i].code, 0) << run;
      }
      trial->Count(codes[i], run, codes[i].code >= 0 && (codes[i].code & kDone) != 0);
      if (codes[i].code >= 0 && (codes[i].code & kUnreached) != 0) reached_end = true;
    }
  }
}

TEST_F(RestructureTrial, AnErrorAtEachFileOperation) {
  StopAtEachOperation(this, Stop::kError);
  EXPECT_GT(olds_, 0);
  EXPECT_GT(news_, 0);
}

TEST_F(RestructureTrial, AProcessStoppedAtEachFileOperation) {
  StopAtEachOperation(this, Stop::kErrorFromThere);
  EXPECT_GT(olds_, 0);
  EXPECT_GT(news_, 0);
}

// A reader in another process finds the class at every point of the change, and a kill there
// leaves the class whole.
TEST_F(RestructureTrial, AProcessHeldAtEachFileOperationThenKilled) {
  StopAtEachOperation(this, Stop::kHeld);
  EXPECT_GT(olds_, 0);
  EXPECT_GT(news_, 0);
}

// kill -9 at random instants of the change.
TEST_F(RestructureTrial, AProcessKilledAtRandomInstants) {
  // How long a change takes here, to spread the kills over it.
  std::chrono::microseconds whole{0};
  {
    TestDir dir;
    Fresh(dir);
    uint64_t calls = 0;
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(Restructure(
                  dir.path(), [] {}, &calls),
              QzAccess::Success);
    whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                  begin);
  }
  std::mt19937 random(20261229);
  // The kills are spread over half again that time. A loaded machine may run the later changes
  // slower than the measured one: while no change has yet come through, the span doubles, up to
  // 32 times the measured time.
  int64_t span = whole.count() * 3 / 2;
  const int64_t longest_span = span * 32;
  for (int run = 0; run < kKills && !HasFatalFailure(); run += kAtOnce) {
    auto dirs = FreshDirs(kAtOnce);
    std::vector<Pipe> ready(kAtOnce);
    std::vector<int64_t> delays;
    std::uniform_int_distribution<int64_t> instant(0, span);
    for (size_t i = 0; i < kAtOnce; ++i) {
      ASSERT_TRUE(ready[i].IsOpen());
      delays.push_back(instant(random));
    }
    const auto outcomes = RunChildren(
        dirs,
        [&](size_t i) {
          KeepOwnPipe(ready, i);
          uint64_t calls = 0;
          bool told = false;
          Restructure(
              dirs[i]->path(), [&] { told = ready[i].Write("x") == platform::os::kOk; }, &calls);
          return told ? 0 : kUntold;
        },
        [&](size_t i, ChildProcess& child) {
          ready[i].CloseWriting();
          if (ready[i].ReadByte()) {
            std::this_thread::sleep_for(std::chrono::microseconds(delays[i]));
          }
          child.Kill();
        });
    for (size_t i = 0; i < kAtOnce; ++i) {
      const std::string name = "killed in run " + std::to_string(run + i);
      ASSERT_NE(outcomes[i].code, kUntold) << name;
      Count(outcomes[i], name, false);
    }
    if (news_ == 0) span = std::min(span * 2, longest_span);
  }
  std::printf("%d kills over %lld us (last span %lld us): %d old, %d new\n", kKills,
              static_cast<long long>(whole.count()), static_cast<long long>(span), olds_, news_);
  EXPECT_GT(olds_, 0);
  EXPECT_GT(news_, 0);
}

}  // namespace
}  // namespace merovane
