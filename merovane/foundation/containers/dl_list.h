// The dl list: a singly linked list of items, each with an 8-bit text key, a 16-bit type and a
// private copy of a data block, kept in insertion order in a caller's pool.
//
// Duplicate keys are allowed; lookups find the first. Ignoring case folds the letters that code
// page 950 holds (Latin, full-width, Greek, Cyrillic), never the second byte of a character. The
// list owns its key and data copies: the data pointers it hands out stay valid until the item is
// removed. Every operation that takes a pool must be given the pool the list was created in. A list
// has no lock.
//
// A cursor walks the list: dlGetFirst and dlGetLast put it on an end, dlGetNext and dlGetPrev
// move it one item. Removing the item under the cursor moves the cursor back to the item
// before it (before the first item when there is none), so that dlGetNext goes on with the
// item that followed.
//
// The list can be saved to a file and loaded into an empty list (dl_file.cpp). Paths are
// code page 950 text; one with a byte that the code page cannot read is refused.
#pragma once

#include <cstdint>

#include "foundation/memory/lpmem.h"

namespace merovane {

struct DLITEM {
  uint16_t usType;  // the caller's tag
  char* pID;        // the key, a pool copy with its terminator
  void* pData;      // a pool copy of the caller's block
  uint32_t ulDataSize;
  DLITEM* pNext;
};

struct DLHEADER {
  DLITEM* pFirst;
  DLITEM* pCursor;  // the item last returned by a walk, or null
  DLITEM* pLast;
  bool bInsensitive;  // dlGetItem ignores case
  uint32_t ulCount;
  // The first item was removed from under the cursor: the cursor stands before the new first
  // item, and dlGetNext gives that one. Every other move of the cursor clears it.
  bool bBeforeFirst;
};

// A new empty list in lpMem, or null for a null pool or when memory runs out. Keys compare
// ignoring case in dlGetItem when bInsensitive is set.
void* dlInit(LPMEM* lpMem, bool bInsensitive);

// Appends a copy of the key and of ulDataSize bytes of pData. False for a null argument, a
// size of 0 or when memory runs out; the list is then unchanged.
bool dlAddItem(LPMEM* lpMem, void* hDL, const char* pID, const void* pData, uint32_t ulDataSize,
               uint16_t usType);

int dlGetCnt(void* hDL);

// The walks give the data of the item reached, or null.
void* dlGetFirst(void* hDL);
// Null from a cleared cursor, and at the end, where the cursor is cleared.
void* dlGetNext(void* hDL);
void* dlGetLast(void* hDL);
// From a cleared cursor it starts on the last item and steps back once, giving the
// second-to-last. On the first item it gives null and leaves the cursor there.
void* dlGetPrev(void* hDL);
bool dlReset(void* hDL);

// The data of the first item with the key; the cursor does not move.
void* dlGetItem(void* hDL, const char* pKey);

// Removes the first item whose key matches exactly, ignoring the list's case flag.
bool dlDelItem(LPMEM* lpMem, void* hDL, const char* pKey);
// Removes every item; false when there were none.
bool dlClearAll(LPMEM* lpMem, void* hDL);
// Frees every item and the list itself.
bool dlDestroy(LPMEM* lpMem, void* hDL);

// The list file. Little-endian, one image:
//   0   total size of the file      4   magic 5001      8   magic 1001     12  24 zero bytes
//   36  offset of the item count (40)                   40  item count
//   44  the items in list order: type (2), key length with its terminator (4), the key's bytes
//       with the terminator, data size (4), the data
//   and 96 zero bytes at the end.
// Writing replaces the file whole (the old content or the new, never neither). Reading loads
// the items into an empty list; a file whose items do not lie whole inside it, or do not end 96
// bytes before the total size it records, gives false and adds nothing.
bool dlWriteFile(LPMEM* lpMem, void* hDL, const char* pFileName);
bool dlReadFile(LPMEM* lpMem, void* hDL, const char* pFileName);
bool dlDestroyFile(const char* pFileName);

}  // namespace merovane
