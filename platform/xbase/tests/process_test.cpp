// Several processes on one table: writers and a reader at once, and writers killed at random
// instants.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "engine_fixture.h"
#include "platform/os/child_process.h"
#include "platform/os/process.h"

namespace platform::xbase {
namespace {

using os::ChildProcess;
using os::ExitAtOnce;
using os::ExitStatus;
using os::Pipe;

// A variable that is set but holds no number counts as 0, since atoi returns 0 for it; the
// fallback serves just when the variable is absent.
int EnvCount(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::atoi(text) : fallback;
}

long SeqOf(DATA4* data) { return std::atol(Value(data, "SEQ").c_str()); }

// Walks TAG 2 (SEQ order) from the top: rows strictly ascending, none twice.
bool WalkIsOrdered(DATA4* data, size_t* rows) {
  *rows = 0;
  // Starts below 0 because 0 is a valid SEQ: writer 0 begins at 0 * 1000000 + 0.
  long previous = -1;
  for (int r = d4top(data); r == 0; r = d4skip(data, 1)) {
    const long seq = SeqOf(data);
    if (seq <= previous) return false;
    previous = seq;
    ++*rows;
  }
  // The loop also stops on an error code; the walk is complete just when it stopped at the end of
  // the file.
  return d4eof(data) != 0;
}

TEST(Processes, FourWritersAndAReaderLoseAndRepeatNothing) {
  TestDir dir;
  const std::string path = dir / "shared.dbf";
  {
    Context code;
    ASSERT_TRUE(MakeLedger(code.get(), path, 0));
  }
  constexpr int kWriters = 4;
  const int rows = EnvCount("KESTRION_WRITER_ROWS", 500);
  std::vector<ChildProcess> children;
  children.reserve(kWriters);
  for (int w = 0; w < kWriters; ++w) {
    children.push_back(ChildProcess::Fork([&path, rows, w]() -> int {
      Context code;
      // -1 repeats a lock attempt without limit, so another writer's lock delays this one instead
      // of failing a call.
      code->lockAttempts = -1;
      DATA4* data = d4open(code.get(), path.c_str());
      if (data == nullptr) ExitAtOnce(2);
      for (int i = 0; i < rows; ++i) {
        // Gives each writer a million numbers of its own, so that no two append the same SEQ: row
        // 7 of writer 2 is 2000007.
        const long seq = w * 1000000L + i;
        if (AppendRow(data, "W" + std::to_string(w), seq, "1.00") != 0) ExitAtOnce(3);
        // Every tenth row is changed again, and every twentieth deleted.
        if (i % 10 == 0) {
          // The appended row is still the current one, so its own number gets locked. The two
          // conditions never meet in one i: 0, 10, 20 are changed, 5, 25, 45 deleted.
          if (d4lock(data, d4recNoLow(data)) != 0) ExitAtOnce(4);
          Assign(data, "AMOUNT", "2.00");
          if (d4unlock(data) != 0) ExitAtOnce(5);
        }
        if (i % 20 == 5) {
          if (d4lock(data, d4recNoLow(data)) != 0) ExitAtOnce(6);
          d4delete(data);
          if (d4unlock(data) != 0) ExitAtOnce(7);
        }
      }
      ExitAtOnce(d4close(data) == 0 ? 0 : 8);
    }));
  }
  ChildProcess reader = ChildProcess::Fork([&path]() -> int {
    Context code;
    DATA4* data = d4open(code.get(), path.c_str());
    if (data == nullptr) ExitAtOnce(2);
    // The check needs this order: in record order the writers' number ranges are mixed and the
    // walk would fail.
    d4tagSelect(data, Tag(data, "TAG      2"));
    for (int pass = 0; pass < 200; ++pass) {
      size_t seen = 0;
      if (!WalkIsOrdered(data, &seen)) ExitAtOnce(9);
    }
    ExitAtOnce(0);
  });
  for (ChildProcess& child : children) {
    const ExitStatus status = child.Wait();
    EXPECT_TRUE(status.Succeeded()) << "writer: " << status.Describe();
  }
  const ExitStatus status = reader.Wait();
  EXPECT_TRUE(status.Succeeded()) << "reader: " << status.Describe();

  Context code;
  DATA4* data = d4open(code.get(), path.c_str());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(d4check(data), 0);
  d4tagSelect(data, Tag(data, "TAG      2"));
  std::set<long> seen;
  for (int r = d4top(data); r == 0; r = d4skip(data, 1)) {
    EXPECT_TRUE(seen.insert(SeqOf(data)).second) << SeqOf(data);
    // The remainder gives back i: 3000010 yields 10, a row that was changed to 2.00. The value
    // comes padded to 11 characters.
    const long i = SeqOf(data) % 1000000;
    EXPECT_EQ(Value(data, "AMOUNT"), i % 10 == 0 ? "2.00       " : "1.00       ");
  }
  size_t expected = 0;
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < rows; ++i) {
      if (i % 20 == 5) continue;
      ++expected;
      EXPECT_EQ(seen.count(w * 1000000L + i), 1u) << w << " " << i;
    }
  }
  // Catches what the loop above skips: a deleted row that still shows would make the set larger.
  // With 500 rows each writer deletes 25, so 4 * 475 = 1900 remain.
  EXPECT_EQ(seen.size(), expected);
  // Deleted slots were reused: the file holds fewer rows than were appended.
  EXPECT_LT(d4recCount(data), static_cast<uint32_t>(kWriters * rows));
  d4close(data);
}

