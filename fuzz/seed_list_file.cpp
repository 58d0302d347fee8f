// Writes seeds for the list file target into the folder given: lists of none, one and several
// items, with empty and double-byte keys and data of several sizes.
#include <cstdio>
#include <string>

#include "foundation/containers/dl_list.h"
#include "foundation/memory/lpmem.h"

using namespace merovane;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  LPMEM pool;
  if (MemCreate(&pool, 4096) != 1) return 1;
  const char* const keys[] = {"ACCT", "", "\xA4\xE9\xB4\xC1", "amount", "ACCT"};
  for (int n = 0; n <= 5; n += (n < 2 ? 1 : 3)) {
    void* list = dlInit(&pool, false);
    for (int i = 0; i < n; ++i) {
      std::string data(static_cast<size_t>(1 + i * 9), static_cast<char>('a' + i));
      dlAddItem(&pool, list, keys[i], data.data(), static_cast<uint32_t>(data.size()),
                static_cast<uint16_t>(i * 3));
    }
    const std::string path = folder + "/seed-" + std::to_string(n);
    if (!dlWriteFile(&pool, list, path.c_str())) return 1;
    dlDestroy(&pool, list);
  }
  MemDestroy(pool);
  return 0;
}
