// The dl list's file through dlReadFile: the bytes are a list file, read into an empty list.
// A file whose items do not lie whole inside it reads as false and adds nothing; one that reads
// is written again, and that file reads back to the same items.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "check.h"
#include "foundation/containers/dl_list.h"
#include "foundation/memory/lpmem.h"
#include "temp_folder.h"

namespace {

using namespace merovane;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::TempFolder() + "/list.dat";
  const std::string copy = fuzz::TempFolder() + "/copy.dat";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  LPMEM pool;
  FUZZ_CHECK(MemCreate(&pool, 4096) == 1);
  void* list = dlInit(&pool, true);
  FUZZ_CHECK(list != nullptr);
  if (dlReadFile(&pool, list, path.c_str())) {
    FUZZ_CHECK(dlWriteFile(&pool, list, copy.c_str()));
    void* again = dlInit(&pool, false);
    FUZZ_CHECK(again != nullptr);
    FUZZ_CHECK(dlReadFile(&pool, again, copy.c_str()));
    FUZZ_CHECK(dlGetCnt(again) == dlGetCnt(list));
    const DLHEADER* a = static_cast<const DLHEADER*>(list);
    const DLHEADER* b = static_cast<const DLHEADER*>(again);
    for (const DLITEM *x = a->pFirst, *y = b->pFirst; x != nullptr || y != nullptr;
         x = x->pNext, y = y->pNext) {
      FUZZ_CHECK(x != nullptr && y != nullptr);
      FUZZ_CHECK(x->usType == y->usType && std::strcmp(x->pID, y->pID) == 0);
      FUZZ_CHECK(x->ulDataSize == y->ulDataSize);
      FUZZ_CHECK(std::memcmp(x->pData, y->pData, x->ulDataSize) == 0);
      (void)dlGetItem(list, x->pID);
    }
    FUZZ_CHECK(dlDestroy(&pool, again));
  } else {
    FUZZ_CHECK(dlGetCnt(list) == 0);
  }
  FUZZ_CHECK(dlDestroy(&pool, list));
  FUZZ_CHECK(pool.lUsage == 0);
  MemDestroy(pool);
  return 0;
}