// The writer of the kill trial: tells the parent what it is about to do ("+" seq amount, or
// "-" seq), then "ok" once the call has returned.
[[noreturn]] void KillTrialWriter(const std::string& path, Pipe& out, uint32_t seed,
                                  long first_seq) {
  Context code;
  code->lockAttempts = -1;
  DATA4* data = d4open(code.get(), path.c_str());
  if (data == nullptr) ExitAtOnce(2);
  d4tagSelect(data, Tag(data, "TAG      2"));
  std::mt19937 random(seed);
  // The SEQs this writer appended itself; it never changes or deletes rows that earlier writers
  // left.
  std::vector<long> live;
  const auto say = [&](const std::string& text) {
    if (out.Write(text + "\n") != os::kOk) ExitAtOnce(3);
  };
  for (long seq = first_seq;;) {
    const int choice = static_cast<int>(random() % 10);
    // 0 to 5 append, 6 and 7 change, 8 and 9 delete; with no live row it is an append whatever the
    // number.
    if (choice < 6 || live.empty()) {
      const std::string amount = Digits(static_cast<long long>(random() % 100000), 8) + ".00";
      // The intent goes out before the call. In the other order a kill between the two would leave
      // a row that the parent had never heard of.
      say("+ " + std::to_string(seq) + " " + amount);
      if (AppendRow(data, "K", seq, amount) != 0) ExitAtOnce(4);
      live.push_back(seq++);
    } else {
      const size_t at = random() % live.size();
      const long victim = live[at];
      std::string key = std::to_string(victim);
      // Fills up to nine digits for the seek, 42 becoming 000000042. A SEQ may have nine digits at
      // most, as the count is unsigned.
      key.insert(0, 9 - key.size(), '0');
      if (d4seekN(data, key.data(), 9) != 0) ExitAtOnce(5);
      if (d4lock(data, d4recNoLow(data)) != 0) ExitAtOnce(6);
      if (choice < 8) {
        const std::string amount = Digits(static_cast<long long>(random() % 100000), 8) + ".00";
        say("= " + std::to_string(victim) + " " + amount);
        Assign(data, "AMOUNT", amount);
      } else {
        say("- " + std::to_string(victim));
        d4delete(data);
        live.erase(live.begin() + static_cast<long>(at));
      }
      if (d4unlock(data) != 0) ExitAtOnce(7);
    }
    // Sent after the append or the unlock has returned, so an acknowledged change has already
    // given its lock back.
    say("ok");
  }
}

