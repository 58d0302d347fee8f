// Seeks that start from a leaf's summary find what a walk from the leaf's start finds, also
// after edits in place and after another context changed the leaf.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/xbase/cdx_leaf_edit.h"

namespace platform::xbase {
namespace {

constexpr NodeShape kShape{4096, 14, 0x20};

// Keys of a small alphabet and varied lengths, so that prefixes and trails repeat.
std::string RandomKey(std::mt19937& random) {
  std::string key(random() % (kShape.key_length + 1), ' ');
  for (char& c : key) c = static_cast<char>('A' + random() % 3);
  key.resize(kShape.key_length, ' ');
  return key;
}

const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

// Everything a seek leaves in the cursor that the edits go on from.
std::string SeekState(const std::byte* block, const std::string& key, uint32_t recno,
                      const LeafSummary* summary) {
  LeafCursor cursor;
  if (!cursor.Open(block, kShape)) return "unsound";
  const bool found = cursor.SeekAtLeast(Bytes(key), recno, summary);
  std::string state = found ? "found " : "past ";
  if (found) {
    state += std::string(reinterpret_cast<const char*>(cursor.key()), kShape.key_length) + " " +
             std::to_string(cursor.recno()) + " at " + std::to_string(cursor.index()) + " match " +
             std::to_string(cursor.match()) + " bytes " + std::to_string(cursor.stored_begin()) +
             " ";
  }
  state += "previous " + std::to_string(cursor.has_previous());
  if (cursor.has_previous()) {
    state += " " + std::to_string(cursor.previous_match()) + " " +
             std::to_string(cursor.previous_trail()) + " " +
             std::to_string(cursor.previous_recno()) + " " +
             std::to_string(cursor.previous_begin());
  }
  return state + (cursor.damaged() ? " damaged" : "");
}

// Every point names an entry as the leaf holds it: its number, its bytes and its whole key.
void ExpectPointsHold(const std::byte* block, const LeafSummary& summary) {
  LeafCursor cursor;
  ASSERT_TRUE(cursor.Open(block, kShape));
  size_t point = 0;
  for (uint32_t i = 0; cursor.Next(); ++i) {
    if (point == summary.size() || summary.point(point).index != i) continue;
    EXPECT_EQ(summary.point(point).begin, cursor.stored_begin()) << "entry " << i;
    EXPECT_EQ(summary.point(point).recno, cursor.recno()) << "entry " << i;
    EXPECT_TRUE(std::equal(cursor.key(), cursor.key() + kShape.key_length, summary.key(point)))
        << "entry " << i;
    ++point;
  }
  EXPECT_EQ(point, summary.size());
}

// From a leaf of `start` entries, random seeks and edits: `inserts` in four of them insert.
// `held` is the heap memory that the summary held at the start and at the end.
void ExpectSeeksAgreeAcrossEdits(size_t start, uint32_t inserts, std::pair<size_t, size_t>* held) {
  std::mt19937 random(20261229);
  std::map<std::pair<std::string, uint32_t>, bool> entries;
  while (entries.size() < start) entries[{RandomKey(random), 1 + random() % 5000}] = true;
  Node node;
  for (const auto& [entry, unused] : entries)
    node.Insert(node.count(), Bytes(entry.first), kShape.key_length, entry.second, 0);
  std::vector<std::byte> block(kShape.block_size);
  ASSERT_TRUE(EncodeNode(node, kShape, block.data()));
  LeafSummary summary;
  ASSERT_TRUE(summary.Build(block.data(), kShape));
  EXPECT_GT(summary.size(), 1u);
  ExpectPointsHold(block.data(), summary);
  held->first = summary.bytes();

  for (int round = 0; round < 3000 && !::testing::Test::HasFailure(); ++round) {
    const std::string key = RandomKey(random);
    const uint32_t recno = random() % 6000;
    ASSERT_EQ(SeekState(block.data(), key, recno, &summary),
              SeekState(block.data(), key, recno, nullptr))
        << "round " << round;
    // Edits in place, with the summary kept in step; a leaf without room is left alone.
    bool last = false;
    if (random() % 4 < inserts) {
      const LeafEdit edit =
          LeafInsert(block.data(), kShape, Bytes(key), recno + 1, false, &last, &summary);
      ASSERT_TRUE(edit == LeafEdit::kDone || edit == LeafEdit::kNoRoom);
      if (edit == LeafEdit::kDone) entries[{key, recno + 1}] = true;
    } else if (!entries.empty()) {
      auto victim = entries.begin();
      std::advance(victim, static_cast<long>(random() % entries.size()));
      std::vector<uint8_t> new_last;
      uint32_t new_last_recno = 0;
      ASSERT_EQ(LeafRemove(block.data(), kShape, Bytes(victim->first.first), victim->first.second,
                           &last, &new_last, &new_last_recno, &summary),
                LeafEdit::kDone);
      entries.erase(victim);
    }
    ExpectPointsHold(block.data(), summary);
  }
  held->second = summary.bytes();
}

TEST(LeafSummary, SeeksFromItsPointsAgreeWithAWalkAcrossEdits) {
  // A full leaf, whose points are on the heap from the start, and a small one whose points
  // move there as it grows.
  std::pair<size_t, size_t> full, small;
  ExpectSeeksAgreeAcrossEdits(400, 2, &full);
  EXPECT_GT(full.first, 0u);
  ExpectSeeksAgreeAcrossEdits(40, 3, &small);
  EXPECT_EQ(small.first, 0u);
  EXPECT_GT(small.second, 0u);
}

TEST(LeafSummary, SmallLeavesNeedNoPointsAndDamageIsRefused) {
  Node node;
  const std::string key(kShape.key_length, 'A');
  node.Insert(0, Bytes(key), kShape.key_length, 1, 0);
  std::vector<std::byte> block(kShape.block_size);
  ASSERT_TRUE(EncodeNode(node, kShape, block.data()));
  LeafSummary summary;
  ASSERT_TRUE(summary.Build(block.data(), kShape));
  EXPECT_TRUE(summary.empty());
  block[23] = std::byte{0};  // no entry width
  EXPECT_FALSE(summary.Build(block.data(), kShape));
}

// A context that has summaries of a leaf sees what another context changes in it, and its own
// changes keep them right.
TEST_F(TwoContexts, LeafSummarySeeksSeeChangesFromEitherContext) {
  std::map<std::string, std::string> rows;  // key -> AMOUNT
  for (int seq = 1; seq <= 300; ++seq) {
    const std::string acct = "AC" + std::to_string(seq % 7);
    ASSERT_EQ(AppendRow(seq % 2 != 0 ? a : b, acct, seq, std::to_string(seq) + ".00"), 0);
    rows[acct + std::string(12 - acct.size(), ' ') + Digits(seq, 9)] = std::to_string(seq) + ".00";
  }
  d4tagSelect(a, Tag(a, "TAG      1"));
  d4tagSelect(b, Tag(b, "TAG      1"));
  const auto key_of = [](const std::string& row) {
    std::string key = row;
    std::replace(key.begin() + 12, key.end(), ' ', '0');
    return key;
  };
  // Every row sought twice from `a`, so that its leaves have summaries, and found as `rows` says.
  const auto check = [&](const char* when) {
    for (int pass = 0; pass < 2; ++pass) {
      for (const auto& [row, amount] : rows) {
        const std::string key = key_of(row);
        ASSERT_EQ(d4seekN(a, key.data(), static_cast<int16_t>(key.size())), 0) << when << row;
        ASSERT_EQ(Value(a, "AMOUNT"), amount + std::string(11 - amount.size(), ' ')) << when << row;
      }
    }
  };
  check("at first: ");
  // `b` deletes every third row and writes other keys into some.
  int n = 0;
  for (auto it = rows.begin(); it != rows.end(); ++n) {
    if (n % 3 != 0) {
      ++it;
      continue;
    }
    const std::string key = key_of(it->first);
    ASSERT_EQ(d4seekN(b, key.data(), static_cast<int16_t>(key.size())), 0);
    ASSERT_EQ(d4lock(b, d4recNoLow(b)), 0);
    if (n % 2 == 0) {
      d4delete(b);
    } else {
      Assign(b, "SEQ", Digits(1000 + n, 9));
      rows[it->first.substr(0, 12) + Digits(1000 + n, 9)] = it->second;
    }
    ASSERT_EQ(d4unlock(b), 0);
    const std::string gone = key_of(it->first);
    it = rows.erase(it);
    const int result = d4seekN(a, gone.data(), static_cast<int16_t>(gone.size()));
    ASSERT_NE(result, 0) << gone;
  }
  check("after the other context's changes: ");
  // `a` changes rows itself, between seeks that use what it kept.
  for (int seq = 301; seq <= 400; ++seq) {
    ASSERT_EQ(AppendRow(a, "AC3", seq, "7.00"), 0);
    rows["AC3" + std::string(9, ' ') + Digits(seq, 9)] = "7.00";
  }
  check("after its own changes: ");
  ASSERT_EQ(d4check(a), 0);
}

}  // namespace
}  // namespace platform::xbase
