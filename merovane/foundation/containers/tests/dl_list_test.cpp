/*
 * Checks the dl list in three areas: lookups and removal by key, the cursor's walk in both
 * directions, and saving to and loading from a file. The fixture gives each test a pool and an
 * exact-case list, and requires the pool's usage to be 0 after the list is destroyed, so a test
 * that makes a second list has to destroy it itself. The file tests build on the same fixture, add
 * a directory and a path, and patch the bytes of a good image to see that a damaged one adds
 * nothing.
 */
#include "foundation/containers/dl_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/os/bytes.h"
#include "platform/os/file.h"
#include "test_dir.h"

namespace merovane {
namespace {

class DlList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(MemCreate(&pool_, 4096), 1);
    list_ = dlInit(&pool_, false);
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override {
    EXPECT_TRUE(dlDestroy(&pool_, list_));
    EXPECT_EQ(pool_.lUsage, 0);  // every block went back with its own size
    MemDestroy(pool_);
  }
  // A failed ASSERT here ends only this helper, not the calling test. The list copies the value,
  // so passing the address of a parameter is fine.
  void Add(void* list, const char* key, int value, uint16_t type = 0) {
    ASSERT_TRUE(dlAddItem(&pool_, list, key, &value, sizeof value, type));
  }
  // Gives -1 for null, which no test stores, so a missing item and a wrong item both fail a
  // comparison with the expected value.
  static int ValueOf(void* data) { return data != nullptr ? *static_cast<int*>(data) : -1; }