TEST(Processes, KilledWritersLoseNoAcknowledgedWrite) {
  const int kills = EnvCount("KESTRION_KILLS", 30);
  for (const bool large : {false, true}) {
    TestDir dir;
    const std::string path = dir / "kill.dbf";
    Context code(large);
    DATA4* kept = CreateLedger(code.get(), path);  // stays open across every kill
    ASSERT_NE(kept, nullptr);
    d4tagSelect(kept, Tag(kept, "TAG      2"));
    std::map<long, std::string> model;  // SEQ -> AMOUNT of every acknowledged live row
    std::mt19937 random(7);
    long next_seq = 1;
    for (int trial = 0; trial < kills; ++trial) {
      Pipe told;
      ChildProcess writer = ChildProcess::Fork([&]() -> int {
        told.CloseReading();
        KillTrialWriter(path, told, static_cast<uint32_t>(trial), next_seq);
      });
      // While the parent held a write end of its own, ReadToEnd below would never reach the end of
      // the pipe.
      told.CloseWriting();
      std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 30000));
      const ExitStatus status = writer.Kill();
      // A signal shows that the kill ended the writer. Without one it left through ExitAtOnce,
      // because one of its own calls had failed.
      ASSERT_NE(status.signal, 0) << "the writer stopped by itself: " << status.Describe();
      // What the writer said, up to the kill; the last intent may lack its "ok".
      const std::string said = told.ReadToEnd();
      std::string pending;
      size_t start = 0;
      // Takes whole lines only. An intent cut off before its newline is dropped, since the writer
      // had not yet begun that call.
      for (size_t end; (end = said.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = said.substr(start, end - start);
        if (line != "ok") {
          pending = line;
          continue;
        }
        // Skips the sign and the blank, so "+ 17" and its amount give 17. Each ok follows an
        // intent, so pending is not empty here.
        const long seq = std::atol(pending.c_str() + 2);
        if (pending[0] == '-') {
          model.erase(seq);
        } else {
          model[seq] = pending.substr(pending.rfind(' ') + 1);
          // The maximum keeps a change of an old row from lowering the number: after an append of
          // 9, a change of 4 leaves 10.
          next_seq = std::max(next_seq, seq + 1);
        }
        // After the loop a pending that is not empty therefore means that the last intent was
        // never acknowledged.
        pending.clear();
      }
      // The handle that stayed open repairs what the writer left, unasked.
      std::map<long, std::string> found;
      // The walk comes before d4check, so an ordinary read is the first to meet what the killed
      // writer left.
      int r = d4top(kept);
      for (; r == 0; r = d4skip(kept, 1)) {
        std::string amount = Value(kept, "AMOUNT");
        found[SeqOf(kept)] = amount.substr(amount.find_first_not_of(' '));
      }
      ASSERT_EQ(r, r4eof) << "trial " << trial;
      ASSERT_EQ(d4check(kept), 0) << "trial " << trial;
      // Every acknowledged write is there; the one in flight is whole or absent.
      std::map<long, std::string> with_pending = model;
      if (!pending.empty()) {
        const long seq = std::atol(pending.c_str() + 2);
        if (pending[0] == '-')
          with_pending.erase(seq);
        else
          with_pending[seq] = pending.substr(pending.rfind(' ') + 1);
        // Uses the number up whether or not the row reached the table, so the next writer cannot
        // append a SEQ that may exist.
        if (pending[0] == '+') next_seq = std::max(next_seq, seq + 1);
      }
      for (auto& [seq, amount] : with_pending)
        amount = amount.substr(amount.find_first_not_of(' '));
      for (auto& [seq, amount] : model) amount = amount.substr(amount.find_first_not_of(' '));
      ASSERT_TRUE(found == model || found == with_pending)
          << "trial " << trial << ": " << found.size() << " rows, " << model.size()
          << " acknowledged";
      // Takes over whichever outcome the table shows, so that the next trial is compared with the
      // real rows.
      model = found;
    }
    d4close(kept);
  }
}

