// The B-tree's walks: neighbours of a key, the ends, cursors, and the debugging aids.
#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/containers/btree_nodes.h"
#include "platform/os/utf.h"

namespace merovane {

namespace {

using bt::Compare;
using bt::FindIndex;

// An entry: a node and a 0-based slot in it. A null node is no entry.
struct Position {
  BTNODE* node = nullptr;
  uint32_t slot = 0;
};

// The deepest a tree of 32-bit key counts can be; a longer climb means a cycle of links.
constexpr int kMaxDepth = 64;

// The first or last entry under `node`; broken is set when a child does not name its parent.
Position Leftmost(BTNODE* node, bool* broken) {
  // Children are all null in a leaf, so child 0 alone tells where to stop. The descent goes on
  // after a mismatch, and broken is only ever set, so the caller starts it at false.
  while (node->pChild[0] != nullptr) {
    if (node->pChild[0]->pParent != node) *broken = true;
    node = node->pChild[0];
  }
  return {node, 0};
}

// The mirror of Leftmost: the child after the last key leads to the largest entries. The node
// reached must hold at least one key, since with a count of 0 the slot would wrap to 4294967295;
// End checks the root for this before it calls.
Position Rightmost(BTNODE* node, bool* broken) {
  while (node->pChild[node->ulCount] != nullptr) {
    if (node->pChild[node->ulCount]->pParent != node) *broken = true;
    node = node->pChild[node->ulCount];
  }
  return {node, node->ulCount - 1};
}

// The entry after `key` (forward) or before it: the nearest end of the subtree beside the key
// when it is in the tree, else the nearest key on the way down.
Position NeighbourOf(const BTHANDLE* tree, const char16_t* key, bool forward) {
  bool broken = false;
  Position remembered;
  for (BTNODE* node = tree->pRoot; node != nullptr;) {
    // FindIndex counts from 1, so key i sits in slot i - 1, with child i - 1 below it and child i
    // above it. With keys b, d, f and the search key d, i is 2: the next entry is the leftmost
    // under child 2, or in a leaf slot 2 (f); the previous one is the rightmost under child 1, or
    // in a leaf slot 0 (b).
    const uint32_t i = FindIndex(tree, node, key);
    if (i > 0 && Compare(tree, node->pKey[i - 1], key) == 0) {
      if (forward) {
        if (node->pChild[i] != nullptr) return Leftmost(node->pChild[i], &broken);
        if (i < node->ulCount) return {node, i};
      } else {
        if (node->pChild[i - 1] != nullptr) return Rightmost(node->pChild[i - 1], &broken);
        if (i > 1) return {node, i - 2};
      }
      // The key is at the edge of a leaf, so its neighbour is in an ancestor, if there is one. The
      // way down has already remembered it.
      break;
    }
    // The first key above or the last below; the deepest wins.
    if (forward && i < node->ulCount) remembered = {node, i};
    // Each deeper subtree lies between the bounds set so far, so a later candidate is closer to
    // the key and may replace the earlier one. With no candidate at all the position stays empty,
    // which means that no key lies on that side.
    if (!forward && i > 0) remembered = {node, i - 1};
    node = node->pChild[i];
  }
  return remembered;
}

// With no entry this returns false and leaves both buffers as they were.
bool CopyOut(const BTHANDLE* tree, Position at, char16_t* KeyRtn, void* DataRtn) {
  if (at.node == nullptr) return false;
  QzTstrcpy(KeyRtn, at.node->pKey[at.slot]);
  std::memcpy(DataRtn, at.node->pData[at.slot], tree->ulDataLen);
  return true;
}

// Records the tree's present change count, which is what makes the cursor stale after the next
// insert, delete or update. The slot is below kBtMaxKeys, so the narrowing to 16 bits loses
// nothing.
void FillCursor(BTHANDLE* tree, Position at, BTCURSOR* cursor) {
  cursor->llChange = tree->llChange;
  cursor->pTree = tree;
  cursor->usIndex = static_cast<uint16_t>(at.slot);
  cursor->pNode = at.node;
}

// The slot of `child` among its parent's children, or -1 when the parent does not hold it.
int ChildSlot(const BTNODE* parent, const BTNODE* child) {
  // A node has one child more than it has keys, hence the <=. For a child found at j, the parent's
  // key in slot j is the next one above that subtree and the key in slot j - 1 the next one below
  // it; Step relies on this.
  for (uint32_t j = 0; j <= parent->ulCount; ++j) {
    if (parent->pChild[j] == child) return static_cast<int>(j);
  }
  return -1;
}

int16_t CheckCursor(const BTCURSOR* cursor, const char16_t* KeyRtn, const void* DataRtn,
                    const BTCURSOR* pRtnCursor) {
  if (cursor == nullptr || KeyRtn == nullptr || DataRtn == nullptr || pRtnCursor == nullptr ||
      cursor->pTree == nullptr || cursor->pNode == nullptr) {
    return kCursorMissingArgument;
  }
  // Only an unchanged tree still holds the cursor's node, so that comes first.
  if (cursor->llChange != cursor->pTree->llChange) return kCursorStale;
  const BTNODE* top = cursor->pNode;
  // The climb by parent links must end at the root of the cursor's own tree. The depth limit keeps
  // a cycle of links from looping forever.
  for (int depth = 0; top->pParent != nullptr && depth < kMaxDepth; ++depth) top = top->pParent;
  if (top != cursor->pTree->pRoot) return kCursorOtherTree;
  if (cursor->usIndex >= cursor->pNode->ulCount) return kCursorBadIndex;
  return kCursorEntry;
}

// One step from the cursor's entry, forward or back.
int16_t Step(const BTCURSOR* cursor, bool forward, Position* to) {
  BTNODE* node = cursor->pNode;
  const uint32_t slot = cursor->usIndex;
  bool broken = false;
  // The entry in slot s has child s just below it and child s + 1 just above it. In an inner node
  // the neighbour is therefore the nearest end of that child, never the adjacent slot, which is
  // why the child is tried first.
  BTNODE* below = node->pChild[forward ? slot + 1 : slot];
  if (below != nullptr) {
    if (below->pParent != node) return kCursorBrokenChild;
    *to = forward ? Leftmost(below, &broken) : Rightmost(below, &broken);
    return broken ? kCursorBrokenChild : kCursorEntry;
  }
  if (forward && slot + 1 < node->ulCount) {
    *to = {node, slot + 1};
    return kCursorEntry;
  }
  if (!forward && slot > 0) {
    *to = {node, slot - 1};
    return kCursorEntry;
  }
  // The leaf has no more entries on this side, so climb until some ancestor has a key there. If
  // the leaf is child 2 of a parent with 3 keys, the next entry is the parent's slot 2 and the
  // previous one its slot 1. From child 3 a forward step finds no key in that parent and climbs
  // on.
  BTNODE* child = node;
  for (int depth = 0; child->pParent != nullptr && depth < kMaxDepth; ++depth) {
    BTNODE* parent = child->pParent;
    const int j = ChildSlot(parent, child);
    if (j < 0) return kCursorBrokenParent;
    if (forward && static_cast<uint32_t>(j) < parent->ulCount) {
      *to = {parent, static_cast<uint32_t>(j)};
      return kCursorEntry;
    }
    if (!forward && j > 0) {
      *to = {parent, static_cast<uint32_t>(j - 1)};
      return kCursorEntry;
    }
    child = parent;
  }
  // The climb reached the root from its outermost child, so the cursor was on the last entry, or
  // on the first when stepping back.
  return kCursorEnd;
}

// The buffers and pRtnCursor are written only on success, so a caller keeps its position after
// kCursorEnd or an error. The current cursor is not read again once the result is being written,
// so both arguments may be the same cursor, stepped in place.
int16_t CursorStep(const BTCURSOR* pCurCursor, char16_t* KeyRtn, void* DataRtn,
                   BTCURSOR* pRtnCursor, bool forward) {
  const int16_t check = CheckCursor(pCurCursor, KeyRtn, DataRtn, pRtnCursor);
  if (check != kCursorEntry) return check;
  Position to;
  const int16_t code = Step(pCurCursor, forward, &to);
  if (code != kCursorEntry) return code;
  BTHANDLE* tree = pCurCursor->pTree;
  CopyOut(tree, to, KeyRtn, DataRtn);
  FillCursor(tree, to, pRtnCursor);
  return kCursorEntry;
}

bool Walk(BTHANDLE* tree, const char16_t* Key, char16_t* KeyRtn, void* DataRtn, BTCURSOR* pCursor,
          bool forward) {
  if (tree == nullptr || Key == nullptr || KeyRtn == nullptr || DataRtn == nullptr) return false;
  // The search is finished before anything is copied out, so Key and KeyRtn may be the same
  // buffer: a caller can walk the tree by passing each key found back in.
  const Position at = NeighbourOf(tree, Key, forward);
  if (!CopyOut(tree, at, KeyRtn, DataRtn)) return false;
  if (pCursor != nullptr) FillCursor(tree, at, pCursor);
  return true;
}

bool End(BTHANDLE* tree, char16_t* KeyRtn, void* DataRtn, bool first) {
  if (tree == nullptr || KeyRtn == nullptr || DataRtn == nullptr) return false;
  // An empty tree has no ends. The test on the count also keeps Rightmost from computing a slot
  // from 0 keys.
  if (tree->pRoot == nullptr || tree->pRoot->ulCount == 0) return false;
  bool broken = false;
  const Position at = first ? Leftmost(tree->pRoot, &broken) : Rightmost(tree->pRoot, &broken);
  return CopyOut(tree, at, KeyRtn, DataRtn);
}

// Visits the whole tree, taking one child more than the keys of each node; the null children of a
// leaf add 0. A root with one key and two leaves counts 3.
uint32_t CountNodes(const BTNODE* node) {
  if (node == nullptr) return 0;
  uint32_t count = 1;
  for (uint32_t i = 0; i <= node->ulCount; ++i) count += CountNodes(node->pChild[i]);
  return count;
}

std::string KeyText(const char16_t* key) {
  return platform::os::Utf16ToUtf8(std::u16string_view(key, QzTstrlen(key)));
}

}  // namespace

bool SearchTreeNext(BTHANDLE* HndTree, const char16_t* Key, char16_t* KeyRtn, void* DataRtn) {
  return Walk(HndTree, Key, KeyRtn, DataRtn, nullptr, true);
}

bool SearchTreePrev(BTHANDLE* HndTree, const char16_t* Key, char16_t* KeyRtn, void* DataRtn) {
  return Walk(HndTree, Key, KeyRtn, DataRtn, nullptr, false);
}

bool SearchTreeNextEx(BTHANDLE* HndTree, const char16_t* Key, char16_t* KeyRtn, void* DataRtn,
                      BTCURSOR* pCursor) {
  // Walk takes a null cursor to mean a plain walk, so a missing one has to be refused here, before
  // anything is copied.
  return pCursor != nullptr && Walk(HndTree, Key, KeyRtn, DataRtn, pCursor, true);
}

bool SearchTreePrevEx(BTHANDLE* HndTree, const char16_t* Key, char16_t* KeyRtn, void* DataRtn,
                      BTCURSOR* pCursor) {
  return pCursor != nullptr && Walk(HndTree, Key, KeyRtn, DataRtn, pCursor, false);
}

bool SearchTreeFirst(BTHANDLE* HndTree, char16_t* KeyRtn, void* DataRtn) {
  return End(HndTree, KeyRtn, DataRtn, true);
}

bool SearchTreeLast(BTHANDLE* HndTree, char16_t* KeyRtn, void* DataRtn) {
  return End(HndTree, KeyRtn, DataRtn, false);
}

int16_t CursorNext(const BTCURSOR* pCurCursor, char16_t* KeyRtn, void* DataRtn,
                   BTCURSOR* pRtnCursor) {
  return CursorStep(pCurCursor, KeyRtn, DataRtn, pRtnCursor, true);
}

int16_t CursorPrev(const BTCURSOR* pCurCursor, char16_t* KeyRtn, void* DataRtn,
                   BTCURSOR* pRtnCursor) {
  return CursorStep(pCurCursor, KeyRtn, DataRtn, pRtnCursor, false);
}

// Counts the nodes afresh on each call, so the cost grows with the tree. An empty tree succeeds
// with a size of 0; three nodes give 768.
bool BT_BufSize(BTHANDLE* HndTree, uint32_t* pBufSize) {
  if (HndTree == nullptr || pBufSize == nullptr) return false;
  *pBufSize = CountNodes(HndTree->pRoot) * 256;
  return true;
}

void ShowTree(const BTNODE* pNode) {
  if (pNode == nullptr) return;
  // Child i comes before the key in slot i, which yields ascending order. The last pass has a
  // child but no key.
  for (uint32_t i = 0; i <= pNode->ulCount; ++i) {
    ShowTree(pNode->pChild[i]);
    if (i < pNode->ulCount) std::printf("%8s", KeyText(pNode->pKey[i]).c_str());
  }
}

void OutPutToFile(FILE* fp, const char16_t* Key) {
  if (fp == nullptr || Key == nullptr) return;
  const std::string text = KeyText(Key);
  std::fwrite(text.data(), 1, text.size(), fp);
  std::fputc(' ', fp);
}

int FileGetERROR() {
  static constexpr struct {
    int error, code;
  } kCodes[] = {
      {ENOENT, -9}, {EBADF, -10},    {ENOMEM, -5},    {EBUSY, -11},      {ENODATA, -6}, {EPIPE, -3},
      {ERANGE, -2}, {EOVERFLOW, -1}, {ECANCELED, -7}, {EINPROGRESS, -8}, {EFAULT, -4},
  };
  // errno is read and not cleared, so call this straight after the failing call, before another
  // library call can change it.
  const int error = errno;
  for (const auto& entry : kCodes) {
    if (entry.error == error) return entry.code;
  }
  return 0;
}

}  // namespace merovane
