/*
 * Runs real child processes, forked functions as well as programs found by name, and checks how
 * their ends are reported, what passes through their pipes and what happens to them when their
 * owner goes. Pipes also do the timing: a child blocks on one until it is written to or the child
 * is killed, so the tests need no sleeps. A pipe reaches its end only when each process holding
 * its writing end has closed it, which is how several tests prove that a child is gone. The last
 * tests cover the lifetime of temporary folders.
 */
#include "platform/os/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/os/file.h"
#include "platform/os/process.h"
#include "platform/os/temporary_folder.h"

namespace platform::os {
namespace {

// Blocks until killed: it holds both ends of `never`, so no end of it ever comes.
int BlockForever(Pipe& never) { return never.ReadByte() ? 1 : 0; }

TEST(ChildProcess, AForkedFunctionEndsWithWhatItReturns) {
  // An exit code keeps only the low 8 bits, so 256 + 7 = 263 comes back as 7. An exception that
  // leaves the function becomes code 125 and does not reach the parent.
  const struct {
    const char* what;
    std::function<int()> body;
    ExitStatus expected;
  } cases[] = {
      {"zero", [] { return 0; }, {true, 0, 0}},
      {"a code", [] { return 3; }, {true, 3, 0}},
      {"the low 8 bits", [] { return 256 + 7; }, {true, 7, 0}},
      {"an exception",
       []() -> int { throw std::runtime_error("thrown in the child"); },
       {true, 125, 0}},
  };
  for (const auto& c : cases) {
    ChildProcess child = ChildProcess::Fork(c.body);
    ASSERT_TRUE(child.started()) << c.what;
    const ExitStatus status = child.Wait();
    EXPECT_EQ(status.exited, c.expected.exited) << c.what;
    EXPECT_EQ(status.code, c.expected.code) << c.what;
    EXPECT_EQ(status.signal, 0) << c.what;
    EXPECT_EQ(status.Succeeded(), c.expected.code == 0) << c.what;
    EXPECT_EQ(child.Wait().code, c.expected.code) << c.what << ": waited for twice";
  }
  EXPECT_EQ((ExitStatus{true, 3, 0}.Describe()), "exit 3");
  EXPECT_EQ((ExitStatus{false, -1, 9}.Describe()), "signal 9");
  EXPECT_EQ(ChildProcess().Wait().Describe(), "not started");
}

TEST(ChildProcess, AKilledChildEndsBySignalNine) {
  Pipe never;
  ChildProcess child = ChildProcess::Fork([&] { return BlockForever(never); });
  ASSERT_TRUE(child.started());
  EXPECT_TRUE(child.Running());
  const ExitStatus status = child.Kill();
  EXPECT_FALSE(status.exited);
  EXPECT_EQ(status.code, -1);
  EXPECT_EQ(status.signal, kKillSignal);
  EXPECT_FALSE(child.Running());
  EXPECT_EQ(child.Kill().signal, kKillSignal);  // once ended, it stays as it ended
}

TEST(ChildProcess, RunningNeverWaitsAndSeesTheEnd) {
  // The child cannot end before a byte arrives, so both checks of Running() below must find it
  // alive, however the two processes are scheduled.
  Pipe go;
  ChildProcess child = ChildProcess::Fork([&] {
    const std::optional<char> byte = go.ReadByte();
    // The byte '4' gives exit code 4; 99 would show that the pipe ended without one.
    return byte ? *byte - '0' : 99;
  });
  EXPECT_TRUE(child.Running());
  EXPECT_TRUE(child.Running());
  ASSERT_EQ(go.Write("4"), kOk);
  // Ends only if Running() notices the exit by itself; Wait() must still give the code afterwards.
  while (child.Running()) {
  }
  EXPECT_EQ(child.Wait().code, 4);
}

// A child that its object outlives is killed: the pipe it held then reaches its end.
TEST(ChildProcess, OneLeftBehindIsKilledAndWaitedFor) {
  // The child never names this pipe, but a fork copies open descriptors, so the child holds its
  // writing end until it dies.
  Pipe held;
  Pipe never;
  {
    ChildProcess child = ChildProcess::Fork([&] { return BlockForever(never); });
    ASSERT_TRUE(child.started());
    // Only the new owner may end the child now: it is still running after the move and is killed
    // when `moved` leaves the scope.
    ChildProcess moved = std::move(child);
    EXPECT_FALSE(child.started());  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_TRUE(moved.Running());
  }
  // The parent's own writing end has to close first, or the read below would wait for ever even
  // with the child gone.
  held.CloseWriting();
  EXPECT_EQ(held.ReadToEnd(), "");
}

// The grandchild, started with die_with_parent, goes with the child that started it.
TEST(ChildProcess, OneThatDiesWithItsParentDoesNotOutliveIt) {
  Pipe held;
  Pipe never;
  ChildProcess parent = ChildProcess::Fork([&] {
    ChildProcess grandchild =
        ChildProcess::Fork([&] { return BlockForever(never); }, {.die_with_parent = true});
    if (!grandchild.started()) return 1;
    (void)held.Write("started\n");
    // The line is written before this return, so the parent knows that the grandchild was started
    // before its own parent went.
    return 0;  // ends at once: the grandchild's object is never destroyed
  });
  EXPECT_EQ(held.ReadLine(), "started");
  EXPECT_EQ(parent.Wait().code, 0);
  held.CloseWriting();
  EXPECT_EQ(held.ReadToEnd(), "");  // every holder of the pipe has gone
}

TEST(ChildProcess, StartsAProgramWithItsArgumentsAsTheyAre) {
  // printf repeats its format for each argument, so the bars show where each one ends: the space,
  // the quotes, $HOME and the semicolon arrive untouched by a shell.
  const struct {
    std::string program;
    std::vector<std::string> arguments;
    int code;
    std::string output;
  } cases[] = {
      {"printf", {"%s|", "two words", "'$HOME'", "a;b"}, 0, "two words|'$HOME'|a;b|"},
      {"sh", {"-c", "echo seven; exit 7"}, 7, "seven"},
      {"/bin/sh", {"-c", "echo path"}, 0, "path"},
      {"no-such-program-here", {}, 127, ""},
  };
  for (const auto& c : cases) {
    ChildProcess child = ChildProcess::Start(c.program, c.arguments, {.pipe_output = true});
    // Holds even for the program that does not exist: that failure shows up later, as exit code
    // 127.
    ASSERT_TRUE(child.started()) << c.program;
    EXPECT_EQ(child.ReadLine(), c.output) << c.program;
    EXPECT_EQ(child.Wait().code, c.code) << c.program;
  }
  // Both streams share one pipe, so their lines arrive in the order the shell wrote them.
  ChildProcess both = ChildProcess::Start("sh", {"-c", "echo out; echo error >&2; echo more"},
                                          {.pipe_output = true, .error_to_output = true});
  EXPECT_EQ(both.ReadToEnd(), "out\nerror\nmore\n");
  EXPECT_TRUE(both.Wait().Succeeded());
}

TEST(ChildProcess, TalksToAProgramThroughItsStandardInputAndOutput) {
  ChildProcess cat = ChildProcess::Start("cat", {}, {.pipe_input = true, .pipe_output = true});
  ASSERT_TRUE(cat.started());
  ASSERT_EQ(cat.Write("one\n"), kOk);
  EXPECT_EQ(cat.ReadLine(), "one");
  ASSERT_EQ(cat.Write("two\nthree"), kOk);
  EXPECT_EQ(cat.ReadLine(), "two");
  // "three" has no newline, so only the end of the output completes that line. Closing the input
  // makes cat finish, which brings that end.
  cat.CloseInput();
  EXPECT_EQ(cat.ReadLine(), "three");
  EXPECT_EQ(cat.ReadLine(), "");
  EXPECT_TRUE(cat.Wait().Succeeded());
  EXPECT_EQ(ChildProcess().Write("x"), EBADF);  // a child without an input pipe
}

TEST(ChildProcess, AQuietChildWritesNothingToTheParentsError) {
  for (const bool quiet : {false, true}) {
    ::testing::internal::CaptureStderr();
    ChildProcess child = ChildProcess::Start("sh", {"-c", "echo said >&2"}, {.quiet = quiet});
    // The child must have ended before the captured text is fetched, or its line could still be
    // missing.
    const ExitStatus status = child.Wait();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(status.Succeeded()) << status.Describe();
    EXPECT_EQ(said, quiet ? "" : "said\n");
  }
}

TEST(Pipe, CarriesBytesAndLinesFromAChildToItsEnd) {
  Pipe pipe;
  ASSERT_TRUE(pipe.IsOpen());
  ChildProcess child = ChildProcess::Fork([&] {
    // Closes only the child's copy; the parent goes on reading through its own.
    pipe.CloseReading();
    return pipe.Write("xfirst line\nsecond\nrest") == kOk ? 0 : 1;
  });
  EXPECT_EQ(pipe.ReadByte(), 'x');
  EXPECT_EQ(pipe.ReadLine(), "first line");
  EXPECT_EQ(child.Wait().code, 0);
  // The child's copy closed when it exited; this closes the last writing end, so that ReadToEnd()
  // can return. What was already written stays readable.
  pipe.CloseWriting();
  EXPECT_EQ(pipe.ReadLine(), "second");
  EXPECT_EQ(pipe.ReadToEnd(), "rest");
  EXPECT_EQ(pipe.ReadByte(), std::nullopt);
  EXPECT_EQ(pipe.Write("x"), EBADF);
}

TEST(TemporaryFolder, IsNewAndGoesWithEverythingInIt) {
  std::string path;
  {
    TemporaryFolder folder("kestrion-folder-test-");
    path = folder.path();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(path.rfind(TemporaryDirectory() + "/kestrion-folder-test-", 0), 0u) << path;
    EXPECT_TRUE(IsDirectory(path));
    TemporaryFolder other("kestrion-folder-test-");
    EXPECT_NE(other.path(), path);
    ASSERT_EQ(MakeDirectories(folder / "a/b"), kOk);
    const std::byte content[] = {std::byte{1}};
    ASSERT_EQ(ReplaceFile(folder / "a/b/file", content), kOk);
    EXPECT_EQ(folder / "x", path + "/x");
  }
  EXPECT_FALSE(Exists(path));
}

TEST(TemporaryFolder, AKeptOrMovedFolderStays) {
  std::string kept;
  {
    TemporaryFolder folder;
    kept = folder.path();
    folder.Keep();
  }
  EXPECT_TRUE(IsDirectory(kept));
  EXPECT_EQ(RemoveDirectory(kept), kOk);

  TemporaryFolder outer;
  const std::string replaced = outer.path();
  {
    TemporaryFolder inner;
    // The first folder of `outer` is removed here and it takes over the one of `inner`, whose
    // destructor then finds an empty path and leaves the folder alone.
    outer = std::move(inner);
  }
  EXPECT_TRUE(IsDirectory(outer.path()));
  EXPECT_FALSE(Exists(replaced));
}

}  // namespace
}  // namespace platform::os
