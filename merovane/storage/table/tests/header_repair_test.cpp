// The record count's repair on opening, among other users of the table: a repair holds the
// table alone for a moment, and a row that a killed writer left past the count is no row.
#include <fcntl.h>
#include <sys/syscall.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/os/child_process.h"
#include "platform/os/faults.h"
#include "platform/os/process.h"
#include "table_fixture.h"

namespace merovane::testing {
namespace {

using namespace platform::xbase;
using platform::os::ChildProcess;
using platform::os::Pipe;
namespace faults = platform::os::faults;

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

void WriteAt(const std::string& path, std::streamoff at, const std::string& bytes) {
  std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
  io.seekp(at);
  io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t U16At(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 8;
}

// Whether thread `id` of this process sleeps in a lock that waits (fcntl F_OFD_SETLKW).
bool WaitsForALock(uint32_t id) {
  std::ifstream in("/proc/self/task/" + std::to_string(id) + "/syscall");
  long number = -1;
  std::string fd, command;
  if (!(in >> number >> fd >> command)) return false;
  return number == SYS_fcntl && std::strtoul(command.c_str(), nullptr, 16) == F_OFD_SETLKW;
}

// A repairer held at each of its file calls in turn, and a user that opens meanwhile: the user
// waits while the repair holds the table alone, and opens once the repairer is killed there.
TEST_F(LedgerTest, AUserThatMeetsAHeaderRepairWaitsForItAndOpens) {
  for (const char* acct : {"A", "B", "C", "D", "E", "F", "G"})
    Append(LedgerRecord(Wide(acct), "202401", "20240105103000", "+0000001.00"));
  ASSERT_EQ(table_.Close(false), kTbOk);
  const std::string dbf = dir_ / "ledger.dbf";
  const std::string cdx = dir_ / "ledger.cdx";
  WriteAt(dbf, 4, std::string{5, 0, 0, 0});  // a count short of the rows: the open mends it
  const std::string damaged_dbf = FileBytes(dbf);
  const std::string damaged_cdx = FileBytes(cdx);

  int waited = 0;
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("repairer held at call " + std::to_string(n));
    WriteBytes(dbf, damaged_dbf);
    WriteBytes(cdx, damaged_cdx);
    Pipe held;
    ChildProcess repairer = ChildProcess::Fork([&]() -> int {
      Context code;
      CodeBaseTB table(code.get(), path_.c_str());
      faults::RunAtCall(n, [&held] {
        held.Write("x");
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
      });
      return table.Open(ddf_.get()) == kTbOk ? 0 : 1;
    });
    held.CloseWriting();
    if (!held.ReadByte()) {
      EXPECT_TRUE(repairer.Wait().Succeeded()) << repairer.Wait().Describe();
      break;  // the open ended before its nth call
    }
    std::atomic<uint32_t> user_thread{0};
    std::atomic<bool> done{false};
    int32_t opened = kTbFail;
    std::thread user([&] {
      user_thread.store(platform::os::ThreadId());
      Context code;
      CodeBaseTB table(code.get(), path_.c_str());
      opened = table.Open(ddf_.get());
      done.store(true);
    });
    while (user_thread.load() == 0 || (!done.load() && !WaitsForALock(user_thread.load())))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!done.load()) ++waited;
    repairer.Kill();
    user.join();
    EXPECT_EQ(opened, kTbOk) << "the user could not open the table";
  }
  EXPECT_GT(waited, 0) << "no call held the table alone";
  ASSERT_EQ(table_.Open(nullptr), kTbOk);
  uint32_t count = 0;
  EXPECT_EQ(table_.GetRecordCount(&count), kTbOk);
  EXPECT_EQ(count, 7u);
}

// A repairer killed before each of its file calls in turn: whatever it had done by then, the
// next open finishes the repair, and every row is reached by its key.
TEST_F(LedgerTest, AHeaderRepairKilledHalfWayIsFinishedByTheNextOpen) {
  constexpr int kKilled = 3;
  for (const char* acct : {"A", "B", "C", "D", "E", "F", "G"})
    Append(LedgerRecord(Wide(acct), "202401", "20240105103000", "+0000001.00"));
  ASSERT_EQ(table_.Close(false), kTbOk);
  const std::string dbf = dir_ / "ledger.dbf";
  const std::string cdx = dir_ / "ledger.cdx";
  // A count short of the rows, and tags that hold only the counted ones, as a writer other than
  // this engine leaves them.
  WriteAt(dbf, 4, std::string{5, 0, 0, 0});
  {
    Context code;
    DATA4* data = d4open(code.get(), dbf.c_str());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(d4reindex(data), 0);
    d4close(data);
  }
  const std::string damaged_dbf = FileBytes(dbf);
  const std::string damaged_cdx = FileBytes(cdx);

  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("repairer killed at call " + std::to_string(n));
    WriteBytes(dbf, damaged_dbf);
    WriteBytes(cdx, damaged_cdx);
    ChildProcess repairer = ChildProcess::Fork([&]() -> int {
      Context code;
      CodeBaseTB table(code.get(), path_.c_str());
      faults::RunAtCall(n, [] { platform::os::ExitAtOnce(kKilled); });
      return table.Open(ddf_.get()) == kTbOk ? 0 : 1;
    });
    const int left = repairer.Wait().code;
    ASSERT_TRUE(left == 0 || left == kKilled) << left;
    ASSERT_EQ(table_.Open(nullptr), kTbOk);
    EXPECT_EQ(d4recCount(table_.GetDATA4()), 7u);
    uint32_t count = 0;
    EXPECT_EQ(table_.GetRecordCount(&count), kTbOk);
    EXPECT_EQ(count, 7u) << "rows that the key does not reach";
    EXPECT_EQ(table_.ValidateIndex(), 0);
    ASSERT_EQ(table_.Close(false), kTbOk);
    if (HasFailure() || left != kKilled) break;
  }
}

