// The engine contexts of the storage layer: one per open table, per catalogue and per short
// task, each set up the same way.
#pragma once

#include <cstdint>

#include "platform/xbase/engine.h"

namespace platform::xbase {

// A context for tables: shared or exclusive, failed opens reported only as code 70, safety on,
// duplicates refused with 20, one lock attempt, lock enforcement off; with large keys, index
// blocks of 4096 bytes and keys up to 1022 bytes; names are UTF-8. Never null.
CODE4* InitTBCode4(bool isExclusive, bool isLargeKeySupport, int32_t lMaxCacheSize);
// The same for the catalogue, whose locks wait until granted.
CODE4* InitDBCode4(bool isExclusive, bool isLargeKeySupport, int32_t lMaxCacheSize);
// Closes every file of the context and frees it; null is ignored.
void UnInitCode4(CODE4* code);

}  // namespace platform::xbase
