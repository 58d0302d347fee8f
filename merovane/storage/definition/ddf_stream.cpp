/*
 * Turns definitions into the definition stream and back. The size calculation and the writer walk
 * the same header, reserved items, fields and key sets, so they must change together. In the other
 * direction one loop takes bounds-checked items and applies each to the current definition, field
 * or key set, which earlier items selected; the order of items therefore carries meaning. Key
 * entries are held back until the definition ends, because they copy positions from fields that
 * may still change. A class ID or an end sign completes the definition before it.
 */
#include "storage/definition/ddf_stream.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/bytes.h"
#include "platform/os/codepage.h"

namespace merovane {
namespace {

using platform::os::ByteReader;

// A null text becomes an empty one, so both are written as an item of length 0 and cannot be told
// apart when read back.
std::string Narrow(const char16_t* text) {
  if (text == nullptr) return {};
  return platform::os::cp950::ToNarrow(std::u16string_view(text));
}

// Has no bound of its own: the buffer must hold what CalculateDDFStrBufLen(false) returned for the
// same, unchanged definition.
class Writer {
 public:
  explicit Writer(uint8_t* out) : out_(out) {}
  void Item(uint32_t tag, const void* value, uint32_t length) {
    Put(tag);
    Put(length);
    // The length test lets an item without a value pass a null pointer, as a field with no
    // description does.
    if (length > 0) std::memcpy(out_ + size_, value, length);
    size_ += length;
  }
  void Text(uint32_t tag, const char16_t* text) {
    const std::string narrow = Narrow(text);
    Item(tag, narrow.data(), static_cast<uint32_t>(narrow.size()));
  }
  void Put(uint32_t value) {
    platform::os::StoreU32(reinterpret_cast<std::byte*>(out_ + size_), value);
    size_ += 4;
  }
  uint32_t size() const { return size_; }

