/*
 * Drives the B-tree through insertion, deletion, neighbour searches and cursors, checking the
 * answers and also the shape of the nodes. The TEST_F cases share a pool and a tree of 32-bit
 * values; the pool's usage count is compared after the tree is destroyed, so a block returned with
 * a wrong size shows up. Checker reads the nodes directly, and a long random run compares the tree
 * with a std::map. The counter llChange ties a cursor to the state of the tree it was made in: a
 * change to the tree makes older cursors stale.
 */
#include "foundation/containers/btree.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace merovane {
namespace {

using Key = std::u16string;

// Checks the shape of the tree and returns its keys in order.
class Checker {
 public:
  explicit Checker(const BTHANDLE* tree) : tree_(tree) {}

  // Walks the tree afresh on each call, which is why the key list and the leaf depth are reset
  // first. An empty tree has a null root and must have a count of 0.
  std::vector<Key> Keys() {
    keys_.clear();
    leaf_depth_ = -1;
    if (tree_->pRoot != nullptr) {
      EXPECT_EQ(tree_->pRoot->pParent, nullptr);
      Visit(tree_->pRoot, 0);
    }
    EXPECT_EQ(static_cast<int64_t>(keys_.size()), tree_->llCount);
    // The strict comparison catches duplicates as well as keys out of order.
    for (size_t i = 1; i < keys_.size(); ++i) EXPECT_LT(keys_[i - 1], keys_[i]);
    return keys_;
  }

 private:
  // Visits child i before key i, so keys_ fills in ascending order if the tree is sound. Parent
  // links are checked on the way down.
  void Visit(const BTNODE* node, int depth) {
    EXPECT_LE(node->ulCount, 19u);
    // A full node of 19 keys plus a new one splits into 9 keys, one that moves up, and 10, so 9 is
    // the least a node may hold. The root is exempt and can hold a single key.
    if (node != tree_->pRoot) {
      EXPECT_GE(node->ulCount, 9u);
    }
    const bool leaf = node->pChild[0] == nullptr;
    // The first leaf reached sets the depth that the other leaves must share.
    if (leaf && leaf_depth_ < 0) leaf_depth_ = depth;
    if (leaf) {
      EXPECT_EQ(depth, leaf_depth_);
    }
    // The bound is inclusive because a node with n keys has n + 1 children. In a leaf the same
    // slots must all be null, so a node with only some children fails.
    for (uint32_t i = 0; i <= node->ulCount; ++i) {
      const BTNODE* child = node->pChild[i];
      EXPECT_EQ(child == nullptr, leaf);
      if (child != nullptr) {
        EXPECT_EQ(child->pParent, node);
        Visit(child, depth + 1);
      }
      if (i < node->ulCount) keys_.emplace_back(node->pKey[i]);
    }
  }

  const BTHANDLE* tree_;
  std::vector<Key> keys_;
  int leaf_depth_ = -1;
};

class BTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(MemCreate(&pool_, 4096), 1);
    tree_ = CreateTree(&pool_, 4096, sizeof(uint32_t), 0);
    ASSERT_NE(tree_, nullptr);
  }
  void TearDown() override {
    // The tree has to go before the usage is read and before its pool is destroyed.
    EXPECT_TRUE(DestroyTree(tree_));
    // Every key, block and node went back with its size; a failed allocation keeps its count.
    EXPECT_EQ(pool_.lUsage, failed_usage_);
    MemDestroy(pool_);
  }
  // Pads to two digits so that text order is number order: 7 gives k07, which sorts before k10.
  // This holds for 0 to 99.
  static Key Numbered(int n) {
    Key key = u"k00";
    key[1] = static_cast<char16_t>(u'0' + n / 10);
    key[2] = static_cast<char16_t>(u'0' + n % 10);
    return key;
  }
  // The address passed is that of a parameter that ends with the call, so the tree has to keep its
  // own copy of the value.
  bool Insert(const Key& key, uint32_t value) { return InsertTree(tree_, key.c_str(), &value); }

  LPMEM pool_;
  BTHANDLE* tree_ = nullptr;
  // Usage that the pool still counts after forced allocation failures; 0 unless the out-of-memory
  // test sets it.
  int32_t failed_usage_ = 0;
};

