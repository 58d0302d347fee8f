/*
 * Exercises SharedCell through its own calls and, beside them, through the object's file under
 * /dev/shm, whose presence, mode and owner must agree with what the handles say. Several tests
 * first open a cell to learn its object name, then use that name to inspect, forge or alter the
 * object directly. Others let a forked child die holding a cell, or inject failures into an open.
 */
#include "platform/os/shared_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/os/child_process.h"
#include "platform/os/faults.h"
#include "platform/os/process.h"

namespace platform::os {
namespace {

// Where the system keeps shared-memory objects.
std::string PathOf(const std::string& object_name) { return "/dev/shm" + object_name; }

// A name of this test run's own: other runs may share the machine.
std::u16string FreshName(const char16_t* what) {
  // The id is made of ASCII digits, so copying each char into a 16-bit unit converts it correctly.
  const std::string pid = std::to_string(getpid());
  return u"shared-memory-test-" + std::u16string(what) + u"-" +
         std::u16string(pid.begin(), pid.end());
}

TEST(SharedCell, IsAnObjectOfTheUsersOwnUntilTheLastHolderLeaves) {
  SharedCell first;
  SharedCell second;
  ASSERT_EQ(SharedCell::Open(FreshName(u"own"), CellOpening::kCreateNew, &first), kOk);
  ASSERT_EQ(SharedCell::Open(FreshName(u"own"), CellOpening::kOpenExisting, &second), kOk);
  *first.value() = 5;
  EXPECT_EQ(*second.value(), 5);

  const std::string path = PathOf(first.object_name());
  struct stat status = {};
  ASSERT_EQ(stat(path.c_str(), &status), 0) << path;
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(status.st_uid, geteuid());

  EXPECT_EQ(first.Close(), kOk);
  EXPECT_EQ(access(path.c_str(), F_OK), 0);
  EXPECT_EQ(second.Close(), kOk);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(SharedCell, ADeadHoldersCellIsGoneForOpenersAndFreshForCreators) {
  // Built before the fork: in the child, FreshName would use the child's process id and so name
  // another cell.
  const std::u16string name = FreshName(u"dead");
  // Opened to learn the object's path, then closed so that the child starts with no cell of this
  // name.
  SharedCell probe;
  ASSERT_EQ(SharedCell::Open(name, CellOpening::kCreateNew, &probe), kOk);
  const std::string path = PathOf(probe.object_name());
  ASSERT_EQ(probe.Close(), kOk);

  for (const CellOpening then : {CellOpening::kOpenExisting, CellOpening::kCreateNew}) {
    ChildProcess child = ChildProcess::Fork([&] {
      SharedCell cell;
      if (SharedCell::Open(name, CellOpening::kCreateNew, &cell) != kOk) return 1;
      *cell.value() = 42;
      ExitAtOnce(0);  // Without closing: as if killed.
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.Wait().code, 0);
    ASSERT_EQ(access(path.c_str(), F_OK), 0) << "the dead cell stays until the name is opened";

    SharedCell cell;
    // Opening the dead child's cell reports ENOENT and clears the leftover away, while creating
    // takes over the name with a value of 0, not the child's 42.
    if (then == CellOpening::kOpenExisting) {
      EXPECT_EQ(SharedCell::Open(name, then, &cell), ENOENT);
      EXPECT_NE(access(path.c_str(), F_OK), 0);
    } else {
      ASSERT_EQ(SharedCell::Open(name, then, &cell), kOk);
      EXPECT_EQ(*cell.value(), 0);
    }
  }
}

TEST(SharedCell, RefusesAnObjectThatOthersCouldReach) {
  const std::u16string name = FreshName(u"lookalike");
  SharedCell probe;
  ASSERT_EQ(SharedCell::Open(name, CellOpening::kCreateNew, &probe), kOk);
  const std::string object = probe.object_name();
  ASSERT_EQ(probe.Close(), kOk);

  const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  // Set separately because the umask can strip bits from a mode given to shm_open.
  ASSERT_EQ(fchmod(fd, 0666), 0);
  SharedCell cell;
  EXPECT_EQ(SharedCell::Open(name, CellOpening::kOpenOrCreate, &cell), EACCES);
  EXPECT_FALSE(cell.IsOpen());
  close(fd);
  // The object was made by hand and no SharedCell holds it, so the test removes it.
  shm_unlink(object.c_str());
}

// Long names go by their hash, and the object keeps the full name: were another name to hash
// alike, it would be refused rather than share the cell. The test forges that name.
TEST(SharedCell, ANameThatHashesAlikeIsRefused) {
  // The 300 added letters exceed the 255 bytes that Linux allows a file name.
  const std::u16string name = FreshName(u"hashed") + std::u16string(300, u'x');
  SharedCell holder;
  ASSERT_EQ(SharedCell::Open(name, CellOpening::kCreateNew, &holder), kOk);
  const int fd = shm_open(holder.object_name().c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  const char16_t other = u'y';
  // Overwrites the last letter of the stored name, whose two-byte units start at byte 8. For a
  // name of 330 units that is byte 8 + 2 * 329 = 666. The object's file name is unchanged, so an
  // open still finds it but reads a different full name.
  ASSERT_EQ(pwrite(fd, &other, sizeof other, 8 + 2 * (name.size() - 1)), 2);
  close(fd);

  SharedCell cell;
  EXPECT_EQ(SharedCell::Open(name, CellOpening::kOpenOrCreate, &cell), EEXIST);
  EXPECT_EQ(SharedCell::Open(name, CellOpening::kOpenExisting, &cell), EEXIST);
  EXPECT_FALSE(cell.IsOpen());
}

// Failing each step of an open in turn: the open reports the failure and leaves nothing open
// and no object behind, until it gets through.
TEST(SharedCell, AFailedOpenLeavesNothingBehind) {
  const std::u16string name = FreshName(u"faults");
  std::string path;
  // Step 1 fails the first counted call, step 2 the second, and so on. Once the step is past the
  // last call an open makes, nothing fails and the loop ends; the limit of 20 stops it if that
  // never happens.
  for (uint64_t step = 1;; ++step) {
    SharedCell cell;
    faults::FailNthCall(step, EIO);
    const Error error = SharedCell::Open(name, CellOpening::kOpenOrCreate, &cell);
    // Disarmed before anything else runs, or a fault still pending after a successful open could
    // strike the close or the check.
    faults::Disarm();
    if (error == kOk) {
      path = PathOf(cell.object_name());
      EXPECT_EQ(*cell.value(), 0);
      break;
    }
    EXPECT_EQ(error, EIO) << step;
    EXPECT_FALSE(cell.IsOpen());
    SharedCell check;
    EXPECT_EQ(SharedCell::Open(name, CellOpening::kOpenExisting, &check), ENOENT) << step;
    ASSERT_LT(step, 20u);
  }
  // The successful cell went out of scope at the break, and that alone must have removed its
  // object.
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(SharedCell, UnnamedCellsArePrivateAndCannotBeOpened) {
  SharedCell a;
  SharedCell b;
  ASSERT_EQ(SharedCell::Open(u"", CellOpening::kCreateNew, &a), kOk);
  ASSERT_EQ(SharedCell::Open(u"", CellOpening::kOpenOrCreate, &b), kOk);
  *a.value() = 3;
  // If the empty name were shared like others, this would read the 3 written through `a`.
  EXPECT_EQ(*b.value(), 0);
  EXPECT_TRUE(a.object_name().empty());
  SharedCell c;
  EXPECT_EQ(SharedCell::Open(u"", CellOpening::kOpenExisting, &c), EINVAL);
}

}  // namespace
}  // namespace platform::os
