// Class-ID packets: the class ID and table ID of one definition, found by class ID, for
// walking a manager's definitions without handing them out.
#include <algorithm>
#include <string>

#include "platform/os/bytes.h"
#include "storage/ddf_file/fmt.h"
#include "storage/definition/packet_text.h"

namespace merovane {
namespace {

// The bytes of a text in the packet's form; empty when code page 950 cannot hold it.
std::string PacketText(const char16_t* text, bool wide) {
  if (text == nullptr) return {};
  bool lost = false;
  std::string bytes = PacketTextBytes(text, wide, &lost);
  return lost ? std::string() : bytes;
}

// Appends prefix and bytes; false when the text is longer than a prefix holds.
bool PutPart(std::string* packet, const std::string& bytes) {
  if (bytes.size() > UINT16_MAX) return false;
  uint8_t prefix[3];
  const uint32_t used = FMT::PackByteLen(prefix, static_cast<uint16_t>(bytes.size()));
  packet->append(reinterpret_cast<const char*>(prefix), used);
  packet->append(bytes);
  return true;
}

}  // namespace

uint32_t FMT::PackByteLen(uint8_t* pBuf, uint16_t usLen) {
  return DDFFmt::PackByteLen(pBuf, usLen);
}

uint32_t FMT::GetByteLen(const uint8_t* pBuf, uint32_t* pulLen) {
  return DDFFmt::GetByteLen(pBuf, pulLen);
}

uint32_t FMT::PackOne(const DDFFmt* ddf, bool bIsUnicode, bool bTableIdWhenEmpty, uint8_t* pBuf,
                      uint32_t ulBufSize) const {
  std::string packet;
  if (!PutPart(&packet, PacketText(ddf->GetRecID(), bIsUnicode))) return 0;
  // The 8-bit next-packet leaves out an empty table ID; every other form writes a 0 prefix,
  // as it does for a table ID that code page 950 cannot hold.
  const bool no_table = ddf->GetTabID() == nullptr || ddf->GetTabID()[0] == 0;
  if ((bIsUnicode || bTableIdWhenEmpty || !no_table) &&
      !PutPart(&packet, PacketText(ddf->GetTabID(), bIsUnicode))) {
    return 0;
  }
  if (packet.size() > ulBufSize) return 0;
  std::copy(packet.begin(), packet.end(), pBuf);
  return static_cast<uint32_t>(packet.size());
}

uint32_t FMT::PackNextDDFClsID(const char16_t* pClsID, bool bIsUnicode, uint8_t* pBuf,
                               uint32_t ulBufSize) const {
  if (pClsID == nullptr || pBuf == nullptr || ulBufSize == 0 || tree_ == nullptr) return 0;
  std::u16string key(longest_key_ + 1, u'\0');
  DDFFmt* ddf = nullptr;
  const bool found = SearchTreeNext(tree_, pClsID, key.data(), &ddf);
  return found ? PackOne(ddf, bIsUnicode, false, pBuf, ulBufSize) : 0;
}

uint32_t FMT::PackPrevDDFClsID(const char16_t* pClsID, bool bIsUnicode, uint8_t* pBuf,
                               uint32_t ulBufSize) const {
  if (pClsID == nullptr || pBuf == nullptr || ulBufSize == 0 || tree_ == nullptr) return 0;
  std::u16string key(longest_key_ + 1, u'\0');
  DDFFmt* ddf = nullptr;
  const bool found = SearchTreePrev(tree_, pClsID, key.data(), &ddf);
  return found ? PackOne(ddf, bIsUnicode, true, pBuf, ulBufSize) : 0;
}

uint32_t FMT::PackReadDDFClsID(const char16_t* pClsID, bool bIsUnicode, uint8_t* pBuf,
                               uint32_t ulBufSize) const {
  if (pClsID == nullptr || pBuf == nullptr || ulBufSize == 0) return 0;
  const DDFFmt* ddf = Search_DDF(pClsID);
  return ddf == nullptr ? 0 : PackOne(ddf, bIsUnicode, true, pBuf, ulBufSize);
}

uint32_t FMT::PackAllDDFClsID(bool bIsUnicode, uint8_t* pBuf, uint32_t ulBufSize) const {
  if (pBuf == nullptr || ulBufSize < 4) return 0;
  platform::os::StoreU32(reinterpret_cast<std::byte*>(pBuf), count_);
  uint32_t length = 4;
  uint32_t walked = 0;
  for (const DDFFmt* ddf : Walk()) {
    const uint32_t used = PackOne(ddf, bIsUnicode, true, pBuf + length, ulBufSize - length);
    if (used == 0) return 0;
    length += used;
    ++walked;
  }
  return walked == count_ ? length : 0;
}

}  // namespace merovane
