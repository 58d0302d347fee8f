#include "platform/os/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/child_process.h"
#include "platform/os/faults.h"
#include "platform/os/process.h"
#include "test_dir.h"

namespace platform::os {
namespace {

std::span<const std::byte> Bytes(const char* text) {
  return std::as_bytes(std::span(text, std::strlen(text)));
}

TEST(File, WritesReadsAndReportsShortReads) {
  TestDir dir;
  File file;
  ASSERT_EQ(File::Open(dir / "a", OpenMode::kCreateNew, &file), kOk);
  ASSERT_EQ(file.WriteAt(3, Bytes("xyz")), kOk);
  uint64_t size = 0;
  ASSERT_EQ(file.Size(&size), kOk);
  EXPECT_EQ(size, 6u);
  std::byte buffer[8] = {};
  size_t got = 0;
  ASSERT_EQ(file.ReadAt(2, buffer, &got), kOk);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::memcmp(buffer + 1, "xyz", 3), 0);
  EXPECT_EQ(file.ReadExactAt(2, buffer), ENODATA);
  File again;
  EXPECT_EQ(File::Open(dir / "a", OpenMode::kCreateNew, &again), EEXIST);
  EXPECT_EQ(File::Open(dir / "missing", OpenMode::kRead, &again), ENOENT);
}

TEST(File, LocksConflictBetweenTwoFilesOfOneProcess) {
  TestDir dir;
  File first, second;
  ASSERT_EQ(File::Open(dir / "t", OpenMode::kCreateNew, &first), kOk);
  ASSERT_EQ(File::Open(dir / "t", OpenMode::kReadWrite, &second), kOk);
  ASSERT_EQ(first.TryLock(100, 1, LockKind::kExclusive), kOk);
  EXPECT_EQ(second.TryLock(100, 1, LockKind::kExclusive), EAGAIN);
  EXPECT_EQ(second.TryLock(101, 1, LockKind::kExclusive), kOk);
  {
    // Closing a third handle on the same file drops none of the first's locks.
    File third;
    ASSERT_EQ(File::Open(dir / "t", OpenMode::kReadWrite, &third), kOk);
  }
  EXPECT_EQ(second.TryLock(100, 1, LockKind::kShared), EAGAIN);
  ASSERT_EQ(first.Unlock(100, 1), kOk);
  EXPECT_EQ(second.TryLock(100, 1, LockKind::kShared), kOk);
}

TEST(File, ADeadProcessHoldsNoLock) {
  TestDir dir;
  File file;
  ASSERT_EQ(File::Open(dir / "t", OpenMode::kCreateNew, &file), kOk);
  Pipe ready;
  Pipe never;
  ChildProcess child = ChildProcess::Fork([&] {
    File own;
    if (File::Open(dir / "t", OpenMode::kReadWrite, &own) != kOk) return 1;
    if (own.TryLock(0, 1, LockKind::kExclusive) != kOk) return 2;
    ready.Write("x");
    never.ReadByte();  // until killed: both its ends stay open here
    return 0;
  });
  ASSERT_EQ(ready.ReadByte(), 'x');
  EXPECT_EQ(file.TryLock(0, 1, LockKind::kExclusive), EAGAIN);
  EXPECT_EQ(child.Kill().signal, kKillSignal);
  EXPECT_EQ(file.TryLock(0, 1, LockKind::kExclusive), kOk);
}

// Filling a file system is tried on a small one of its own (see the engine's full-disk test);
// here, only that an error other than a full disk comes back.
TEST(File, FillingAFileSystemGivesBackOtherErrors) {
  TestDir dir;
  EXPECT_EQ(FillFileSystem(dir / "missing/filler", 0), ENOENT);
  faults::FailNthCall(2, ENOSPC);  // the first write: a full disk at once
  EXPECT_EQ(FillFileSystem(dir / "filler", 0), kOk);
  faults::Disarm();
  uint64_t size = 1;
  File filler;
  ASSERT_EQ(File::Open(dir / "filler", OpenMode::kRead, &filler), kOk);
  ASSERT_EQ(filler.Size(&size), kOk);
  EXPECT_EQ(size, 0u);
}

TEST(File, MappingSeesWritesOfAnotherHandle) {
  TestDir dir;
  File writer, reader;
  ASSERT_EQ(File::Open(dir / "m", OpenMode::kCreateNew, &writer), kOk);
  ASSERT_EQ(writer.Allocate(0, 4096), kOk);
  ASSERT_EQ(File::Open(dir / "m", OpenMode::kRead, &reader), kOk);
  Mapping mapping;
  ASSERT_EQ(Mapping::Map(reader, 4096, false, &mapping), kOk);
  ASSERT_EQ(writer.WriteAt(10, Bytes("seen")), kOk);
  EXPECT_EQ(std::memcmp(mapping.data() + 10, "seen", 4), 0);
}

TEST(Faults, FailTheNthCallOnly) {
  TestDir dir;
  File file;
  ASSERT_EQ(File::Open(dir / "f", OpenMode::kCreateNew, &file), kOk);
  faults::FailNthCall(2, ENOSPC);
  EXPECT_EQ(file.WriteAt(0, Bytes("a")), kOk);
  EXPECT_EQ(file.WriteAt(1, Bytes("b")), ENOSPC);
  EXPECT_EQ(file.WriteAt(1, Bytes("b")), kOk);
  EXPECT_EQ(faults::CallCount(), 3u);
  faults::FailFromCall(1, EIO);
  EXPECT_EQ(file.Sync(), EIO);
  EXPECT_EQ(file.Sync(), EIO);
  faults::Disarm();
  EXPECT_EQ(file.Sync(), kOk);

  // An action before the nth call only: the calls themselves go through.
  std::string seen;
  faults::RunAtCall(2, [&] { seen += "at 2;"; });
  EXPECT_EQ(file.WriteAt(0, Bytes("c")), kOk);
  EXPECT_EQ(seen, "");
  EXPECT_EQ(file.WriteAt(1, Bytes("d")), kOk);
  EXPECT_EQ(file.WriteAt(2, Bytes("e")), kOk);
  EXPECT_EQ(seen, "at 2;");
  faults::Disarm();
  std::byte back[3] = {};
  EXPECT_EQ(file.ReadExactAt(0, back), kOk);
  EXPECT_EQ(std::memcmp(back, "cde", 3), 0);
}

TEST(ReplaceFile, KeepsTheOldContentWhenTheWriteFails) {
  TestDir dir;
  const std::string path = dir / "cfg";
  ASSERT_EQ(ReplaceFile(path, Bytes("old")), kOk);
  faults::FailNthCall(2, ENOSPC);  // the write, after the open
  EXPECT_EQ(ReplaceFile(path, Bytes("new")), ENOSPC);
  faults::Disarm();
  std::vector<std::byte> content;
  ASSERT_EQ(ReadWholeFile(path, &content), kOk);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(content.data()), content.size()), "old");
  std::vector<std::string> names;
  ASSERT_EQ(ListDirectory(dir.path(), &names), kOk);
  EXPECT_EQ(names, std::vector<std::string>{"cfg"});  // nothing left beside it
  ASSERT_EQ(ReplaceFile(path, Bytes("new")), kOk);
  ASSERT_EQ(ReadWholeFile(path, &content), kOk);
  EXPECT_EQ(content.size(), 3u);
}

