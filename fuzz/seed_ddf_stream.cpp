// Writes seeds for the definition stream target into the folder given: definitions with
// fields, key sets, descriptions and reserved items, alone and two in one stream.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/memory/qzmem.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/definition/ddf_stream.h"
#include "storage/definition/mode_type.h"

namespace {

using namespace merovane;

// Packs one definition without an end sign, so that packs can be laid end to end and main can
// close the whole stream with a single sign.
std::vector<uint8_t> Pack(const DDFFmt& ddf) {
  std::vector<uint8_t> bytes(ddf.CalculateDDFStrBufLen(false));
  ddf.PackDDFFileFormat(bytes.data());
  return bytes;
}

// Gives every definition the same header texts and reserved item; only the id, the number of
// fields and the key set vary between seeds.
void Fill(DDFFmt* ddf, const char16_t* id, int fields, bool keys) {
  ddf->SetRecID(id);
  ddf->SetTabID(u"LEDGER");
  ddf->SetVersion(3);
  ddf->SetBuild(u"7");
  ddf->SetDescription(u"\u5E33\u672C");
  ddf->SetRemark(u"r");
  const uint8_t reserved[] = {9, 8, 7, 6, 5};
  ddf->AddReservBuf(99, reserved, sizeof reserved);
  const struct {
    const char16_t* name;
    uint32_t mode, act, stor, txt, back;
  } kinds[] = {
      {u"ACCT", kModeText, 12, 12, 12, 0},
      {u"AMOUNT", kModeNumeric, 11, 11, 8, 2},
      {u"POSTED", kModeDate, 8, 8, 8, 0},
  };
  for (int i = 0; i < fields; ++i) {
    // The three kinds repeat in turn, so six fields are ACCT, AMOUNT, POSTED and then the same
    // three names again.
    const auto& f = kinds[i % 3];
    const uint32_t number = ddf->CreateField();
    ddf->SetFieldColID(number, f.name);
    ddf->SetFieldAttribute(number, f.mode, f.act, f.stor, f.txt, f.back);
  }
  // The zero in the middle shows whether a reader keeps to the stored length instead of stopping
  // at a zero byte.
  const uint8_t description[] = {0xAA, 0x00, 0xBB};
  if (fields > 1) ddf->SetDataDesp(2, description, sizeof description);
  if (keys && fields >= 3) {
    const uint32_t key = ddf->CreateKeySet();
    ddf->SetKeyColNum(key, 2);
    ddf->SetKeyInfo(key, 1, 3, 1, 1);
    ddf->SetKeyInfo(key, 2, 1, 1, 1);
  }
}

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  QzMem pool(4096, u"Seed");
  std::vector<uint8_t> two;
  uint8_t sign[8];
  WriteEndSign(sign);
  // The four rounds give 0, 2, 4 and 6 fields; the id alternates between a one-letter and a
  // double-byte one, and key sets start at the third round.
  for (int n = 0; n < 4; ++n) {
    DDFFmt ddf(&pool);
    Fill(&ddf, n % 2 ? u"\u5E33" : u"A", n * 2, n >= 2);
    std::vector<uint8_t> bytes = Pack(ddf);
    // The pack joins the common stream before its own sign is added; the other way round, an end
    // sign would stand in the middle of seed-all.
    two.insert(two.end(), bytes.begin(), bytes.end());
    bytes.insert(bytes.end(), sign, sign + 8);
    Save(folder + "/seed-" + std::to_string(n), bytes);
  }
  two.insert(two.end(), sign, sign + 8);
  Save(folder + "/seed-all", two);
  return 0;
}
