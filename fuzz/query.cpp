// Query text through the parser: a table with a column of every kind, one parse of the input,
// the chain written back as query text and parsed again, then freed. Every parse ends in one of
// the parser's codes, and afterwards the pool holds only what the parser itself keeps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "check.h"
#include "foundation/format/date_format.h"
#include "foundation/memory/lpmem.h"
#include "query/column_list.h"
#include "query/query_records.h"
#include "query/zepl_parser.h"

namespace {

using namespace merovane;

struct Column {
  const char* name;
  const char* short_name;
  uint16_t type, front, back;
  uint32_t width;
  bool index;
};

// Character, numeric, date, period, times, binary, an index column and one wider than a field.
constexpr Column kColumns[] = {
    {"A", nullptr, 12, 0, 0, 5, false},        {"N", "num", 17, 3, 2, 6, false},
    {"D", nullptr, 16, 8, 0, 8, false},        {"P", nullptr, 15, 0, 0, 6, false},
    {"T", nullptr, 16, 0, 4, 4, false},        {"Main", "m", 12, 0, 0, 10, false},
    {"qty", nullptr, 18, 5, 0, 6, false},      {"price", nullptr, 17, 7, 2, 10, false},
    {"Idx", nullptr, 12, 0, 0, 5, true},       {"Wide", nullptr, 12, 0, 0, 700, false},
    {"Bin", nullptr, 27, 0, 0, 8, false},      {"T6", nullptr, 16, 0, 6, 6, false},
    {"\xA4\xE9", nullptr, 12, 0, 0, 8, false},
};

constexpr DATEFORMAT kDateMask{'/', 1, 1, 0, 0, 0, 0};

bool IsResult(int16_t result) {
  return result == 1 || result == 0 || result == -40 || result == -43;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 70000) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);

  LPMEM pool;
  FUZZ_CHECK(MemCreate(&pool, 4096) == 1);
  FFP_COLARY* list = FFP_Init(&pool);
  FUZZ_CHECK(list != nullptr);
  for (const Column& c : kColumns)
    FUZZ_CHECK(FFP_AddColumn(list, c.name, c.short_name, c.type, c.front, c.back, c.width, c.width,
                             0, 0, c.index));
  int32_t count = 0;
  MPCOLINFO* columns = FFP_GetColArray(list, &count);
  FUZZ_CHECK(columns != nullptr);
  {
    CZeplParser parser(columns, static_cast<uint16_t>(count), 0, nullptr, &kDateMask, &pool);
    FFP_FreeColArray(list, &columns, count);
    FFP_Destroy(list);
    FUZZ_CHECK(!parser.failed());
    const int32_t resting = pool.lUsage;

    QRYSTMT* chain = nullptr;
    const int16_t result = parser.ParseQueryString(text.c_str(), &chain);
    FUZZ_CHECK(IsResult(result));
    if (result == 1 && chain != nullptr) {
      // A parsed chain writes back as text that parses again. (A command given without its
      // column, TOP(), is written with the column it was given and may then be refused, so
      // chains with commands are only held to giving a result.)
      bool commands = false;
      for (const QRYSTMT* stmt = chain; stmt != nullptr; stmt = stmt->next)
        commands = commands || stmt->cmd_count != 0;
      char* normal = nullptr;
      if (parser.NormalizeQuery(chain, &normal, nullptr) == 1 && normal != nullptr) {
        QRYSTMT* again = nullptr;
        const int16_t back = parser.ParseQueryString(normal, &again);
        if (back != 1 && !commands) std::fprintf(stderr, "[%s] parses to %d\n", normal, back);
        FUZZ_CHECK(commands ? IsResult(back) : back == 1);
        parser.FreeQueryStatement(&again, nullptr);
        parser.FF_Free(normal, 10240);
      }
      QRYSTMT* copy = nullptr;
      if (parser.CopyQueryStatement(chain, &copy) == 1) parser.FreeQueryStatement(&copy, nullptr);
    }
    FUZZ_CHECK(parser.FreeQueryStatement(&chain, nullptr) == 1);
    FUZZ_CHECK(chain == nullptr);
    // A rename clause may grow the parser's own table; otherwise the pool is as it was.
    if (parser.rename_count() == 0) FUZZ_CHECK(pool.lUsage == resting);
  }
  FUZZ_CHECK(pool.lUsage == 0);
  MemDestroy(pool);
  return 0;
}