// Keys 1 to 19 fit in one leaf. The 20th splits it: key 10 becomes the new root, 1 to 9 stay on
// the left and 11 to 20 go to the right.
TEST_F(BTree, TwentiethKeySplitsTheRootAroundTheTenth) {
  for (int n = 1; n <= 19; ++n) ASSERT_TRUE(Insert(Numbered(n), n));
  EXPECT_EQ(tree_->pRoot->pChild[0], nullptr);
  ASSERT_TRUE(Insert(Numbered(20), 20));
  const BTNODE* root = tree_->pRoot;
  ASSERT_EQ(root->ulCount, 1u);
  EXPECT_EQ(Key(root->pKey[0]), Numbered(10));
  ASSERT_EQ(root->pChild[0]->ulCount, 9u);
  ASSERT_EQ(root->pChild[1]->ulCount, 10u);
  EXPECT_EQ(Key(root->pChild[0]->pKey[8]), Numbered(9));
  EXPECT_EQ(Key(root->pChild[1]->pKey[0]), Numbered(11));

  // A refused duplicate must not move the change counter, or it would make cursors stale without a
  // change.
  const int64_t change = tree_->llChange;
  EXPECT_FALSE(Insert(Numbered(5), 99));
  EXPECT_EQ(tree_->llChange, change);
  EXPECT_EQ(tree_->llCount, 20);
}

TEST_F(BTree, DeletingEverythingLeavesNoRootAndTheTreeUsable) {
  for (int n = 0; n < 60; ++n) ASSERT_TRUE(Insert(Numbered(n), n));
  EXPECT_FALSE(DeleteTree(tree_, u"absent"));
  // Removing from the largest key down drains the tree from its right edge, through merges of
  // nodes until the root itself goes.
  for (int n = 59; n >= 0; --n) ASSERT_TRUE(DeleteTree(tree_, Numbered(n).c_str())) << n;
  EXPECT_EQ(tree_->pRoot, nullptr);
  EXPECT_EQ(tree_->llCount, 0);
  EXPECT_FALSE(DeleteTree(tree_, u"k01"));
  char16_t key[8];
  uint32_t value;
  EXPECT_FALSE(SearchTreeFirst(tree_, key, &value));
  EXPECT_FALSE(SearchTreeNext(tree_, u"a", key, &value));
  ASSERT_TRUE(Insert(u"again", 7));
  ASSERT_TRUE(SearchTree(tree_, u"again", &value));
  EXPECT_EQ(value, 7u);
}

TEST_F(BTree, FindsNeighboursOfKeysThatAreNotThere) {
  // Each value is the key's own letter, so a search that returned the wrong entry's data would
  // show.
  for (const char16_t* key : {u"b", u"d", u"f"}) ASSERT_TRUE(Insert(key, key[0]));
  // Neighbours are strict: b searched forward gives d, not b itself, and a probe between two keys
  // gives the nearer one in the chosen direction.
  const struct {
    const char16_t* probe;
    bool forward;
    const char16_t* found;
  } cases[] = {
      {u"a", true, u"b"},  {u"b", true, u"d"},  {u"c", true, u"d"},     {u"f", true, nullptr},
      {u"g", false, u"f"}, {u"d", false, u"b"}, {u"b", false, nullptr}, {u"bb", false, u"b"},
  };
  for (const auto& c : cases) {
    char16_t key[8] = {};
    uint32_t value = 0;
    const bool found = c.forward ? SearchTreeNext(tree_, c.probe, key, &value)
                                 : SearchTreePrev(tree_, c.probe, key, &value);
    ASSERT_EQ(found, c.found != nullptr) << Key(c.probe).size() << c.forward;
    if (found) {
      EXPECT_EQ(Key(key), Key(c.found));
      EXPECT_EQ(value, c.found[0]);
    }
  }
  uint32_t value = 0;
  // The key exists, but without a buffer for the data the search gives false.
  EXPECT_FALSE(SearchTree(tree_, u"d", nullptr));
  EXPECT_TRUE(UpdateTree(tree_, u"d", &(value = 44)));
  EXPECT_TRUE(SearchTree(tree_, u"d", &value));
  EXPECT_EQ(value, 44u);
  // An update never inserts: e is absent and stays so.
  EXPECT_FALSE(UpdateTree(tree_, u"e", &value));
  EXPECT_EQ(BTGetDataLen(tree_), 4);
  EXPECT_EQ(BTGetDataLen(nullptr), 0);
}

