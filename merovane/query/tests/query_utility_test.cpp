/*
 * Tests the path, file, unique-name and time helpers. Paths are split and joined as plain text,
 * while the file tests work on a real temporary folder and for a while point TMPDIR at another
 * one. The time tests convert between the two time structures, compare them and print differences.
 * Several rows turn on code page 950, where the second byte of a character can look like a
 * separator and some names cannot be expressed at all.
 */
#include "query/query_utility.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/memory/lpmem.h"
#include "query/query_strings.h"
#include "test_dir.h"

namespace merovane {
namespace {

// Lets a missing text be compared and printed like any other, as a std::string must not be built
// from a null pointer.
std::string Text(const char* text) { return text == nullptr ? "(null)" : text; }

TEST(QueryUtility, SplitsPaths) {
  const struct {
    const char* path;
    bool keep, has_extension;
    int16_t result;
    const char *folder, *name;
  } cases[] = {
      {"C:\\data\\file.dbf", false, true, 1, "C:\\data\\", "file"},
      {"C:\\data\\file.dbf", true, true, 1, "C:\\data\\", "file.dbf"},
      {"file.dbf", false, true, 1, nullptr, "file"},
      {"/srv/ledger/rows.cdx", false, true, 1, "/srv/ledger/", "rows"},
      {"\\file.dbf", true, true, 1, nullptr, "file.dbf"},  // a separator first is no folder
      {"C:\\data\\a.db", false, false, 1, "C:\\data\\", "a"},
      {"C:\\data\\", false, false, 1, "C:\\data\\", nullptr},
      // The second byte of a two-byte character (B3 5C) is no separator.
      {"C:\\\xB3\\\\file.dbf", false, true, 1, "C:\\\xB3\\\\", "file"},
      {"C:\\data\\\xB3\\.dbf", false, true, 1, "C:\\data\\", "\xB3\\"},
      {"a.db", false, true, -1, nullptr, nullptr},
      {"", false, false, -1, nullptr, nullptr},
  };
  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 1024), 1);
  for (const auto& c : cases) {
    char* folder = nullptr;
    char* name = nullptr;
    // Each path runs through the heap form and then the pool form, which must give the same result
    // and name.
    EXPECT_EQ(SetFilePath(c.path, &folder, &name, c.keep, c.has_extension), c.result) << c.path;
    EXPECT_EQ(Text(folder), Text(c.folder)) << c.path;
    EXPECT_EQ(Text(name), Text(c.name)) << c.path;
    if (folder != nullptr) FreeStr(&folder);
    if (name != nullptr) FreeStr(&name);

    EXPECT_EQ(SetFilePath(c.path, &folder, &name, &pool, c.keep, c.has_extension), c.result);
    EXPECT_EQ(Text(name), Text(c.name)) << c.path;
    if (folder != nullptr) FreeStr(&pool, &folder);
    if (name != nullptr) FreeStr(&pool, &name);
  }
  char* joined = nullptr;
  ASSERT_EQ(ConcateFilePath("C:\\data\\", "file.dbf", &joined, &pool), 1);
  EXPECT_STREQ(joined, "C:\\data\\file.dbf");
  FreeStr(&pool, &joined);
  EXPECT_EQ(ConcateFilePath("C:\\data\\", nullptr, &joined, &pool), -1);
  EXPECT_EQ(pool.lUsage, 0);
  MemDestroy(pool);
}