// A replaced file is never left open to more people than it was, nor than the writer asks.
TEST(ReplaceFile, OpensTheFileToNoMoreThanItWasNorThanAsked) {
  TestDir dir;
  const mode_t mask = umask(022);
  const struct {
    mode_t before;  // 0: no file yet
    unsigned asked;
    mode_t after;
  } cases[] = {
      {0, 0644, 0644},    {0, 0600, 0600},    {0600, 0644, 0600},
      {0640, 0600, 0600}, {0644, 0644, 0644}, {0444, 0644, 0444},
  };
  for (const auto& c : cases) {
    const std::string path = dir / "cfg";
    ASSERT_TRUE(!Exists(path) || Remove(path) == kOk);
    if (c.before != 0) {
      ASSERT_EQ(ReplaceFile(path, Bytes("old")), kOk);
      ASSERT_EQ(chmod(path.c_str(), c.before), 0);
    }
    ASSERT_EQ(ReplaceFile(path, Bytes("new"), c.asked), kOk);
    struct stat status = {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.after) << std::oct << c.before << " " << c.asked;
  }
  umask(mask);
}

// A file that an administrator replaces stays its owner's: a service's private file saved by
// root would otherwise be root's, and the service could no longer read it.
TEST(ReplaceFile, KeepsTheOwnerAndGroupOfTheFileItReplaces) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  TestDir dir;
  const std::string path = dir / "credentials";
  ASSERT_EQ(ReplaceFile(path, Bytes("old"), 0600), kOk);
  constexpr uid_t kOwner = 4321;
  constexpr gid_t kGroup = 4322;
  ASSERT_EQ(chown(path.c_str(), kOwner, kGroup), 0);
  ASSERT_EQ(ReplaceFile(path, Bytes("new"), 0600), kOk);
  struct stat status = {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kOwner);
  EXPECT_EQ(status.st_gid, kGroup);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// Writers replacing one file at once: each succeeds, and a reader only ever sees one writer's
