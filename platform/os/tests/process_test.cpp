/*
 * Checks what the process helpers report about the running test program: its ids, its executable's
 * path, the temporary folder and the file behind an address.
 */
#include "platform/os/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/os/file.h"

namespace platform::os {
namespace {

TEST(Process, KnowsItselfAndItsThreads) {
  EXPECT_GT(ProcessId(), 0u);
  uint32_t other = 0;
  // The join orders the write to `other` before the reads below, so a plain integer will do.
  std::thread([&] { other = ThreadId(); }).join();
  EXPECT_NE(other, ThreadId());
  EXPECT_EQ(ThreadId(), ProcessId());  // the test's main thread
  const std::string exe = ExecutablePath();
  EXPECT_TRUE(Exists(exe)) << exe;
  EXPECT_NE(exe.find("platform_os_tests"), std::string::npos) << exe;
}

TEST(Process, TemporaryFolderFollowsTmpdir) {
  const char* saved = std::getenv("TMPDIR");
  // Copied because the setenv and unsetenv calls below may invalidate the pointer that getenv
  // returned; the copy is what gets restored at the end.
  const std::string kept = saved != nullptr ? saved : "";
  setenv("TMPDIR", "/var/tmp//", 1);
  EXPECT_EQ(TemporaryDirectory(), "/var/tmp");
  unsetenv("TMPDIR");
  EXPECT_EQ(TemporaryDirectory(), "/tmp");
  if (saved != nullptr) setenv("TMPDIR", kept.c_str(), 1);
}

TEST(Process, NamesTheFileThatHoldsAnAddress) {
  static const int kHere = 0;
  EXPECT_EQ(ModulePath(&kHere), ExecutablePath());
  // This library's own code: its shared object, or the program it is linked into.
  const std::string library = ModulePath(reinterpret_cast<const void*>(&ProcessId));
  EXPECT_EQ(library.front(), '/') << library;
  EXPECT_TRUE(Exists(library)) << library;
  EXPECT_EQ(ModulePath(nullptr), "");
}

}  // namespace
}  // namespace platform::os
