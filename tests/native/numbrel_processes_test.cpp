// Counters shared by real processes: numbrel_worker runs in each of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "numbrel.h"

namespace {

// A worker process whose standard input and output are pipes of the test.
class Worker {
 public:
  explicit Worker(const std::vector<std::string>& arguments) {
    int to_child[2];
    int from_child[2];
    // Close-on-exec, so that no worker holds another one's pipes open.
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      for (const int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) close(fd);
      std::vector<char*> argv;
      std::string program = NUMBREL_WORKER;
      argv.push_back(program.data());
      std::vector<std::string> copies = arguments;
      for (std::string& argument : copies) argv.push_back(argument.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    output_ = fdopen(from_child[0], "r");
  }
  ~Worker() {
    CloseInput();
    if (pid_ > 0 && !waited_) Kill();
    if (output_ != nullptr) fclose(output_);
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  bool started() const { return pid_ > 0 && output_ != nullptr; }
  std::string ReadLine() {
    char line[64] = {};
    if (fgets(line, sizeof line, output_) == nullptr) return "";
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  void Say(const char* line) {
    const ssize_t put = write(input_, line, std::char_traits<char>::length(line));
    EXPECT_GT(put, 0);
  }
  void CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  // The exit status, or -1 when the worker did not exit by itself.
  int Wait() {
    int status = 0;
    waited_ = true;
    if (waitpid(pid_, &status, 0) != pid_ || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  void Kill() {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  FILE* output_ = nullptr;
  bool waited_ = false;
};

std::string FreshName(const char* what) {
  return std::string("numbrel-processes-") + what + "-" + std::to_string(getpid()) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

int32_t ValueOf(FileObject* counter) {
  int32_t value = 0;
  EXPECT_EQ(GetValue(counter, &value), NUMBREL_DONE);
  return value;
}

TEST(NumbrelProcesses, CountToTheExactTotalWhileOthersOpenAndClose) {
  const std::string name = FreshName("total");
  FileObject* keeper = CreateFileObject(Wide(name).c_str());
  ASSERT_NE(keeper, nullptr);
  constexpr int kCounters = 4;
  constexpr int kSteps = 25000;
  std::vector<std::unique_ptr<Worker>> workers;
  for (int i = 0; i < kCounters; ++i) {
    workers.push_back(
        std::make_unique<Worker>(std::vector<std::string>{"count", name, std::to_string(kSteps)}));
    workers.push_back(std::make_unique<Worker>(std::vector<std::string>{"churn", name, "2000"}));
  }
  for (auto& worker : workers) {
    ASSERT_TRUE(worker->started());
    EXPECT_EQ(worker->Wait(), 0);
  }
  EXPECT_EQ(ValueOf(keeper), kCounters * kSteps);
  EXPECT_EQ(DestroyFileObject(keeper), NUMBREL_DONE);
  EXPECT_EQ(OpenFileObject(Wide(name).c_str()), nullptr);
}

TEST(NumbrelProcesses, AKilledLastHolderLeavesNoLiveCounter) {
  const std::string name = FreshName("killed");
  const std::u16string wide = Wide(name);
  Worker holder({"hold", name, "42"});
  ASSERT_TRUE(holder.started());
  ASSERT_EQ(holder.ReadLine(), "ready");

  FileObject* visitor = OpenFileObject(wide.c_str());
  ASSERT_NE(visitor, nullptr);
  EXPECT_EQ(ValueOf(visitor), 42);
  EXPECT_EQ(DestroyFileObject(visitor), NUMBREL_DONE);
  EXPECT_EQ(CreateFileObject(wide.c_str()), nullptr);

  holder.Kill();
  EXPECT_EQ(OpenFileObject(wide.c_str()), nullptr);
  FileObject* fresh = CreateFileObject(wide.c_str());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(ValueOf(fresh), 0);
  EXPECT_EQ(DestroyFileObject(fresh), NUMBREL_DONE);
}

TEST(NumbrelProcesses, ACounterOutlivesAKilledHolderWhileOthersHoldIt) {
  const std::string name = FreshName("survives");
  Worker holder({"hold", name, "7"});
  ASSERT_TRUE(holder.started());
  ASSERT_EQ(holder.ReadLine(), "ready");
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
    std::vector<std::unique_ptr<Worker>> creators;
    for (int i = 0; i < 6; ++i) {
      creators.push_back(std::make_unique<Worker>(std::vector<std::string>{"create", name}));
      ASSERT_TRUE(creators.back()->started());
    }
    for (auto& creator : creators) ASSERT_EQ(creator->ReadLine(), "ready");
    for (auto& creator : creators) creator->Say("go\n");
    int winners = 0;
    for (auto& creator : creators) {
      const std::string answer = creator->ReadLine();
      EXPECT_TRUE(answer == "won" || answer == "lost") << answer;
      winners += answer == "won";
    }
    EXPECT_EQ(winners, 1) << round;
    for (auto& creator : creators) {
      creator->CloseInput();
      EXPECT_EQ(creator->Wait(), 0);
    }
    EXPECT_EQ(OpenFileObject(Wide(name).c_str()), nullptr);
  }
}

}  // namespace
