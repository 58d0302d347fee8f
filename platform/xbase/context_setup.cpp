/*
 * Allocates engine contexts with one common set of settings; the two public makers differ only in
 * the lock attempts they pass. Settings follow code4initLow, because it resets the whole context
 * and creates the state that the index limits are stored in. Each context ends in UnInitCode4,
 * which closes its tables before deleting it.
 */
#include "platform/xbase/context_setup.h"

namespace platform::xbase {
namespace {

constexpr int32_t kEngineVersion = 6503011;
constexpr int32_t kContextSize = 1160;

CODE4* InitCode4(bool exclusive, bool large_keys, int32_t cache_size, int32_t lock_attempts) {
  auto* code = new CODE4();
  code4initLow(code, nullptr, kEngineVersion, kContextSize, 0);
  code->accessMode = exclusive ? OPEN4DENY_RW : OPEN4DENY_NONE;
  code->errOpen = 0;
  code->safety = 1;
  code->compatibility = 30;
  code->errDefaultUnique = r4unique;
  code->memMaxCacheSize = cache_size;
  code->lockAttempts = lock_attempts;
  code->lockEnforce = 0;
  code->utf8Names = 1;  // any path the system can hold, not only those of code page 950
  code4largeOn(code);
  if (large_keys) {
    code4indexBlockSizeSet(code, 4096);
    code4limitKeySizeSet(code, 0);
  }
  return code;
}

}  // namespace

CODE4* InitTBCode4(bool isExclusive, bool isLargeKeySupport, int32_t lMaxCacheSize) {
  return InitCode4(isExclusive, isLargeKeySupport, lMaxCacheSize, 1);
}

CODE4* InitDBCode4(bool isExclusive, bool isLargeKeySupport, int32_t lMaxCacheSize) {
  return InitCode4(isExclusive, isLargeKeySupport, lMaxCacheSize, -1);
}

// The result of closing is dropped, so a caller that must know whether the last changed record was
// written flushes beforehand.
void UnInitCode4(CODE4* code) {
  if (code == nullptr) return;
  code4initUndo(code);
  delete code;
}

}  // namespace platform::xbase
