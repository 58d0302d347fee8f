// ReadStable, the readers' side of the change counter (see table.h).
#pragma once

namespace platform::xbase {

template <typename Read>
int ReadStable(DATA4St* data, Read read) {
  IndexFile* cdx = data->cdx.get();
  if (cdx == nullptr) return read(0u);
  constexpr int kAttempts = 64;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const uint32_t before = cdx->Counter();
    if ((before & 1) != 0) {
      // A writer is at work, or died at work: its latch tells which.
      Latch latch(data);
      if (!latch.held()) return e4lock;
      if ((cdx->Counter() & 1) != 0) {
        if (const int error = Recover(data)) return error;
      }
      continue;
    }
    const int result = read(before);
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
    if (cdx->Counter() == before) return result;
  }
  // Writers keep changing the table: read under the latch instead.
  Latch latch(data);
  if (!latch.held()) return e4lock;
  if ((cdx->Counter() & 1) != 0) {
    if (const int error = Recover(data)) return error;
  }
  return read(cdx->Counter());
}

}  // namespace platform::xbase