TEST_F(BTree, AgreesWithAnOrderedMapOverALongSeededRun) {
  // The fixed seed makes each run take the same steps, so a failing step number can be reproduced.
  std::mt19937 random(20260101);
  std::map<Key, uint32_t> expected;
  const auto random_key = [&random] {
    // Short keys over a small alphabet collide often; the odd code unit above the Basic
    // Multilingual Plane's surrogates checks unsigned order.
    Key key(1 + random() % 4, u'a');
    for (char16_t& unit : key) {
      unit = random() % 10 == 0 ? static_cast<char16_t>(0xE000 + random() % 3)
                                : static_cast<char16_t>(u'a' + random() % 8);
    }
    return key;
  };
  for (int step = 0; step < 40000; ++step) {
    const Key key = random_key();
    const uint32_t value = random();
    // Of ten equal chances five insert, three delete, one looks forward and one looks back, so the
    // tree tends to grow while many operations meet absent or duplicate keys.
    const int action = static_cast<int>(random() % 10);
    char16_t found_key[8] = {};
    uint32_t found = 0;
    if (action < 5) {
      EXPECT_EQ(InsertTree(tree_, key.c_str(), &value), expected.emplace(key, value).second);
    } else if (action < 8) {
      EXPECT_EQ(DeleteTree(tree_, key.c_str()), expected.erase(key) == 1);
    } else if (action == 8) {
      // upper_bound gives the first key above the probe, which is what SearchTreeNext must find.
      const auto after = expected.upper_bound(key);
      ASSERT_EQ(SearchTreeNext(tree_, key.c_str(), found_key, &found), after != expected.end());
      if (after != expected.end()) {
        EXPECT_EQ(Key(found_key), after->first);
        EXPECT_EQ(found, after->second);
      }
    } else {
      // lower_bound gives the first key not below the probe, so the entry before it is the largest
      // smaller key. At begin() there is none.
      const auto before = expected.lower_bound(key);
      const bool any = before != expected.begin();
      ASSERT_EQ(SearchTreePrev(tree_, key.c_str(), found_key, &found), any);
      if (any) {
        EXPECT_EQ(Key(found_key), std::prev(before)->first);
      }
    }
    // The full walk costs time in proportion to the tree, so it runs at every 997th step and once
    // more at the end.
    if (step % 997 == 0 || step == 39999) {
      std::vector<Key> keys;
      keys.reserve(expected.size());
      for (const auto& [k, v] : expected) keys.push_back(k);
      ASSERT_EQ(Checker(tree_).Keys(), keys) << step;

      // A cursor from the first entry visits every entry in order, and back again.
      BTCURSOR cursor{}, next{};
      if (expected.empty()) continue;
      // The empty key sorts before every key in the run, since these have at least one unit, so
      // the search lands on the first entry.
      ASSERT_TRUE(SearchTreeNextEx(tree_, u"", found_key, &found, &cursor));
      std::vector<Key> walked{Key(found_key)};
      // The new position goes to a second cursor and is taken over only after a success. At the
      // end the cursor therefore still stands on the last entry, and the call after the loop must
      // report the end again.
      while (CursorNext(&cursor, found_key, &found, &next) == kCursorEntry) {
        EXPECT_EQ(found, expected[found_key]);
        walked.emplace_back(found_key);
        cursor = next;
      }
      EXPECT_EQ(CursorNext(&cursor, found_key, &found, &next), kCursorEnd);
      EXPECT_EQ(walked, keys);
      ASSERT_TRUE(SearchTreeLast(tree_, found_key, &found));
      // With a single key there is nothing before the last entry, so the failure is allowed then.
      ASSERT_TRUE(SearchTreePrevEx(tree_, found_key, found_key, &found, &cursor) ||
                  keys.size() == 1);
      // The count starts at 2 because the last entry and the one before it have already been
      // reached. With one key the loop does not run and found_key still holds that key.
      size_t back = keys.size() >= 2 ? 2 : 1;
      while (keys.size() >= 2 && CursorPrev(&cursor, found_key, &found, &next) == kCursorEntry) {
        ++back;
        cursor = next;
      }
      EXPECT_EQ(back, keys.size());
      EXPECT_EQ(Key(found_key), keys.front());
    }
  }
}