// content whole. Each writer's content has a length of its own, so a mix shows.
TEST(ReplaceFile, WritersAtOnceEachReplaceTheFileWhole) {
  TestDir dir;
  const std::string path = dir / "cfg";
  constexpr int kWriters = 4;
  std::vector<std::string> contents;
  contents.reserve(kWriters);
  for (int w = 0; w < kWriters; ++w)
    contents.emplace_back(1000 * (w + 1), static_cast<char>('a' + w));
  ASSERT_EQ(ReplaceFile(path, Bytes(contents[0].c_str())), kOk);
  std::atomic<int> failures{0}, torn{0}, running{kWriters};
  std::vector<std::thread> threads;
  threads.reserve(kWriters);
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      for (int round = 0; round < 40; ++round)
        if (ReplaceFile(path, Bytes(contents[w].c_str())) != kOk) ++failures;
      --running;
    });
  }
  while (running > 0) {
    std::vector<std::byte> content;
    if (ReadWholeFile(path, &content) != kOk) {
      ++torn;
      continue;
    }
    const std::string text(reinterpret_cast<const char*>(content.data()), content.size());
    if (std::find(contents.begin(), contents.end(), text) == contents.end()) ++torn;
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(torn, 0);
  std::vector<std::string> names;
  ASSERT_EQ(ListDirectory(dir.path(), &names), kOk);
  EXPECT_EQ(names, std::vector<std::string>{"cfg"});
}

