// An in-memory B-tree from wide-string keys to fixed-size data blocks, every key, block and
// node allocated from a caller's pool.
//
// Nodes hold up to 19 keys at rest (a node that reaches 20 splits) and every node but the root
// at least 9. Keys order by QzTstrcmp with the tree's key length: 0, whole strings by code unit
// value; n > 1, the first n code units only, so keys that agree in them are one key (a shorter
// key reads as if padded with zeros). The tree
// owns copies of its keys and blocks; walks copy an entry out, so callers never hold pointers
// into nodes. KeyRtn buffers must hold the longest key with its terminator, DataRtn buffers
// the data length.
//
// A tree has no lock: one thread at a time. An insertion that runs out of memory leaves the
// tree as it was.
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/memory/lpmem.h"

namespace merovane {

inline constexpr uint32_t kBtMaxKeys = 20;  // a node holding this many splits at once

struct BTNODE {
  uint32_t ulCount;
  char16_t* pKey[kBtMaxKeys];  // slot i - 1 holds key i
  void* pData[kBtMaxKeys];
  BTNODE* pParent;
  // Child 0 holds the keys below key 1, child i those between keys i and i + 1; all null in a
  // leaf.
  BTNODE* pChild[kBtMaxKeys + 1];
  uint32_t ulKeyLen;
};

struct BTHANDLE {
  BTNODE* pRoot;  // null once the last key is deleted; the next insertion makes a new one
  LPMEM* lpMem;
  uint32_t ulDataLen;
  uint32_t ulKeyLen;  // 0: whole strings
  uint32_t ulResvBuf;
  int64_t llChange;  // every insert, delete and update adds 1; cursors compare it
  int64_t llCount;
};

struct RESULT {
  char16_t* pKey;
  void* pData;
};

struct BTCURSOR {
  int64_t llChange;
  BTHANDLE* pTree;
  uint16_t usIndex;  // 0-based slot in the node
  BTNODE* pNode;
};

// Codes of CursorNext and CursorPrev.
inline constexpr int16_t kCursorEntry = 1;
inline constexpr int16_t kCursorEnd = 0;
inline constexpr int16_t kCursorMissingArgument = -1;
inline constexpr int16_t kCursorOtherTree = -2;
inline constexpr int16_t kCursorStale = -3;
inline constexpr int16_t kCursorBadIndex = -4;
inline constexpr int16_t kCursorBrokenParent = -5;
inline constexpr int16_t kCursorBrokenChild = -6;

// A new empty tree, or null for a null pool or when memory runs out. A key length of 1 counts
// as 0. uiResvBuf is kept and not used.
BTHANDLE* CreateTree(LPMEM* lpMem, uint32_t uiResvBuf, uint32_t uiDataLen, uint32_t uiKeyLen);
bool DestroyTree(BTHANDLE* HndTree);

// False when the key is there already or memory runs out.
bool InsertTree(BTHANDLE* HndTree, const char16_t* Key, const void* Data);
bool DeleteTree(BTHANDLE* HndTree, const char16_t* Key);
bool UpdateTree(BTHANDLE* HndTree, const char16_t* Key, const void* UpdaData);
// True when the key is there and DataRtn is given; the block is copied into it.
bool SearchTree(BTHANDLE* HndTree, const char16_t* Key, void* DataRtn);

// The entry with the smallest key above Key (or the largest below it); Key need not be in the
// tree. Every argument is needed.
bool SearchTreeNext(BTHANDLE* HndTree, const char16_t* Key, char16_t* KeyRtn, void* DataRtn);
bool SearchTreePrev(BTHANDLE* HndTree, const char16_t* Key, char16_t* KeyRtn, void* DataRtn);
bool SearchTreeFirst(BTHANDLE* HndTree, char16_t* KeyRtn, void* DataRtn);
bool SearchTreeLast(BTHANDLE* HndTree, char16_t* KeyRtn, void* DataRtn);
// As the plain walks, and they fill pCursor with the entry found.
bool SearchTreeNextEx(BTHANDLE* HndTree, const char16_t* Key, char16_t* KeyRtn, void* DataRtn,
                      BTCURSOR* pCursor);
bool SearchTreePrevEx(BTHANDLE* HndTree, const char16_t* Key, char16_t* KeyRtn, void* DataRtn,
                      BTCURSOR* pCursor);

// Steps from the cursor's entry: kCursorEntry with the entry copied out and pRtnCursor on it,
// kCursorEnd past the last (first) entry, else one of the negative codes above. A cursor made
// before any insert, delete or update is stale. A cursor is checked against its tree only
// while it is not stale, since the node it names may be gone.
int16_t CursorNext(const BTCURSOR* pCurCursor, char16_t* KeyRtn, void* DataRtn,
                   BTCURSOR* pRtnCursor);
int16_t CursorPrev(const BTCURSOR* pCurCursor, char16_t* KeyRtn, void* DataRtn,
                   BTCURSOR* pRtnCursor);

// 256 bytes for every node of the tree.
bool BT_BufSize(BTHANDLE* HndTree, uint32_t* pBufSize);
int BTGetDataLen(BTHANDLE* HndTree);

// Debugging aids: the keys under a node in order, each right-aligned in 8 columns, to the
// standard output; one key and a blank to a stream. Keys are written as UTF-8.
void ShowTree(const BTNODE* pNode);
void OutPutToFile(FILE* fp, const char16_t* Key);

// The calling thread's last system error (errno) as a code: -9 no such file, -10 bad handle,
// -5 no memory, -11 busy, -6 end of data, -3 broken pipe, -2 buffer too small, -1 more data,
// -7 cancelled, -8 in progress, -4 bad address; 0 for anything else.
int FileGetERROR();

}  // namespace merovane
