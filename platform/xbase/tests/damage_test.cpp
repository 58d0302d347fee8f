// Damaged and foreign files: the engine answers with codes and leaves what it cannot read as it
// found it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/os/bytes.h"
#include "platform/os/faults.h"
#include "platform/os/file.h"
#include "platform/xbase/cdx_node.h"
#include "platform/xbase/table.h"
#include "platform/xbase/table_layout.h"

namespace platform::xbase {
namespace {

// Replaces the first occurrence of `from` in a file by `to`, of the same length.
void Patch(const std::string& path, const std::string& from, const std::string& to) {
  std::vector<std::byte> bytes;
  ASSERT_EQ(platform::os::ReadWholeFile(path, &bytes), 0);
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, from.size(), to);
  ASSERT_EQ(platform::os::ReplaceFile(path, std::as_bytes(std::span(text.data(), text.size()))), 0);
}

TEST(Table, AnIndexItCannotUnderstandIsLeftUntouched) {
  TestDir dir;
  Context code;
  DATA4* data = CreateLedger(code.get(), dir / "t.dbf");
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(AppendRow(data, "A", 1, "1.00"), 0);
  d4close(data);
  Patch(dir / "t.cdx", std::string("STRZERO(SEQ,9,0)\0", 17),
        std::string("UPPER(SEQ)\0\0\0\0\0\0\0", 17));
  std::vector<std::byte> before, after;
  ASSERT_EQ(platform::os::ReadWholeFile(dir / "t.cdx", &before), 0);
  error4set(code.get(), 0);
  EXPECT_EQ(d4open(code.get(), (dir / "t.dbf").c_str()), nullptr);
  EXPECT_EQ(code->errorCode, e4expr);
  ASSERT_EQ(platform::os::ReadWholeFile(dir / "t.cdx", &after), 0);
  EXPECT_EQ(before, after);
}

// A date or integer field that its descriptor makes shorter than its kind: a key over it would
// read past the field (or throw, for a date), so its index is one the engine cannot understand.
TEST(Table, AKeyOverAFieldShorterThanItsKindIsRefused) {
  const struct {
    char type;
    uint8_t length, shorter;
  } cases[] = {{'D', 8, 3}, {'I', 4, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.type));
    TestDir dir;
    Context code;
    const FIELD4INFO fields[] = {{"A", 'C', 5, 0, 0}, {"K", c.type, c.length, 0, 0}, {}};
    const TAG4INFO tags[] = {{"K", "K", nullptr, 0, 0}, {}};
    DATA4* data = d4create(code.get(), (dir / "t.dbf").c_str(), fields, tags);
    ASSERT_NE(data, nullptr);
    d4close(data);
    std::vector<std::byte> bytes;
    ASSERT_EQ(platform::os::ReadWholeFile(dir / "t.dbf", &bytes), 0);
    // The last field's length, and the record's with it.
    bytes[kPrefixLength + kDescriptorLength + 16] = std::byte{c.shorter};
    platform::os::StoreU16(bytes.data() + 10, static_cast<uint16_t>(1 + 5 + c.shorter));
    ASSERT_EQ(platform::os::ReplaceFile(dir / "t.dbf", bytes), 0);
    error4set(code.get(), 0);
    EXPECT_EQ(d4open(code.get(), (dir / "t.dbf").c_str()), nullptr);
    EXPECT_EQ(code->errorCode, e4expr);
  }
}

TEST(Table, DamagedIndexBlocksGiveErrorsNotCrashes) {
  TestDir dir;
  Context code(false);
  DATA4* data = CreateLedger(code.get(), dir / "t.dbf");
  ASSERT_NE(data, nullptr);
  for (int i = 1; i <= 400; ++i)
    ASSERT_EQ(AppendRow(data, "A" + std::to_string(i % 13), i, "1.00"), 0);
  d4close(data);
  std::vector<std::byte> clean;
  ASSERT_EQ(platform::os::ReadWholeFile(dir / "t.cdx", &clean), 0);
  uint32_t state = 12345;
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<std::byte> bytes = clean;
    // A few bytes of the tag blocks garbled (the directory and its header are kept).
    for (int k = 0; k < 4; ++k) {
      state = state * 1103515245 + 12345;
      const size_t at = 4096 + state % (bytes.size() - 4096);
      bytes[at] = static_cast<std::byte>(state >> 16);
    }
    ASSERT_EQ(platform::os::ReplaceFile(dir / "t.cdx", bytes), 0);
    DATA4* table = d4open(code.get(), (dir / "t.dbf").c_str());
    if (table == nullptr) continue;
    d4tagSelect(table, Tag(table, "TAG      1"));
    int steps = 0;
    for (int r = d4top(table); r == 0 && steps < 1000; r = d4skip(table, 1)) ++steps;
    for (int r = d4bottom(table); r == 0 && steps < 2000; r = d4skip(table, -1)) ++steps;
    d4seekN(table, "A7", 2);
    d4check(table);
    AppendRow(table, "Q", 1000 + trial, "1.00");
    d4close(table);
  }
}

