// LPMEM: the memory pool that every object of Merovane keeps its strings, arrays and nodes in.
//
// A pool is a small record that the caller owns (a member of its object, or a local) over a
// private heap. The heap is a list of malloc blocks: each block is its own allocation, so
// that the sanitizers see its bounds, and MemDestroy frees every block still outstanding.
//
// Sizes are rounded up to the next multiple of 20 strictly above the size asked for (0 to 19
// become 20, 20 becomes 40), and blocks are zero-filled, so every block ends in at least one
// zero byte. The usage counter adds up the rounded sizes handed out and not yet freed and never
// goes below 0. The size passed to MemFree feeds only that counter: a wrong size frees the
// block all the same.
//
// Copying the record gives a second handle on the same heap with a counter of its own that
// starts from the value it had when copied. The heap is serialised, so handles on one heap may
// be used from several threads; after MemDestroy no handle on it may be used again.
#pragma once

#include <cstdint>

namespace merovane {

class MemHeap;

struct LPMEM {
  MemHeap* hHeap = nullptr;
  // Changed only through atomic operations (see MemAlloc and MemFree).
  int32_t lUsage = 0;
};

// The size a request of `lSize` bytes takes in a pool, or 0 when that does not fit in 32 bits.
uint32_t MemRoundedSize(uint32_t lSize);

// Creates the private heap; `lSize` is the initial size the caller expects to use. 1 when the
// heap was made, else 0.
int MemCreate(LPMEM* lpMem, uint32_t lSize);

// A zero-filled block of at least lSize + 1 bytes, or nullptr when memory runs out (the
// counter keeps the rounded size then).
void* MemAlloc(LPMEM* lpMem, uint32_t lSize);

// Frees a block of this pool's heap. 1 for a null block (the counter is left alone) and for a
// block freed; 0 for a block that the heap never handed out or a pool without a heap.
int MemFree(LPMEM* lpMem, void* lpAdrs, uint32_t lSize);

// Destroys the heap with every block still outstanding. 1 when there was a heap to destroy.
// The record is passed by value, so the caller's copy keeps its stale handle: drop it.
int MemDestroy(LPMEM lpMem);

// For tests: makes the nth MemAlloc from now on, in any pool, fail as if memory had run out
// (counting from 1); 0 disarms. Only that one call fails.
void MemFailNthAlloc(uint32_t n);

}  // namespace merovane
