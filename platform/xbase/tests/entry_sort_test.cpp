// A tag's entries come out of the sort in tree order: by key bytes, then by row number, for
// runs on either side of the size where counting gives way to comparison, for keys that share
// long prefixes or are equal, and for row numbers that differ only in their high bytes.
#include "platform/xbase/entry_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace platform::xbase {
namespace {

TEST(EntrySort, OrdersByKeyThenRow) {
  const struct {
    uint32_t key_length;
    size_t entries;
    int letters;      // the alphabet of the varying bytes
    size_t constant;  // leading bytes that every key shares
  } cases[] = {
      {1, 0, 3, 0},   {1, 1, 3, 0},      {1, 300, 2, 0},    {4, 127, 3, 0},  {4, 128, 3, 0},
      {4, 129, 3, 0}, {21, 5000, 10, 4}, {17, 20000, 4, 8}, {8, 3000, 1, 0}, {100, 2000, 2, 90},
  };
  std::mt19937 random(7);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key_length << " bytes, " << c.entries << " entries");
    EntryList list(c.key_length);
    std::vector<std::pair<std::string, uint32_t>> expected;
    for (size_t i = 0; i < c.entries; ++i) {
      std::string key(c.key_length, 'K');
      for (size_t j = c.constant; j < key.size(); ++j)
        key[j] = static_cast<char>('0' + random() % c.letters);
      // Row numbers out of order, some apart only above their low byte.
      const uint32_t recno = (random() % 4) << 24 | static_cast<uint32_t>(random() % 300);
      std::copy(key.begin(), key.end(), list.Add(recno));
      expected.emplace_back(key, recno);
    }
    list.Sort();
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(list.key(i)), c.key_length),
                expected[i].first)
          << i;
      ASSERT_EQ(list.recno(i), expected[i].second) << i;
    }
    std::vector<uint8_t> keys;
    std::vector<uint32_t> recnos;
    list.Split(&keys, &recnos);
    ASSERT_EQ(recnos.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(
          std::string(reinterpret_cast<const char*>(keys.data()) + i * c.key_length, c.key_length),
          expected[i].first);
      EXPECT_EQ(recnos[i], expected[i].second);
    }
    EXPECT_EQ(list.size(), 0u);
  }
}

}  // namespace
}  // namespace platform::xbase