// A process killed while it rebuilds the tags, at random instants: the handle that stayed open
// finds every row again in both tags, and the index checks out against the table.
TEST(Processes, ARebuildKilledAtRandomLeavesASoundIndex) {
  const int kills = EnvCount("KESTRION_KILLS", 30);
  constexpr int kRows = 20000;
  TestDir dir;
  const std::string path = dir / "rebuild.dbf";
  Context code;
  ASSERT_TRUE(MakeLedger(code.get(), path, kRows));
  DATA4* kept = d4open(code.get(), path.c_str());
  ASSERT_NE(kept, nullptr);
  std::mt19937 random(5);
  for (int trial = 0; trial < kills; ++trial) {
    Pipe started;
    ChildProcess rebuilder = ChildProcess::Fork([&]() -> int {
      started.CloseReading();
      Context child;
      child->lockAttempts = -1;
      DATA4* data = d4open(child.get(), path.c_str());
      if (data == nullptr) ExitAtOnce(2);
      // Said once the table is open, so the kill falls in the rebuild loop and not in d4open.
      if (started.Write("go\n") != os::kOk) ExitAtOnce(3);
      for (;;) {
        if (d4reindex(data) != 0) ExitAtOnce(4);
      }
    });
    started.CloseWriting();
    ASSERT_EQ(started.ReadLine(), "go") << "trial " << trial;
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
    const ExitStatus status = rebuilder.Kill();
    ASSERT_NE(status.signal, 0) << "the rebuild stopped by itself: " << status.Describe();
    // No row is deleted, so each tag must give all 20000. Checking r first tells a walk broken by
    // an error from one that is short of rows.
    for (const char* tag : {"TAG      1", "TAG      2"}) {
      d4tagSelect(kept, Tag(kept, tag));
      int rows = 0;
      int r = d4top(kept);
      for (; r == 0; r = d4skip(kept, 1)) ++rows;
      ASSERT_EQ(r, r4eof) << "trial " << trial << ", " << tag;
      ASSERT_EQ(rows, kRows) << "trial " << trial << ", " << tag;
    }
    ASSERT_EQ(d4check(kept), 0) << "trial " << trial;
  }
  d4close(kept);
}

TEST(Processes, TwoCreatorsAtOnceEndWithOneGoodTable) {
  TestDir dir;
  for (int round = 0; round < 20; ++round) {
    const std::string path = dir / ("t" + std::to_string(round) + ".dbf");
    Pipe go;
    std::vector<ChildProcess> children;
    children.reserve(2);
    for (int c = 0; c < 2; ++c) {
      children.push_back(ChildProcess::Fork([&go, &path, c]() -> int {
        // The pipe is a gate that opens when its last write end closes; a child that kept its
        // inherited end would hold back itself and the other.
        go.CloseWriting();
        if (go.ReadByte()) ExitAtOnce(3);  // both start when the pipe closes
        Context code;
        DATA4* data = CreateLedger(code.get(), path);
        // 1 is the expected loss of the race, 4 any other failure to create.
        if (data == nullptr) ExitAtOnce(code->errorCode == r4noCreate ? 1 : 4);
        const int appended = AppendRow(data, "C", c + 1, "1.00");
        ExitAtOnce(appended == 0 && d4close(data) == 0 ? 0 : 5);
      }));
    }
    go.CloseReading();
    go.CloseWriting();
    int created = 0;
    for (ChildProcess& child : children) {
      const ExitStatus status = child.Wait();
      ASSERT_TRUE(status.exited) << status.Describe();
      ASSERT_TRUE(status.code == 0 || status.code == 1) << status.code;
      if (status.code == 0) ++created;
    }
    EXPECT_EQ(created, 1);
    Context code;
    DATA4* data = d4open(code.get(), path.c_str());
    ASSERT_NE(data, nullptr);
    // One row shows that the loser neither emptied the winner's table nor added to it.
    EXPECT_EQ(d4recCount(data), 1u);
    EXPECT_EQ(d4check(data), 0);
    d4close(data);
  }
}

}  // namespace
}  // namespace platform::xbase