  LPMEM pool_;
  void* list_ = nullptr;
};

TEST_F(DlList, KeepsInsertionOrderAndFindsTheFirstOfEqualKeys) {
  Add(list_, "a", 1);
  Add(list_, "b", 2);
  Add(list_, "a", 3);
  EXPECT_EQ(dlGetCnt(list_), 3);
  EXPECT_EQ(ValueOf(dlGetItem(list_, "a")), 1);
  EXPECT_EQ(dlGetItem(list_, "A"), nullptr);
  // Only the first a goes, which uncovers the later one with value 3 and makes b the first item.
  EXPECT_TRUE(dlDelItem(&pool_, list_, "a"));
  EXPECT_EQ(ValueOf(dlGetItem(list_, "a")), 3);
  EXPECT_EQ(ValueOf(dlGetFirst(list_)), 2);
  EXPECT_EQ(ValueOf(dlGetLast(list_)), 3);
  EXPECT_FALSE(dlDelItem(&pool_, list_, "z"));
  EXPECT_TRUE(dlClearAll(&pool_, list_));
  // A second clearing finds nothing to remove and says so.
  EXPECT_FALSE(dlClearAll(&pool_, list_));
  EXPECT_EQ(dlGetCnt(list_), 0);
  Add(list_, "c", 4);  // the list is usable after clearing
  EXPECT_EQ(ValueOf(dlGetFirst(list_)), 4);
}

TEST_F(DlList, RefusesMissingArguments) {
  const int value = 1;
  EXPECT_FALSE(dlAddItem(&pool_, list_, "a", &value, 0, 0));
  EXPECT_FALSE(dlAddItem(&pool_, list_, nullptr, &value, 4, 0));
  EXPECT_FALSE(dlAddItem(&pool_, list_, "a", nullptr, 4, 0));
  EXPECT_FALSE(dlAddItem(&pool_, nullptr, "a", &value, 4, 0));
  EXPECT_EQ(dlInit(nullptr, false), nullptr);
  EXPECT_EQ(dlGetCnt(nullptr), 0);
  EXPECT_EQ(dlGetFirst(nullptr), nullptr);
  EXPECT_FALSE(dlReset(nullptr));
  // None of the refused additions left an item behind.
  EXPECT_EQ(dlGetCnt(list_), 0);
}

TEST_F(DlList, CaseInsensitiveListsFoldLettersButNotTrailBytes) {
  void* list = dlInit(&pool_, true);
  Add(list, "Name", 1);
  Add(list, "\xA2\xCF", 3);  // full-width A
  Add(list, "\xA4\x61", 2);  // a Big5 character whose trail byte is 'a'
  EXPECT_EQ(ValueOf(dlGetItem(list, "NAME")), 1);
  // The stored key is only a prefix of the one asked for, and that is no match.
  EXPECT_EQ(dlGetItem(list, "NAMES"), nullptr);
  // Folding byte by byte would turn the trail byte 0x61 into 0x41 and match a different character.
  EXPECT_EQ(dlGetItem(list, "\xA4\x41"), nullptr);
  EXPECT_EQ(ValueOf(dlGetItem(list, "\xA4\x61")), 2);
  // Here the whole two-byte character is a letter, so A2 CF and A2 E9 match although their second
  // bytes differ.
  EXPECT_EQ(ValueOf(dlGetItem(list, "\xA2\xE9")), 3);  // full-width a
  EXPECT_FALSE(dlDelItem(&pool_, list, "NAME"));       // deletion is always exact
  EXPECT_EQ(dlGetCnt(list), 3);
  // TearDown knows only list_; this list's blocks would otherwise still count in the pool.
  EXPECT_TRUE(dlDestroy(&pool_, list));
}

TEST_F(DlList, WalksBothWaysFromTheCursor) {
  EXPECT_EQ(dlGetPrev(list_), nullptr);  // empty
  Add(list_, "a", 1);
  Add(list_, "b", 2);
  Add(list_, "c", 3);
  EXPECT_EQ(dlGetNext(list_), nullptr);  // no cursor yet
  // With no cursor the walk starts on the last item and steps back before it answers, so the
  // result is 2 and not 3.
  EXPECT_EQ(ValueOf(dlGetPrev(list_)), 2);
  EXPECT_EQ(ValueOf(dlGetPrev(list_)), 1);
  EXPECT_EQ(dlGetPrev(list_), nullptr);  // on the first item, and stays there
  // The failed step back left the cursor on the first item, so the next step forward reaches the
  // second.
  EXPECT_EQ(ValueOf(dlGetNext(list_)), 2);
  EXPECT_EQ(ValueOf(dlGetNext(list_)), 3);
  EXPECT_EQ(dlGetNext(list_), nullptr);  // the end clears the cursor
  EXPECT_EQ(dlGetNext(list_), nullptr);
  EXPECT_EQ(ValueOf(dlGetFirst(list_)), 1);
  EXPECT_TRUE(dlReset(list_));
  EXPECT_EQ(dlGetNext(list_), nullptr);
  EXPECT_EQ(ValueOf(dlGetItem(list_, "c")), 3);
  EXPECT_EQ(dlGetNext(list_), nullptr);  // a lookup leaves the cursor alone
}

TEST_F(DlList, RemovingTheItemUnderTheCursorStepsItBack) {
  Add(list_, "a", 1);
  Add(list_, "b", 2);
  Add(list_, "c", 3);
  dlGetFirst(list_);
  dlGetNext(list_);
  EXPECT_TRUE(dlDelItem(&pool_, list_, "b"));
  // Removing b put the cursor back on a, whose successor is now c.
  EXPECT_EQ(ValueOf(dlGetNext(list_)), 3);
  EXPECT_TRUE(dlDelItem(&pool_, list_, "c"));  // the last item, under the cursor
  // Removing the last item must also move the list's last pointer back to a, or this would read a
  // freed item.
  EXPECT_EQ(ValueOf(dlGetLast(list_)), 1);
  // dlGetLast left the cursor on a, so this empties the list from under it; both ends and the
  // cursor have to end up without an item.
  EXPECT_TRUE(dlDelItem(&pool_, list_, "a"));
  EXPECT_EQ(dlGetNext(list_), nullptr);
  EXPECT_EQ(dlGetLast(list_), nullptr);
  Add(list_, "d", 4);
  EXPECT_EQ(ValueOf(dlGetFirst(list_)), 4);
}

// A walk that removes each item it reaches goes on with the next one, the first item
// included.
TEST_F(DlList, AWalkThatRemovesWhatItReachesSeesEveryItem) {
  // The empty string fills slot 0 so that keys[n] is the key of the item with value n.
  const char* const keys[] = {"", "a", "b", "c"};
  for (int value = 1; value <= 3; ++value) Add(list_, keys[value], value);
  std::vector<int> seen;
  for (void* data = dlGetFirst(list_); data != nullptr; data = dlGetNext(list_)) {
    seen.push_back(ValueOf(data));
    // The value is read before the call, because the data goes away with the item.
    EXPECT_TRUE(dlDelItem(&pool_, list_, keys[ValueOf(data)]));
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(dlGetCnt(list_), 0);
  // A cursor cleared by dlReset still gives nothing, whatever was removed before.
  Add(list_, "a", 1);
  Add(list_, "b", 2);
  dlGetFirst(list_);
  // This leaves the cursor standing before b. dlReset has to clear that state as well as the
  // cursor pointer, or dlGetNext would give b.
  EXPECT_TRUE(dlDelItem(&pool_, list_, "a"));
  dlReset(list_);
  EXPECT_EQ(dlGetNext(list_), nullptr);
}

class DlFile : public DlList {
 protected:
  std::vector<std::byte> Image() {
    std::vector<std::byte> image;
    EXPECT_EQ(platform::os::ReadWholeFile(path_, &image), platform::os::kOk);
    return image;
  }
  // Puts a prepared image where the list file was, so that the next read meets exactly those
  // bytes.
  void Rewrite(const std::vector<std::byte>& image) {
    ASSERT_EQ(platform::os::ReplaceFile(path_, image), platform::os::kOk);
  }
  TestDir dir_;
  // Built from dir_, which must stay declared above it because members are initialised in order of
  // declaration.
  std::string path_ = dir_ / "list.dat";
};

TEST_F(DlFile, OneItemFileHasItsLaidOutSize) {
  Add(list_, "A", 7, 3);
  ASSERT_TRUE(dlWriteFile(&pool_, list_, path_.c_str()));
  const std::vector<std::byte> image = Image();
  // 44 bytes before the items, 2 for the type, 4 for the key length, 2 for the key with its
  // terminator, 4 for the data size, 4 for the int and 96 at the end make 156.
  ASSERT_EQ(image.size(), 156u);
  platform::os::ByteReader reader(image);
  EXPECT_EQ(reader.U32(), 156u);
  EXPECT_EQ(reader.U32(), 5001u);
  EXPECT_EQ(reader.U32(), 1001u);
  reader.Seek(36);
  EXPECT_EQ(reader.U32(), 40u);
  EXPECT_EQ(reader.U32(), 1u);
  EXPECT_EQ(reader.U16(), 3u);
  // The key length counts the terminator, so A has length 2.
  EXPECT_EQ(reader.U32(), 2u);
  for (size_t i = image.size() - 96; i < image.size(); ++i) EXPECT_EQ(image[i], std::byte{0});
}

TEST_F(DlFile, RoundTripsAndLoadsOnlyIntoAnEmptyList) {
  Add(list_, "first", 1, 12);
  Add(list_, "\xA4\xA4\xA4\xE5", 2, 15);
  Add(list_, "first", 3, 27);
  ASSERT_TRUE(dlWriteFile(&pool_, list_, path_.c_str()));
  // The file is good; the read is refused because the list already holds items, and these must
  // stay.
  EXPECT_FALSE(dlReadFile(&pool_, list_, path_.c_str()));
  EXPECT_EQ(dlGetCnt(list_), 3);

  void* loaded = dlInit(&pool_, false);
  ASSERT_TRUE(dlReadFile(&pool_, loaded, path_.c_str()));
  // The lookups and walks return only the data, so the items are read directly to compare type,
  // size and order, including the duplicate key.
  const DLITEM* item = static_cast<DLHEADER*>(loaded)->pFirst;
  const struct {
    const char* key;
    int value;
    uint16_t type;
  } expected[] = {{"first", 1, 12}, {"\xA4\xA4\xA4\xE5", 2, 15}, {"first", 3, 27}};
  for (const auto& e : expected) {
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->pID, e.key);
    EXPECT_EQ(ValueOf(item->pData), e.value);
    EXPECT_EQ(item->usType, e.type);
    EXPECT_EQ(item->ulDataSize, 4u);
    item = item->pNext;
  }
  EXPECT_EQ(item, nullptr);
  EXPECT_TRUE(dlDestroy(&pool_, loaded));

  EXPECT_TRUE(dlDestroyFile(path_.c_str()));
  EXPECT_FALSE(dlDestroyFile(path_.c_str()));
  EXPECT_FALSE(dlReadFile(&pool_, list_, path_.c_str()));
}

// A byte that code page 950 cannot read would become '?', which names another file: such a path
// is refused, and the file that the '?' would name is neither read, written nor removed.
TEST_F(DlFile, APathThatIsNotCodePageTextNamesNoFile) {
  path_ = dir_ / "a?";
  Add(list_, "key", 1);
  ASSERT_TRUE(dlWriteFile(&pool_, list_, path_.c_str()));
  const std::vector<std::byte> before = Image();
  // The list now differs from the saved file, so a write that reached the file by mistake would
  // change its bytes.
  Add(list_, "more", 2);
  const struct {
    const char *name, *what;
  } cases[] = {{"a\xFF", "a byte that is no character"}, {"a\x81", "a lead byte at the end"}};
  for (const auto& c : cases) {
    const std::string path = dir_ / c.name;
    void* loaded = dlInit(&pool_, false);
    EXPECT_FALSE(dlReadFile(&pool_, loaded, path.c_str())) << c.what;
    EXPECT_EQ(dlGetCnt(loaded), 0) << c.what;
    EXPECT_TRUE(dlDestroy(&pool_, loaded));
    EXPECT_FALSE(dlWriteFile(&pool_, list_, path.c_str())) << c.what;
    EXPECT_FALSE(dlDestroyFile(path.c_str())) << c.what;
    EXPECT_EQ(Image(), before) << c.what;
  }
}

TEST_F(DlFile, DamagedFilesAreRefusedWhole) {
  Add(list_, "key", 1);
  Add(list_, "other", 2);
  ASSERT_TRUE(dlWriteFile(&pool_, list_, path_.c_str()));
  const std::vector<std::byte> good = Image();
  void* loaded = dlInit(&pool_, false);

  // Every image cut short of its last item is refused; the trailer is not needed.
  const size_t items_end = good.size() - 96;
  // Lengths from 0 up cut the file inside the header, inside each field and between the two items.
  for (size_t length = 0; length < items_end; ++length) {
    Rewrite({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)});
    EXPECT_FALSE(dlReadFile(&pool_, loaded, path_.c_str())) << length;
    // Nothing may be added by a refused file, and this also keeps the list empty for the next
    // attempt.
    EXPECT_EQ(dlGetCnt(loaded), 0) << length;
  }