// Copies of several files over one target at once: each succeeds, and the target ends as one of
// them whole, with nothing left beside it.
TEST(CopyFile, CopiesAtOnceOverOneTargetEachLandWhole) {
  TestDir dir;
  constexpr int kCopiers = 4;
  std::vector<std::string> contents;
  contents.reserve(kCopiers);
  for (int c = 0; c < kCopiers; ++c) {
    contents.emplace_back(70000 * (c + 1), static_cast<char>('a' + c));  // more than one chunk
    ASSERT_EQ(ReplaceFile(dir / ("source" + std::to_string(c)), Bytes(contents.back().c_str())),
              kOk);
  }
  const std::string target = dir / "target";
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  threads.reserve(kCopiers);
  for (int c = 0; c < kCopiers; ++c) {
    threads.emplace_back([&, c] {
      for (int round = 0; round < 20; ++round)
        if (CopyFile(dir / ("source" + std::to_string(c)), target, true) != kOk) ++failures;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  std::vector<std::byte> content;
  ASSERT_EQ(ReadWholeFile(target, &content), kOk);
  const std::string text(reinterpret_cast<const char*>(content.data()), content.size());
  EXPECT_NE(std::find(contents.begin(), contents.end(), text), contents.end());
  std::vector<std::string> names;
  ASSERT_EQ(ListDirectory(dir.path(), &names), kOk);
  EXPECT_EQ(names.size(), kCopiers + 1u);
}

// A copy is open to whom its source is, not to everyone: a private file's copy stays private.
TEST(CopyFile, TheCopyHasItsSourcesRights) {
  TestDir dir;
  const mode_t mask = umask(022);
  for (const mode_t mode : {0600, 0640, 0755, 0644}) {
    for (const bool overwrite : {false, true}) {
      const std::string source = dir / "source", target = dir / "target";
      ASSERT_EQ(ReplaceFile(source, Bytes("secret")), kOk);
      ASSERT_EQ(chmod(source.c_str(), mode), 0);
      ASSERT_TRUE(!Exists(target) || Remove(target) == kOk);
      ASSERT_EQ(CopyFile(source, target, overwrite), kOk);
      struct stat status = {};
      ASSERT_EQ(stat(target.c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 07777, mode) << std::oct << mode << " " << overwrite;
      ASSERT_EQ(Remove(source), kOk);
    }
  }
  umask(mask);
}

// A writer killed half-way leaves its file beside the target; the next writer of that target
// removes it. A live writer's file stays, and so do names that only look alike.
TEST(CreateBeside, RemovesWhatDeadWritersLeftAndNothingElse) {
  TestDir dir;
  const std::string path = dir / "cfg";
  Pipe never;
  // A writer in a process of its own that makes its file, says its name and waits to be killed.
  const auto writer = [&](Pipe& said) {
    return ChildProcess::Fork([&] {
      File file;
      std::string name;
      if (CreateBeside(path, &file, &name) != kOk) return 1;
      said.Write(name.substr(dir.path().size() + 1) + "\n");
      never.ReadByte();
      return 0;
    });
  };
  Pipe said_dead, said_live;
  ChildProcess dead = writer(said_dead);
  ChildProcess live = writer(said_live);
  const std::string dead_name = said_dead.ReadLine();
  const std::string live_name = said_live.ReadLine();
  ASSERT_EQ(dead_name.rfind("cfg.new-", 0), 0u) << dead_name;
  ASSERT_EQ(live_name.rfind("cfg.new-", 0), 0u) << live_name;
  EXPECT_EQ(dead.Kill().signal, kKillSignal);
  const std::string dead_pid = dead_name.substr(8, dead_name.rfind('-') - 8);
  std::vector<std::string> kept = {
      "cfg",
      live_name,
      "cfg.new-" + std::to_string(ProcessId()) + "-7",  // this process's own
      "cfg2.new-" + dead_pid + "-0",                    // another file's
      "cfg.new-" + dead_pid,                            // not a name CreateBeside gives
      "cfg.new-" + dead_pid + "-",
      "cfg.new-" + dead_pid + "-1x",
      "cfg.new--" + dead_pid + "-1",
  };
  for (size_t i = 2; i < kept.size(); ++i) ASSERT_EQ(ReplaceFile(dir / kept[i], Bytes("k")), kOk);
  ASSERT_EQ(ReplaceFile(path, Bytes("new")), kOk);
  std::vector<std::string> names;
  ASSERT_EQ(ListDirectory(dir.path(), &names), kOk);
  std::sort(names.begin(), names.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names, kept);

  // Once its writer is gone, so is the file it left.
  EXPECT_EQ(live.Kill().signal, kKillSignal);
  File file;
  std::string name;
  ASSERT_EQ(CreateBeside(path, &file, &name), kOk);
  EXPECT_FALSE(Exists(dir / live_name));
  EXPECT_TRUE(Exists(name));
}

TEST(CreateWholeFile, MakesAFileOnceAndNeverReplacesIt) {
  TestDir dir;
  const std::string path = dir / "keys";
  constexpr int kWriters = 4;
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(!Exists(path) || Remove(path) == kOk);
    std::vector<std::string> contents;
    contents.reserve(kWriters);
    for (int w = 0; w < kWriters; ++w)
      contents.push_back(std::to_string(round) +
                         std::string(100 * (w + 1), static_cast<char>('a' + w)));
    std::vector<Error> results(kWriters, -1);
    std::vector<std::thread> threads;
    threads.reserve(kWriters);
    for (int w = 0; w < kWriters; ++w)
      threads.emplace_back(
          [&, w] { results[w] = CreateWholeFile(path, Bytes(contents[w].c_str()), 0600); });
    for (std::thread& thread : threads) thread.join();
    const auto winner = std::find(results.begin(), results.end(), kOk);
    ASSERT_NE(winner, results.end()) << round;
    EXPECT_EQ(std::count(results.begin(), results.end(), kOk), 1) << round;
    EXPECT_EQ(std::count(results.begin(), results.end(), EEXIST), kWriters - 1) << round;
    std::vector<std::byte> content;
    ASSERT_EQ(ReadWholeFile(path, &content), kOk);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(content.data()), content.size()),
              contents[static_cast<size_t>(winner - results.begin())])
        << round;
  }
  std::vector<std::string> names;
  ASSERT_EQ(ListDirectory(dir.path(), &names), kOk);
  EXPECT_EQ(names, std::vector<std::string>{"keys"});
}

}  // namespace
}  // namespace platform::os
