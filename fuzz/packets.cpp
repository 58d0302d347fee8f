// Packets through the definition's readers and codecs: field-value packets into records,
// record arrays and keys, definition packets and streams into definitions, and packed numbers
// into number texts. Whatever the packet holds, each reader ends with a result and stays in
// its buffers; what a reader accepted and a writer wrote again reads back to the same packet.
//
// The input: a byte choosing the reader, a byte of flags (1 wide texts, 2 a base record,
// 4 key set 2), then the packet. The record readers work on a ledger definition of every
// value type, or on a definition that the input itself brings: two bytes of its length, the
// definition stream, then the packet. A definition from outside may give fields that overlap
// or lie anywhere: on it the readers must stay in their buffers, but need not read back.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "check.h"
#include "foundation/memory/qzmem.h"
#include "ledger_definition.h"
#include "storage/ddf_file/fmt.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/definition/ddf_stream.h"

namespace {

using namespace merovane;

struct Packet {
  const uint8_t* data;
  uint32_t size;
};

// Records and keys of a definition from outside are read into buffers of their size: larger
// ones are passed over, to keep each run quick.
constexpr uint32_t kLargestRecord = 1u << 16;

// The field-value packet of a record, as a vector; the pool block is freed.
std::vector<uint8_t> PackRecord(const DDFFmt& ddf, const std::u16string& record, bool wide) {
  uint8_t* block = nullptr;
  const uint32_t length = ddf.PackRecField(record.c_str(), &block, wide, 0);
  FUZZ_CHECK(length == 0 || block != nullptr);
  std::vector<uint8_t> bytes(block, block + length);
  ddf.FreePackRecField(block, length);
  return bytes;
}

// Into a record and out again: the second packet is a fixed point (when `strict`).
void Records(const DDFFmt& ddf, Packet in, bool wide, bool base, bool strict = true) {
  const uint32_t size = ddf.GetRecSize();
  std::u16string record(size, u'#');
  if (base) FUZZ_CHECK(ddf.InitRecBuf(record.data(), size));
  if (!ddf.UnStrRec(in.data, in.size, record.data(), size, wide, base ? record.c_str() : nullptr)) {
    return;
  }
  const std::vector<uint8_t> packed = PackRecord(ddf, record, wide);
  if (!strict) return;
  std::u16string again(size, u'#');
  FUZZ_CHECK(packed.empty() || ddf.UnStrRec(packed.data(), static_cast<uint32_t>(packed.size()),
                                            again.data(), size, wide, nullptr));
  if (!packed.empty()) FUZZ_CHECK(PackRecord(ddf, again, wide) == packed);
}

std::vector<uint8_t> PackArray(const DDFFmt& ddf, const DDFUNREC* array, uint32_t slots,
                               bool wide) {
  uint8_t* block = nullptr;
  uint32_t length = 0;
  if (!ddf.RecAry_To_UnStrRec(array, slots, &block, &length, wide)) return {};
  std::vector<uint8_t> bytes(block, block + length);
  ddf.FreePackRecField(block, length);
  return bytes;
}

// The packet without its entries of no value, which a record array does not keep.
std::vector<uint8_t> WithoutEmpty(const std::vector<uint8_t>& packet) {
  std::vector<uint8_t> kept;
  size_t at = 0;
  const auto prefix = [&] {
    uint32_t value = 0;
    at += DDFFmt::GetByteLen(packet.data() + at, &value);
    return value;
  };
  while (at < packet.size()) {
    const size_t start = at;
    prefix();
    const uint32_t length = prefix();
    at += length;
    FUZZ_CHECK(at <= packet.size());
    if (length > 0) kept.insert(kept.end(), packet.begin() + start, packet.begin() + at);
  }
  return kept;
}

// Into a record array and out again: the array's packet reads back to itself, less the
// entries whose value came out empty (when `strict`).
void Arrays(const DDFFmt& ddf, Packet in, bool wide, bool strict = true) {
  const uint32_t slots = ddf.GetTotalFieldNum();
  DDFUNREC* array = nullptr;
  if (!ddf.UnStrRec_To_RecAry(in.data, in.size, slots, &array)) return;
  FUZZ_CHECK(array != nullptr);
  const std::vector<uint8_t> packed = PackArray(ddf, array, slots, wide);
  ddf.Free_RecAry(array, slots);
  if (!strict) return;
  const std::vector<uint8_t> kept = WithoutEmpty(packed);
  if (kept.empty()) return;
  DDFUNREC* again = nullptr;
  FUZZ_CHECK(
      ddf.UnStrRec_To_RecAry(packed.data(), static_cast<uint32_t>(packed.size()), slots, &again));
  FUZZ_CHECK(PackArray(ddf, again, slots, wide) == kept);
  ddf.Free_RecAry(again, slots);
}

void Keys(const DDFFmt& ddf, Packet in, bool wide, uint32_t key) {
  const DDFKEYSET* set = ddf.GetDDFKeySet(key);
  if (set == nullptr || set->ulKeyLen > kLargestRecord) return;
  const uint32_t size = set->ulKeyLen + 1;
  std::u16string buffer(size + 1, u'#');
  if (ddf.UnStrKey(key, in.data, in.size, buffer.data(), size, wide)) {
    FUZZ_CHECK(buffer[size] == u'#');
  }
}

// A definition that a reader made: its stream reads back (to the same stream when `same`),
// and its layout packets fill no more than they claim.
void Definition(const DDFFmt& ddf, QzMem* pool, bool wide, bool same) {
  std::vector<uint8_t> stream(ddf.CalculateDDFStrBufLen(true));
  const uint32_t written = ddf.PackDDFFileFormat(stream.data());
  FUZZ_CHECK(written + 8 == stream.size());
  WriteEndSign(stream.data() + written);
  class One : public DDFStreamSink {
   public:
    bool OnDefinition(DDFFmt* read) override {
      held.emplace_back(read);
      return held.size() == 1;
    }
    std::vector<std::unique_ptr<DDFFmt>> held;
  } sink;
  FUZZ_CHECK(ReadDDFStream(std::as_bytes(std::span(stream)), pool, &sink) ==
             DDFStreamResult::kEndSign);
  std::vector<uint8_t> again(sink.held[0]->CalculateDDFStrBufLen(false));
  FUZZ_CHECK(sink.held[0]->PackDDFFileFormat(again.data()) == again.size());
  if (same)
    FUZZ_CHECK(again.size() == written && std::equal(again.begin(), again.end(), stream.begin()));
  for (const bool header : {false, true}) {
    const uint32_t length = header ? ddf.GetHeaderInfoLength(wide) : ddf.GetQueryLength();
    std::vector<uint8_t> packet(length + 16, 0xA5);
    const uint32_t used = header ? ddf.GetHeaderInfo(packet.data(), length, wide)
                                 : ddf.GetQueryClass(packet.data(), length, wide);
    FUZZ_CHECK(used <= length);
    for (uint32_t i = length; i < packet.size(); ++i) FUZZ_CHECK(packet[i] == 0xA5);
  }
}

// A packed number into a text of f front digits and d decimals, and back.
void Numbers(Packet in) {
  if (in.size < 2) return;
  const uint32_t front = in.data[0] % 24;
  const uint32_t decimals = in.data[1] % 10;
  if (front + decimals == 0) return;  // no digits: nothing but a header byte to read
  const uint8_t* bits = in.data + 2;
  const uint32_t length = in.size - 2;
  std::u16string text(front + decimals + 2, u'#');
  text.push_back(u'\0');
  if (!DDFFmt::BitToNum(bits, length, text.data(), front, decimals)) return;
  FUZZ_CHECK(text.back() == u'\0');
  std::vector<uint8_t> packed((front + decimals + 1) / 2 + 1);
  uint32_t used = 0;
  FUZZ_CHECK(DDFFmt::NumToBit(text.c_str(), front, decimals, packed.data(), &used));
  FUZZ_CHECK(used == packed.size());
  std::u16string back(front + decimals + 2, u'#');
  back.push_back(u'\0');
  FUZZ_CHECK(DDFFmt::BitToNum(packed.data(), used, back.data(), front, decimals));
  FUZZ_CHECK(back == text);
  // A BCDA number is a sign byte and its digit bytes; an odd count's pad nibble is a digit.
  const uint32_t bytes = (front + decimals + 1) / 2;
  if (length < 1 + bytes) return;
  std::u16string bcda(2 * bytes + 2, u'#');
  bcda.push_back(u'\0');
  if (DDFFmt::BCDAToNum(bits, front, decimals, bcda.data())) FUZZ_CHECK(bcda.back() == u'\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  const uint8_t reader = data[0];
  const bool wide = (data[1] & 1) != 0;
  const bool base = (data[1] & 2) != 0;
  const uint32_t key = (data[1] & 4) != 0 ? 2 : 1;
  const Packet in{data + 2, static_cast<uint32_t>(size - 2)};
  QzMem pool(4096, u"Fuzz");
  DDFFmt ledger(&pool);
  fuzz::FillLedger(&ledger);
  switch (reader % 7) {
    case 0: Records(ledger, in, wide, base); break;
    case 1: Arrays(ledger, in, wide); break;
    case 2: Keys(ledger, in, wide, key); break;
    case 3: {
      FMT fmt(static_cast<const char16_t*>(nullptr), false, &pool);
      DDFFmt* made = nullptr;
      if (fmt.UnStrSetQueryClass(in.data, in.size, &made, wide)) {
        const std::unique_ptr<DDFFmt> owned(made);
        Definition(*owned, &pool, wide, true);
      }
      break;
    }
    case 4: {
      FMT fmt(static_cast<const char16_t*>(nullptr), false, &pool);
      const std::unique_ptr<DDFFmt> made(fmt.MakeDDFContent(in.data, in.size));
      // Build, description, remark and field descriptions stay reserved items here, which a
      // stream reader takes for what their tags name: the stream is not expected to repeat.
      if (made) Definition(*made, &pool, wide, false);
      break;
    }
    case 5: Numbers(in); break;
    default: {
      if (in.size < 2) break;
      const uint32_t length = in.data[0] | uint32_t{in.data[1]} << 8;
      if (length > in.size - 2) break;
      FMT fmt(static_cast<const char16_t*>(nullptr), false, &pool);
      const std::unique_ptr<DDFFmt> made(fmt.MakeDDFContent(in.data + 2, length));
      if (!made || made->GetRecSize() > kLargestRecord) break;
      const Packet packet{in.data + 2 + length, in.size - 2 - length};
      Records(*made, packet, wide, base, false);
      Arrays(*made, packet, wide, false);
      Keys(*made, packet, wide, key);
      break;
    }
  }
  return 0;
}
