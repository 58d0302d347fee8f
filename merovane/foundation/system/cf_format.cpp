// Display and stored forms of number and date texts, and the byte scrambler.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/system/cf_text.h"

namespace merovane {
namespace {

constexpr uint8_t kScrambleFactor = 7;  // each byte moves by this multiple of the key byte

// Form 0: "-1234567.25" to "-1,234,567.25". The sign is written first wherever the text had
// it; the digits before the point are grouped by three.
bool WithThousands(std::string_view text, char* buffer, int size) {
  const size_t point = std::min(text.rfind('.'), text.size());
  const bool negative = text.find('-') != std::string_view::npos;
  std::string front;
  for (const char c : text.substr(0, point)) {
    if (c != '-') front.push_back(c);
  }
  const size_t groups = front.size() > 3 ? (front.size() - 1) / 3 : 0;
  const size_t length = text.size() + groups;  // the sign, if any, is part of the text
  if (size <= 0 || static_cast<size_t>(size) <= length) return false;
  std::string out;
  out.reserve(length);
  if (negative) out.push_back('-');
  for (size_t i = 0; i < front.size(); ++i) {
    if (i > 0 && (front.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(front[i]);
  }
  for (const char c : text.substr(point)) {
    if (c != '-') out.push_back(c);
  }
  std::copy_n(out.c_str(), out.size() + 1, buffer);
  return true;
}

// Forms 1 and 2: keep only the characters `keep` allows.
template <typename Keep>
bool Filtered(const char* text, char* buffer, int size, Keep keep) {
  if (!cfStrcpy(text, buffer, size)) return false;
  char* end =
      std::remove_if(buffer, buffer + std::strlen(buffer), [&](char c) { return !keep(c); });
  *end = '\0';
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Moves every byte after the first by a multiple of the first, forward (1) or back (-1).
bool Scramble(void* data, uint32_t size, int direction) {
  if (data == nullptr || size == 0) return false;
  auto* bytes = static_cast<uint8_t*>(data);
  const int step = direction * bytes[0] * kScrambleFactor;
  for (uint32_t i = 1; i < size; ++i) bytes[i] = static_cast<uint8_t>(bytes[i] + step);
  return true;
}

}  // namespace

bool cfFormatStr(const char* pData, char* pBuf, int iBufSize, uint8_t byType) {
  if (pData == nullptr || pBuf == nullptr || iBufSize <= 0) return false;
  const std::string_view text(pData);
  switch (byType) {
    case 0: return WithThousands(text, pBuf, iBufSize);
    case 1:
      return Filtered(pData, pBuf, iBufSize,
                      [](char c) { return IsDigit(c) || c == '-' || c == '.'; });
    case 2: return Filtered(pData, pBuf, iBufSize, IsDigit) && std::strlen(pBuf) == 8;
    case 3: {
      // "YYYY/MM/DD" and its terminator.
      if (text.size() != 8 || iBufSize < 11) return false;
      const std::string shown = std::string(text.substr(0, 4)) + '/' +
                                std::string(text.substr(4, 2)) + '/' +
                                std::string(text.substr(6, 2));
      std::copy_n(shown.c_str(), shown.size() + 1, pBuf);
      return true;
    }
    case 4:
      if (iBufSize <= 2) return false;
      pBuf[0] = '$';
      pBuf[1] = ' ';
      pBuf[2] = '\0';
      return WithThousands(text, pBuf + 2, iBufSize - 2);
    default: return false;
  }
}

bool cfEnCodeBuf(void* pData, uint32_t ulDataSize) { return Scramble(pData, ulDataSize, 1); }

bool cfDeCodeBuf(void* pData, uint32_t ulDataSize) { return Scramble(pData, ulDataSize, -1); }

}  // namespace merovane