TEST(QueryUtility, FilesAndUniqueNames) {
  TestDir dir;
  // A folder counts as existing, not just a file.
  EXPECT_EQ(FileExist(dir.path().c_str()), 1);
  EXPECT_EQ(FileExist((dir / "missing.dbf").c_str()), -64);
  EXPECT_EQ(FileExist(""), -1);
  // A byte that code page 950 cannot read does not stand for another file.
  std::filesystem::create_directory(dir / "a?");
  // If the unreadable byte were turned into a question mark, the folder a? made above would be
  // found in its place.
  EXPECT_EQ(FileExist((dir / "a\xFF").c_str()), -64);

  char first[260];
  char second[260];
  ASSERT_EQ(GetTempFileName(first), 1);
  ASSERT_EQ(GetTempFileName(second), 1);
  EXPECT_STRNE(first, second);
  for (const char* path : {first, second}) {
    // The call creates the file as well as naming it, so the test has to remove both.
    EXPECT_EQ(FileExist(path), 1) << path;
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("New", 0), 0u) << path;
    std::filesystem::remove(path);
  }

  // A temporary folder that code page 950 cannot name gives no file name that names another.
  const std::filesystem::path unnamed = dir / "caf\xC3\xA9";  // U+00E9 is not in the code page
  std::filesystem::create_directory(unnamed);
  const char* saved = std::getenv("TMPDIR");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::string kept = saved != nullptr ? saved : "";
  setenv("TMPDIR", unnamed.c_str(), 1);
  const int16_t made = GetTempFileName(first);
  // Put back before the checks, and unset if it was not there before, since an empty TMPDIR
  // differs from none.
  if (saved != nullptr)
    setenv("TMPDIR", kept.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_EQ(made, 0) << first;
  // The refusal must not leave a file behind in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(unnamed));

  char id[60];
  // A buffer of 59 is refused and one of 60 accepted, though the text itself has 49 characters.
  EXPECT_FALSE(GetUniqueID(id, 59, 7));
  ASSERT_TRUE(GetUniqueID(id, sizeof id, 7));
  EXPECT_EQ(std::strlen(id), 49u);
  // After 32 characters come the number, filled with zeros to 15 digits, and _K: 32 + 15 + 2 = 49.
  EXPECT_EQ(std::string(id).substr(32), "000000000000007_K");

  char* beside = nullptr;
  ASSERT_EQ(SetFileNameWithExePath("yelt.cfg", &beside), 1);
  const std::filesystem::path path(beside);
  EXPECT_EQ(path.filename(), "yelt.cfg");
  EXPECT_TRUE(std::filesystem::is_directory(path.parent_path())) << beside;
  FreeStr(&beside);
}

TEST(QueryUtility, ComparesAndMeasuresTimes) {
  // The third field is the day of the week and the fourth the day of the month, so this is the
  // 29th, weekday 4.
  const SYSTEMTIME start{2024, 2, 4, 29, 10, 59, 59, 900};
  const SYSTEMTIME finish{2024, 2, 0, 29, 11, 0, 0, 100};
  char text[60];
  DifferentTime(start, finish, text);
  // From 10:59:59.900 to 11:00:00.100 the hour, minute and second all change, yet just 200
  // milliseconds pass. Subtracting field by field without a borrow would get this wrong.
  EXPECT_STREQ(text, "0 h:0 m:0 s:200 mil");
  DifferentTime({2024, 2, 0, 28, 23, 30, 0, 0}, {2024, 2, 0, 29, 1, 15, 10, 5}, text);
  // Crosses midnight: 23:30 to 01:15:10.005 on the next day is 1 hour, 45 minutes, 10 seconds and
  // 5 milliseconds.
  EXPECT_STREQ(text, "1 h:45 m:10 s:5 mil");

  EXPECT_EQ(CompareTime(start, finish), -1);
  EXPECT_EQ(CompareTime(finish, start), 1);
  SYSTEMTIME other_weekday = start;
  other_weekday.wDayOfWeek = 6;
  // The weekday follows from the date and takes no part in the comparison.
  EXPECT_EQ(CompareTime(start, other_weekday), 0);

  const FILETIME file_time = SystemTimeToFileTime(start);
  const SYSTEMTIME back = FileTimeToSystemTime(file_time);
  // A file time counts steps of 100 nanoseconds, so the milliseconds survive the way there and
  // back.
  EXPECT_EQ(CompareTime(back, start), 0);
  EXPECT_EQ(back.wDayOfWeek, 4);  // 29 February 2024 was a Thursday
  EXPECT_EQ(CompareTime(file_time, SystemTimeToFileTime(finish)), -1);
  // File times count from 1 January 1601, so zero falls in that year.
  EXPECT_EQ(FileTimeToSystemTime({0, 0}).wYear, 1601);

  FILETIME now{};
  GetFileTime(&now);
  EXPECT_GE(FileTimeToSystemTime(now).wYear, 2024);
  EXPECT_EQ(GetWindowVerison(), 0);
}

}  // namespace
}  // namespace merovane
