#include "foundation/memory/lpmem.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace merovane {

namespace {

// What stands before each block: the links of the heap's list and the heap that owns it.
// 32 bytes, so the block after it keeps malloc's 16-byte alignment.
struct alignas(16) BlockHeader {
  BlockHeader* prev;
  BlockHeader* next;
  MemHeap* heap;
  uint64_t size;  // the rounded size of the block after the header
};
static_assert(sizeof(BlockHeader) == 32);

void* BlockOf(BlockHeader* header) { return header + 1; }
BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

std::atomic_ref<int32_t> Usage(LPMEM* lpMem) { return std::atomic_ref<int32_t>(lpMem->lUsage); }

// The allocations left before the one that MemFailNthAlloc makes fail; 0 when disarmed.
std::atomic<uint32_t> g_fail_countdown{0};

bool InjectedFailure() {
  uint32_t left = g_fail_countdown.load(std::memory_order_relaxed);
  while (left != 0 && !g_fail_countdown.compare_exchange_weak(left, left - 1)) {
  }
  return left == 1;
}

}  // namespace

// The private heap: every block it has handed out and not yet taken back, in a doubly linked
// list through the block headers.
class MemHeap {
 public:
  MemHeap() = default;
  MemHeap(const MemHeap&) = delete;
  MemHeap& operator=(const MemHeap&) = delete;

  ~MemHeap() {
    for (BlockHeader* header = first_; header != nullptr;) {
      BlockHeader* next = header->next;
      std::free(header);
      header = next;
    }
  }

  void* Allocate(uint32_t rounded) {
    void* raw = std::calloc(1, sizeof(BlockHeader) + rounded);
    if (raw == nullptr) return nullptr;
    auto* header = static_cast<BlockHeader*>(raw);
    header->heap = this;
    header->size = rounded;
    std::lock_guard lock(mutex_);
    header->prev = nullptr;
    header->next = first_;
    if (first_ != nullptr) first_->prev = header;
    first_ = header;
    return BlockOf(header);
  }

  bool Free(void* block) {
    BlockHeader* header = HeaderOf(block);
    if (header->heap != this) return false;
    {
      std::lock_guard lock(mutex_);
      if (header->prev != nullptr) {
        header->prev->next = header->next;
      } else {
        first_ = header->next;
      }
      if (header->next != nullptr) header->next->prev = header->prev;
    }
    header->heap = nullptr;  // A second free of the block is refused rather than unlinked twice.
    std::free(header);
    return true;
  }

 private:
  std::mutex mutex_;
  BlockHeader* first_ = nullptr;
};

uint32_t MemRoundedSize(uint32_t lSize) {
  const uint64_t rounded = uint64_t{lSize} + (20 - lSize % 20);
  return rounded > UINT32_MAX ? 0 : static_cast<uint32_t>(rounded);
}

int MemCreate(LPMEM* lpMem, uint32_t lSize) {
  if (lpMem == nullptr) return 0;
  lpMem->hHeap = new (std::nothrow) MemHeap();
  Usage(lpMem).store(0);
  return lpMem->hHeap != nullptr ? 1 : 0;
}

void* MemAlloc(LPMEM* lpMem, uint32_t lSize) {
  if (lpMem == nullptr || lpMem->hHeap == nullptr) return nullptr;
  // A size whose rounding would wrap around would give a block far smaller than asked.
  const uint32_t rounded = MemRoundedSize(lSize);
  if (rounded == 0) return nullptr;
  Usage(lpMem).fetch_add(static_cast<int32_t>(rounded));
  if (InjectedFailure()) return nullptr;
  return lpMem->hHeap->Allocate(rounded);
}

int MemFree(LPMEM* lpMem, void* lpAdrs, uint32_t lSize) {
  if (lpAdrs == nullptr) return 1;
  if (lpMem == nullptr || lpMem->hHeap == nullptr) return 0;
  const uint64_t rounded = uint64_t{lSize} + (20 - lSize % 20);
  const int32_t held = Usage(lpMem).fetch_sub(static_cast<int32_t>(rounded));
  if (static_cast<int64_t>(held) < static_cast<int64_t>(rounded)) Usage(lpMem).store(0);
  return lpMem->hHeap->Free(lpAdrs) ? 1 : 0;
}

int MemDestroy(LPMEM lpMem) {
  if (lpMem.hHeap == nullptr) return 0;
  delete lpMem.hHeap;
  return 1;
}

void MemFailNthAlloc(uint32_t n) { g_fail_countdown.store(n); }

}  // namespace merovane
