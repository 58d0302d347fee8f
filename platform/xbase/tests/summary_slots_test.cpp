// The table of leaf summary slots stays small however long the index file is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine_fixture.h"

namespace platform::xbase {
namespace {

size_t ResidentBytes() {
  FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long size = 0, resident = 0;
  if (statm != nullptr) {
    if (std::fscanf(statm, "%lu %lu", &size, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// A damaged index file that is far longer than its blocks (a hole at its end) costs a seek no
// memory in proportion to that length.
TEST(SummarySlots, ALongSparseIndexFileTakesNoMemoryForItsHole) {
  TestDir dir;
  Context code;
  ASSERT_TRUE(MakeLedger(code.get(), dir / "t.dbf", 2000));
  std::filesystem::resize_file(dir / "t.cdx", uintmax_t{16} << 30);  // 16 GB, nearly all hole
  DATA4* table = d4open(code.get(), (dir / "t.dbf").c_str());
  ASSERT_NE(table, nullptr);
  d4tagSelect(table, Tag(table, "TAG      1"));
  const size_t before = ResidentBytes();
  const std::string key = "A" + std::string(11, ' ') + "000001000";
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(d4seekN(table, key.data(), static_cast<int16_t>(key.size())), 0);
  const size_t grown = ResidentBytes() - before;
  EXPECT_LT(grown, size_t{16} << 20) << "resident memory grew by " << (grown >> 20) << " MB";
  d4close(table);
}

}  // namespace
}  // namespace platform::xbase
