// The B-tree's shape: creation, insertion with splits, deletion with rotations and merges.
//
// An insertion finds its leaf first and counts the full nodes above it, then allocates the key,
// the block and every node its splits will need before it changes anything: running out of
// memory leaves the tree untouched. A deletion allocates nothing: a key removed from an inner
// node is replaced by its successor's own strings, taken from the leftmost leaf under it.
#include "foundation/containers/btree_nodes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace merovane {

namespace bt {

namespace {

// True when `key` holds fewer than `units` code units before its terminator.
bool ShorterThan(const char16_t* key, uint32_t units) {
  for (uint32_t i = 0; i < units; ++i) {
    if (key[i] == 0) return true;
  }
  return false;
}

}  // namespace

int Compare(const BTHANDLE* tree, const char16_t* a, const char16_t* b) {
  const uint32_t units = tree->ulKeyLen;
  if (units == 0 || (!ShorterThan(a, units) && !ShorterThan(b, units))) {
    return QzTstrcmp(a, b, units);
  }
  // The comparison reads `units` code units of each key: a shorter key is read as if padded
  // with zeros rather than beyond its end.
  std::u16string padded_a(a), padded_b(b);
  padded_a.resize(std::max<size_t>(padded_a.size(), units));
  padded_b.resize(std::max<size_t>(padded_b.size(), units));
  return QzTstrcmp(padded_a.c_str(), padded_b.c_str(), units);
}

uint32_t FindIndex(const BTHANDLE* tree, const BTNODE* node, const char16_t* key) {
  if (node->ulCount == 0 || Compare(tree, key, node->pKey[0]) < 0) return 0;
  uint32_t low = 1;
  uint32_t high = node->ulCount;
  while (low < high) {
    const uint32_t mid = (low + high + 1) / 2;
    if (Compare(tree, key, node->pKey[mid - 1]) >= 0) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

Found Search(const BTHANDLE* tree, const char16_t* key) {
  Found found{};
  for (BTNODE* node = tree->pRoot; node != nullptr;) {
    const uint32_t i = FindIndex(tree, node, key);
    found.node = node;
    found.index = i;
    if (i > 0 && Compare(tree, node->pKey[i - 1], key) == 0) {
      found.exact = true;
      return found;
    }
    node = node->pChild[i];
  }
  return found;
}

uint32_t KeyBytes(const BTHANDLE* tree, const char16_t* key) { return (QzTstrlen(key) + 1) * 2; }

void FreeEntry(const BTHANDLE* tree, char16_t* key, void* data) {
  MemFree(tree->lpMem, key, KeyBytes(tree, key));
  MemFree(tree->lpMem, data, tree->ulDataLen);
}

}  // namespace bt

namespace {

using bt::Compare;
using bt::FindIndex;

BTNODE* NewNode(BTHANDLE* tree) {
  auto* node = static_cast<BTNODE*>(MemAlloc(tree->lpMem, sizeof(BTNODE)));
  if (node != nullptr) node->ulKeyLen = tree->ulKeyLen;
  return node;
}

void FreeNode(BTHANDLE* tree, BTNODE* node) { MemFree(tree->lpMem, node, sizeof(BTNODE)); }

void CountChange(BTHANDLE* tree) {
  if (++tree->llChange < 0) tree->llChange = 0;
}

void SetChild(BTNODE* node, uint32_t i, BTNODE* child) {
  node->pChild[i] = child;
  if (child != nullptr) child->pParent = node;
}

// Puts an entry into slot `slot` (key slot + 1), with `right` as the child after it.
void PutEntry(BTNODE* node, uint32_t slot, char16_t* key, void* data, BTNODE* right) {
  for (uint32_t i = node->ulCount; i > slot; --i) {
    node->pKey[i] = node->pKey[i - 1];
    node->pData[i] = node->pData[i - 1];
    node->pChild[i + 1] = node->pChild[i];
  }
  node->pKey[slot] = key;
  node->pData[slot] = data;
  SetChild(node, slot + 1, right);
  ++node->ulCount;
}

// Takes the entry out of slot `slot` with the child after it.
void TakeEntry(BTNODE* node, uint32_t slot) {
  for (uint32_t i = slot; i + 1 < node->ulCount; ++i) {
    node->pKey[i] = node->pKey[i + 1];
    node->pData[i] = node->pData[i + 1];
    node->pChild[i + 1] = node->pChild[i + 2];
  }
  --node->ulCount;
  node->pKey[node->ulCount] = nullptr;
  node->pData[node->ulCount] = nullptr;
  node->pChild[node->ulCount + 1] = nullptr;
}

// Splits a node of 20 keys: keys 11 to 20 move to `right`, key 10 goes up.
void Split(BTHANDLE* tree, BTNODE* node, BTNODE* right, BTNODE* new_root) {
  constexpr uint32_t kKeep = 9;
  char16_t* middle_key = node->pKey[kKeep];
  void* middle_data = node->pData[kKeep];
  for (uint32_t i = kKeep + 1; i < kBtMaxKeys; ++i) {
    right->pKey[i - kKeep - 1] = node->pKey[i];
    right->pData[i - kKeep - 1] = node->pData[i];
    node->pKey[i] = nullptr;
    node->pData[i] = nullptr;
  }
  for (uint32_t i = kKeep + 1; i <= kBtMaxKeys; ++i) {
    SetChild(right, i - kKeep - 1, node->pChild[i]);
    node->pChild[i] = nullptr;
  }
  node->pKey[kKeep] = nullptr;
  node->pData[kKeep] = nullptr;
  node->ulCount = kKeep;
  right->ulCount = kBtMaxKeys - kKeep - 1;

  BTNODE* parent = node->pParent;
  if (parent == nullptr) {
    parent = new_root;
    SetChild(parent, 0, node);
    tree->pRoot = parent;
  }
  right->pParent = parent;
  PutEntry(parent, FindIndex(tree, parent, middle_key), middle_key, middle_data, right);
}

// Rebalances child i of `node`, which has fell below 9 keys.
void Rebalance(BTHANDLE* tree, BTNODE* node, uint32_t i) {
  constexpr uint32_t kLend = 10;
  if (i > 0 && node->pChild[i - 1]->ulCount >= kLend) {
    // Rotate right: key i comes down in front of child i, the left sibling's last goes up.
    BTNODE* left = node->pChild[i - 1];
    BTNODE* child = node->pChild[i];
    BTNODE* moved = left->pChild[left->ulCount];
    for (uint32_t k = child->ulCount; k > 0; --k) {
      child->pKey[k] = child->pKey[k - 1];
      child->pData[k] = child->pData[k - 1];
    }
    for (uint32_t k = child->ulCount + 1; k > 0; --k) child->pChild[k] = child->pChild[k - 1];
    child->pKey[0] = node->pKey[i - 1];
    child->pData[0] = node->pData[i - 1];
    SetChild(child, 0, moved);
    ++child->ulCount;
    node->pKey[i - 1] = left->pKey[left->ulCount - 1];
    node->pData[i - 1] = left->pData[left->ulCount - 1];
    left->pChild[left->ulCount] = nullptr;
    --left->ulCount;
    left->pKey[left->ulCount] = nullptr;
    left->pData[left->ulCount] = nullptr;
    return;
  }
  if (i == 0 && node->pChild[1]->ulCount >= kLend) {
    // Rotate left: key 1 comes down after child 0, child 1's first goes up.
    BTNODE* child = node->pChild[0];
    BTNODE* right = node->pChild[1];
    child->pKey[child->ulCount] = node->pKey[0];
    child->pData[child->ulCount] = node->pData[0];
    SetChild(child, child->ulCount + 1, right->pChild[0]);
    ++child->ulCount;
    node->pKey[0] = right->pKey[0];
    node->pData[0] = right->pData[0];
    right->pChild[0] = right->pChild[1];
    TakeEntry(right, 0);
    return;
  }
  // Merge children p and p + 1 around key p + 1 of the node.
  const uint32_t p = i > 0 ? i - 1 : 0;
  BTNODE* left = node->pChild[p];
  BTNODE* right = node->pChild[p + 1];
  left->pKey[left->ulCount] = node->pKey[p];
  left->pData[left->ulCount] = node->pData[p];
  ++left->ulCount;
  for (uint32_t k = 0; k < right->ulCount; ++k) {
    left->pKey[left->ulCount + k] = right->pKey[k];
    left->pData[left->ulCount + k] = right->pData[k];
  }
  for (uint32_t k = 0; k <= right->ulCount; ++k) {
    SetChild(left, left->ulCount + k, right->pChild[k]);
  }
  left->ulCount += right->ulCount;
  TakeEntry(node, p);
  FreeNode(tree, right);
}

constexpr uint32_t kMinKeys = 9;

// Takes the smallest entry under `node` out of the tree, rebalancing on the way back.
void TakeFirst(BTHANDLE* tree, BTNODE* node, char16_t** key, void** data) {
  BTNODE* child = node->pChild[0];
  if (child == nullptr) {
    *key = node->pKey[0];
    *data = node->pData[0];
    node->pChild[0] = node->pChild[1];
    TakeEntry(node, 0);
    return;
  }
  TakeFirst(tree, child, key, data);
  if (child->ulCount < kMinKeys) Rebalance(tree, node, 0);
}

bool DeleteFrom(BTHANDLE* tree, BTNODE* node, const char16_t* key) {
  const uint32_t i = FindIndex(tree, node, key);
  if (i > 0 && Compare(tree, node->pKey[i - 1], key) == 0) {
    bt::FreeEntry(tree, node->pKey[i - 1], node->pData[i - 1]);
    if (node->pChild[i] == nullptr) {
      node->pChild[i] = node->pChild[i - 1];
      TakeEntry(node, i - 1);
      return true;
    }
    TakeFirst(tree, node->pChild[i], &node->pKey[i - 1], &node->pData[i - 1]);
  } else {
    if (node->pChild[i] == nullptr || !DeleteFrom(tree, node->pChild[i], key)) return false;
  }
  if (node->pChild[i]->ulCount < kMinKeys) Rebalance(tree, node, i);
  return true;
}

void FreeSubtree(BTHANDLE* tree, BTNODE* node) {
  if (node == nullptr) return;
  for (uint32_t i = 0; i <= node->ulCount; ++i) FreeSubtree(tree, node->pChild[i]);
  for (uint32_t i = 0; i < node->ulCount; ++i) {
    bt::FreeEntry(tree, node->pKey[i], node->pData[i]);
  }
  FreeNode(tree, node);
}

}  // namespace

BTHANDLE* CreateTree(LPMEM* lpMem, uint32_t uiResvBuf, uint32_t uiDataLen, uint32_t uiKeyLen) {
  if (lpMem == nullptr) return nullptr;
  auto* tree = static_cast<BTHANDLE*>(MemAlloc(lpMem, sizeof(BTHANDLE)));
  if (tree == nullptr) return nullptr;
  tree->lpMem = lpMem;
  tree->ulDataLen = uiDataLen;
  tree->ulResvBuf = uiResvBuf;
  tree->ulKeyLen = uiKeyLen <= 1 ? 0 : uiKeyLen;
  tree->pRoot = NewNode(tree);
  if (tree->pRoot == nullptr) {
    MemFree(lpMem, tree, sizeof(BTHANDLE));
    return nullptr;
  }
  return tree;
}

bool DestroyTree(BTHANDLE* HndTree) {
  if (HndTree == nullptr) return false;
  FreeSubtree(HndTree, HndTree->pRoot);
  MemFree(HndTree->lpMem, HndTree, sizeof(BTHANDLE));
  return true;
}

bool InsertTree(BTHANDLE* HndTree, const char16_t* Key, const void* Data) {
  if (HndTree == nullptr || Key == nullptr || Data == nullptr) return false;
  BTHANDLE* tree = HndTree;
  const bt::Found found = bt::Search(tree, Key);
  if (found.exact) return false;

  // Every full node from the leaf up splits; a full root needs a new root as well.
  uint32_t nodes_needed = 0;
  BTNODE* leaf = found.node;
  if (leaf == nullptr) {
    nodes_needed = 1;
  } else {
    BTNODE* node = leaf;
    while (node != nullptr && node->ulCount == kBtMaxKeys - 1) {
      ++nodes_needed;
      node = node->pParent;
    }
    if (node == nullptr && nodes_needed > 0) ++nodes_needed;
  }
  BTNODE* spare[2 * 64] = {};
  const uint32_t key_bytes = bt::KeyBytes(tree, Key);
  auto* key = static_cast<char16_t*>(MemAlloc(tree->lpMem, key_bytes));
  void* data = MemAlloc(tree->lpMem, tree->ulDataLen);
  bool ok = key != nullptr && data != nullptr && nodes_needed <= std::size(spare);
  for (uint32_t n = 0; ok && n < nodes_needed; ++n) ok = (spare[n] = NewNode(tree)) != nullptr;
  if (!ok) {
    MemFree(tree->lpMem, key, key_bytes);
    MemFree(tree->lpMem, data, tree->ulDataLen);
    for (BTNODE* node : spare) {
      if (node != nullptr) FreeNode(tree, node);
    }
    return false;
  }
  QzTstrcpy(key, Key);
  std::memcpy(data, Data, tree->ulDataLen);

  if (leaf == nullptr) {
    leaf = tree->pRoot = spare[--nodes_needed];
  }
  PutEntry(leaf, found.node == nullptr ? 0 : found.index, key, data, nullptr);
  uint32_t next_spare = 0;
  for (BTNODE* node = leaf; node != nullptr && node->ulCount == kBtMaxKeys;) {
    BTNODE* parent = node->pParent;
    BTNODE* right = spare[next_spare++];
    BTNODE* new_root = parent == nullptr ? spare[next_spare++] : nullptr;
    Split(tree, node, right, new_root);
    node = parent;
  }
  CountChange(tree);
  ++tree->llCount;
  return true;
}

bool DeleteTree(BTHANDLE* HndTree, const char16_t* Key) {
  if (HndTree == nullptr || Key == nullptr || HndTree->pRoot == nullptr) return false;
  BTHANDLE* tree = HndTree;
  if (!DeleteFrom(tree, tree->pRoot, Key)) return false;
  BTNODE* root = tree->pRoot;
  if (root->ulCount == 0) {
    tree->pRoot = root->pChild[0];
    if (tree->pRoot != nullptr) tree->pRoot->pParent = nullptr;
    FreeNode(tree, root);
  }
  CountChange(tree);
  --tree->llCount;
  return true;
}

bool UpdateTree(BTHANDLE* HndTree, const char16_t* Key, const void* UpdaData) {
  if (HndTree == nullptr || Key == nullptr || UpdaData == nullptr) return false;
  const bt::Found found = bt::Search(HndTree, Key);
  if (!found.exact) return false;
  std::memcpy(found.node->pData[found.index - 1], UpdaData, HndTree->ulDataLen);
  CountChange(HndTree);
  return true;
}

bool SearchTree(BTHANDLE* HndTree, const char16_t* Key, void* DataRtn) {
  if (HndTree == nullptr || Key == nullptr || DataRtn == nullptr) return false;
  const bt::Found found = bt::Search(HndTree, Key);
  if (!found.exact) return false;
  std::memcpy(DataRtn, found.node->pData[found.index - 1], HndTree->ulDataLen);
  return true;
}

int BTGetDataLen(BTHANDLE* HndTree) {
  return HndTree != nullptr ? static_cast<int>(HndTree->ulDataLen) : 0;
}

}  // namespace merovane
