// Every file call of an operation fails in turn: the operation answers with a code, and the
// table afterwards checks clean and holds the change exactly when it was reported done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <string>

#include "engine_fixture.h"
#include "platform/os/child_process.h"
#include "platform/os/faults.h"
#include "platform/os/file.h"
#include "platform/os/process.h"
#include "platform/xbase/table.h"

namespace platform::xbase {
namespace {

namespace faults = platform::os::faults;

bool HasSeq(DATA4* data, int seq) {
  std::string key = std::to_string(seq);
  key.insert(0, 9 - key.size(), '0');
  d4tagSelect(data, Tag(data, "TAG      2"));
  return d4seekN(data, key.data(), 9) == 0;
}

struct Operation {
  const char* name;
  std::function<int(DATA4*)> run;
  std::function<bool(DATA4*)> done;  // whether the change is in the table
};

void UpdateAmount(DATA4* data, const char* amount) { Assign(data, "AMOUNT", amount); }

TEST(Faults, EveryFailingFileCallIsAnsweredAndLeavesASoundTable) {
  const Operation operations[] = {
      {"append", [](DATA4* d) { return AppendRow(d, "N", 99, "5.00"); },
       [](DATA4* d) { return HasSeq(d, 99); }},
      {"overwrite",
       [](DATA4* d) {
         if (const int r = d4go(d, 2)) return r;
         if (const int r = d4lock(d, 2)) return r;
         UpdateAmount(d, "7.00");
         return d4unlock(d);
       },
       [](DATA4* d) { return d4go(d, 2) == 0 && Value(d, "AMOUNT") == "7.00       "; }},
      {"delete",
       [](DATA4* d) {
         if (const int r = d4go(d, 2)) return r;
         d4delete(d);
         return d4skip(d, 0);
       },
       [](DATA4* d) { return !HasSeq(d, 2); }},
      {"reindex", [](DATA4* d) { return d4reindex(d); }, [](DATA4*) { return true; }},
      {"flush", [](DATA4* d) { return d4flush(d); }, [](DATA4*) { return true; }},
  };
  for (const bool large : {false, true}) {
    for (const Operation& operation : operations) {
      for (uint64_t n = 1;; ++n) {
        SCOPED_TRACE(std::string(operation.name) + (large ? " 4096" : " 512") + ", call " +
                     std::to_string(n));
        TestDir dir;
        const std::string path = dir / "t.dbf";
        {
          Context code(large);
          ASSERT_TRUE(MakeLedger(code.get(), path, 3));
        }
        int result = 0;
        uint64_t calls = 0;
        {
          Context code(large);
          DATA4* data = d4open(code.get(), path.c_str());
          ASSERT_NE(data, nullptr);
          faults::FailNthCall(n, n % 2 == 0 ? ENOSPC : EIO);
          result = operation.run(data);
          calls = faults::CallCount();
          faults::Disarm();
          d4close(data);
        }
        Context code(large);
        DATA4* data = d4open(code.get(), path.c_str());
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(d4top(data), 0);
        EXPECT_EQ(d4check(data), 0);
        if (result == 0) {
          EXPECT_TRUE(operation.done(data)) << "reported done but missing";
        } else {
          EXPECT_LT(result, 0);
          if (std::string(operation.name) != "reindex" && std::string(operation.name) != "flush") {
            EXPECT_FALSE(operation.done(data)) << "reported failed (" << result << ") but made";
          }
        }
        d4close(data);
        if (HasFailure() || calls < n) break;
      }
    }
  }
}

// A lock whose re-read of the row fails (here: the recovery that a writer which died asks of
// it) answers with the error and leaves the row free, for itself and for everyone else.
TEST(Faults, ALockThatFailsLeavesTheRowFree) {
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    TestDir dir;
    const std::string path = dir / "t.dbf";
    {
      Context code;
      ASSERT_TRUE(MakeLedger(code.get(), path, 3));
    }
    Context code, other_code;
    DATA4* data = d4open(code.get(), path.c_str());
    DATA4* other = d4open(other_code.get(), path.c_str());
    ASSERT_NE(data, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(d4go(data, 2), 0);
    // The index's change counter odd, as a writer that died mid-change leaves it.
    {
      std::fstream cdx(dir / "t.cdx", std::ios::binary | std::ios::in | std::ios::out);
      cdx.seekg(11);
      const char low = static_cast<char>(cdx.get());
      cdx.seekp(11);
      cdx.put(static_cast<char>(low | 1));
    }
    faults::FailNthCall(n);
    const int result = d4lock(data, 2);
    const uint64_t calls = faults::CallCount();
    faults::Disarm();
    if (result != 0) {
      EXPECT_EQ(d4lockTest(data, 2), 0) << "failed (" << result << ") yet held";
      EXPECT_EQ(d4lock(other, 2), 0) << "failed (" << result << ") yet the row stays locked";
    } else {
      EXPECT_EQ(d4lockTest(data, 2), 1);
    }
    d4close(other);
    d4close(data);
    if (HasFailure() || calls < n) break;
  }
}

// A change whose row is already written when a tag turns out unsound, and whose rebuild of the
// tags then meets a full disk: the row is in, so the change is reported done, and the next user
// finishes the tags.
TEST(Faults, AChangeWhoseRebuildFailsAfterTheRowIsInIsReportedDone) {
  const FIELD4INFO fields[] = {{"ACCT", 'C', 12, 0, 0}, {"AMOUNT", 'N', 11, 2, 0}, {}};
  const TAG4INFO tags[] = {{"AMOUNTS", "AMOUNT", nullptr, 0, 0}, {}};  // duplicates allowed
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("every call from " + std::to_string(n) + " fails");
    TestDir dir;
    const std::string path = dir / "t.dbf";
    {
      Context code;
      DATA4* data = d4create(code.get(), path.c_str(), fields, tags);
      ASSERT_NE(data, nullptr);
      for (const char* amount : {"1.00", "2.00", "3.00"}) {
        ASSERT_EQ(d4appendStart(data, 0), 0);
        d4blank(data);
        Assign(data, "AMOUNT", amount);
        ASSERT_EQ(d4append(data), 0);
      }
      d4close(data);
    }
    int result = 0;
    uint64_t calls = 0;
    {
      Context code;
      DATA4* data = d4open(code.get(), path.c_str());
      ASSERT_NE(data, nullptr);
      ASSERT_EQ(d4go(data, 1), 0);
      // Row 1's amount changed behind the tag's back: its old key is not where the tag has it.
      const std::string five = Digits(5, 11);
      std::memcpy(
          data->dbf.data() + data->layout.RecordOffset(1) + d4field(data, "AMOUNT")->layout.offset,
          five.data(), five.size());
      Assign(data, "ACCT", "CHANGED");
      faults::FailFromCall(n, ENOSPC);
      result = d4skip(data, 0);
      calls = faults::CallCount();
      faults::Disarm();
      d4close(data);
    }
    Context code;
    DATA4* data = d4open(code.get(), path.c_str());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(d4go(data, 1), 0);
    const bool done = Value(data, "ACCT") == "CHANGED     ";
    EXPECT_EQ(result == 0, done) << "result " << result;
    if (done) {
      EXPECT_EQ(d4check(data), 0);  // else the damage made above is still there
    }
    d4close(data);
    if (HasFailure() || calls < n) break;
  }
}

TEST(Faults, CreateAndOpenAnswerEveryFailingCall) {
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    TestDir dir;
    const std::string path = dir / "t.dbf";
    Context code;
    faults::FailNthCall(n);
    DATA4* data = CreateLedger(code.get(), path);
    if (data != nullptr) AppendRow(data, "A", 1, "1.00");
    const uint64_t calls = faults::CallCount();
    faults::Disarm();
    if (data != nullptr) {
      EXPECT_EQ(d4check(data), 0);
      d4close(data);
    }
    // Either a whole table or none.
    DATA4* again = d4open(code.get(), path.c_str());
    if (again != nullptr) {
      EXPECT_EQ(d4check(again), 0);
      d4close(again);
    } else {
      // Nothing of it: no index without its table, no file written on the way.
      std::vector<std::string> names;
      ASSERT_EQ(platform::os::ListDirectory(dir.path(), &names), 0);
      EXPECT_TRUE(names.empty()) << names.front();
    }
    if (HasFailure() || calls < n) break;
  }
}

