// Writes seeds for the definition file target into the folder given: files that the manager
// wrote itself, empty, with one definition, with several, and with one appended in place.
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/memory/qzmem.h"
#include "ledger_definition.h"
#include "storage/ddf_file/fmt.h"

namespace {

using namespace merovane;

// A file of `count` ledger definitions, the last `appended` of them appended in place.
void Write(const std::string& path, int count, int appended) {
  std::remove(path.c_str());
  QzMem pool(4096, u"Seed");
  FMT fmt(path.c_str(), false, &pool);
  for (int n = 0; n < count; ++n) {
    const std::u16string id = u"CLASS" + std::u16string(1, static_cast<char16_t>(u'A' + n));
    auto* ddf = new DDFFmt(&pool);
    fuzz::FillLedger(ddf, id.c_str());
    if (n >= count - appended) {
      std::vector<uint8_t> stream(ddf->CalculateDDFStrBufLen(false));
      ddf->PackDDFFileFormat(stream.data());
      fmt.WriteOneDDFtoFile(id.c_str(), stream.data(), static_cast<uint32_t>(stream.size()));
      delete ddf;
    } else if (!fmt.Insert_DDFFmt_to_File(ddf, true)) {
      delete ddf;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  Write(folder + "/seed-empty.ddf", 0, 0);
  Write(folder + "/seed-one.ddf", 1, 0);
  Write(folder + "/seed-three.ddf", 3, 0);
  Write(folder + "/seed-appended.ddf", 3, 1);
  return 0;
}
