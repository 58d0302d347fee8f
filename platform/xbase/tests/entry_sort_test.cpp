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

using Entries = std::vector<std::pair<std::string, uint32_t>>;

// Sorts `entries` through a list and checks the list, and what it splits into, against the
// order of the pairs.
void ExpectSorted(uint32_t key_length, Entries entries) {
  EntryList list(key_length);
  for (const auto& [key, recno] : entries) std::copy(key.begin(), key.end(), list.Add(recno));
  list.Sort();
  std::sort(entries.begin(), entries.end());
  ASSERT_EQ(list.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(list.key(i)), key_length), entries[i].first)
        << i;
    ASSERT_EQ(list.recno(i), entries[i].second) << i;
  }
  std::vector<uint8_t> keys;
  std::vector<uint32_t> recnos;
  list.Split(&keys, &recnos);
  ASSERT_EQ(recnos.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(keys.data()) + i * key_length, key_length),
              entries[i].first);
    EXPECT_EQ(recnos[i], entries[i].second);
  }
  EXPECT_EQ(list.size(), 0u);
}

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
    Entries entries;
    for (size_t i = 0; i < c.entries; ++i) {
      std::string key(c.key_length, 'K');
      for (size_t j = c.constant; j < key.size(); ++j)
        key[j] = static_cast<char>('0' + random() % c.letters);
      // Row numbers out of order, some apart only above their low byte.
      const uint32_t recno = (random() % 4) << 24 | static_cast<uint32_t>(random() % 300);
      entries.emplace_back(key, recno);
    }
    ExpectSorted(c.key_length, entries);
  }
}

// Keys alike up to different lengths, so that each byte parts only a few from the rest, and a
// byte that nearly every key holds.
TEST(EntrySort, OrdersRunsThatAByteHardlySplits) {
  constexpr uint32_t kLength = 300;
  Entries alike;
  for (uint32_t i = 0; i < 900; ++i) {
    std::string key(kLength, 'C');
    std::fill_n(key.begin(), std::min<uint32_t>(i / 3, kLength - 1), 'B');
    key[std::min<uint32_t>(i / 3, kLength - 1)] = 'A';
    alike.emplace_back(key, 900 - i);
  }
  ExpectSorted(kLength, alike);

  std::mt19937 random(11);
  Entries skewed;
  for (uint32_t i = 0; i < 4000; ++i) {
    std::string key(8, 'A');
    for (char& c : key) c = random() % 32 == 0 ? static_cast<char>('0' + random() % 10) : 'A';
    skewed.emplace_back(key, i);
  }
  ExpectSorted(8, skewed);
}

}  // namespace
}  // namespace platform::xbase
