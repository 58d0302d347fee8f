// The column list a query is resolved against: one descriptor per column of the table.
//
// Calling order, all in one pool: FFP_Init, any number of FFP_AddColumn, FFP_GetColArray, use
// of the array, FFP_FreeColArray, FFP_Destroy. The list owns every descriptor and both name
// strings; the array is a flat copy whose name pointers still point at the list's strings, so
// it must be released before or together with the list and never outlive it.
#pragma once

#include <cstdint>

namespace merovane {

struct LPMEM;

// One column descriptor.
struct MPCOLINFO {
  char* name;             // owned by the list
  char* short_name;       // alternative name, owned by the list, or null
  uint16_t type;          // ColumnType (query_records.h)
  uint16_t front_digits;  // for date and time columns: selects the date kind
  uint16_t back_digits;
  uint32_t actual_length;  // as defined
  uint32_t width;          // stored width in characters; character values must fit in it
  uint32_t start_pos;
  uint64_t maximum;   // an upper bound carried for the column
  bool index_column;  // exists only for an index; never matched by name
};

// The list handle; callers see it only through these functions.
struct FFP_COLARY;

// A new list in `pool`, or null when the handle could not be allocated.
FFP_COLARY* FFP_Init(LPMEM* pool);
// Appends one descriptor (duplicates are kept, in order); true when appended.
bool FFP_AddColumn(FFP_COLARY* list, const char* pColName, const char* pColShrtName,
                   uint16_t usModeType, uint16_t usFrnDec, uint16_t usBackDec, uint32_t ulActLen,
                   uint32_t ulColDataLen, uint32_t ulStartPos, uint32_t ffMax, bool bIndxCol);
// A new contiguous copy of the descriptors in insertion order, or null for an empty list (the
// count is then left as it was).
MPCOLINFO* FFP_GetColArray(FFP_COLARY* list, int32_t* piTotalCol);
// Returns the array to the pool and nulls the caller's pointer.
void FFP_FreeColArray(FFP_COLARY* list, MPCOLINFO** pData, int32_t iTotCol);
// Frees every descriptor, the list and its handle; always false (no caller reads it).
bool FFP_Destroy(FFP_COLARY* list);

}  // namespace merovane