// A step back starts with a seek for the row it steps from: a seek that meets a damaged leaf
// gives the damage, not a row found by stepping back from where the tag once stood.
TEST(Table, AStepBackThatMeetsADamagedLeafSaysSo) {
  TestDir dir;
  Context code(false);
  DATA4* data = CreateLedger(code.get(), dir / "t.dbf");
  ASSERT_NE(data, nullptr);
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(AppendRow(data, "A", i, "1.00"), 0);
  TAG4* tag = Tag(data, "TAG      2");
  d4tagSelect(data, tag);
  ASSERT_EQ(d4top(data), 0);
  ASSERT_EQ(d4skip(data, 1), 0);
  ASSERT_EQ(d4skip(data, 1), 0);
  ASSERT_EQ(d4go(data, 4), 0);  // the tag's position no longer counts
  // The leaf's bytes per entry: none.
  std::byte* leaf = const_cast<std::byte*>(data->cdx->Block(data->cdx->Root(tag->header)));
  leaf[23] = std::byte{0};
  EXPECT_EQ(d4skip(data, -1), e4index);
  d4close(data);
}

// The offsets of a tag's nodes, level by level from the root, each level left to right.
std::vector<std::vector<uint32_t>> Levels(DATA4St* data, TAG4St* tag) {
  std::vector<std::vector<uint32_t>> levels = {{data->cdx->Root(tag->header)}};
  const NodeShape shape = tag->Tree().shape();
  for (;;) {
    std::vector<uint32_t> below;
    for (const uint32_t offset : levels.back()) {
      Node node;
      if (!DecodeNode(data->cdx->Block(offset), shape, &node) || node.leaf()) return levels;
      below.insert(below.end(), node.children.begin(), node.children.end());
    }
    levels.push_back(std::move(below));
  }
}

