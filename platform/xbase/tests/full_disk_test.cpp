// A table on a file system with little room left: changes that fit still go through, and one
// that does not is refused with a code and leaves the table sound.
//
// The file system is a small tmpfs mounted in a mount namespace of a child process of its own,
// so that nothing is left mounted whatever happens; without the rights for that the test is
// skipped.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine_fixture.h"
#include "platform/os/child_process.h"
#include "platform/os/file.h"

namespace platform::xbase {
namespace {

constexpr int kCannotMount = 77;

#define CHILD_CHECK(condition)                                             \
  do {                                                                     \
    if (!(condition)) {                                                    \
      std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition); \
      return 1;                                                            \
    }                                                                      \
  } while (false)

int Scenario(const std::string& root, bool large) {
  const std::string path = root + "/t.dbf";
  const std::string filler = root + "/filler";
  Context code(large);
  DATA4* data = CreateLedger(code.get(), path);
  CHILD_CHECK(data != nullptr);
  // Far less room than a generous reserve for three tags, but plenty for a few rows.
  CHILD_CHECK(os::FillFileSystem(filler, 48 * 1024) == os::kOk);
  for (int i = 1; i <= 12; ++i) CHILD_CHECK(AppendRow(data, "A", i, "1.00") == 0);
  CHILD_CHECK(d4go(data, 3) == 0 && d4lock(data, 3) == 0);
  Assign(data, "SEQ", Digits(300, 9));
  CHILD_CHECK(d4unlock(data) == 0);
  CHILD_CHECK(d4go(data, 4) == 0);
  d4delete(data);
  CHILD_CHECK(d4skip(data, 0) == 0);
  CHILD_CHECK(d4check(data) == 0);

  // No room at all: refused with a code, nothing half-written.
  CHILD_CHECK(os::Remove(filler) == os::kOk && os::FillFileSystem(filler, 0) == os::kOk);
  int refused = 0;
  for (int i = 0; i < 5000 && refused == 0; ++i) refused = AppendRow(data, "B", 100 + i, "2.00");
  CHILD_CHECK(refused < 0);
  CHILD_CHECK(d4check(data) == 0);

  CHILD_CHECK(os::Remove(filler) == os::kOk);
  CHILD_CHECK(AppendRow(data, "C", 500, "3.00") == 0);
  d4close(data);
  data = d4open(code.get(), path.c_str());
  CHILD_CHECK(data != nullptr && d4top(data) == 0 && d4check(data) == 0);
  d4tagSelect(data, Tag(data, "TAG      2"));
  for (const char* seq : {"000000300", "000000500", "000000012"})
    CHILD_CHECK(d4seekN(data, seq, 9) == 0);
  CHILD_CHECK(d4seekN(data, "000000004", 9) != 0);
  d4close(data);
  return 0;
}

TEST(FullDisk, ChangesThatFitGoThroughAndOthersAreRefusedCleanly) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "4096" : "512");
    TestDir dir;
    os::ChildProcess child = os::ChildProcess::Fork([&] {
      if (unshare(CLONE_NEWNS) != 0 ||
          mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=1m") != 0)
        return kCannotMount;
      return Scenario(dir.path(), large);
    });
    ASSERT_TRUE(child.started());
    const os::ExitStatus status = child.Wait();
    ASSERT_TRUE(status.exited) << "the table took a signal: " << status.Describe();
    if (status.code == kCannotMount) GTEST_SKIP() << "cannot mount a tmpfs here";
    EXPECT_EQ(status.code, 0) << "see the message above";
  }
}

}  // namespace
}  // namespace platform::xbase
