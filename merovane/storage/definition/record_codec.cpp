// Record codecs: a virtual record to a field-value packet and back, record arrays, and keys.
//
// A field-value packet is a run of entries: a length prefix holding the field number, then a
// length prefix and the value bytes (a packed number's length byte reads as a one-byte
// prefix). Every read is checked against the packet, every write against its buffer.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/bytes.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/definition/packet_text.h"

namespace merovane {
namespace {

using platform::os::ByteReader;

void PutPrefix(std::vector<uint8_t>* out, uint32_t value) {
  uint8_t prefix[3];
  const uint32_t used = DDFFmt::PackByteLen(prefix, static_cast<uint16_t>(value));
  out->insert(out->end(), prefix, prefix + used);
}

// The places a field takes in the virtual record.
uint32_t Width(const DDFFIELD& field) {
  return IsNumericMode(field.ModeType) ? field.ActLen : field.StorLen;
}

// A packed number's length is one byte, and FF would read as the start of a long prefix, so a
// packet carries at most 253 digit bytes. A number field of more digits (only a damaged or
// hostile definition has one; its digit counts may even wrap past 32 bits) has no value form:
// it gets no entry and no value, and stays blank.
bool HasNumberForm(const DDFFIELD& field) {
  return uint64_t{field.TxtLen} + field.BackDec <= 2 * 253;
}

std::vector<uint8_t> Encode(std::u16string_view text, bool wide) {
  const std::string bytes = PacketTextBytes(text, wide);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The empty value of a field, `width` places at `out`.
void EmptyValue(const DDFFIELD& field, char16_t* out, uint32_t width) {
  std::u16string value(width, u' ');
  if (IsNumericMode(field.ModeType) && HasNumberForm(field)) {
    std::u16string number(field.TxtLen + field.BackDec + 2, u'0');
    DDFFmt::PackDefNum(number.data(), field.TxtLen, field.BackDec, true);
    value.replace(0, std::min<size_t>(width, number.size()), number, 0, width);
  } else if (field.ModeType == kModeDate) {
    const std::u16string_view date = u"19000101";
    const std::u16string_view time = u"000000000";
    value.replace(0, std::min<size_t>({width, field.TxtLen, 8}), date.substr(0, field.TxtLen));
    if (field.BackDec > 0 && width > 8) {
      const size_t count = std::min<size_t>({field.BackDec, 9, width - 8});
      value.replace(8, count, time.substr(0, count));
    }
  }
  std::copy_n(value.begin(), width, out);
}

// Writes a decoded value into the field's places; values longer than the places are cut.
void PlaceValue(const DDFFIELD& field, std::span<const std::byte> bytes, bool wide,
                char16_t* place) {
  const uint32_t width = Width(field);
  const uint32_t mode = field.ModeType;
  if (IsNumericMode(mode)) {
    if (!HasNumberForm(field)) return;
    std::u16string number(field.TxtLen + field.BackDec + 2, u'0');
    std::fill_n(place, width, u'0');
    if (DDFFmt::BitToNum(reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<uint32_t>(bytes.size()), number.data(), field.TxtLen,
                         field.BackDec)) {
      std::copy_n(number.begin(), std::min<size_t>(width, number.size()), place);
    }
    return;
  }
  if (mode == kModeBinary) {
    std::fill_n(place, width, u'\0');
    const size_t count = std::min<size_t>(bytes.size(), 2 * size_t{width});
    for (size_t i = 0; i < count; ++i) {
      const auto byte = static_cast<char16_t>(bytes[i]);
      place[i / 2] = static_cast<char16_t>(i % 2 == 0 ? byte : place[i / 2] | byte << 8);
    }
    return;
  }
  std::u16string text = PacketBytesToText(bytes, wide);
  if (mode == kModeDate) {
    EmptyValue(field, place, width);
    if (text.compare(0, 8, u"00000000") == 0) text.replace(0, 8, u"19000101");
  } else {
    std::fill_n(place, width, u' ');
  }
  std::copy_n(text.begin(), std::min<size_t>(width, text.size()), place);
}

}  // namespace

bool DDFFmt::InitRecBuf(char16_t* pBuf, uint32_t ulSize) const {
  if (pBuf == nullptr || ulSize < RecSize) return false;
  std::fill_n(pBuf, ulSize, u' ');
  for (uint32_t number = 1; number <= field_count_; ++number) {
    const DDFFIELD* field = GetDDFField(number);
    if (field == nullptr || field->StartPos == 0 || field->StartPos - 1 + Width(*field) > ulSize) {
      continue;
    }
    EmptyValue(*field, pBuf + field->StartPos - 1, Width(*field));
  }
  return true;
}

bool DDFFmt::InitKeyBuf(uint32_t ulKeyNo, char16_t* pBuf, uint32_t ulSize) const {
  const DDFKEYSET* key_set = GetDDFKeySet(ulKeyNo);
  if (pBuf == nullptr || key_set == nullptr || ulSize < key_set->ulKeyLen) return false;
  std::fill_n(pBuf, ulSize, u' ');
  for (uint32_t i = 0; i < key_set->ulFieldNum; ++i) {
    const DDFKEYSETINFO& entry = key_set->pKeyInfo[i];
    if (entry.pField == nullptr || uint64_t{entry.ulKeyOffset} + entry.ContLen > ulSize) continue;
    EmptyValue(*entry.pField, pBuf + entry.ulKeyOffset, entry.ContLen);
  }
  return true;
}

uint32_t DDFFmt::PackRecField(const char16_t* pRec, uint8_t** ppPacket, bool bIsUnicode,
                              uint32_t ulReserveSize) const {
  if (pRec == nullptr || ppPacket == nullptr) return 0;
  std::vector<uint8_t> out(ulReserveSize, 0);
  uint32_t found = 0;
  for (uint32_t number = 1; number <= field_count_; ++number) {
    const DDFFIELD* field = GetDDFField(number);
    if (field == nullptr) continue;
    // Every field found counts, also one without a value form, so that the numbers written
    // stay the fields' own.
    ++found;
    if (field->StartPos == 0) continue;
    const char16_t* place = pRec + field->StartPos - 1;
    const uint32_t mode = field->ModeType;
    std::vector<uint8_t> value;
    if (IsNumericMode(mode) && !HasNumberForm(*field)) {
      continue;
    } else if (IsNumericMode(mode)) {
      std::u16string text(place, Width(*field));
      value.resize((field->TxtLen + field->BackDec + 1) / 2 + 1);
      uint32_t length = 0;
      NumToBit(text.c_str(), field->TxtLen, field->BackDec, value.data(), &length);
      value.resize(length);
    } else if (mode == kModeText) {
      value = Encode(std::u16string_view(place, GetCharLen(place, field->StorLen)), bIsUnicode);
    } else if (mode == kModeDate || mode == kModePeriod) {
      std::u16string text(place, field->StorLen);
      if (mode == kModeDate && text.compare(0, 8, u"19000101") == 0) {
        text.replace(0, 8, u"00000000");
      }
      value = Encode(text, bIsUnicode);
    } else if (mode == kModeBinary) {
      for (uint32_t i = 0; i < field->ActLen && i / 2 < field->StorLen; ++i) {
        value.push_back(static_cast<uint8_t>(i % 2 == 0 ? place[i / 2] : place[i / 2] >> 8));
      }
    } else {
      continue;  // a type without a value form has no entry
    }
    if (value.size() > UINT16_MAX) value.resize(UINT16_MAX - 1);
    PutPrefix(&out, found);
    if (IsNumericMode(mode)) {
      out.push_back(static_cast<uint8_t>(value.size()));
    } else {
      PutPrefix(&out, static_cast<uint32_t>(value.size()));
    }
    out.insert(out.end(), value.begin(), value.end());
  }
  auto* packet = static_cast<uint8_t*>(pool_->QzAlloc(static_cast<int32_t>(out.size())));
  if (packet == nullptr) return 0;
  std::copy(out.begin(), out.end(), packet);
  *ppPacket = packet;
  return static_cast<uint32_t>(out.size());
}

void DDFFmt::FreePackRecField(uint8_t* pPacket, uint32_t ulSize) const {
  if (pPacket != nullptr) pool_->QzFree(pPacket, static_cast<int32_t>(ulSize));
}

bool DDFFmt::UnStrRec(const uint8_t* pPacket, uint32_t ulLen, char16_t* pRec, uint32_t ulSize,
                      bool bIsUnicode, const char16_t* pBaseRec) const {
  if (pPacket == nullptr || ulLen == 0 || pRec == nullptr || ulSize < RecSize) return false;
  if (pBaseRec == nullptr) InitRecBuf(pRec, ulSize);
  ByteReader in(pPacket, ulLen);
  uint32_t read = 0;
  while (!in.AtEnd()) {
    const uint32_t number = ReadByteLen(&in);
    const uint32_t length = ReadByteLen(&in);
    const std::span<const std::byte> value = in.Bytes(length);
    if (!in.ok()) break;
    ++read;
    const DDFFIELD* field = GetDDFField(number);
    if (field == nullptr || field->StartPos == 0 || field->StartPos - 1 + Width(*field) > ulSize) {
      continue;
    }
    PlaceValue(*field, value, bIsUnicode, pRec + field->StartPos - 1);
  }
  return read > 0;
}

DDFUNREC* DDFFmt::Alloc_RecAry(uint32_t ulSlots) const {
  if (ulSlots == 0 || ulSlots > INT32_MAX / sizeof(DDFUNREC)) return nullptr;
  return static_cast<DDFUNREC*>(pool_->QzAlloc(static_cast<int32_t>(ulSlots * sizeof(DDFUNREC))));
}

bool DDFFmt::Free_RecAry(DDFUNREC* pAry, uint32_t ulSlots) const {
  if (pAry == nullptr) return false;
  for (uint32_t i = 0; i < ulSlots; ++i) {
    if (pAry[i].pData != nullptr) pool_->QzFree(pAry[i].pData, pAry[i].usLen);
  }
  pool_->QzFree(pAry, static_cast<int32_t>(ulSlots * sizeof(DDFUNREC)));
  return true;
}

bool DDFFmt::UnStrRec_To_RecAry(const uint8_t* pPacket, uint32_t ulLen, uint32_t ulSlots,
                                DDFUNREC** ppAry) const {
  if (ppAry == nullptr) return false;
  *ppAry = nullptr;
  if (pPacket == nullptr || ulLen == 0) return false;
  DDFUNREC* ary = Alloc_RecAry(ulSlots);
  if (ary == nullptr) return false;
  ByteReader in(pPacket, ulLen);
  uint32_t stored = 0;
  while (!in.AtEnd()) {
    const uint32_t number = ReadByteLen(&in);
    const uint32_t length = ReadByteLen(&in);
    const std::span<const std::byte> value = in.Bytes(length);
    if (!in.ok()) break;
    if (number == 0 || number > ulSlots || length == 0) continue;
    DDFUNREC& slot = ary[number - 1];
    if (slot.pData != nullptr) pool_->QzFree(slot.pData, slot.usLen);
    slot.pData = static_cast<uint8_t*>(pool_->QzAlloc(static_cast<int32_t>(length)));
    slot.usLen = slot.pData == nullptr ? 0 : static_cast<uint16_t>(length);
    if (slot.pData == nullptr) continue;
    std::memcpy(slot.pData, value.data(), length);
    ++stored;
  }
  if (stored == 0) {
    Free_RecAry(ary, ulSlots);
    return false;
  }
  *ppAry = ary;
  return true;
}

bool DDFFmt::RecAry_To_UnStrRec(const DDFUNREC* pAry, uint32_t ulSlots, uint8_t** ppPacket,
                                uint32_t* pulLen, bool bIsUnicode) const {
  if (pAry == nullptr || ppPacket == nullptr || pulLen == nullptr) return false;
  std::vector<uint8_t> out;
  uint32_t written = 0;
  for (uint32_t number = 1; number <= field_count_ && number <= ulSlots; ++number) {
    const DDFFIELD* field = GetDDFField(number);
    const DDFUNREC& slot = pAry[number - 1];
    if (field == nullptr || slot.pData == nullptr) continue;
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(slot.pData),
                                           slot.usLen);
    const uint32_t mode = field->ModeType;
    std::vector<uint8_t> value;
    if (IsNumericMode(mode) && !HasNumberForm(*field)) {
      continue;
    } else if (IsNumericMode(mode)) {
      // Repacked with the field's own digits.
      std::u16string text(field->TxtLen + field->BackDec + 3, u'\0');
      if (!BitToNum(slot.pData, slot.usLen, text.data(), field->TxtLen, field->BackDec)) continue;
      value.resize((field->TxtLen + field->BackDec + 1) / 2 + 1);
      uint32_t length = 0;
      NumToBit(text.c_str(), field->TxtLen, field->BackDec, value.data(), &length);
      value.resize(length);
    } else if (mode == kModeText || mode == kModeDate) {
      std::u16string text = PacketBytesToText(bytes, bIsUnicode);
      if (text.size() > field->StorLen) text.resize(field->StorLen);
      text.resize(GetCharLen(text.data(), static_cast<uint32_t>(text.size())));
      value = Encode(text, bIsUnicode);
    } else {
      value.assign(slot.pData, slot.pData + slot.usLen);  // periods and raw bytes unchanged
    }
    PutPrefix(&out, number);
    if (IsNumericMode(mode)) {
      out.push_back(static_cast<uint8_t>(value.size()));
    } else {
      PutPrefix(&out, static_cast<uint32_t>(value.size()));
    }
    out.insert(out.end(), value.begin(), value.end());
    ++written;
  }
  if (written == 0) return false;
  auto* packet = static_cast<uint8_t*>(pool_->QzAlloc(static_cast<int32_t>(out.size())));
  if (packet == nullptr) return false;
  std::copy(out.begin(), out.end(), packet);
  *ppPacket = packet;
  *pulLen = static_cast<uint32_t>(out.size());
  return true;
}

bool DDFFmt::Pack_Key(uint32_t ulKeyNo, const char16_t* pRec, char16_t* pBuf,
                      uint32_t ulSize) const {
  const DDFKEYSET* key_set = GetDDFKeySet(ulKeyNo);
  if (key_set == nullptr || pRec == nullptr || pBuf == nullptr || ulSize < key_set->ulKeyLen + 1) {
    return false;
  }
  uint32_t at = 0;
  for (uint32_t i = 0; i < key_set->ulFieldNum; ++i) {
    const DDFKEYSETINFO& entry = key_set->pKeyInfo[i];
    // A part that names no field keeps the place its definition gave, which may be anything:
    // the sums are taken in 64 bits, so that a place near 2^32 cannot wrap into the record.
    if (entry.StartPos == 0 || uint64_t{entry.StartPos} - 1 + entry.ContLen > RecSize ||
        uint64_t{at} + entry.ContLen > key_set->ulKeyLen) {
      return false;
    }
    std::copy_n(pRec + entry.StartPos - 1, entry.ContLen, pBuf + at);
    at += entry.ContLen;
  }
  pBuf[at] = 0;
  return true;
}

int32_t DDFFmt::GetKeyFormFullRecord(const char16_t* pRec, uint32_t ulKeyNo, char16_t* pBuf,
                                     uint32_t ulBufBytes) const {
  const DDFKEYSET* key_set = GetDDFKeySet(ulKeyNo);
  if (key_set == nullptr || pBuf == nullptr || ulBufBytes < 2 * key_set->ulKeyLen) return 0;
  std::u16string key(key_set->ulKeyLen + 1, u'\0');
  if (!Pack_Key(ulKeyNo, pRec, key.data(), static_cast<uint32_t>(key.size()))) return 0;
  // The terminator goes in only when the buffer has room for it.
  const uint32_t units = std::min<uint32_t>(ulBufBytes / 2, key_set->ulKeyLen + 1);
  std::copy_n(key.begin(), units, pBuf);
  return 1;
}

bool DDFFmt::UnStrKey(uint32_t ulKeyNo, const uint8_t* pPacket, uint32_t ulLen, char16_t* pBuf,
                      uint32_t ulSize, bool bIsUnicode) const {
  if (GetDDFKeySet(ulKeyNo) == nullptr || pPacket == nullptr || ulLen == 0) return false;
  std::u16string record(RecSize, u' ');
  InitRecBuf(record.data(), RecSize);
  ByteReader in(pPacket, ulLen);
  while (!in.AtEnd()) {
    const uint32_t number = ReadByteLen(&in);
    const uint32_t length = ReadByteLen(&in);
    const bool highest = length == 0xFFFF;
    const std::span<const std::byte> value =
        highest ? std::span<const std::byte>() : in.Bytes(length);
    if (!in.ok()) return false;
    const DDFFIELD* field = GetDDFField(number);
    if (field == nullptr || field->StartPos == 0 || field->StartPos - 1 + Width(*field) > RecSize) {
      continue;
    }
    if (highest) {
      record[field->StartPos - 1] = u'\xFFFF';
    } else {
      PlaceValue(*field, value, bIsUnicode, record.data() + field->StartPos - 1);
    }
  }
  return Pack_Key(ulKeyNo, record.data(), pBuf, ulSize);
}

}  // namespace merovane
