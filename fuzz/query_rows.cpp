// Query text through to the row test: the input's first line is a query, built into view
// criteria against a definition with a column of every kind, and tested against every row of a
// small table; the bytes after the line become one more row, field by field, whatever they
// hold. The test must give an answer for each row without reading past a field, and building
// and freeing the criteria must leave nothing behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "platform/os/codepage.h"
#include "platform/os/utf.h"
#include "platform/xbase/context_setup.h"
#include "platform/xbase/engine.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/view/row_test.h"
#include "storage/view/view_criteria.h"
#include "temp_folder.h"

namespace {

using namespace merovane;
using namespace platform::xbase;

struct Column {
  const char16_t* name;
  uint32_t mode, act_len, stor_len, txt_len, back_dec;
  char kind;  // engine field kind
  uint16_t width, decimals;
};

// Text, two numbers, a date, a period, binary, an encrypted text and a one-character text.
constexpr Column kColumns[] = {
    {u"NAME", 12, 10, 10, 10, 0, 'Z', 20, 0}, {u"AMT", 18, 9, 9, 5, 2, 'N', 9, 2},
    {u"QTY", 18, 5, 5, 4, 0, 'N', 5, 0},      {u"DAY", 16, 8, 8, 8, 0, 'C', 8, 0},
    {u"PER", 15, 6, 6, 6, 0, 'Z', 12, 0},     {u"BIN", 27, 8, 8, 8, 0, 'C', 8, 0},
    {u"PRICE", 17, 11, 11, 7, 2, 'N', 11, 2}, {u"SECRET", 12 | 0x80000000u, 6, 6, 6, 0, 'Z', 12, 0},
    {u"C", 12, 1, 1, 1, 0, 'Z', 2, 0},
};
constexpr int kColumnCount = static_cast<int>(sizeof(kColumns) / sizeof(kColumns[0]));

// Rows as the bytes of each field, wide fields as UTF-8 to be widened.
const std::vector<std::vector<std::string>> kRows = {
    {"Smith", "+00012.50", "+0012", "20240305", "202403", "ABCDEFGH", "+0000012.50", "abc", "x"},
    {"Smithson", "-00012.50", "-0003", "20240315", "202404", "", "-0000099.99", "", ""},
    {"許功會四一", "+00012.5", "+0000", "20241201", "202412", "\xFF\xFE", "+1234567.89", "秘",
     "許"},
    {"", "", "", "", "", "", "", "", ""},
    {"{x}*?", "garbage", "+-.-+", "2024????", "99/99", "\x01\x7F", "1e5", "**", "?"},
};

FIELD4* FieldOf(const void* owner, uint32_t no) {
  return d4fieldJ(static_cast<DATA4*>(const_cast<void*>(owner)), static_cast<int>(no));
}

void AssignWide(FIELD4* field, const std::string& utf8) {
  std::u16string wide = platform::os::Utf8ToUtf16(utf8);
  wide.resize(f4len(field) / 2, u' ');
  f4assignN(field, reinterpret_cast<const char*>(wide.data()),
            static_cast<uint32_t>(wide.size() * 2));
}

struct Table {
  DDFFmt ddf;
  CODE4* code = nullptr;
  DATA4* data = nullptr;

  Table() {
    for (const Column& c : kColumns) {
      const uint32_t no = ddf.CreateField();
      ddf.SetFieldColID(no, c.name);
      ddf.SetFieldAttribute(no, c.mode, c.act_len, c.stor_len, c.txt_len, c.back_dec);
    }
    code = InitTBCode4(false, true, 0);
    std::vector<std::string> names;
    for (const Column& c : kColumns) names.push_back(platform::os::cp950::ToNarrow(c.name));
    std::vector<FIELD4INFO> fields;
    for (int i = 0; i < kColumnCount; ++i) {
      const Column& c = kColumns[i];
      fields.push_back({names[static_cast<size_t>(i)].c_str(), static_cast<int16_t>(c.kind),
                        c.width, c.decimals, 0});
    }
    fields.push_back({nullptr, 0, 0, 0, 0});
    const TAG4INFO tags[] = {{nullptr, nullptr, nullptr, 0, 0}};
    data = d4create(code, (fuzz::TempFolder() + "/rows.dbf").c_str(), fields.data(), tags);
    FUZZ_CHECK(data != nullptr);
    for (const auto& row : kRows) {
      FUZZ_CHECK(d4appendStart(data, 0) == 0);
      d4blank(data);
      for (int i = 0; i < kColumnCount; ++i) {
        FIELD4* field = d4fieldJ(data, i + 1);
        const std::string& value = row[static_cast<size_t>(i)];
        if (kColumns[i].kind == 'Z') {
          AssignWide(field, value);
        } else {
          f4assignN(field, value.data(), static_cast<uint32_t>(value.size()));
        }
      }
      FUZZ_CHECK(d4append(data) == 0);
      FUZZ_CHECK(d4unlock(data) == 0);
    }
  }
};

Table& TheTable() {
  static Table* const table = new Table();  // kept for the process's life
  return *table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > 20000) return 0;
  Table& table = TheTable();
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  const size_t line_end = input.find('\n');
  const std::string query = input.substr(0, line_end);
  const std::string row = line_end == std::string::npos ? "" : input.substr(line_end + 1);

  const std::u16string wide = platform::os::Utf8ToUtf16(query);
  CBQRYSTMT* criteria = Gen_CBQRYSTMT(wide.c_str(), &table.ddf, true);
  if (criteria == nullptr) return 0;

  // The stored rows, in record order; every one is visited once.
  int visited = 0;
  d4tagSelect(table.data, nullptr);
  for (int rc = d4top(table.data); rc == 0 && !d4eof(table.data); rc = d4skip(table.data, 1)) {
    (void)MatchCriteriaRow(criteria, &FieldOf, table.data);
    ++visited;
  }
  FUZZ_CHECK(visited == static_cast<int>(kRows.size()));

  // The row the input brings, laid into the record buffer of an append that is never made.
  FUZZ_CHECK(d4appendStart(table.data, 0) == 0);
  d4blank(table.data);
  size_t at = 0;
  for (int i = 1; i <= kColumnCount && at < row.size(); ++i) {
    FIELD4* field = d4fieldJ(table.data, i);
    const size_t take = std::min<size_t>(f4len(field), row.size() - at);
    f4assignN(field, row.data() + at, static_cast<uint32_t>(take));
    at += take;
  }
  (void)MatchCriteriaRow(criteria, &FieldOf, table.data);
  FUZZ_CHECK(d4top(table.data) == 0);  // drops the append
  FUZZ_CHECK(d4recCount(table.data) == kRows.size());

  Ex_DestroyQRYSTMT(&criteria);
  return 0;
}