TEST_F(BTree, CursorsRefuseWhatTheyCannotTrust) {
  for (int n = 0; n < 50; ++n) ASSERT_TRUE(Insert(Numbered(n), n));
  char16_t key[8];
  uint32_t value;
  BTCURSOR cursor{}, next{};
  ASSERT_TRUE(SearchTreeNextEx(tree_, u"k10", key, &value, &cursor));
  EXPECT_EQ(Key(key), u"k11");
  // Stepping back from k11 gives k10 and leaves the cursor itself on k11, as the result goes to
  // next.
  EXPECT_EQ(CursorPrev(&cursor, key, &value, &next), kCursorEntry);
  EXPECT_EQ(Key(key), u"k10");
  EXPECT_EQ(CursorNext(nullptr, key, &value, &next), kCursorMissingArgument);
  EXPECT_EQ(CursorNext(&cursor, nullptr, &value, &next), kCursorMissingArgument);

  BTCURSOR bad_index = cursor;
  // Valid positions run from 0 to ulCount - 1, so ulCount is the first bad one.
  bad_index.usIndex = static_cast<uint16_t>(cursor.pNode->ulCount);
  EXPECT_EQ(CursorNext(&bad_index, key, &value, &next), kCursorBadIndex);

  LPMEM other_pool;
  ASSERT_EQ(MemCreate(&other_pool, 0), 1);
  BTHANDLE* other = CreateTree(&other_pool, 0, sizeof value, 0);
  BTCURSOR foreign = cursor;
  foreign.pTree = other;
  // The change counter is matched to the other tree, so the cursor does not look stale and only
  // its node, which belongs to the first tree, can give it away.
  foreign.llChange = other->llChange;
  EXPECT_EQ(CursorNext(&foreign, key, &value, &next), kCursorOtherTree);
  DestroyTree(other);
  MemDestroy(other_pool);

  ASSERT_TRUE(Insert(u"k99x", 1));
  EXPECT_EQ(CursorNext(&cursor, key, &value, &next), kCursorStale);
  // The old cursor is stale by now, so a new one is needed to show that an update alone also makes
  // a cursor stale.
  ASSERT_TRUE(SearchTreeNextEx(tree_, u"k10", key, &value, &cursor));
  ASSERT_TRUE(UpdateTree(tree_, u"k10", &value));
  EXPECT_EQ(CursorPrev(&cursor, key, &value, &next), kCursorStale);
}