  // Works on a copy of the good image, so each case has exactly one wrong field.
  const auto patched = [&](size_t offset, uint32_t value) {
    std::vector<std::byte> image = good;
    platform::os::StoreU32(image.data() + offset, value);
    return image;
  };
  // The first item starts at 44 with its two-byte type, which puts its key length at 46. Past that
  // length (4) and the key with its terminator (4) lies the data size, at 54.
  const size_t first_key_size = 44 + 2;
  // A count of 1 leaves the second item unread, so the items end too early for the recorded total.
  // A key length of 3 covers the letters of key but not the zero after them.
  const struct {
    const char* what;
    std::vector<std::byte> image;
  } cases[] = {
      {"first magic", patched(4, 5002)},
      {"second magic", patched(8, 1000)},
      {"count offset beyond the file", patched(36, 0xFFFFFFF0)},
      {"count beyond the file", patched(40, 0x7FFFFFFF)},
      {"count below the items the file holds", patched(40, 1)},
      {"size that the items do not fill", patched(0, static_cast<uint32_t>(good.size() + 1))},
      {"key longer than the file", patched(first_key_size, 0xFFFFFFFF)},
      {"key without its terminator", patched(first_key_size, 3)},
      {"empty key", patched(first_key_size, 0)},
      {"data longer than the file", patched(first_key_size + 4 + 4, 0xFFFFFFF0)},
  };
  for (const auto& c : cases) {
    Rewrite(c.image);
    EXPECT_FALSE(dlReadFile(&pool_, loaded, path_.c_str())) << c.what;
    EXPECT_EQ(dlGetCnt(loaded), 0) << c.what;
  }
  // The recorded total still includes the 96 bytes that are cut off here, and that is what the
  // reader compares with, so the file loads.
  Rewrite({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(items_end)});
  EXPECT_TRUE(dlReadFile(&pool_, loaded, path_.c_str()));
  EXPECT_EQ(dlGetCnt(loaded), 2);
  EXPECT_TRUE(dlDestroy(&pool_, loaded));
}

}  // namespace
}  // namespace merovane
