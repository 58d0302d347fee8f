// Length prefixes and the texts of packets, in UTF-16 little-endian or code page 950.
#include "storage/definition/packet_text.h"

#include "platform/os/codepage.h"
#include "storage/definition/ddf_fmt.h"

namespace merovane {

uint32_t ReadByteLen(platform::os::ByteReader* in) {
  const uint32_t length = in->U8();
  return length == 0xFF ? in->U16() : length;
}

std::u16string PacketBytesToText(std::span<const std::byte> bytes, bool wide) {
  if (!wide) {
    return platform::os::cp950::ToWide(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(platform::os::LoadU16(bytes.data() + i)));
  }
  return text;
}

std::string PacketTextBytes(std::u16string_view text, bool wide, bool* lost) {
  if (lost != nullptr) *lost = false;
  if (!wide) return platform::os::cp950::ToNarrow(text, lost);
  std::string bytes(2 * text.size(), '\0');
  auto* out = reinterpret_cast<std::byte*>(bytes.data());
  for (size_t i = 0; i < text.size(); ++i) platform::os::StoreU16(out + 2 * i, text[i]);
  return bytes;
}

uint32_t DDFFmt::PackByteLen(uint8_t* pBuf, uint16_t usLen) {
  if (usLen < 255) {
    pBuf[0] = static_cast<uint8_t>(usLen);
    return 1;
  }
  pBuf[0] = 0xFF;
  platform::os::StoreU16(reinterpret_cast<std::byte*>(pBuf + 1), usLen);
  return 3;
}

uint32_t DDFFmt::GetByteLen(const uint8_t* pBuf, uint32_t* pulLen) {
  if (pBuf[0] != 0xFF) {
    *pulLen = pBuf[0];
    return 1;
  }
  *pulLen = platform::os::LoadU16(reinterpret_cast<const std::byte*>(pBuf + 1));
  return 3;
}

uint32_t DDFFmt::GetCharLen(const char16_t* pText, uint32_t ulLen) {
  if (pText == nullptr) return 0;
  while (ulLen > 0 && pText[ulLen - 1] == u' ') --ulLen;
  return ulLen;
}

bool DDFFmt::GetFieldLen(const char16_t* pText, uint32_t ulLen, uint32_t* pulLen, bool bIsUnicode) {
  if (pText == nullptr || pulLen == nullptr) return false;
  *pulLen = bIsUnicode ? 2 * ulLen
                       : static_cast<uint32_t>(
                             platform::os::cp950::NarrowLength(std::u16string_view(pText, ulLen)));
  return true;
}

bool DDFFmt::PackData(const char16_t* pText, uint32_t ulLen, uint8_t* pBuf, uint32_t ulBufSize,
                      uint32_t* pulLen, bool bIsUnicode) {
  if (pText == nullptr || pBuf == nullptr || pulLen == nullptr) return false;
  if (bIsUnicode) {
    if (2ull * ulLen > ulBufSize) return false;
    for (uint32_t i = 0; i < ulLen; ++i) {
      platform::os::StoreU16(reinterpret_cast<std::byte*>(pBuf + 2 * i), pText[i]);
    }
    *pulLen = 2 * ulLen;
    return true;
  }
  const size_t written = platform::os::cp950::ToNarrowInto(
      std::u16string_view(pText, ulLen), std::span<char>(reinterpret_cast<char*>(pBuf), ulBufSize));
  if (written == platform::os::cp950::kTooSmall) return false;
  *pulLen = static_cast<uint32_t>(written);
  return true;
}

bool DDFFmt::CopyData(const uint8_t* pData, uint32_t ulLen, char16_t* pBuf, uint32_t ulBufSize,
                      bool bIsUnicode) {
  if (pData == nullptr || pBuf == nullptr || ulBufSize == 0) return false;
  if (bIsUnicode) {
    const uint32_t units = ulLen / 2;
    if (units + 1 > ulBufSize) return false;
    for (uint32_t i = 0; i < units; ++i) {
      pBuf[i] = platform::os::LoadU16(reinterpret_cast<const std::byte*>(pData + 2 * i));
    }
    pBuf[units] = 0;
    return true;
  }
  const size_t units =
      platform::os::cp950::ToWideInto(std::string_view(reinterpret_cast<const char*>(pData), ulLen),
                                      std::span<char16_t>(pBuf, ulBufSize - 1));
  if (units == platform::os::cp950::kTooSmall) return false;
  pBuf[units] = 0;
  return true;
}

}  // namespace merovane
