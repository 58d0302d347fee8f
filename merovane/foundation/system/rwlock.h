// A reader/writer lock with time-limited waits, built from two named semaphores, a named event
// and a critical section, and handed around as an untyped handle.
//
// Readers share the lock, a writer holds it alone. A reader never overtakes a waiting writer,
// and readers queued behind a writer whose wait ends unanswered join the readers that hold the
// lock; a finishing group of readers hands the lock to one waiting writer, and a finishing writer
// hands it to the waiting readers, at most 20 at a time, so writers and batches of readers
// take turns. A thread can also take the resource lock, which shuts every other thread out.
//
// Results of GetLock: 1 granted, -1 the time ran out, -4 refused (no lock, the lock is being
// destroyed, another thread owns the resource lock) or the wait failed. A waiter whose time
// runs out just as the lock is handed to it takes the lock: it is granted (1), never lost.
//
// The record lives in the caller's pool and is freed into it by DestroyLock, which waits until
// every holder has released the lock: release every lock before destroying it, and make no
// call on the handle once DestroyLock has begun.
#pragma once

#include <cstdint>

#include "foundation/memory/lpmem.h"

namespace merovane {

inline constexpr uint8_t kReadLock = 1;  // any other lock type asks to write

// A lock whose objects carry the given name (1 to 99 characters); nullptr for a bad name, no
// memory, or a name whose objects exist already.
void* InitLock(LPMEM* lpMem, const char* pIDName);

// Waits up to WTNum milliseconds (0: without limit) for the lock.
int GetLock(void* hLockInfo, uint8_t byLockType, uint32_t WTNum);

// Releases one hold, handing the lock on when it comes free: 1, or -1 when waking the next
// holders failed or nothing held the lock. The type and time are not looked at.
int ReleaseLock(void* hLockInfo, uint8_t byLockType, uint32_t WTNum);

// Refuses new requests, waits until no one holds the lock, and frees it into the pool: 1.
int DestroyLock(LPMEM* lpMem, void* hID);

// The same, after sending every waiter away with -4.
int SpecialDestroyLockInDirect(LPMEM* lpMem, void* hID);

// Makes the calling thread the resource lock's owner and waits until the lock is idle: 1. Other
// threads are refused from then on; the owner still gets locks. While another thread owns it,
// this waits until that one gives it up; 0 when the lock is being destroyed meanwhile.
int LockResourceByThread(void* hID);

// 1 when the calling thread owned the resource lock and gave it up, else 0.
int UnlockResourceByThread(void* hID);

// Tests only: calls `seam` in a waiter whose wait timed out, before it counts itself out; and
// reads the lock's counts.
void SetTimeoutSeamForTesting(void (*seam)());
struct RwLockCounts {
  int32_t waiting_readers, waiting_writers, active;
};
RwLockCounts CountsForTesting(void* hLockInfo);

}  // namespace merovane
