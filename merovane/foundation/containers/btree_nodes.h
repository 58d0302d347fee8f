// What the parts of the B-tree share inside the library: key order and the search.
#pragma once

#include <cstdint>

#include "foundation/containers/btree.h"
#include "foundation/text/codepage.h"

namespace merovane::bt {

int Compare(const BTHANDLE* tree, const char16_t* a, const char16_t* b);

// The largest position (1-based) whose key is at or below `key`; 0 when none is.
uint32_t FindIndex(const BTHANDLE* tree, const BTNODE* node, const char16_t* key);

// Where a search ends: the node holding the key and its position (exact), or the last node
// visited, the leaf where the key belongs, and the position after which it would go there.
struct Found {
  BTNODE* node;
  uint32_t index;
  bool exact;
};
Found Search(const BTHANDLE* tree, const char16_t* key);

// The bytes a key copy of the tree takes, and freeing one entry's copies.
uint32_t KeyBytes(const BTHANDLE* tree, const char16_t* key);
void FreeEntry(const BTHANDLE* tree, char16_t* key, void* data);

}  // namespace merovane::bt
