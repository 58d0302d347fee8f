// The row note reads back only whole: its check fails for a torn image, and a note that an
// earlier writer checked another way still reads, so that a table it left half changed is
// finished rather than merely rebuilt.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "platform/os/bytes.h"
#include "platform/xbase/cdx_file.h"
#include "test_dir.h"

namespace platform::xbase {
namespace {

constexpr uint32_t kLength = 61;  // eight words and a tail, as most records have

uint64_t BytewiseCheck(const std::vector<uint8_t>& image) {
  uint64_t hash = 1469598103934665603ull;
  for (const uint8_t byte : image) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

// The check by words that notes had before each word's hash was folded: a multiplication only
// carries upward, so differences in the words' high bytes stay in the hash's top bits.
uint64_t UnfoldedCheck(const std::vector<uint8_t>& image) {
  uint64_t hash = 1469598103934665603ull;
  size_t i = 0;
  for (; i + 8 <= image.size(); i += 8) {
    uint64_t word = 0;
    for (size_t b = 0; b < 8; ++b) word |= uint64_t{image[i + b]} << (8 * b);
    hash = (hash ^ word) * 1099511628211ull;
  }
  for (; i < image.size(); ++i) hash = (hash ^ image[i]) * 1099511628211ull;
  return hash;
}

class RowNoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TagHeader tag;
    tag.name = "TAG      1";
    tag.expression = "ACCT";
    tag.filter = "";
    tag.key_length = 12;
    tag.options = 0x60;
    path_ = dir_.path() + "/t.cdx";
    ASSERT_EQ(IndexFile::Create(path_, 4096, {tag}, kLength), 0);
    ASSERT_EQ(index_.Open(path_, true), 0);
    ASSERT_EQ(index_.PrepareNote(kLength), 0);
    image_.resize(kLength);
    std::iota(image_.begin(), image_.end(), uint8_t{7});
    index_.WriteNote(5, 42, image_.data(), kLength);
  }
  void TearDown() override { index_.Close(); }

  // The note's bytes in the mapped file.
  std::byte* Note() {
    const uint32_t at = platform::os::LoadU32(index_.file().data() + 48);
    return index_.file().data() + at;
  }

  TestDir dir_{"row-note-"};
  std::string path_;
  IndexFile index_;
  std::vector<uint8_t> image_;
};

TEST_F(RowNoteTest, AWholeNoteReadsBackAndATornOneDoesNot) {
  RowNote note;
  ASSERT_TRUE(index_.ReadNote(kLength, &note));
  EXPECT_EQ(note.sequence, 5u);
  EXPECT_EQ(note.recno, 42u);
  EXPECT_EQ(note.image, image_);
  // A byte of the image in its last words, and one in its tail, each make the check fail.
  for (const size_t at : {size_t{50}, size_t{kLength - 1}}) {
    std::byte* byte = Note() + 24 + at;
    *byte ^= std::byte{1};
    EXPECT_FALSE(index_.ReadNote(kLength, &note)) << at;
    *byte ^= std::byte{1};
  }
  // So does a note of another row under the same check.
  platform::os::StoreU32(Note() + 4, 43);
  EXPECT_FALSE(index_.ReadNote(kLength, &note));
}

// A torn image that differs from the noted one only in the last byte of two words: under the
// check by plain words about one such pair in 256 gives the same check. The note refuses it.
TEST_F(RowNoteTest, AnImageChangedOnlyInTheHighBytesOfItsWordsDoesNotRead) {
  std::vector<uint8_t> torn = image_;
  bool found = false;
  for (int a = 0; a < 256 && !found; ++a) {
    for (int b = 0; b < 256 && !found; ++b) {
      torn[7] = static_cast<uint8_t>(a);
      torn[15] = static_cast<uint8_t>(b);
      found = torn != image_ && UnfoldedCheck(torn) == UnfoldedCheck(image_);
    }
  }
  ASSERT_TRUE(found);
  std::memcpy(Note() + 24, torn.data(), torn.size());
  RowNote note;
  EXPECT_FALSE(index_.ReadNote(kLength, &note));
}

// Notes that earlier writers checked byte by byte, or by words without the fold, still read.
TEST_F(RowNoteTest, NotesCheckedTheEarlierWaysStillRead) {
  for (const uint64_t earlier : {BytewiseCheck(image_), UnfoldedCheck(image_)}) {
    const uint64_t check = earlier ^ (uint64_t{5} << 32 | 42);
    platform::os::StoreU32(Note() + 16, static_cast<uint32_t>(check));
    platform::os::StoreU32(Note() + 20, static_cast<uint32_t>(check >> 32));
    RowNote note;
    ASSERT_TRUE(index_.ReadNote(kLength, &note));
    EXPECT_EQ(note.image, image_);
    *(Note() + 24 + 3) ^= std::byte{1};
    EXPECT_FALSE(index_.ReadNote(kLength, &note));
    *(Note() + 24 + 3) ^= std::byte{1};
  }
}

}  // namespace
}  // namespace platform::xbase
