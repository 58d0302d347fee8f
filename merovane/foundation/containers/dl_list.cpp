/*
 * Keeps data blocks under text keys in a singly linked list, in the order they were added. The
 * header, items, key copies and blocks come from the pool passed to each call, and each is given
 * back with the size it was taken with, so a list must be used with one pool throughout. Finding
 * and deleting by key scan from the front. The walking calls share one cursor in the header, so
 * two walks over the same list disturb each other, and they return the list's own blocks, which
 * are valid only until the item is deleted.
 */
#include "foundation/containers/dl_list.h"

#include <cstring>

#include "platform/os/locale.h"

namespace merovane {

namespace {

DLHEADER* Header(void* hDL) { return static_cast<DLHEADER*>(hDL); }

// Counts the terminator. Copying and freeing both use this size, so a stored key must not change
// length while its item lives.
uint32_t TextSize(const char* text) { return static_cast<uint32_t>(std::strlen(text) + 1); }

char* dlCopyText(LPMEM* lpMem, const char* text) {
  const uint32_t size = TextSize(text);
  auto* copy = static_cast<char*>(MemAlloc(lpMem, size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

void dlFreeText(LPMEM* lpMem, char* text) {
  if (text != nullptr) MemFree(lpMem, text, TextSize(text));
}

void FreeDLITEM(LPMEM* lpMem, DLITEM* item) {
  dlFreeText(lpMem, item->pID);
  MemFree(lpMem, item->pData, item->ulDataSize);
  MemFree(lpMem, item, sizeof(DLITEM));
}

void dlDelAllItem(LPMEM* lpMem, DLHEADER* header) {
  // The next link is read before the item that holds it is freed. The header itself stays,
  // emptied, so the list can be filled again.
  for (DLITEM* item = header->pFirst; item != nullptr;) {
    DLITEM* next = item->pNext;
    FreeDLITEM(lpMem, item);
    item = next;
  }
  header->pFirst = header->pCursor = header->pLast = nullptr;
  header->ulCount = 0;
  header->bBeforeFirst = false;
}

void* DataOf(DLITEM* item) { return item != nullptr ? item->pData : nullptr; }

}  // namespace

void* dlInit(LPMEM* lpMem, bool bInsensitive) {
  if (lpMem == nullptr) return nullptr;
  auto* header = static_cast<DLHEADER*>(MemAlloc(lpMem, sizeof(DLHEADER)));
  if (header == nullptr) return nullptr;
  header->bInsensitive = bInsensitive;
  return header;
}

// Key and block are copied, so the caller may reuse its buffers. Keys are not checked for
// duplicates: a second item with the same key goes to the end, and dlGetItem keeps finding the
// first.
bool dlAddItem(LPMEM* lpMem, void* hDL, const char* pID, const void* pData, uint32_t ulDataSize,
               uint16_t usType) {
  if (lpMem == nullptr || hDL == nullptr || pID == nullptr || pData == nullptr || ulDataSize == 0) {
    return false;
  }
  auto* item = static_cast<DLITEM*>(MemAlloc(lpMem, sizeof(DLITEM)));
  if (item == nullptr) return false;
  item->pID = dlCopyText(lpMem, pID);
  item->pData = MemAlloc(lpMem, ulDataSize);
  if (item->pID == nullptr || item->pData == nullptr) {
    dlFreeText(lpMem, item->pID);
    MemFree(lpMem, item->pData, ulDataSize);
    MemFree(lpMem, item, sizeof(DLITEM));
    return false;
  }
  std::memcpy(item->pData, pData, ulDataSize);
  item->ulDataSize = ulDataSize;
  item->usType = usType;

  // The item is linked only now, when every allocation has succeeded, so a failed call leaves the
  // list unchanged.
  DLHEADER* header = Header(hDL);
  if (header->pLast != nullptr) {
    header->pLast->pNext = item;
  } else {
    header->pFirst = item;
  }
  header->pLast = item;
  ++header->ulCount;
  return true;
}

int dlGetCnt(void* hDL) { return hDL != nullptr ? static_cast<int>(Header(hDL)->ulCount) : 0; }

void* dlGetFirst(void* hDL) {
  if (hDL == nullptr) return nullptr;
  DLHEADER* header = Header(hDL);
  header->pCursor = header->pFirst;
  header->bBeforeFirst = false;
  return DataOf(header->pCursor);
}

void* dlGetNext(void* hDL) {
  if (hDL == nullptr) return nullptr;
  DLHEADER* header = Header(hDL);
  // dlDelItem sets this flag when it removes the first item from under the cursor; the step then
  // goes to the new first item.
  if (header->bBeforeFirst) {
    header->bBeforeFirst = false;
    header->pCursor = header->pFirst;
    return DataOf(header->pCursor);
  }
  // Past the end the cursor is null, and further calls keep returning null until another call sets
  // it.
  if (header->pCursor == nullptr) return nullptr;
  header->pCursor = header->pCursor->pNext;
  return DataOf(header->pCursor);
}

void* dlGetLast(void* hDL) {
  if (hDL == nullptr) return nullptr;
  DLHEADER* header = Header(hDL);
  header->pCursor = header->pLast;
  header->bBeforeFirst = false;
  return DataOf(header->pCursor);
}

void* dlGetPrev(void* hDL) {
  if (hDL == nullptr) return nullptr;
  DLHEADER* header = Header(hDL);
  header->bBeforeFirst = false;
  if (header->pCursor == nullptr) header->pCursor = header->pLast;
  // At the first item the cursor stays where it is, so a following dlGetNext gives the second
  // item.
  if (header->pCursor == nullptr || header->pCursor == header->pFirst) return nullptr;
  // Links run forward only, so the item before the cursor is found by scanning from the front. The
  // scan ends because the cursor is in the list and is not its first item.
  DLITEM* before = header->pFirst;
  while (before->pNext != header->pCursor) before = before->pNext;
  header->pCursor = before;
  return before->pData;
}

bool dlReset(void* hDL) {
  if (hDL == nullptr) return false;
  Header(hDL)->pCursor = nullptr;
  Header(hDL)->bBeforeFirst = false;
  return true;
}

// Returns the first match in list order and leaves the cursor alone, so it can be used in the
// middle of a walk.
void* dlGetItem(void* hDL, const char* pKey) {
  if (hDL == nullptr || pKey == nullptr) return nullptr;
  const bool insensitive = Header(hDL)->bInsensitive;
  for (DLITEM* item = Header(hDL)->pFirst; item != nullptr; item = item->pNext) {
    if (insensitive ? platform::os::locale::CompareIgnoringCase(item->pID, pKey) == 0
                    : std::strcmp(item->pID, pKey) == 0) {
      return item->pData;
    }
  }
  return nullptr;
}

bool dlDelItem(LPMEM* lpMem, void* hDL, const char* pKey) {
  if (lpMem == nullptr || hDL == nullptr || pKey == nullptr) return false;
  DLHEADER* header = Header(hDL);
  DLITEM* before = nullptr;
  DLITEM* item = header->pFirst;
  while (item != nullptr && std::strcmp(item->pID, pKey) != 0) {
    before = item;
    item = item->pNext;
  }
  if (item == nullptr) return false;
  if (before != nullptr) {
    before->pNext = item->pNext;
  } else {
    header->pFirst = item->pNext;
  }
  if (header->pLast == item) header->pLast = before;
  // Moves the cursor back so that a walk can delete as it goes. In a, b, c with the cursor on b,
  // deleting b puts it on a and dlGetNext gives c. Deleting a from under the cursor leaves no item
  // before it, so the flag stands in and dlGetNext gives b.
  if (header->pCursor == item) {
    header->pCursor = before;
    header->bBeforeFirst = before == nullptr;
  }
  --header->ulCount;
  FreeDLITEM(lpMem, item);
  return true;
}

// False also when the list is already empty. The handle stays usable, unlike after dlDestroy,
// which frees the header too.
bool dlClearAll(LPMEM* lpMem, void* hDL) {
  if (lpMem == nullptr || hDL == nullptr || Header(hDL)->pFirst == nullptr) return false;
  dlDelAllItem(lpMem, Header(hDL));
  return true;
}

bool dlDestroy(LPMEM* lpMem, void* hDL) {
  if (lpMem == nullptr || hDL == nullptr) return false;
  dlDelAllItem(lpMem, Header(hDL));
  MemFree(lpMem, hDL, sizeof(DLHEADER));
  return true;
}

}  // namespace merovane
