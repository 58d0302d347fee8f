// A table's .dbf and .cdx through the engine: the bytes become the two files of a table in a
// private folder, which is opened as the connector opens a table (its header checked and, when
// the count disagrees with the file, mended), walked in record order and in every tag (forward
// and back, with a seek), checked, given one appended row, and closed. The engine answers
// damage with its codes: it must not crash, hang or read outside what the files hold.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/xbase/context_setup.h"
#include "platform/xbase/engine.h"
#include "storage/table/codebase_tb.h"
#include "table_files.h"
#include "temp_folder.h"

namespace {

using namespace platform::xbase;

// No walk here takes more steps than this; a damaged file may claim any row count.
constexpr int kStepLimit = 2000;

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads every field of the current row.
void Touch(DATA4* data) {
  const int count = d4numFields(data);
  for (int i = 1; i <= count; ++i) {
    FIELD4* field = d4fieldJ(data, i);
    if (field == nullptr) continue;
    volatile char sink = 0;
    const char* bytes = f4ptr(field);
    for (uint32_t j = 0, n = f4len(field); j < n; ++j) sink = sink ^ bytes[j];
    (void)f4str(field);
  }
  (void)d4deleted(data);
}

void Walk(DATA4* data) {
  int steps = 0;
  for (int r = d4top(data); r == r4success && steps < kStepLimit; r = d4skip(data, 1), ++steps)
    Touch(data);
  steps = 0;
  for (int r = d4bottom(data); r == r4success && steps < kStepLimit; r = d4skip(data, -1), ++steps)
    Touch(data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > (1u << 20)) return 0;
  const fuzz::TableFiles files = fuzz::SplitTableFiles(bytes, size);
  const std::string dbf = fuzz::TempFolder() + "/t.dbf";
  const std::string cdx = fuzz::TempFolder() + "/t.cdx";
  WriteFile(dbf, files.dbf);
  if (files.has_index) {
    WriteFile(cdx, files.cdx);
  } else {
    std::filesystem::remove(cdx);
  }

  CODE4* code = InitTBCode4(false, true, 0);
  const std::u16string name(dbf.begin(), dbf.end());
  merovane::CodeBaseTB table(code, name.c_str());
  if (table.OpenExisting() == merovane::kTbOk) {
    DATA4* data = table.GetDATA4();
    (void)d4recCount(data);
    d4tagSelect(data, nullptr);
    Walk(data);
    for (int i = 0; i < 8; ++i) (void)d4go(data, static_cast<uint32_t>(i * 7 + 1));
    int tags = 0;
    for (TAG4* tag = d4tagNext(data, nullptr); tag != nullptr && tags < 64;
         tag = d4tagNext(data, tag), ++tags) {
      (void)t4alias(tag);
      d4tagSelect(data, tag);
      Walk(data);
      (void)d4seekN(data, "A", 1);
      (void)d4seekN(data, "\xFF\xFF\xFF\xFF", 4);
    }
    (void)d4check(data);

    d4tagSelect(data, d4tagDefault(data));
    if (d4appendStart(data, 0) == 0) {
      d4blank(data);
      if (FIELD4* field = d4fieldJ(data, 1)) f4assignN(field, "FUZZ 1", 6);
      if (d4append(data) == 0) d4unlockRecord(data, d4recNoLow(data));
    }
    (void)d4check(data);
    table.Close(false);
  }
  UnInitCode4(code);
  return 0;
}
