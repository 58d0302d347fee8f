// Definition files through their manager and the direct reader: whatever the file holds, the
// load ends, and a file that loaded whole can be searched, walked both ways, rewritten and
// appended to. The rewritten file loads to the same definitions, each packing to the same
// stream, and an appended definition is found after a reload. The file is also imported into
// the definition tables of a catalogue: an import that fails leaves those tables as they were.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "check.h"
#include "foundation/memory/qzmem.h"
#include "merovane/direct_read_yelt.h"
#include "platform/os/file.h"
#include "storage/ddf_file/catalogue_copy.h"
#include "storage/ddf_file/fmt.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/definition/ddf_stream.h"
#include "temp_folder.h"

namespace {

using namespace merovane;

const std::u16string& FileName() {
  static const std::u16string name = [] {
    const std::string narrow = fuzz::TempFolder() + "/fuzz.ddf";
    return std::u16string(narrow.begin(), narrow.end());
  }();
  return name;
}

void Save(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<uint8_t> Pack(const DDFFmt& ddf) {
  std::vector<uint8_t> bytes(ddf.CalculateDDFStrBufLen(false));
  FUZZ_CHECK(ddf.PackDDFFileFormat(bytes.data()) == bytes.size());
  return bytes;
}

// The class ID at the head of a wide class-ID packet.
std::u16string PacketClassID(const std::vector<uint8_t>& packet, uint32_t length) {
  uint32_t bytes = 0;
  const uint32_t prefix = FMT::GetByteLen(packet.data(), &bytes);
  FUZZ_CHECK(prefix + bytes <= length && bytes % 2 == 0);
  std::u16string id;
  for (uint32_t i = 0; i < bytes; i += 2) {
    id.push_back(static_cast<char16_t>(packet[prefix + i] | packet[prefix + i + 1] << 8));
  }
  return id;
}

// Every held class ID in order, by the manager's walk from the empty class ID. A definition
// whose class ID is empty sorts first and is found only by a search: the walk starts after it.
std::vector<std::u16string> WalkForward(const FMT& fmt) {
  std::vector<std::u16string> ids;
  if (fmt.Search_DDF(u"") != nullptr) ids.emplace_back();
  std::vector<uint8_t> packet(2 * (3 + UINT16_MAX));
  std::u16string from;
  for (;;) {
    const uint32_t length = fmt.PackNextDDFClsID(from.c_str(), true, packet.data(),
                                                 static_cast<uint32_t>(packet.size()));
    if (length == 0) break;
    std::u16string id = PacketClassID(packet, length);
    FUZZ_CHECK(!id.empty() && (ids.empty() || ids.back() < id));
    FUZZ_CHECK(fmt.Search_DDF(id.c_str()) != nullptr);
    ids.push_back(id);
    from = std::move(id);
    FUZZ_CHECK(ids.size() <= fmt.GetCount());
  }
  return ids;
}

void WalkBackward(const FMT& fmt, const std::vector<std::u16string>& forward) {
  std::vector<uint8_t> packet(2 * (3 + UINT16_MAX));
  size_t at = forward.size();
  std::u16string from(UINT16_MAX / 2 + 1, char16_t{0xFFFF});
  for (;;) {
    const uint32_t length = fmt.PackPrevDDFClsID(from.c_str(), true, packet.data(),
                                                 static_cast<uint32_t>(packet.size()));
    if (length == 0) break;
    FUZZ_CHECK(at > 0);
    from = PacketClassID(packet, length);
    FUZZ_CHECK(from == forward[--at]);
  }
  FUZZ_CHECK(at == 0);
}

// The name and bytes of every file of the catalogue's definition tables.
std::map<std::string, std::vector<std::byte>> CatalogueImage(const std::string& master) {
  std::map<std::string, std::vector<std::byte>> files;
  for (const auto& entry : std::filesystem::directory_iterator(master)) {
    const std::string path = entry.path().string();
    FUZZ_CHECK(platform::os::ReadWholeFile(path, &files[path]) == platform::os::kOk);
  }
  return files;
}

// An import of the file into a catalogue's definition tables, replacing what they hold or
// adding to it: one that fails writes nothing.
void Import(bool update_only) {
  static const std::u16string engine = [] {
    const std::string narrow = fuzz::TempFolder() + "/engine";
    std::u16string wide(narrow.begin(), narrow.end());
    FUZZ_CHECK(CopyToCatalogue(wide.c_str(), {}, false));  // the tables, empty
    return wide;
  }();
  const std::string master = std::string(engine.begin(), engine.end()) + "/master";
  const auto before = CatalogueImage(master);
  QzMem pool(4096, u"Fuzz");
  FMT fmt(engine.c_str(), FileName().c_str(), update_only, &pool);
  if (!fmt.LoadComplete()) FUZZ_CHECK(CatalogueImage(master) == before);
}

// The direct reader walks the same class IDs both ways.
void ReadDirectly(const std::vector<std::u16string>& ids) {
  DirectReadYelt reader(FileName());
  size_t seen = 0;
  for (DDFStruct d = reader.ReadFirstSchema(); !d.ClassID.empty();
       d = reader.ReadNextSchema(d.ClassID)) {
    FUZZ_CHECK(seen < ids.size());
    while (seen < ids.size() && ids[seen] != d.ClassID) ++seen;  // unsupported ones are skipped
    FUZZ_CHECK(seen < ids.size());
    ++seen;
  }
  size_t left = ids.size();
  for (DDFStruct d = reader.ReadLastSchema(); !d.ClassID.empty();
       d = reader.ReadPerviousSchema(d.ClassID)) {
    FUZZ_CHECK(left > 0);
    while (left > 0 && ids[left - 1] != d.ClassID) --left;
    FUZZ_CHECK(left > 0);
    --left;
  }
  for (const std::u16string& id : ids) {
    const DDFStruct d = reader.ReadSchema(id);
    FUZZ_CHECK(d.ClassID.empty() || d.ClassID == id);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path(FileName().begin(), FileName().end());
  Save(path, data, size);
  std::vector<std::u16string> ids;
  std::vector<std::vector<uint8_t>> streams;
  {
    QzMem pool(4096, u"Fuzz");
    FMT fmt(FileName().c_str(), false, &pool);
    if (!fmt.LoadComplete()) return 0;
    // The file's last byte, in the blanks after its index offset, chooses the kind of import.
    Import(size > 0 && (data[size - 1] & 1) != 0);
    ids = WalkForward(fmt);
    FUZZ_CHECK(ids.size() == fmt.GetCount());
    WalkBackward(fmt, ids);
    size_t all_size = 4;
    for (const std::u16string& id : ids) {
      const DDFFmt* ddf = fmt.Search_DDF(id.c_str());
      const char16_t* table = ddf->GetTabID();
      all_size += 6 + 2 * id.size() + 2 * (table == nullptr ? 0 : std::u16string(table).size());
      streams.push_back(Pack(*ddf));
    }
    std::vector<uint8_t> all(all_size);
    FUZZ_CHECK(fmt.PackAllDDFClsID(true, all.data(), static_cast<uint32_t>(all.size())) != 0);
    FUZZ_CHECK(fmt.ReWriteDDFFile());
  }
  ReadDirectly(ids);
  {
    // The rewritten file holds the same definitions, each in the same stream.
    QzMem pool(4096, u"Fuzz");
    FMT fmt(FileName().c_str(), false, &pool);
    FUZZ_CHECK(fmt.LoadComplete());
    FUZZ_CHECK(fmt.GetCount() == ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      const DDFFmt* ddf = fmt.Search_DDF(ids[i].c_str());
      FUZZ_CHECK(ddf != nullptr);
      FUZZ_CHECK(Pack(*ddf) == streams[i]);
    }
    if (ids.empty()) return 0;
    // Append a copy of the first definition under a class ID above every other one.
    std::unique_ptr<DDFFmt> copy(fmt.Search_DDF(ids[0].c_str())->GetBackup());
    const std::u16string appended = ids.back() + u"~";
    if (appended.size() > kStreamTextLimit) return 0;  // longer class IDs are cut when read
    FUZZ_CHECK(copy->SetRecID(appended.c_str()));
    const std::vector<uint8_t> stream = Pack(*copy);
    FUZZ_CHECK(fmt.WriteOneDDFtoFile(appended.c_str(), stream.data(),
                                     static_cast<uint32_t>(stream.size())));
  }
  QzMem pool(4096, u"Fuzz");
  FMT fmt(FileName().c_str(), false, &pool);
  FUZZ_CHECK(fmt.LoadComplete());
  FUZZ_CHECK(fmt.GetCount() == ids.size() + 1);
  FUZZ_CHECK(fmt.Search_DDF((ids.back() + u"~").c_str()) != nullptr);
  return 0;
}
