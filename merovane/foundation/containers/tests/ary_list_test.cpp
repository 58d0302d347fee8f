/*
 * Checks that an AryList hands out indexes counted from 1, grows when its slots run out, and gives
 * a deleted index again only after it is put on the reuse list. The list holds pointers to ints
 * that stay the caller's, so the tests compare addresses, and an index of 0 stands for a refusal.
 * One case builds the list in a pool and makes an allocation fail, which must leave the list as it
 * was.
 */
#include "foundation/containers/ary_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace merovane {
namespace {

TEST(AryList, GrowsByItsInitialCapacity) {
  // A requested capacity of 0 is replaced by 10.
  AryList list(0, nullptr, false);
  EXPECT_EQ(list.Capacity(), 10u);
  int items[25];
  for (uint32_t i = 0; i < 8; ++i) ASSERT_EQ(list.Ay_AddData(&items[i]), i + 1);
  EXPECT_FALSE(list.NearFull());
  EXPECT_EQ(list.Ay_AddData(&items[8]), 9u);  // position 8 of 10 is 80 %
  EXPECT_TRUE(list.NearFull());
  EXPECT_EQ(list.Ay_AddData(&items[9]), 10u);
  EXPECT_EQ(list.Ay_AddData(&items[10]), 11u);
  EXPECT_EQ(list.Capacity(), 20u);
  EXPECT_FALSE(list.NearFull());  // cleared by the growth
  for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(list.Ay_GetData(i + 1), &items[i]);
  // The total count is one above the last index handed out, so eleven additions give 12.
  EXPECT_EQ(list.Ay_GetTotalCount(), 12u);
  EXPECT_EQ(list.LiveCount(), 11);
  EXPECT_EQ(list.Ay_AddData(nullptr), 0u);
}

TEST(AryList, RefusesIndexesItHasNotHandedOut) {
  AryList list(5, nullptr, false);
  int items[4] = {};
  for (int& item : items) list.Ay_AddData(&item);
  const uint32_t absent[] = {0, 5, 6, 7, 100};  // 5 is within the capacity, above the used
  for (uint32_t index : absent) EXPECT_EQ(list.Ay_GetData(index), nullptr) << index;
  EXPECT_FALSE(list.Ay_DelData(0));
  EXPECT_FALSE(list.Ay_DelData(6));

  EXPECT_TRUE(list.Ay_DelData(3));
  EXPECT_EQ(list.Ay_GetData(3), nullptr);
  EXPECT_EQ(list.Ay_GetNextIndex(), 5u);  // a deleted index is not handed out again
  EXPECT_EQ(list.Ay_AddData(&items[2]), 5u);
  // Four added, one deleted and one added again leave 4 live items, although the highest index is
  // now 5.
  EXPECT_EQ(list.LiveCount(), 4);
  EXPECT_EQ(items[2], 0);  // items are the caller's
}

TEST(AryList, HandsOutIndexesPutOnTheReuseList) {
  AryList list(4, nullptr, false);
  int items[4] = {};
  EXPECT_EQ(list.GetReUseIndex(), 0u);
  for (int& item : items) list.Ay_AddData(&item);
  list.Ay_DelData(2);
  list.Ay_DelData(4);
  EXPECT_TRUE(list.AddReUseIndex(4));
  EXPECT_TRUE(list.AddReUseIndex(2));
  // 0 and indexes not yet handed out name no slot; reusing 9 would store beyond the array.
  EXPECT_FALSE(list.AddReUseIndex(0));
  EXPECT_FALSE(list.AddReUseIndex(5));
  EXPECT_FALSE(list.AddReUseIndex(9));
  // The stray node lives on the stack, so a list that linked it would keep a pointer to a local.
  ARYLISTREUSE stray{9, nullptr};
  EXPECT_FALSE(list.LinkReUse(&stray));
  // Both calls only look at the head of the reuse list, so the addition after them still gets 4.
  // Reuse goes in the order of AddReUseIndex: 4, then 2, then the fresh index 5.
  EXPECT_EQ(list.GetOnlyReUseIdx(), 4u);
  EXPECT_EQ(list.Ay_GetNextIndex(), 4u);
  EXPECT_EQ(list.Ay_AddData(&items[0]), 4u);
  EXPECT_EQ(list.Ay_AddData(&items[1]), 2u);
  EXPECT_EQ(list.Ay_AddData(&items[2]), 5u);
  EXPECT_TRUE(list.AddReUseIndex(1));
  EXPECT_TRUE(list.DelReUseList());
  EXPECT_EQ(list.GetOnlyReUseIdx(), 0u);
}

TEST(AryList, AGrowthOutOfMemoryLeavesTheListAsItWas) {
  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 4096), 1);
  {
    // Two items fill the capacity of 2, so the third addition has to allocate, and that allocation
    // fails.
    AryList list(2, &pool, false);
    int items[3];
    list.Ay_AddData(&items[0]);
    list.Ay_AddData(&items[1]);
    MemFailNthAlloc(1);
    EXPECT_EQ(list.Ay_AddData(&items[2]), 0u);
    MemFailNthAlloc(0);
    EXPECT_EQ(list.Capacity(), 2u);
    EXPECT_EQ(list.Ay_GetNextIndex(), 3u);
    EXPECT_EQ(list.Ay_AddData(&items[2]), 3u);
    EXPECT_EQ(list.Ay_GetData(1), &items[0]);
  }
  EXPECT_EQ(pool.lUsage, 0);  // the list counts in a copy of the record
  MemDestroy(pool);
}

TEST(AryList, LockingListsKeepTheirItemsAcrossGrowths) {
  std::vector<std::unique_ptr<AryList>> lists;
  lists.reserve(3);
  for (int n = 0; n < 3; ++n) lists.push_back(std::make_unique<AryList>(4, nullptr, true));
  int items[50];
  for (auto& list : lists) {
    for (uint32_t i = 0; i < 50; ++i) ASSERT_EQ(list->Ay_AddData(&items[i]), i + 1);
    EXPECT_TRUE(list->Ay_DelData(7));
    for (uint32_t i = 0; i < 50; ++i) {
      // Position 6 holds index 7, the deleted one; its neighbours must survive both the growths
      // and the deletion.
      EXPECT_EQ(list->Ay_GetData(i + 1), i == 6 ? nullptr : &items[i]);
    }
  }
}

}  // namespace
}  // namespace merovane