 private:
  uint8_t* out_;
  uint32_t size_ = 0;
};

}  // namespace

uint32_t DDFFmt::CalculateDDFStrBufLen(bool bEndSign) const {
  const auto text = [](const char16_t* value) {
    return 8 + static_cast<uint32_t>(Narrow(value).size());
  };
  // The 12 is the version item: tag, length and a four-byte value.
  uint32_t size =
      text(RecID) + text(TabID) + 12 + text(build_) + text(description_) + text(remark_);
  for (const RESERVFIELD* item = reserve_head_; item != nullptr; item = item->pNext) {
    size += 8 + item->ulLen;
  }
  for (uint32_t number = 1; number <= field_count_; ++number) {
    const DDFFIELD* field = GetDDFField(number);
    // Two items with a header of 8 each, then 28 for the attributes (8 + five words of 4). A field
    // without description and with a four-letter ASCII name takes 8 + 0 + 12 + 28 = 48 bytes.
    if (field != nullptr) size += 8 + field->ulDespLen + text(field->ColID) + 28;
  }
  for (uint32_t number = 1; number <= key_count_; ++number) {
    const DDFKEYSET* key_set = GetDDFKeySet(number);
    // The key-set item takes 12 bytes and the header of the entries 8; with two entries the sum is
    // 20 + 24 = 44.
    if (key_set != nullptr) size += 20 + 12 * key_set->ulFieldNum;
  }
  return size + (bEndSign ? 8 : 0);
}

uint32_t DDFFmt::PackDDFFileFormat(uint8_t* pRtnBuf) const {
  if (pRtnBuf == nullptr) return 0;
  Writer writer(pRtnBuf);
  writer.Text(kTagClassID, RecID);
  writer.Text(kTagTableID, TabID);
  writer.Put(kTagVersion);
  writer.Put(4);
  writer.Put(version_);
  writer.Text(kTagBuild, build_);
  writer.Text(kTagDescription, description_);
  writer.Text(kTagRemark, remark_);
  // Reserved items are gathered here between header and fields, wherever they stood in a stream
  // that was read.
  for (const RESERVFIELD* item = reserve_head_; item != nullptr; item = item->pNext) {
    writer.Item(item->DataID, item->pData, item->ulLen);
  }
  for (uint32_t number = 1; number <= field_count_; ++number) {
    const DDFFIELD* field = GetDDFField(number);
    if (field == nullptr) continue;
    // Written even when empty, because the reader starts a new field at this item.
    writer.Item(kTagFieldDescription, field->pDesp, field->ulDespLen);
    writer.Text(kTagColumnID, field->ColID);
    writer.Put(kTagFieldAttributes);
    writer.Put(20);
    for (const uint32_t value :
         {field->ModeType, field->ActLen, field->StorLen, field->TxtLen, field->BackDec}) {
      writer.Put(value);
    }
  }
  for (uint32_t number = 1; number <= key_count_; ++number) {
    const DDFKEYSET* key_set = GetDDFKeySet(number);
    if (key_set == nullptr) continue;
    writer.Put(kTagKeySet);
    writer.Put(4);
    writer.Put(key_set->ulKeyNo);
    writer.Put(kTagKeyEntries);
    // This length is a count of entries, unlike the other items' byte lengths; Next multiplies it
    // by 12.
    writer.Put(key_set->ulFieldNum);
    for (uint32_t i = 0; i < key_set->ulFieldNum; ++i) {
      // An entry naming no field keeps the start and length it was given.
      const DDFKEYSETINFO& entry = key_set->pKeyInfo[i];
      writer.Put(entry.ulFieldNo);
      writer.Put(entry.pField != nullptr ? entry.ulStorStart : entry.StartPos);
      writer.Put(entry.pField != nullptr ? entry.StorLen : entry.ContLen);
    }
  }
  return writer.size();
}

// Build, description and remark are not checked, so a loss in them does not make this false. A
// null text counts as fitting.
bool DDFFmt::TextsFitCodePage() const {
  const auto fits = [](const char16_t* text) {
    if (text == nullptr) return true;
    bool lost = false;
    platform::os::cp950::ToNarrow(std::u16string_view(text), &lost);
    return !lost;
  };
  if (!fits(RecID) || !fits(TabID)) return false;
  for (uint32_t number = 1; number <= field_count_; ++number) {
    const DDFFIELD* field = GetDDFField(number);
    if (field != nullptr && !fits(field->ColID)) return false;
  }
  return true;
}

// PackDDFFileFormat does not write this sign; the caller places it at the returned length, in the
// 8 bytes that CalculateDDFStrBufLen(true) adds.
void WriteEndSign(uint8_t* pBuf) {
  platform::os::StoreU32(reinterpret_cast<std::byte*>(pBuf), kTagEndSign);
  platform::os::StoreU32(reinterpret_cast<std::byte*>(pBuf + 4), 0);
}

bool DDFItemReader::Next(DDFStreamItem* item) {
  if (damaged_ || reader_.AtEnd()) return false;
  const size_t start = reader_.offset();
  const uint32_t tag = reader_.U32();
  const uint32_t length = reader_.U32();
  // The product is taken in 64 bits: 357913942 entries need 4294967304 bytes, which in 32 bits
  // would wrap to 8 and pass the check below.
  const uint64_t size = tag == kTagKeyEntries ? 12ull * length : length;
  if (!reader_.ok() || size > reader_.remaining()) {
    // Going back to the item's start keeps offset() just past the last good item.
    reader_.Seek(start);
    damaged_ = true;
    return false;
  }
  *item = {tag, length, reader_.Bytes(static_cast<size_t>(size))};
  return true;
}

std::u16string DDFStreamText(std::span<const std::byte> value) {
  const auto* bytes = reinterpret_cast<const char*>(value.data());
  size_t length = 0;
  while (length < value.size() && bytes[length] != 0) ++length;
  // The cut follows the conversion because the limit counts UTF-16 units, not code page bytes.
  return CutToStreamLimit(platform::os::cp950::ToWide(std::string_view(bytes, length)));
}

std::u16string CutToStreamLimit(std::u16string text) {
  if (text.size() > kStreamTextLimit) {
    size_t cut = kStreamTextLimit;
    if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;  // whole pairs only
    text.resize(cut);
  }
  return text;
}

void ApplyDDFVersion(DDFFmt* ddf, std::span<const std::byte> value) {
  ByteReader number(value);
  const uint32_t version = number.U32();
  ddf->SetVersion(number.ok() ? version : 0);
}

void ApplyDDFAttributes(DDFFmt* ddf, uint32_t field, std::span<const std::byte> value) {
  // A 12-byte value, for example, sets mode type, ActLen and StorLen and leaves TxtLen and BackDec
  // at 0.
  std::byte padded[20] = {};
  std::memcpy(padded, value.data(), value.size() < 20 ? value.size() : 20);
  ByteReader words(padded, sizeof padded);
  uint32_t a[5];
  for (uint32_t& word : a) word = words.U32();
  ddf->SetFieldAttribute(field, a[0], a[1], a[2], a[3], a[4]);
}

void SettleDDFField(DDFFmt* ddf, uint32_t field) {
  const DDFFIELD* current = ddf->GetDDFField(field);
  if (current == nullptr) return;
  if (current->ColID == nullptr) ddf->SetFieldColID(field, u"");
  // Start positions count from 1, so 0 marks a field whose attributes were never set.
  if (current->StartPos == 0) ddf->SetFieldAttribute(field, 0, 0, 0, 0, 0);
}

void ApplyDDFKeyEntries(DDFFmt* ddf, uint32_t key_set, const DDFStreamItem& item) {
  ddf->SetKeyColNum(key_set, item.length);
  // Next has already matched the count to the bytes present, so these reads cannot run short.
  ByteReader entries(item.value);
  for (uint32_t i = 1; i <= item.length; ++i) {
    const uint32_t field = entries.U32();
    uint32_t start = entries.U32();
    uint32_t length = entries.U32();
    // The field's own place replaces what is passed; a field of no length would otherwise
    // give a 0 that SetKeyInfo refuses.
    if (ddf->GetDDFField(field) != nullptr) start = length = 1;
    ddf->SetKeyInfo(key_set, i, field, start, length);
  }
}

// The kept items only point into the stream's bytes, so those must stay alive until this call.
void PendingKeyEntries::ApplyTo(DDFFmt* ddf) {
  for (const auto& [key_set, item] : entries_) ApplyDDFKeyEntries(ddf, key_set, item);
  entries_.clear();
}

DDFStreamResult ReadDDFStream(std::span<const std::byte> image, QzMem* pool, DDFStreamSink* sink,
                              size_t* end) {
  DDFItemReader items(image);
  DDFStreamItem item;
  DDFFmt* ddf = nullptr;
  uint32_t field = 0;
  uint32_t key_set = 0;
  const auto settle = [&] {
    if (ddf != nullptr) SettleDDFField(ddf, field);
  };
  PendingKeyEntries key_entries;
  const auto finish = [&] {
    if (ddf == nullptr) return;
    // The order matters: the last field needs its place before entries copy it, and sorting needs
    // the entries filled in.
    settle();
    key_entries.ApplyTo(ddf);
    ddf->SortKeyInfoArray();
    sink->OnFinished(ddf);
  };
  const auto set_text = [&](bool (DDFFmt::*setter)(const char16_t*)) {
    (ddf->*setter)(DDFStreamText(item.value).c_str());
  };
  DDFStreamResult result = DDFStreamResult::kNoEndSign;
  while (items.Next(&item)) {
    if (item.tag == kTagEndSign) {
      finish();
      result = DDFStreamResult::kEndSign;
      break;
    }
    if (item.tag == kTagClassID) {
      // Must run before ddf is replaced, since the pending entries and the current field number
      // belong to the old definition.
      finish();
      ddf = new DDFFmt(pool);
      field = 0;
      key_set = 0;
      ddf->SetRecID(DDFStreamText(item.value).c_str());
      if (!sink->OnDefinition(ddf)) {
        result = DDFStreamResult::kDamaged;
        break;
      }
      continue;
    }
    if (ddf == nullptr) continue;  // items before the first class ID have nothing to apply to
    switch (item.tag) {
      case kTagTableID: set_text(&DDFFmt::SetTabID); break;
      case kTagBuild: set_text(&DDFFmt::SetBuild); break;
      case kTagDescription: set_text(&DDFFmt::SetDescription); break;
      case kTagRemark: set_text(&DDFFmt::SetRemark); break;
      case kTagVersion: ApplyDDFVersion(ddf, item.value); break;
      case kTagFieldDescription: {
        // A description before the current field's column ID replaces its description.
        const DDFFIELD* current = ddf->GetDDFField(field);
        // A description opens a new field once the current one has a name, or when there is none
        // yet. Tags 7, 9, 7, 9 give two fields; 7, 7, 9 give one, with the second description.
        if (current == nullptr || current->ColID != nullptr) {
          settle();
          field = ddf->CreateField();
        }
        ddf->SetDataDesp(field, reinterpret_cast<const uint8_t*>(item.value.data()),
                         static_cast<uint32_t>(item.value.size()));
        break;
      }
      case kTagColumnID: ddf->SetFieldColID(field, DDFStreamText(item.value).c_str()); break;
      case kTagFieldAttributes: ApplyDDFAttributes(ddf, field, item.value); break;
      case kTagKeySet:
        settle();
        // The number stored in the item is ignored; key sets are numbered in order of arrival.
        key_set = ddf->CreateKeySet();
        break;
      case kTagKeyEntries:
        settle();
        key_entries.Add(key_set, item);
        break;
      default:
        ddf->AddReservBuf(item.tag, reinterpret_cast<const uint8_t*>(item.value.data()),
                          static_cast<uint32_t>(item.value.size()));
        break;
    }
  }
  // The definition gets its entries but is neither settled nor sorted, and the sink gets no
  // OnFinished. After an end sign nothing is left to apply.
  if (result != DDFStreamResult::kEndSign && ddf != nullptr)
    key_entries.ApplyTo(ddf);  // unfinished
  // A damaged item ends the loop just as the end of the image does, so only this test separates
  // the two.
  if (items.damaged()) result = DDFStreamResult::kDamaged;
  if (end != nullptr) *end = items.offset();
  return result;
}

}  // namespace merovane
