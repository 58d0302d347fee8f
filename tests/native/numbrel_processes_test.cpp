// Counters shared by real processes: numbrel_worker runs in each of them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "numbrel.h"
#include "platform/os/child_process.h"
#include "platform/os/process.h"

namespace {

using platform::os::ChildProcess;

// A worker whose standard input and output are pipes of the test.
ChildProcess Worker(const std::vector<std::string>& arguments) {
  return ChildProcess::Start(NUMBREL_WORKER, arguments, {.pipe_input = true, .pipe_output = true});
}

// The process id and the clock reading keep names apart between simultaneous runs and between
// rounds of one test, so no test meets another's counter.
std::string FreshName(const char* what) {
  return std::string("numbrel-processes-") + what + "-" +
         std::to_string(platform::os::ProcessId()) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Widens char by char, which is right for ASCII only; the worker widens its argument the same way,
// so both sides name the same counter.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

int32_t ValueOf(FileObject* counter) {
  int32_t value = 0;
  EXPECT_EQ(GetValue(counter, &value), NUMBREL_DONE);
  return value;
}

TEST(NumbrelProcesses, CountToTheExactTotalWhileOthersOpenAndClose) {
  const std::string name = FreshName("total");
  // Created before any worker starts, because "count" and "churn" only open the name and exit with
  // 2 when it is absent.
  FileObject* keeper = CreateFileObject(Wide(name).c_str());
  ASSERT_NE(keeper, nullptr);
  constexpr int kCounters = 4;
  constexpr int kSteps = 25000;
  std::vector<ChildProcess> workers;
  for (int i = 0; i < kCounters; ++i) {
    // Even steps call Increment and odd ones AddValue with 1, so both paths race; the four
    // counting workers must reach 4 * 25000 = 100000, and a lost update shows as a smaller total.
    workers.push_back(Worker({"count", name, std::to_string(kSteps)}));
    workers.push_back(Worker({"churn", name, "2000"}));
  }
  for (auto& worker : workers) {
    ASSERT_TRUE(worker.started());
    EXPECT_EQ(worker.Wait().code, 0);
  }
  EXPECT_EQ(ValueOf(keeper), kCounters * kSteps);
  EXPECT_EQ(DestroyFileObject(keeper), NUMBREL_DONE);
  EXPECT_EQ(OpenFileObject(Wide(name).c_str()), nullptr);
}

TEST(NumbrelProcesses, AKilledLastHolderLeavesNoLiveCounter) {
  const std::string name = FreshName("killed");
  const std::u16string wide = Wide(name);
  ChildProcess holder = Worker({"hold", name, "42"});
  ASSERT_TRUE(holder.started());
  // The worker prints this only after SetValue, so the value 42 is in place before the visitor
  // looks.
  ASSERT_EQ(holder.ReadLine(), "ready");

  FileObject* visitor = OpenFileObject(wide.c_str());
  ASSERT_NE(visitor, nullptr);
  EXPECT_EQ(ValueOf(visitor), 42);
  EXPECT_EQ(DestroyFileObject(visitor), NUMBREL_DONE);
  EXPECT_EQ(CreateFileObject(wide.c_str()), nullptr);

  // The kill skips the worker's own DestroyFileObject, so the name has to become free without it.
  holder.Kill();
  EXPECT_EQ(OpenFileObject(wide.c_str()), nullptr);
  FileObject* fresh = CreateFileObject(wide.c_str());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(ValueOf(fresh), 0);
  EXPECT_EQ(DestroyFileObject(fresh), NUMBREL_DONE);
}

TEST(NumbrelProcesses, ACounterOutlivesAKilledHolderWhileOthersHoldIt) {
  const std::string name = FreshName("survives");
  ChildProcess holder = Worker({"hold", name, "7"});
  ASSERT_TRUE(holder.started());
  ASSERT_EQ(holder.ReadLine(), "ready");
  // Opened before the kill, so the counter is never without a holder.
  FileObject* other = OpenFileObjectEx(Wide(name).c_str());
  ASSERT_NE(other, nullptr);
  holder.Kill();
  EXPECT_EQ(ValueOf(other), 7);
  FileObject* again = OpenFileObject(Wide(name).c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(DestroyFileObject(again), NUMBREL_DONE);
  EXPECT_EQ(DestroyFileObject(other), NUMBREL_DONE);
}

TEST(NumbrelProcesses, ExactlyOneOfRacingCreatorsWins) {
  for (int round = 0; round < 5; ++round) {
    const std::string name = FreshName("race");
    std::vector<ChildProcess> creators;
    for (int i = 0; i < 6; ++i) {
      creators.push_back(Worker({"create", name}));
      ASSERT_TRUE(creators.back().started());
    }
    // Every creator is up and waiting before the first "go", which keeps process start-up time out
    // of the race.
    for (auto& creator : creators) ASSERT_EQ(creator.ReadLine(), "ready");
    for (auto& creator : creators) EXPECT_EQ(creator.Write("go\n"), platform::os::kOk);
    int winners = 0;
    for (auto& creator : creators) {
      // A winner holds its counter until its input ends, so inputs stay open until all answers are
      // in; otherwise a slow creator could win too.
      const std::string answer = creator.ReadLine();
      EXPECT_TRUE(answer == "won" || answer == "lost") << answer;
      winners += answer == "won";
    }
    EXPECT_EQ(winners, 1) << round;
    for (auto& creator : creators) {
      creator.CloseInput();
      EXPECT_EQ(creator.Wait().code, 0);
    }
    EXPECT_EQ(OpenFileObject(Wide(name).c_str()), nullptr);
  }
}

}  // namespace