TEST_F(BTree, AnInsertionOutOfMemoryLeavesTheTreeAsItWas) {
  // 19 full leaves under a full root: the next insertion splits a leaf and the root, and
  // needs a key, a block and three nodes.
  int n = 0;
  // Ascending keys always split the rightmost leaf, so the last child is the one to fill. The loop
  // stops when the root has 19 keys and pChild[19] has 19 as well.
  while (tree_->pRoot->pChild[0] == nullptr || tree_->pRoot->ulCount < 19 ||
         tree_->pRoot->pChild[19]->ulCount < 19) {
    // Writes n as three letters, which keeps the keys ascending: 123 gives kBCD. The key kZZZ
    // sorts after all of them and so goes into the full last leaf.
    ASSERT_TRUE(Insert(Key(u"k") + static_cast<char16_t>(u'A' + n / 100) +
                           static_cast<char16_t>(u'A' + n / 10 % 10) +
                           static_cast<char16_t>(u'A' + n % 10),
                       n));
    ++n;
  }
  const std::vector<Key> before = Checker(tree_).Keys();
  const int64_t change = tree_->llChange;
  const int32_t usage = pool_.lUsage;
  // Each pass fails a different one of the five allocations, so a partly done split would show at
  // any stage.
  for (uint32_t fail = 1; fail <= 5; ++fail) {
    MemFailNthAlloc(fail);
    EXPECT_FALSE(Insert(u"kZZZ", 1)) << fail;
    MemFailNthAlloc(0);
    EXPECT_EQ(Checker(tree_).Keys(), before);
    EXPECT_EQ(tree_->llChange, change);
  }
  // What the failed attempts left in the pool's count is recorded here, because TearDown expects
  // exactly this remainder.
  failed_usage_ = pool_.lUsage - usage;
  ASSERT_TRUE(Insert(u"kZZZ", 1));
  // With memory available the root splits too, leaving a new root with one key.
  EXPECT_EQ(tree_->pRoot->ulCount, 1u);
  EXPECT_EQ(Checker(tree_).Keys().size(), before.size() + 1);
}

TEST(BTreeKeyLength, KeysThatAgreeInTheirLeadingUnitsAreOneKey) {
  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 0), 1);
  // With a key length of 3, abcX and abcY are the same key and abcZ finds it, while abd differs
  // within the first three units.
  BTHANDLE* tree = CreateTree(&pool, 0, 1, 3);
  const char one = 1;
  EXPECT_TRUE(InsertTree(tree, u"abcX", &one));
  EXPECT_FALSE(InsertTree(tree, u"abcY", &one));
  EXPECT_TRUE(InsertTree(tree, u"abd", &one));
  EXPECT_TRUE(InsertTree(tree, u"a", &one));  // shorter than the key length
  char data = 0;
  EXPECT_TRUE(SearchTree(tree, u"abcZ", &data));
  EXPECT_EQ(CreateTree(nullptr, 0, 1, 0), nullptr);
  // A key length of 1 is not kept: the tree records 0.
  EXPECT_EQ(CreateTree(&pool, 0, 1, 1)->ulKeyLen, 0u);
  uint32_t size = 0;
  EXPECT_TRUE(BT_BufSize(tree, &size));
  // The tree was created with a buffer size of 0 and reports 256 instead.
  EXPECT_EQ(size, 256u);
  EXPECT_FALSE(DestroyTree(nullptr));
  EXPECT_TRUE(DestroyTree(tree));
  MemDestroy(pool);  // and the second tree with it
}

TEST(BTreeDebug, PrintsKeysInOrder) {
  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 0), 1);
  BTHANDLE* tree = CreateTree(&pool, 0, 1, 0);
  const char one = 1;
  for (const char16_t* key : {u"b", u"\u4E2D", u"a"}) InsertTree(tree, key, &one);
  testing::internal::CaptureStdout();
  ShowTree(tree->pRoot);
  // Each key is padded to eight bytes, not eight characters: the last one takes three bytes in
  // UTF-8 and so gets five spaces.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "       a       b     \xE4\xB8\xAD");
  FILE* file = tmpfile();
  OutPutToFile(file, u"key");
  // Three letters are written as one byte each, and one more byte follows them.
  EXPECT_EQ(ftell(file), 4);
  fclose(file);
  errno = ENOENT;
  EXPECT_EQ(FileGetERROR(), -9);
  errno = 0;
  EXPECT_EQ(FileGetERROR(), 0);
  MemDestroy(pool);
}

}  // namespace
}  // namespace merovane