// A writer killed after it wrote an appended row and before it counted it leaves the row past
// the count and the index's change counter odd. The next user's recovery undoes the change,
// whether that user is the engine alone or a table object, whose header check must not count
// the row in first; a later open alone must not count it in either.
TEST_F(LedgerTest, ARowThatRecoveryUndidIsNotCountedInByALaterOpen) {
  for (const char* acct : {"A", "B", "C"})
    Append(LedgerRecord(Wide(acct), "202401", "20240105103000", "+0000001.00"));
  ASSERT_EQ(table_.Close(false), kTbOk);
  const std::string dbf = dir_ / "ledger.dbf";
  const std::string cdx = dir_ / "ledger.cdx";
  const std::string before = FileBytes(dbf);
  const std::string index = FileBytes(cdx);
  // The dead row repeats key 1 of a live one: it was never accepted.
  const std::string row = " " + LedgerRecord(u"A", "202401", "20240105103000", "+0000009.00");
  ASSERT_EQ(row.size(), U16At(before, 10));

  for (const bool engine_first : {true, false}) {
    SCOPED_TRACE(engine_first ? "the engine opens first" : "the table object opens first");
    WriteBytes(dbf, before);
    WriteBytes(cdx, index);
    WriteAt(dbf, static_cast<std::streamoff>(before.size() - 1), row + '\x1A');
    WriteAt(cdx, 11, std::string{static_cast<char>(index[11] | 1)});  // big-endian at 8-11
    if (engine_first) {
      Context code;
      DATA4* data = d4open(code.get(), dbf.c_str());  // its first read recovers
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(d4recCount(data), 3u);
      d4close(data);
      EXPECT_EQ(FileBytes(dbf).size(), before.size()) << "the dead row's bytes are still there";
    }
    ASSERT_EQ(table_.Open(nullptr), kTbOk);
    EXPECT_EQ(FileBytes(dbf).size(), before.size()) << "the dead row's bytes are still there";
    EXPECT_EQ(d4recCount(table_.GetDATA4()), 3u);
    uint32_t count = 0;
    EXPECT_EQ(table_.GetRecordCount(&count), kTbOk);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(table_.ValidateIndex(), 0);
    ASSERT_EQ(table_.Close(false), kTbOk);
  }
}

}  // namespace
}  // namespace merovane::testing