// The index check finds a wrong neighbour link on any level: a backward step follows a leaf's
// left link, and a split or a removal writes into the block that a node names as its neighbour.
TEST(Table, TheIndexCheckFindsWrongNeighbourLinks) {
  const struct {
    const char* name;
    size_t level;  // 0 the leaves, 1 the interior nodes above them, 2 the root
    size_t node;
    bool right;  // the right link, else the left one
    bool none;   // set to "no neighbour", else to the node two places on
  } cases[] = {
      {"a leaf's left link", 0, 1, false, false},
      {"the first leaf's left link", 0, 0, false, false},
      {"a leaf's left link missing", 0, 2, false, true},
      {"an interior node's left link", 1, 1, false, true},
      {"an interior node's right link", 1, 0, true, true},
      {"the root's left link", 2, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDir dir;
    Context code(false);
    ASSERT_TRUE(MakeLedger(code.get(), dir / "t.dbf", 4000));
    DATA4* data = d4open(code.get(), (dir / "t.dbf").c_str());
    ASSERT_NE(data, nullptr);
    TAG4St* tag = Tag(data, "TAG      2");
    const std::vector<std::vector<uint32_t>> levels = Levels(data, tag);
    ASSERT_EQ(levels.size(), 3u) << "a root, interior nodes and leaves";
    ASSERT_GE(levels[1].size(), 2u);
    ASSERT_GE(levels[2].size(), 3u);
    const std::vector<uint32_t>& level = levels[2 - c.level];
    ASSERT_LT(c.node, level.size());
    const uint32_t other = c.node + 2 < level.size() ? level[c.node + 2] : level.front();
    std::byte* block = data->cdx->WritableBlock(level[c.node]);
    platform::os::StoreU32(block + (c.right ? 8 : 4), c.none ? kNoBlock : other);
    EXPECT_EQ(d4check(data), e4index);
    EXPECT_EQ(d4reindex(data), 0);
    EXPECT_EQ(d4check(data), 0);
    d4close(data);
  }
}

// A step that fails on a damaged leaf leaves the table on its row, and the step after it meets
// the same damage: it does not go on from what the failed step had half read, past the leaf.
TEST(Table, AStepAfterOneThatMetADamagedLeafMeetsItToo) {
  TestDir dir;
  Context code(false);
  ASSERT_TRUE(MakeLedger(code.get(), dir / "t.dbf", 1000));
  DATA4* data = d4open(code.get(), (dir / "t.dbf").c_str());
  ASSERT_NE(data, nullptr);
  TAG4St* tag = Tag(data, "TAG      2");
  const std::vector<uint32_t> leaves = Levels(data, tag).back();
  ASSERT_GE(leaves.size(), 3u);
  // The second leaf's bytes per entry: none.
  data->cdx->WritableBlock(leaves[1])[23] = std::byte{0};
  d4tagSelect(data, tag);
  int result = d4top(data);
  uint32_t rows = 0;
  for (; result == 0; result = d4skip(data, 1)) ++rows;
  EXPECT_EQ(result, e4index);
  const uint32_t stood = d4recNoLow(data);
  EXPECT_EQ(stood, rows);
  EXPECT_EQ(d4skip(data, 1), e4index);
  EXPECT_EQ(d4recNoLow(data), stood);
  d4close(data);
}

// An entry that names a row past the table's count is damage: the step onto it fails and leaves
// the table on its row, so that a change written next goes to that row, not far past the end
// of the table with a run of blank rows before it.
TEST(Table, AStepOntoAnEntryForNoRowLeavesTheTableOnItsRow) {
  TestDir dir;
  Context code(false);
  ASSERT_TRUE(MakeLedger(code.get(), dir / "t.dbf", 5));
  DATA4* data = d4open(code.get(), (dir / "t.dbf").c_str());
  ASSERT_NE(data, nullptr);
  TAG4St* tag = Tag(data, "TAG      2");
  std::byte* leaf = data->cdx->WritableBlock(data->cdx->Root(tag->header));
  ASSERT_EQ(static_cast<uint8_t>(leaf[23]), 2);  // two bytes an entry, the row in the low one
  leaf[kLeafHeader + 2 * 2] = std::byte{60};     // the third entry names row 60
  d4tagSelect(data, tag);
  ASSERT_EQ(d4top(data), 0);
  ASSERT_EQ(d4skip(data, 1), 0);
  EXPECT_EQ(d4skip(data, 1), e4index);
  EXPECT_EQ(d4recNoLow(data), 2u);
  EXPECT_EQ(Value(data, "SEQ"), "        2");
  Assign(data, "SEQ", Digits(77, 9));
  EXPECT_EQ(d4skip(data, 0), 0);
  EXPECT_EQ(d4recCount(data), 5u);
  ASSERT_EQ(d4go(data, 2), 0);
  EXPECT_EQ(Value(data, "SEQ"), "       77");
  d4close(data);
}

// A tag whose key leaves a 512-byte interior node room for fewer than two entries cannot be a
// tree: its first split could never be stored, and a rebuild would add levels of one child
// each for ever, growing the index toward 4 GB. It is refused on opening, with the file left
// as it was. (A tag made here never has such a key: 240 bytes at most in 512-byte blocks.)
TEST(Table, ATagWhoseKeysDoNotFitTwoToAnInteriorNodeIsRefused) {
  for (const uint32_t key_length : {246u, 300u, 600u}) {
    SCOPED_TRACE(key_length);
    TestDir dir;
    Context code(false);
    const FIELD4INFO fields[] = {{"NAME", 'C', static_cast<uint16_t>(key_length), 0, 0}, {}};
    DATA4* data = d4create(code.get(), (dir / "t.dbf").c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    d4close(data);
    TagHeader tag;
    tag.name = "NAME";
    tag.key_length = key_length;
    tag.options = 0x60;
    tag.expression = "NAME";
    ASSERT_EQ(IndexFile::Create(dir / "t.cdx", 512, {tag}, 1 + key_length), 0);
    std::vector<std::byte> bytes;
    ASSERT_EQ(platform::os::ReadWholeFile(dir / "t.dbf", &bytes), 0);
    bytes[28] |= std::byte{kHasIndexFlag};
    ASSERT_EQ(platform::os::ReplaceFile(dir / "t.dbf", bytes), 0);
    std::vector<std::byte> before, after;
    ASSERT_EQ(platform::os::ReadWholeFile(dir / "t.cdx", &before), 0);
    error4set(code.get(), 0);
    data = d4open(code.get(), (dir / "t.dbf").c_str());
    if (data != nullptr) d4close(data);  // no change is tried: it would run away
    ASSERT_EQ(data, nullptr);
    EXPECT_EQ(code->errorCode, e4index);
    ASSERT_EQ(platform::os::ReadWholeFile(dir / "t.cdx", &after), 0);
    EXPECT_EQ(before, after);
  }
}

// A unique tag that a change finds unsound (here row 1's key in it is not the row's) is made
// again from the rows before the change is judged against it: the rebuild that cures the tag
// does not let in a duplicate that the tag was there to refuse.
TEST(Table, AUniqueTagFoundUnsoundStillRefusesADuplicate) {
  TestDir dir;
  Context code;
  ASSERT_TRUE(MakeLedger(code.get(), dir / "t.dbf", 3));
  DATA4* data = d4open(code.get(), (dir / "t.dbf").c_str());
  ASSERT_NE(data, nullptr);
  // Row 1's number changed in the table behind the tags' back, as a power cut may leave it.
  const std::string five = Digits(5, 9);
  FIELD4* seq = d4field(data, "SEQ");
  std::memcpy(data->dbf.data() + data->layout.RecordOffset(1) + seq->layout.offset, five.data(),
              five.size());
  ASSERT_EQ(d4go(data, 1), 0);
  Assign(data, "SEQ", Digits(2, 9));
  EXPECT_EQ(d4skip(data, 0), r4unique);
  EXPECT_EQ(d4check(data), 0);
  int twos = 0;
  for (uint32_t recno = 1; recno <= 3; ++recno) {
    ASSERT_EQ(d4go(data, recno), 0);
    twos += Value(data, "SEQ") == Digits(2, 9) ? 1 : 0;
  }
  EXPECT_EQ(twos, 1);
  d4close(data);
}

// A leaf whose entry layout names more bits than an entry holds is damage, found before any
// mask is made from it (a shift past 64 bits was once made first).
TEST(Table, LeavesWithImpossibleEntryLayoutsAreDamage) {
  TestDir dir;
  Context code(false);
  ASSERT_TRUE(MakeLedger(code.get(), dir / "t.dbf", 3));
  std::vector<std::byte> clean;
  ASSERT_EQ(platform::os::ReadWholeFile(dir / "t.cdx", &clean), 0);
  int opened = 0;
  for (size_t at = 1024; at + 512 <= clean.size(); at += 512) {
    const auto word = [&](size_t i) {
      return static_cast<uint16_t>(static_cast<uint16_t>(clean[at + i]) |
                                   static_cast<uint16_t>(clean[at + i + 1]) << 8);
    };
    if ((word(0) & 2) == 0 || word(2) == 0) continue;  // leaves with entries only
    std::vector<std::byte> bytes = clean;
    bytes[at + 20] = std::byte{136};  // bits of the record number
    ASSERT_EQ(platform::os::ReplaceFile(dir / "t.cdx", bytes), 0);
    error4set(code.get(), 0);
    DATA4* table = d4open(code.get(), (dir / "t.dbf").c_str());
    if (table == nullptr) {
      EXPECT_LT(code->errorCode, 0);
      continue;
    }
    ++opened;
    for (TAG4* tag = d4tagNext(table, nullptr); tag != nullptr; tag = d4tagNext(table, tag)) {
      d4tagSelect(table, tag);
      d4seekN(table, "A", 1);
      d4top(table);
    }
    d4check(table);
    d4close(table);
  }
  EXPECT_GT(opened, 0);
}

TEST(Table, DamagedTablesGiveErrorsNotCrashes) {
  TestDir dir;
  Context code;
  ASSERT_TRUE(MakeLedger(code.get(), dir / "t.dbf", 20));
  std::vector<std::byte> clean;
  ASSERT_EQ(platform::os::ReadWholeFile(dir / "t.dbf", &clean), 0);
  const struct {
    const char* name;
    size_t offset;  // a byte set to 0xFF, or the length to cut to
    bool cut;
  } cases[] = {
      {"version", 0, false},           {"header length", 9, false},
      {"record length", 10, false},    {"field offset", 32 + 12, false},
      {"field width", 32 + 16, false}, {"record count", 7, false},
      {"cut in the rows", 600, true},  {"cut in the header", 100, true},
  };
  for (const auto& c : cases) {
    std::vector<std::byte> bytes = clean;
    if (c.cut)
      bytes.resize(c.offset);
    else
      bytes[c.offset] = std::byte{0xFF};
    ASSERT_EQ(platform::os::ReplaceFile(dir / "t.dbf", bytes), 0);
    error4set(code.get(), 0);
    DATA4* data = d4open(code.get(), (dir / "t.dbf").c_str());
    if (data == nullptr) {
      EXPECT_LT(code->errorCode, 0) << c.name;
      continue;
    }
    // Whatever opens answers every move with a row or a code.
    d4tagSelect(data, Tag(data, "TAG      1"));
    for (int r = d4top(data), steps = 0; r == 0 && steps < 100; r = d4skip(data, 1), ++steps) {
    }
    d4tagSelect(data, nullptr);
    const int last = d4go(data, 20);
    EXPECT_TRUE(last == 0 || last == r4entry || last < 0) << c.name;
    const int appended = AppendRow(data, "Z", 99, "1.00");
    std::vector<std::byte> now;
    ASSERT_EQ(platform::os::ReadWholeFile(dir / "t.dbf", &now), 0);
    if (appended != 0) {
      EXPECT_EQ(now.size(), bytes.size()) << c.name;
    }
    EXPECT_LT(now.size(), clean.size() + 1000) << c.name;
    d4close(data);
  }
}

// A header that claims blocks in use far past the file's end: a rebuild looks for free blocks
// only in the file, and spends no file operation on the blocks that are not there.
// A ledger of 50 rows whose index header claims its blocks in use to end at `end`, opened; the
// index's length before the claim in *size.
DATA4* OpenWithBlocksClaimedTo(CODE4* code, const TestDir& dir, uint32_t end, size_t* size) {
  std::vector<std::byte> bytes;
  if (!MakeLedger(code, dir / "t.dbf", 50) ||
      platform::os::ReadWholeFile(dir / "t.cdx", &bytes) != 0)
    return nullptr;
  *size = bytes.size();
  platform::os::StoreU32(bytes.data() + 40, end);  // the end in use
  if (platform::os::ReplaceFile(dir / "t.cdx", bytes) != 0) return nullptr;
  return d4open(code, (dir / "t.dbf").c_str());
}

TEST(Table, ARebuildIgnoresBlocksClaimedPastTheFile) {
  TestDir dir;
  Context code;
  size_t size = 0;
  DATA4* data = OpenWithBlocksClaimedTo(code.get(), dir, 0xFFFFE000u, &size);
  ASSERT_NE(data, nullptr);
  platform::os::faults::FailNthCall(UINT64_MAX);  // counts the file operations, fails none
  EXPECT_EQ(d4reindex(data), 0);
  EXPECT_LT(platform::os::faults::CallCount(), 1000u);
  platform::os::faults::Disarm();
  EXPECT_EQ(d4check(data), 0);
  d4close(data);
}

// The same claim met by changes: the index is not grown toward it (gigabytes of disk for one
// row); an append either is refused or goes through a rebuild that cuts the claim back.
TEST(Table, ChangesDoNotGrowTheIndexToAClaimPastTheFile) {
  TestDir dir;
  Context code;
  size_t size = 0;
  DATA4* data = OpenWithBlocksClaimedTo(code.get(), dir, 0xF0000000u, &size);
  ASSERT_NE(data, nullptr);
  for (int i = 51; i <= 60; ++i) (void)AppendRow(data, "B", i, "2.00");
  EXPECT_LT(std::filesystem::file_size(dir / "t.cdx"), size + (1u << 20));
  ASSERT_EQ(d4reindex(data), 0);
  for (int i = 61; i <= 70; ++i) ASSERT_EQ(AppendRow(data, "C", i, "3.00"), 0);
  EXPECT_LT(std::filesystem::file_size(dir / "t.cdx"), size + (1u << 20));
  EXPECT_EQ(d4check(data), 0);
  d4close(data);
}

}  // namespace
}  // namespace platform::xbase
