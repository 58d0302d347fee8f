// Writes seeds for the packet target into the folder given: a field-value packet of a filled
// ledger record for the record, array and key readers, in both text forms; a definition packet
// and a definition stream; and a packed number.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/memory/qzmem.h"
#include "ledger_definition.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/definition/ddf_stream.h"

namespace {

using namespace merovane;

void Save(const std::string& path, uint8_t reader, uint8_t flags,
          const std::vector<uint8_t>& packet) {
  std::vector<uint8_t> bytes{reader, flags};
  bytes.insert(bytes.end(), packet.begin(), packet.end());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A ledger record with every field filled.
std::vector<uint8_t> RecordPacket(const DDFFmt& ddf, bool wide) {
  std::u16string record(ddf.GetRecSize(), u' ');
  ddf.InitRecBuf(record.data(), ddf.GetRecSize());
  const struct {
    uint32_t field;
    std::u16string text;
  } values[] = {{1, u"ACCT-0042"}, {2, u"-00012345.67"}, {3, u"20261229183000"},
                {4, u"202612"},    {5, u"\u0102\u0304"}, {6, u"\u5E33 memo"}};
  for (const auto& v : values) {
    record.replace(ddf.GetDDFField(v.field)->StartPos - 1, v.text.size(), v.text);
  }
  uint8_t* block = nullptr;
  const uint32_t length = ddf.PackRecField(record.c_str(), &block, wide, 0);
  std::vector<uint8_t> bytes(block, block + length);
  ddf.FreePackRecField(block, length);
  return bytes;
}

// A definition packet: header texts, fields with descriptors, key sets by field number.
std::vector<uint8_t> DefinitionPacket() {
  std::vector<uint8_t> out;
  const auto text = [&](const std::string& value) {
    out.push_back(static_cast<uint8_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
  };
  text("LEDGER");
  text("LEDGER");
  out.push_back(2);
  text("5");
  text("Ledger");
  text("");
  out.insert(out.end(), {5, 0});  // five fields
  text("ACCT");
  out.insert(out.end(), {1, 12, 0});
  text("AMOUNT");
  out.insert(out.end(), {2, 8, 2});
  text("POSTED");
  out.insert(out.end(), {3, 8, 6});
  text("PERIOD");
  out.push_back(4);
  text("BLOB");
  out.insert(out.end(), {5, 8, 0});
  out.insert(out.end(), {2, 2, 1, 3, 1, 2});  // key sets (1, 3) and (2)
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1] + std::string("/seed-");
  QzMem pool(4096, u"Seed");
  DDFFmt ledger(&pool);
  fuzz::FillLedger(&ledger);
  for (const bool wide : {false, true}) {
    const std::vector<uint8_t> record = RecordPacket(ledger, wide);
    const uint8_t flags = wide ? 1 : 0;
    Save(folder + "record-" + std::to_string(flags), 0, flags, record);
    Save(folder + "base-" + std::to_string(flags), 0, flags | 2, record);
    Save(folder + "array-" + std::to_string(flags), 1, flags, record);
    Save(folder + "key1-" + std::to_string(flags), 2, flags, record);
    Save(folder + "key2-" + std::to_string(flags), 2, flags | 4, record);
  }
  Save(folder + "definition", 3, 0, DefinitionPacket());
  std::vector<uint8_t> stream(ledger.CalculateDDFStrBufLen(true));
  WriteEndSign(stream.data() + ledger.PackDDFFileFormat(stream.data()));
  Save(folder + "content", 4, 0, stream);
  // The same definition brought by the input, with a ledger record for it.
  std::vector<uint8_t> brought{static_cast<uint8_t>(stream.size()),
                               static_cast<uint8_t>(stream.size() >> 8)};
  brought.insert(brought.end(), stream.begin(), stream.end());
  const std::vector<uint8_t> record = RecordPacket(ledger, false);
  brought.insert(brought.end(), record.begin(), record.end());
  Save(folder + "brought", 6, 0, brought);
  Save(folder + "brought-keys", 6, 4, brought);
  std::vector<uint8_t> number{8, 2};
  number.resize(2 + 6);
  uint32_t used = 0;
  DDFFmt::NumToBit(u"-00012345.67", 8, 2, number.data() + 2, &used);
  number.resize(2 + used);
  Save(folder + "number", 5, 0, number);
  return 0;
}
