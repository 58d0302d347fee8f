// DirectReadYelt: definitions read straight from a DDF file, through the file's manager.
#include "merovane/direct_read_yelt.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "api/ddf_struct.h"
#include "platform/os/bytes.h"
#include "storage/ddf_file/fmt.h"

namespace merovane {

namespace {

// The packet buffer of a walk step, in UTF-16 characters: enough for the class ID and table
// ID of an ordinary definition. A packet that does not fit is asked for again in a buffer
// that holds the largest one: two long prefixes and two texts of the longest length a prefix
// can give.
constexpr uint32_t kStepChars = 255;
constexpr uint32_t kLargestPacket = 2 * (3 + UINT16_MAX);

// Above every class ID a packet can carry: 0xFFFF is the greatest code unit, and a packed
// class ID holds fewer units than this.
const std::u16string& AboveAll() {
  static const std::u16string above(UINT16_MAX / 2 + 1, char16_t{0xFFFF});
  return above;
}

// The class ID at the head of a wide class-ID packet of `length` bytes.
std::u16string PacketClassID(const std::vector<uint8_t>& packet, uint32_t length) {
  uint32_t bytes = 0;
  const uint32_t prefix = FMT::GetByteLen(packet.data(), &bytes);
  if (prefix + bytes > length) return {};
  std::u16string id(bytes / 2, u'\0');
  const auto* text = reinterpret_cast<const std::byte*>(packet.data() + prefix);
  for (size_t i = 0; i < id.size(); ++i) id[i] = platform::os::LoadU16(text + 2 * i);
  return id;
}

}  // namespace

DirectReadYelt::DirectReadYelt(const std::u16string& yeltDDFFileName) {
  try {
    fmt_ = std::make_unique<FMT>(yeltDDFFileName.c_str(), false, nullptr);
  } catch (...) {
    fmt_.reset();
  }
}

DirectReadYelt::~DirectReadYelt() = default;

DDFStruct DirectReadYelt::ReadSchema(const std::u16string& classID) const {
  DDFStruct record;
  // A definition that the file ends inside, or is damaged in, may lack columns or keys.
  if (!fmt_ || classID.empty() || fmt_->CutClassID() == classID) return record;
  const DDFFmt* ddf = fmt_->Search_DDF(classID.c_str());
  if (ddf != nullptr) DDFMtConvertDDFStruct(ddf, &record, classID);
  return record;
}

DDFStruct DirectReadYelt::ReadFirstSchema() const { return Walk(Step::kNext, u""); }

DDFStruct DirectReadYelt::ReadPerviousSchema(const std::u16string& classID) const {
  if (classID.empty()) return {};
  return Walk(Step::kPrevious, classID);
}

DDFStruct DirectReadYelt::ReadNextSchema(const std::u16string& classID) const {
  if (classID.empty()) return {};
  return Walk(Step::kNext, classID);
}

DDFStruct DirectReadYelt::ReadLastSchema() const { return Walk(Step::kPrevious, AboveAll()); }

DDFStruct DirectReadYelt::Walk(Step step, const std::u16string& classID) const {
  if (!fmt_) return {};
  std::u16string from = classID;
  auto pack = [&](std::vector<uint8_t>* packet) {
    const auto size = static_cast<uint32_t>(packet->size());
    return step == Step::kNext ? fmt_->PackNextDDFClsID(from.c_str(), true, packet->data(), size)
                               : fmt_->PackPrevDDFClsID(from.c_str(), true, packet->data(), size);
  };
  // A definition cut short is passed over, so that a walk reaches the whole ones beyond it.
  for (int round = 0; round < 2; ++round) {
    std::vector<uint8_t> packet(2 * kStepChars);
    uint32_t length = pack(&packet);
    if (length == 0) {
      packet.resize(kLargestPacket);
      length = pack(&packet);
    }
    if (length == 0) return {};
    std::u16string id = PacketClassID(packet, length);
    if (id.empty() || fmt_->CutClassID() != id) return ReadSchema(id);
    from = std::move(id);
  }
  return {};
}

bool DirectReadYelt::DDFMtConvertDDFStruct(const DDFFmt* ddf, DDFStruct* record,
                                           const std::u16string& classID) {
  try {
    return ConvertDDFStruct(*ddf, classID, true, record);
  } catch (...) {
    return false;
  }
}

}  // namespace merovane
