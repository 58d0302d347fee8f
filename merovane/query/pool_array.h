// Pool arrays that grow by exactly one element per append.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/memory/lpmem.h"

namespace merovane {

// Replaces *array (of *count elements) by a new zeroed array one element larger with the old
// elements copied over, and returns the new last element; null (nothing changed) when memory
// runs out or the count is full.
template <typename T, typename Count>
T* GrowByOne(LPMEM* pool, T** array, Count* count) {
  if (*count == static_cast<Count>(~Count{0})) return nullptr;
  const uint32_t old_count = *count;
  auto* grown = static_cast<T*>(MemAlloc(pool, static_cast<uint32_t>((old_count + 1) * sizeof(T))));
  if (grown == nullptr) return nullptr;
  if (old_count > 0) {
    std::memcpy(static_cast<void*>(grown), *array, old_count * sizeof(T));
    MemFree(pool, *array, static_cast<uint32_t>(old_count * sizeof(T)));
  }
  *array = grown;
  *count = static_cast<Count>(old_count + 1);
  return grown + old_count;
}

// A pool copy of `count` elements, or null.
template <typename T>
T* CopyArray(LPMEM* pool, const T* source, uint32_t count) {
  if (source == nullptr || count == 0) return nullptr;
  auto* copy = static_cast<T*>(MemAlloc(pool, static_cast<uint32_t>(count * sizeof(T))));
  if (copy != nullptr) std::memcpy(static_cast<void*>(copy), source, count * sizeof(T));
  return copy;
}

// Frees an array of `count` elements; true for a null array.
template <typename T>
bool FreeArray(LPMEM* pool, T** array, uint32_t count) {
  if (*array == nullptr) return true;
  const bool freed = MemFree(pool, *array, static_cast<uint32_t>(count * sizeof(T))) == 1;
  if (freed) *array = nullptr;
  return freed;
}

}  // namespace merovane
