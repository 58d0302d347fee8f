// The counters through the library's C interface, within one process; tests/ at the top of the
// project runs them across processes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "numbrel.h"

namespace {

// A name that no other test, nor an earlier run, uses.
std::u16string FreshName(const char* what) {
  static std::atomic<int> serial{0};
  std::u16string name = u"numbrel-test-";
  for (const char* c = what; *c != '\0'; ++c) name += static_cast<char16_t>(*c);
  // The serial number separates calls within this process, even two that read the same clock
  // value. The clock reading separates runs, since the serial starts at 0 again in each one and
  // the seed may repeat.
  const std::string tail =
      "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
      std::to_string(serial++) + "-" +
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  for (const char c : tail) name += static_cast<char16_t>(c);
  return name;
}

int32_t ValueOf(FileObject* counter) {
  // A start value that no test here expects, so a read that reported success without writing would
  // show up in the caller's comparison.
  int32_t value = 12345;
  EXPECT_EQ(GetValue(counter, &value), NUMBREL_DONE);
  return value;
}

TEST(Counter, ValuesChangeAndWrapAsThirtyTwoBitIntegers) {
  FileObject* counter = CreateFileObject(FreshName("values").c_str());
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(ValueOf(counter), 0);

  int32_t out = 0;
  EXPECT_EQ(Increment(counter, &out), NUMBREL_DONE);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(Decrement(counter, &out), NUMBREL_DONE);
  // The counter goes from 1 to 0 to -1: there is no floor at zero.
  EXPECT_EQ(Decrement(counter, &out), NUMBREL_DONE);
  EXPECT_EQ(out, -1);
  EXPECT_EQ(AddValue(counter, -5), NUMBREL_DONE);
  EXPECT_EQ(ValueOf(counter), -6);
  EXPECT_EQ(SetValue(counter, 40), NUMBREL_DONE);
  EXPECT_EQ(ValueOf(counter), 40);

  // From here on the steps cross the 32-bit boundary both ways. By AddValue, INT32_MAX plus 2
  // lands on INT32_MIN + 1, and taking 3 from that lands on INT32_MAX - 1.
  EXPECT_EQ(SetValue(counter, INT32_MAX), NUMBREL_DONE);
  EXPECT_EQ(Increment(counter, &out), NUMBREL_DONE);
  EXPECT_EQ(out, INT32_MIN);
  EXPECT_EQ(Decrement(counter, &out), NUMBREL_DONE);
  EXPECT_EQ(out, INT32_MAX);
  EXPECT_EQ(AddValue(counter, 2), NUMBREL_DONE);
  EXPECT_EQ(ValueOf(counter), INT32_MIN + 1);
  EXPECT_EQ(AddValue(counter, -3), NUMBREL_DONE);
  EXPECT_EQ(ValueOf(counter), INT32_MAX - 1);

  EXPECT_EQ(DestroyFileObject(counter), NUMBREL_DONE);
  EXPECT_EQ(GetDLLVersion(), 3);
}

TEST(Counter, BadHandlesAndOutPointersChangeNothing) {
  // A refused call that still wrote its result would replace the 77.
  int32_t out = 77;
  EXPECT_EQ(GetValue(nullptr, &out), NUMBREL_BAD_HANDLE);
  EXPECT_EQ(Increment(nullptr, &out), NUMBREL_BAD_HANDLE);
  EXPECT_EQ(Decrement(nullptr, &out), NUMBREL_BAD_HANDLE);
  EXPECT_EQ(out, 77);
  EXPECT_EQ(AddValue(nullptr, 1), NUMBREL_BAD_HANDLE);
  EXPECT_EQ(SetValue(nullptr, 1), NUMBREL_BAD_HANDLE);
  EXPECT_EQ(DestroyFileObject(nullptr), NUMBREL_BAD_HANDLE);

  FileObject* counter = CreateFileObject(FreshName("out").c_str());
  ASSERT_NE(counter, nullptr);
  // The out pointer is checked before the cell is touched, so a refused step does not change the
  // counter either.
  EXPECT_EQ(GetValue(counter, nullptr), NUMBREL_BAD_HANDLE);
  EXPECT_EQ(Increment(counter, nullptr), NUMBREL_BAD_HANDLE);
  EXPECT_EQ(Decrement(counter, nullptr), NUMBREL_BAD_HANDLE);
  EXPECT_EQ(ValueOf(counter), 0);
  EXPECT_EQ(DestroyFileObject(counter), NUMBREL_DONE);
}

TEST(Counter, LivesWhileAnyHandleHoldsIt) {
  const std::u16string name = FreshName("lifetime");
  EXPECT_EQ(OpenFileObject(name.c_str()), nullptr);

  FileObject* first = CreateFileObject(name.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CreateFileObject(name.c_str()), nullptr);
  EXPECT_EQ(SetValue(first, 9), NUMBREL_DONE);

  // Both ways of opening must find the live cell with its 9 instead of starting another at 0.
  FileObject* second = OpenFileObjectEx(name.c_str());
  FileObject* third = OpenFileObject(name.c_str());
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(ValueOf(second), 9);
  int32_t out = 0;
  EXPECT_EQ(Increment(third, &out), NUMBREL_DONE);
  EXPECT_EQ(ValueOf(first), 10);

  // The creator leaving does not end the counter; the last handle does.
  EXPECT_EQ(DestroyFileObject(first), NUMBREL_DONE);
  // The name is still taken, because the second and third handles keep the counter alive.
  EXPECT_EQ(CreateFileObject(name.c_str()), nullptr);
  EXPECT_EQ(ValueOf(second), 10);
  EXPECT_EQ(DestroyFileObject(second), NUMBREL_DONE);
  EXPECT_EQ(DestroyFileObject(third), NUMBREL_DONE);
  EXPECT_EQ(OpenFileObject(name.c_str()), nullptr);

  FileObject* fresh = OpenFileObjectEx(name.c_str());
  ASSERT_NE(fresh, nullptr);
  // The new counter starts at 0; the 10 ended with the last handle.
  EXPECT_EQ(ValueOf(fresh), 0);
  EXPECT_EQ(DestroyFileObject(fresh), NUMBREL_DONE);
}

TEST(Counter, EveryNameIsACounterOfItsOwn) {
  const std::u16string base = FreshName("names");
  // Pads the name to exactly 260 code units. The twin differs only in the last of them, so cutting
  // or comparing names short of their full length would make the two collide. The subtraction is
  // unsigned and needs a base shorter than 260.
  const std::u16string long_name = base + std::u16string(260 - base.size(), u'帳');
  std::u16string long_twin = long_name;
  long_twin.back() = u'簿';
  const std::u16string names[] = {
      base,
      base + u"\\Global\\ledger",
      base + u"/Global/ledger",
      base + u"/../../../../tmp/" + base,
      base + u"..",
      base + u".",
      base + u"帳簿",
      base + u"A",
      base + u"_0041",  // what an escaped "A" would look like, were '_' not escaped itself
      base + u"a",
      long_name,
      long_twin,
      long_name + u"x",
  };
  std::vector<FileObject*> counters;
  // All counters stay open while the loop runs, and creating fails on a live name, so two names
  // that led to one counter would give a null here. Each counter holds its position counted from
  // 1.
  for (const std::u16string& name : names) {
    counters.push_back(CreateFileObject(name.c_str()));
    ASSERT_NE(counters.back(), nullptr) << counters.size();
    EXPECT_EQ(SetValue(counters.back(), static_cast<int32_t>(counters.size())), NUMBREL_DONE);
  }
  for (size_t i = 0; i < counters.size(); ++i) {
    FileObject* again = OpenFileObject(names[i].c_str());
    ASSERT_NE(again, nullptr) << i;
    EXPECT_EQ(ValueOf(again), static_cast<int32_t>(i + 1)) << i;
    EXPECT_EQ(DestroyFileObject(again), NUMBREL_DONE);
  }
  // The name with "/../" steps would lead to this path if its slashes were taken as directories.
  // The base is plain ASCII, so narrowing it character by character loses nothing.
  std::string escaped = "/tmp/";
  for (const char16_t c : base) escaped += static_cast<char>(c);
  EXPECT_FALSE(std::filesystem::exists(escaped));
  for (FileObject* counter : counters) EXPECT_EQ(DestroyFileObject(counter), NUMBREL_DONE);
}

TEST(Counter, NullAndEmptyNamesGiveUnnamedCounters) {
  FileObject* a = CreateFileObject(nullptr);
  FileObject* b = CreateFileObject(u"");
  FileObject* c = OpenFileObjectEx(nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  // Different values in a and b, with c still at 0, show that the three do not share a cell.
  EXPECT_EQ(SetValue(a, 1), NUMBREL_DONE);
  EXPECT_EQ(SetValue(b, 2), NUMBREL_DONE);
  EXPECT_EQ(ValueOf(a), 1);
  EXPECT_EQ(ValueOf(c), 0);
  // Unnamed counters are alive at this point, yet an empty name finds none of them.
  EXPECT_EQ(OpenFileObject(nullptr), nullptr);
  EXPECT_EQ(OpenFileObject(u""), nullptr);
  for (FileObject* counter : {a, b, c}) EXPECT_EQ(DestroyFileObject(counter), NUMBREL_DONE);
}

TEST(Counter, ThreadsWithTheirOwnHandlesCountExactly) {
  const std::u16string name = FreshName("threads");
  // Held until the end so that the counter outlives each thread. Without it, a thread that
  // finished before the next one opened would end the counter and its count, and the even threads
  // could find nothing to open.
  FileObject* keeper = CreateFileObject(name.c_str());
  ASSERT_NE(keeper, nullptr);
  constexpr int kThreads = 8;
  constexpr int kSteps = 50000;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&name, t] {
      FileObject* counter =
          t % 2 == 0 ? OpenFileObject(name.c_str()) : OpenFileObjectEx(name.c_str());
      ASSERT_NE(counter, nullptr);
      int32_t out = 0;
      for (int i = 0; i < kSteps; ++i) {
        // Both branches add 1, so the two ways of adding are mixed on one cell and the total is
        // still 8 * 50000 = 400000.
        if (i % 3 == 0) {
          AddValue(counter, 1);
        } else {
          Increment(counter, &out);
        }
      }
      EXPECT_EQ(DestroyFileObject(counter), NUMBREL_DONE);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(ValueOf(keeper), kThreads * kSteps);
  EXPECT_EQ(DestroyFileObject(keeper), NUMBREL_DONE);
}

// Threads open and destroy one name over and over, so that counters keep ending and starting.
// A holder increments on opening and decrements before leaving, so a counter's value is the
// number of its holders: it is never below one for a holder, unless a live counter was taken
// for dead and reset under it.
TEST(Counter, OpeningAndDestroyingRaceSafely) {
  const std::u16string name = FreshName("churn");
  constexpr int kThreads = 8;
  std::atomic<int> winners{0};
  std::atomic<bool> broken{false};
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 400; ++round) {
        FileObject* counter = round % 4 == 0   ? CreateFileObject(name.c_str())
                              : round % 4 == 1 ? OpenFileObject(name.c_str())
                                               : OpenFileObjectEx(name.c_str());
        // A null is expected here: creating fails while another thread holds the name, and opening
        // fails while nobody does.
        if (counter == nullptr) continue;
        int32_t holders = 0;
        Increment(counter, &holders);
        // The count includes this thread's own increment, hence at least 1, and a thread holds one
        // handle at a time, hence at most 8.
        if (holders < 1 || holders > kThreads) broken = true;
        if (round % 4 == 0) ++winners;
        Decrement(counter, &holders);
        // After its own decrement a thread may see 0, when no other holder is counted, but not
        // less.
        if (holders < 0) broken = true;
        DestroyFileObject(counter);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(broken);
  EXPECT_GT(winners, 0);
  // Every thread has destroyed what it opened, so no counter of that name may remain.
  EXPECT_EQ(OpenFileObject(name.c_str()), nullptr);
}

TEST(Counter, OneOfSeveralRacingCreatorsWins) {
  for (int round = 0; round < 20; ++round) {
    const std::u16string name = FreshName("race");
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    // Sized before the threads start, so that each writes only its own element and needs no lock.
    std::vector<FileObject*> got(kThreads, nullptr);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        ++ready;
        // Spins until all eight threads are running, so that the creating calls fall close
        // together instead of one after another as the threads start.
        while (ready < kThreads) {
        }
        got[t] = CreateFileObject(name.c_str());
      });
    }
    // No handle is destroyed before every thread has tried. If a winner let go earlier, the name
    // would be free again and a later thread could win as well.
    for (std::thread& thread : threads) thread.join();
    int winners = 0;
    for (FileObject* counter : got) {
      if (counter == nullptr) continue;
      ++winners;
      EXPECT_EQ(DestroyFileObject(counter), NUMBREL_DONE);
    }
    EXPECT_EQ(winners, 1) << round;
  }
}

}  // namespace
