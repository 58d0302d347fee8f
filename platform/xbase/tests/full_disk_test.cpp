// A table on a file system with little room left: changes that fit still go through, and one
// that does not is refused with a code and leaves the table sound.
//
// The file system is a small tmpfs mounted in a mount namespace of a child process of its own,
// so that nothing is left mounted whatever happens; without the rights for that the test is
// skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace platform::xbase {
namespace {

constexpr int kCannotMount = 77;

// Fills the file system with `path` until a write fails, then gives back `keep` bytes.
bool FillLeaving(const std::string& path, off_t keep) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const std::vector<char> chunk(4096, 'x');
  off_t written = 0;
  for (;;) {
    const ssize_t n = write(fd, chunk.data(), chunk.size());
    if (n <= 0) break;
    written += n;
  }
  const bool full = errno == ENOSPC;
  const bool ok = full && ftruncate(fd, written > keep ? written - keep : 0) == 0;
  close(fd);
  return ok;
}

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
  CHILD_CHECK(FillLeaving(filler, 48 * 1024));
  for (int i = 1; i <= 12; ++i) CHILD_CHECK(AppendRow(data, "A", i, "1.00") == 0);
  CHILD_CHECK(d4go(data, 3) == 0 && d4lock(data, 3) == 0);
  Assign(data, "SEQ", Digits(300, 9));
  CHILD_CHECK(d4unlock(data) == 0);
  CHILD_CHECK(d4go(data, 4) == 0);
  d4delete(data);
  CHILD_CHECK(d4skip(data, 0) == 0);
  CHILD_CHECK(d4check(data) == 0);

  // No room at all: refused with a code, nothing half-written.
  CHILD_CHECK(unlink(filler.c_str()) == 0 && FillLeaving(filler, 0));
  int refused = 0;
  for (int i = 0; i < 5000 && refused == 0; ++i) refused = AppendRow(data, "B", 100 + i, "2.00");
  CHILD_CHECK(refused < 0);
  CHILD_CHECK(d4check(data) == 0);

  CHILD_CHECK(unlink(filler.c_str()) == 0);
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
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (unshare(CLONE_NEWNS) != 0 ||
          mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=1m") != 0)
        _exit(kCannotMount);
      _exit(Scenario(dir.path(), large));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the table took a signal";
    if (WEXITSTATUS(status) == kCannotMount) GTEST_SKIP() << "cannot mount a tmpfs here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the message above";
  }
}

}  // namespace
}  // namespace platform::xbase
