/*
 * Checks that a column list keeps its columns in the order they were added, hands them out as one
 * array and gives all its memory back to the pool.
 */
#include "query/column_list.h"

#include <gtest/gtest.h>

#include "foundation/memory/lpmem.h"

namespace merovane {
namespace {

TEST(ColumnList, KeepsColumnsInOrderWithDuplicates) {
  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 4096), 1);
  FFP_COLARY* list = FFP_Init(&pool);
  ASSERT_NE(list, nullptr);
  // The odd start value shows whether the call wrote to the count.
  int32_t count = -7;
  EXPECT_EQ(FFP_GetColArray(list, &count), nullptr);
  EXPECT_EQ(count, -7);  // an empty list leaves the count alone
  ASSERT_TRUE(FFP_AddColumn(list, "name", "nm", 12, 0, 0, 20, 20, 0, 0, false));
  // The name differs from the first in case alone and is still added as a column of its own. A
  // null short name stays null in the array.
  ASSERT_TRUE(FFP_AddColumn(list, "NAME", nullptr, 17, 5, 2, 8, 8, 20, 99, true));
  EXPECT_FALSE(FFP_AddColumn(nullptr, "x", nullptr, 12, 0, 0, 1, 1, 0, 0, false));
  MPCOLINFO* array = FFP_GetColArray(list, &count);
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(array[0].name, "name");
  EXPECT_STREQ(array[0].short_name, "nm");
  EXPECT_EQ(array[0].width, 20u);
  EXPECT_STREQ(array[1].name, "NAME");
  EXPECT_EQ(array[1].short_name, nullptr);
  EXPECT_EQ(array[1].type, 17);
  EXPECT_EQ(array[1].front_digits, 5);
  EXPECT_EQ(array[1].back_digits, 2);
  EXPECT_EQ(array[1].start_pos, 20u);
  EXPECT_EQ(array[1].maximum, 99u);
  EXPECT_TRUE(array[1].index_column);
  FFP_FreeColArray(list, &array, count);
  EXPECT_EQ(array, nullptr);
  // The result is false although the list is gone, as the usage check on the next line shows, so
  // it must not be read as a failed release.
  EXPECT_FALSE(FFP_Destroy(list));
  EXPECT_EQ(pool.lUsage, 0);
  EXPECT_EQ(FFP_Init(nullptr), nullptr);
  MemDestroy(pool);
}

}  // namespace
}  // namespace merovane
