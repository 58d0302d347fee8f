#include "query/column_list.h"

#include <cstring>

#include "foundation/containers/dl_list.h"
#include "foundation/memory/lpmem.h"
#include "query/strtok.h"

namespace merovane {

struct FFP_COLARY {
  LPMEM* pool;
  int32_t count;     // of the last array copy
  void* list;        // keyed by column name, case-insensitive
  MPCOLINFO* array;  // the last array copy
};

FFP_COLARY* FFP_Init(LPMEM* pool) {
  if (pool == nullptr) return nullptr;
  auto* list = static_cast<FFP_COLARY*>(MemAlloc(pool, sizeof(FFP_COLARY)));
  if (list == nullptr) return nullptr;
  list->pool = pool;
  list->list = dlInit(pool, true);
  if (list->list == nullptr) {
    MemFree(pool, list, sizeof(FFP_COLARY));
    return nullptr;
  }
  return list;
}

bool FFP_AddColumn(FFP_COLARY* list, const char* pColName, const char* pColShrtName,
                   uint16_t usModeType, uint16_t usFrnDec, uint16_t usBackDec, uint32_t ulActLen,
                   uint32_t ulColDataLen, uint32_t ulStartPos, uint32_t ffMax, bool bIndxCol) {
  if (list == nullptr || pColName == nullptr) return false;
  MPCOLINFO column{};
  if (!STRTOKCreateStr(list->pool, &column.name, pColName)) return false;
  if (pColShrtName != nullptr && !STRTOKCreateStr(list->pool, &column.short_name, pColShrtName)) {
    STRTOKFreeStr(list->pool, &column.name);
    return false;
  }
  column.type = usModeType;
  column.front_digits = usFrnDec;
  column.back_digits = usBackDec;
  column.actual_length = ulActLen;
  column.width = ulColDataLen;
  column.start_pos = ulStartPos;
  column.maximum = ffMax;
  column.index_column = bIndxCol;
  if (dlAddItem(list->pool, list->list, pColName, &column, sizeof(column), 0)) return true;
  // The list keeps no copy of a descriptor it could not append: its names go back.
  STRTOKFreeStr(list->pool, &column.name);
  if (column.short_name != nullptr) STRTOKFreeStr(list->pool, &column.short_name);
  return false;
}

MPCOLINFO* FFP_GetColArray(FFP_COLARY* list, int32_t* piTotalCol) {
  if (list == nullptr) return nullptr;
  const int32_t count = dlGetCnt(list->list);
  if (count <= 0) return nullptr;
  auto* array = static_cast<MPCOLINFO*>(
      MemAlloc(list->pool, static_cast<uint32_t>(count * sizeof(MPCOLINFO))));
  if (array == nullptr) return nullptr;
  int32_t filled = 0;
  for (auto* item = static_cast<const MPCOLINFO*>(dlGetFirst(list->list));
       item != nullptr && filled < count;
       item = static_cast<const MPCOLINFO*>(dlGetNext(list->list)))
    array[filled++] = *item;
  if (piTotalCol != nullptr) *piTotalCol = count;
  list->count = count;
  list->array = array;
  return array;
}

void FFP_FreeColArray(FFP_COLARY* list, MPCOLINFO** pData, int32_t iTotCol) {
  if (list == nullptr || pData == nullptr || *pData == nullptr || iTotCol <= 0) return;
  MemFree(list->pool, *pData, static_cast<uint32_t>(iTotCol * sizeof(MPCOLINFO)));
  *pData = nullptr;
}

bool FFP_Destroy(FFP_COLARY* list) {
  if (list == nullptr) return false;
  LPMEM* pool = list->pool;
  for (auto* item = static_cast<MPCOLINFO*>(dlGetFirst(list->list)); item != nullptr;
       item = static_cast<MPCOLINFO*>(dlGetNext(list->list))) {
    if (item->name != nullptr) STRTOKFreeStr(pool, &item->name);
    if (item->short_name != nullptr) STRTOKFreeStr(pool, &item->short_name);
  }
  dlDestroy(pool, list->list);
  MemFree(pool, list, sizeof(FFP_COLARY));
  return false;
}

}  // namespace merovane
