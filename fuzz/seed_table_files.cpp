// Writes seeds for the table files target into the folder given: small tables with and without
// an index, in both index block sizes, empty, with rows, with deleted rows and long names, and
// each table with rows once more with a record count past them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/xbase/context_setup.h"
#include "platform/xbase/engine.h"
#include "table_files.h"
#include "temp_folder.h"

namespace {

using namespace platform::xbase;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Assign(DATA4* data, int field, const std::string& value) {
  f4assignN(d4fieldJ(data, field), value.data(), static_cast<uint32_t>(value.size()));
}

struct Seed {
  const char* name;
  bool large;  // 4096-byte index blocks
  bool tags;
  int rows;
  bool long_names;
};

// Builds one table through the engine under fixed file names, then saves its two files as one
// seed. Returns false only when the table cannot be created.
bool Write(const std::string& folder, const std::string& out, const Seed& seed) {
  const std::string dbf = folder + "/t.dbf";
  const std::string cdx = folder + "/t.cdx";
  // Every seed uses the same two paths, so what the last one left goes first. Otherwise the seed
  // without an index would find the .cdx of the indexed table written before it.
  std::filesystem::remove(dbf);
  std::filesystem::remove(cdx);
  CODE4* code = InitTBCode4(false, seed.large, 0);
  const FIELD4INFO plain[] = {{"ACCT", 'C', 12, 0, 0},   {"SEQ", 'N', 9, 0, 0},
                              {"AMOUNT", 'N', 11, 2, 0}, {"POSTED", 'D', 8, 0, 0},
                              {"OK", 'L', 1, 0, 0},      {nullptr, 0, 0, 0, 0}};
  const FIELD4INFO named[] = {{"net amount", 'C', 10, 0, 0},
                              {"qty+", 'N', 9, 2, 0},
                              {"\xA4\xE9\xB4\xC1", 'Z', 8, 0, 0},
                              {nullptr, 0, 0, 0, 0}};
  // Both unique tags contain SEQ, which differs in every row, because ACCT alone repeats. Their
  // filter keeps deleted rows out of the index. The entry with null members ends the list, as in
  // the field lists above.
  const TAG4INFO tags[] = {{"TAG      1", "ACCT+STRZERO(SEQ,9,0)", ".NOT. DELETED()", e4unique, 0},
                           {"TAG      2", "STRZERO(SEQ,9,0)", ".NOT. DELETED()", e4unique, 0},
                           {"DEL4REUSE", nullptr, nullptr, 0, 0},
                           {nullptr, nullptr, nullptr, 0, 0}};
  const TAG4INFO named_tags[] = {{"K", "[net amount]+STRZERO([qty+],9,2)", nullptr, 0, 0},
                                 {nullptr, nullptr, nullptr, 0, 0}};
  // A null tag list creates the table without an index.
  DATA4* data = d4create(code, dbf.c_str(), seed.long_names ? named : plain,
                         seed.tags ? (seed.long_names ? named_tags : tags) : nullptr);
  if (data == nullptr) {
    UnInitCode4(code);
    return false;
  }
  for (int i = 1; i <= seed.rows; ++i) {
    d4appendStart(data, 0);
    d4blank(data);
    char text[32];
    // The keys arrive out of order and repeat after eleven rows: rows 1, 2 and 3 give AC0004,
    // AC0008 and AC0001, and row 12 gives AC0004 again.
    std::snprintf(text, sizeof text, "AC%04d", (i * 37) % 11);
    Assign(data, 1, text);
    std::snprintf(text, sizeof text, "%9d", i);
    Assign(data, 2, text);
    // The long-name table has only three fields. Its first two are filled above, and the third
    // keeps what d4blank put there.
    if (!seed.long_names) {
      // The first two amounts are negative, -1.75 and -0.50; from row 3 on, with 0.75, they are
      // positive.
      std::snprintf(text, sizeof text, "%11.2f", i * 1.25 - 3);
      Assign(data, 3, text);
      // The month stays within 1 to 12 and the day within 1 to 28, so every date exists in the
      // calendar; row 12 gives 20240113.
      std::snprintf(text, sizeof text, "2024%02d%02d", i % 12 + 1, i % 28 + 1);
      Assign(data, 4, text);
      Assign(data, 5, i % 2 ? "T" : "F");
    }
    if (d4append(data) == 0) d4unlockRecord(data, d4recNoLow(data));
    // Deletes the row just appended, so with twelve rows the fifth and the tenth are marked
    // deleted.
    if (i % 5 == 0) d4delete(data);
  }
  // The table is closed before its files are read back, so that rows and index blocks still held
  // in the engine's buffers are in them.
  d4close(data);
  UnInitCode4(code);
  const std::string joined =
      fuzz::JoinTableFiles(ReadFile(dbf), seed.tags ? ReadFile(cdx) : std::string());
  std::ofstream(out + "/seed-" + seed.name, std::ios::binary) << joined;
  if (seed.rows > 0) {
    // The same table with a record count past its rows, which an open mends.
    std::string past = joined;
    // Skips the four length bytes of the joined form, then the first four header bytes, to reach
    // the low byte of the .dbf record count. Twelve rows then claim to be 17. The largest seed has
    // 30 rows, so the sum never carries into the next byte.
    past[4 + 4] = static_cast<char>(past[4 + 4] + 5);
    std::ofstream(out + "/seed-" + seed.name + "-count-past", std::ios::binary) << past;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const Seed seeds[] = {
      {"empty", false, true, 0, false},     {"rows-512", false, true, 12, false},
      {"rows-4096", true, true, 30, false}, {"no-index", false, false, 6, false},
      {"long-names", false, true, 5, true},
  };
  bool ok = true;
  // Write stands before the && so that it runs for every seed, even after one has failed.
  for (const Seed& seed : seeds) ok = Write(fuzz::TempFolder(), argv[1], seed) && ok;
  return ok ? 0 : 1;
}