// A creator killed before each file call of its create in turn leaves what it was writing
// beside the table; the next create of the table removes it, and the table is whole.
TEST(Faults, WhatACreatorKilledHalfWayLeftGoesAtTheNextCreate) {
  constexpr int kKilled = 3;
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("killed at call " + std::to_string(n));
    TestDir dir;
    const std::string path = dir / "t.dbf";
    platform::os::ChildProcess creator = platform::os::ChildProcess::Fork([&] {
      Context code;
      faults::RunAtCall(n, [] { platform::os::ExitAtOnce(kKilled); });
      return CreateLedger(code.get(), path) != nullptr ? 0 : 1;
    });
    const int code_left = creator.Wait().code;
    ASSERT_TRUE(code_left == 0 || code_left == kKilled) << code_left;
    {
      Context code;
      DATA4* data = CreateLedger(code.get(), path);  // none when the table was made
      if (data == nullptr) data = d4open(code.get(), path.c_str());
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(d4check(data), 0);
      d4close(data);
    }
    std::vector<std::string> names;
    ASSERT_EQ(platform::os::ListDirectory(dir.path(), &names), 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"t.cdx", "t.dbf"}));
    if (HasFailure() || code_left != kKilled) break;
  }
}

}  // namespace
}  // namespace platform::xbase
