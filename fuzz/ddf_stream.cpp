// Definition streams through the reader: whatever the stream holds, the reader ends with one
// of its results and stays inside the image. Every definition read is written back, and what
// the writer writes reads back whole and writes again to the same bytes: what a damaged
// definition loses, it loses when it is read, never on a later writing. Every definition is
// gone at the end, and so is everything it took from the pool.
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "check.h"
#include "foundation/memory/qzmem.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/definition/ddf_stream.h"

namespace {

using namespace merovane;

class Collect : public DDFStreamSink {
 public:
  bool OnDefinition(DDFFmt* ddf) override {
    definitions.emplace_back(ddf);
    return definitions.size() < 64;
  }
  std::vector<std::unique_ptr<DDFFmt>> definitions;
};

std::vector<std::byte> Pack(const DDFFmt& ddf) {
  std::vector<std::byte> bytes(ddf.CalculateDDFStrBufLen(true));
  FUZZ_CHECK(bytes.size() >= 8);
  const uint32_t written = ddf.PackDDFFileFormat(reinterpret_cast<uint8_t*>(bytes.data()));
  FUZZ_CHECK(written == bytes.size() - 8);
  WriteEndSign(reinterpret_cast<uint8_t*>(bytes.data() + written));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span image(reinterpret_cast<const std::byte*>(data), size);
  {
    QzMem pool(4096, u"Fuzz");
    Collect sink;
    size_t end = 0;
    const DDFStreamResult result = ReadDDFStream(image, &pool, &sink, &end);
    FUZZ_CHECK(end <= size);
    if (result == DDFStreamResult::kEndSign) {
      for (const auto& ddf : sink.definitions) {
        const std::vector<std::byte> written = Pack(*ddf);
        Collect next;
        FUZZ_CHECK(ReadDDFStream(written, &pool, &next) == DDFStreamResult::kEndSign);
        FUZZ_CHECK(next.definitions.size() == 1);
        FUZZ_CHECK(Pack(*next.definitions[0]) == written);
      }
    }
    sink.definitions.clear();
    FUZZ_CHECK(pool.QzMemUsage() == 0);
  }
  return 0;
}
