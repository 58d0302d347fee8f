// The number and date codecs of definitions: packed numbers, BCDA numbers, empty numbers and
// date normalisation, over the UTF-16 texts of the virtual record.
#include <cstring>

#include "platform/os/calendar.h"
#include "storage/definition/ddf_fmt.h"

namespace merovane {
namespace {

uint8_t Digit(char16_t c) { return c >= u'0' && c <= u'9' ? static_cast<uint8_t>(c - u'0') : 0; }

// The n-th (0-based) of the f + d digits of a number text; a text that ends early reads 0.
class NumberDigits {
 public:
  NumberDigits(const char16_t* text, uint32_t front) : text_(text), front_(front) {}
  uint8_t operator[](uint32_t n) {
    // Sign at 0, front digits from 1, the point after them, then the decimals.
    const uint32_t at = n < front_ ? n + 1 : n + 2;
    while (length_ <= at && text_[length_] != 0) ++length_;
    return at < length_ ? Digit(text_[at]) : 0;
  }

 private:
  const char16_t* text_;
  uint32_t front_;
  uint32_t length_ = 0;
};

}  // namespace

uint8_t DDFFmt::PackNumByte(uint8_t byLeft, uint8_t byRight) {
  return static_cast<uint8_t>((byLeft & 0x0F) << 4 | (byRight & 0x0F));
}

void DDFFmt::UnPackNumByte(uint8_t byNum, uint8_t* pbyHigh, uint8_t* pbyLow) {
  if (pbyHigh != nullptr) *pbyHigh = byNum >> 4;
  if (pbyLow != nullptr) *pbyLow = byNum & 0x0F;
}

bool DDFFmt::NumToBit(const char16_t* pNum, uint32_t ulFront, uint32_t ulDec, uint8_t* pRtnBuf,
                      uint32_t* pulRtnLen) {
  if (pNum == nullptr || pRtnBuf == nullptr) return false;
  const bool positive = pNum[0] == u'+' || pNum[0] == u'0';
  pRtnBuf[0] = PackNumByte(positive ? 1 : 0, static_cast<uint8_t>(ulDec));
  const uint32_t digits = ulFront + ulDec;
  const uint32_t bytes = (digits + 1) / 2;
  NumberDigits number(pNum, ulFront);
  // With an odd count a 0 nibble comes first: nibble k of the bytes is digit k - pad.
  const uint32_t pad = digits % 2;
  for (uint32_t i = 0; i < bytes; ++i) {
    const uint32_t high = 2 * i;
    const uint8_t left = high < pad ? 0 : number[high - pad];
    const uint8_t right = number[high + 1 - pad];
    pRtnBuf[1 + i] = PackNumByte(left, right);
  }
  if (pulRtnLen != nullptr) *pulRtnLen = bytes + 1;
  return true;
}

bool DDFFmt::BitToNum(const uint8_t* pBit, uint32_t ulLen, char16_t* pRtnNum, uint32_t ulFront,
                      uint32_t ulDec) {
  if (pBit == nullptr || pRtnNum == nullptr || ulLen < 2) return false;
  const uint32_t digits = ulFront + ulDec;
  const uint32_t places = ulDec > 0 ? digits + 2 : ulFront + 1;
  for (uint32_t i = 0; i < places; ++i) pRtnNum[i] = u'0';
  pRtnNum[0] = pBit[0] >> 4 == 1 ? u'+' : u'-';
  if (ulDec > 0) pRtnNum[ulFront + 1] = u'.';
  const uint32_t pad = digits % 2;
  const uint32_t nibbles = 2 * (ulLen - 1);  // what the packed bytes hold
  for (uint32_t n = 0; n < digits && n + pad < nibbles; ++n) {
    const uint8_t byte = pBit[1 + (n + pad) / 2];
    const uint8_t digit = (n + pad) % 2 == 0 ? byte >> 4 : byte & 0x0F;
    const uint32_t at = n < ulFront ? n + 1 : n + 2;
    pRtnNum[at] = static_cast<char16_t>(u'0' + (digit > 9 ? 0 : digit));
  }
  return true;
}

void DDFFmt::PackDefNum(char16_t* pBuf, uint32_t ulFront, uint32_t ulDec, bool bPositive) {
  if (pBuf == nullptr) return;
  const uint32_t places = ulDec > 0 ? ulFront + ulDec + 2 : ulFront + 1;
  for (uint32_t i = 0; i < places; ++i) pBuf[i] = u'0';
  if (ulDec > 0) pBuf[ulFront + 1] = u'.';
  pBuf[0] = bPositive ? u'+' : u'-';
}

bool DDFFmt::BCDAToNum(const uint8_t* pBCDA, uint32_t ulFront, uint32_t ulDec, char16_t* pNum) {
  if (pBCDA == nullptr || pNum == nullptr) return false;
  // The text takes the form of every number text: the pad nibble of an odd count is left
  // out, and the point follows the f front digits only when there are decimals.
  const uint32_t digits = ulFront + ulDec;
  const uint32_t pad = digits % 2;
  uint32_t at = 0;
  pNum[at++] = pBCDA[0] >> 4 == 1 ? u'-' : u'+';
  for (uint32_t n = 0; n < digits; ++n) {
    if (n == ulFront) pNum[at++] = u'.';
    const uint8_t byte = pBCDA[1 + (n + pad) / 2];
    const uint8_t digit = (n + pad) % 2 == 0 ? byte >> 4 : byte & 0x0F;
    pNum[at++] = static_cast<char16_t>(u'0' + (digit > 9 ? 0 : digit));
  }
  return true;
}

bool DDFFmt::BCDAToBCD(uint8_t* pBCDA, uint32_t ulFront, uint32_t ulDec, uint8_t* pRtnBuf) {
  if (pBCDA == nullptr || pRtnBuf == nullptr) return false;
  // Sign nibble 2: positive, digit bytes raised by 0x11; any other: negative, complemented.
  const uint8_t sign = pBCDA[0] >> 4;
  const bool positive = sign == 2;
  const uint32_t bytes = (ulFront + ulDec + 1) / 2;
  for (uint32_t i = 1; i <= bytes; ++i) {
    pBCDA[i] = positive ? static_cast<uint8_t>(pBCDA[i] - 0x11) : pBCDA[i] ^ 0xFF;
  }
  // The header of the packed form: 1 for a positive number, 0 for a negative one.
  pRtnBuf[0] = PackNumByte(positive ? 1 : 0, static_cast<uint8_t>(ulDec));
  std::memcpy(pRtnBuf + 1, pBCDA + 1, bytes);
  return true;
}

bool DDFFmt::NumToBCDA(const char16_t* pNum, uint32_t ulLen, uint8_t* pRtnBuf) { return false; }
bool DDFFmt::BCDToBCDA(const uint8_t* pBCD, uint32_t ulLen, uint8_t* pRtnBuf) { return false; }

bool DDFFmt::ChkCopyDateFmt(const char16_t* pDate, uint32_t ulTxtLen, uint32_t ulBackDec,
                            char16_t* pRtnDate) {
  if (pDate == nullptr || pRtnDate == nullptr || ulTxtLen == 0) return false;
  // The text has its date (with TxtLen 8) and the time digits after it from the eleventh
  // character, and nothing more need follow: a date in a record is not terminated. Reads stop
  // there, or at an earlier terminator: a short text reads as blanks.
  const bool timed = ulBackDec == 4 || ulBackDec == 6 || ulBackDec == 8 || ulBackDec == 9;
  const uint32_t extent = ulTxtLen != 8 ? 0 : timed ? 10 + ulBackDec : 8;
  uint32_t length = 0;
  while (length < extent && pDate[length] != 0) ++length;
  const auto at = [&](uint32_t i) { return i < length ? pDate[i] : u' '; };
  const auto begins = [&](const char16_t* prefix) {
    for (uint32_t i = 0; i < 4; ++i) {
      if (at(i) != prefix[i]) return false;
    }
    return true;
  };
  enum { kCopy, kLow, kHigh } bound = kLow;
  uint32_t time_at = 0;
  if (ulTxtLen == 8) {
    time_at = 10;
    if ((pDate[0] & 0xFF) >= 0xF8) {
      bound = kHigh;
    } else if ((pDate[0] & 0xFF) == 0 || begins(u"1900") || begins(u"0000") || begins(u"    ")) {
      bound = kLow;
    } else {
      bound = kCopy;
    }
    const char16_t* fixed = bound == kHigh ? u"99991231" : u"19000101";
    if (bound != kCopy) {
      std::memcpy(pRtnDate, fixed, 8 * sizeof(char16_t));
    } else {
      for (uint32_t i = 0; i < 4; ++i) pRtnDate[i] = at(i);
      if (at(4) == u'0' && at(5) == u'0') {
        std::memcpy(pRtnDate + 4, u"0101", 4 * sizeof(char16_t));
      } else {
        pRtnDate[4] = at(4);
        pRtnDate[5] = at(5);
        const bool no_day = at(6) == u'0' && at(7) == u'0';
        pRtnDate[6] = no_day ? u'0' : at(6);
        pRtnDate[7] = no_day ? u'1' : at(7);
      }
    }
  }
  const char16_t* high = nullptr;
  switch (ulBackDec) {
    case 4: high = u"2359"; break;
    case 6: high = u"235959"; break;
    case 8: high = u"23595999"; break;
    case 9: high = u"235959999"; break;
    default: return true;
  }
  for (uint32_t i = 0; i < ulBackDec; ++i) {
    pRtnDate[time_at + i] = bound == kHigh ? high[i] : bound == kLow ? u'0' : at(time_at + i);
  }
  return true;
}

bool DDFFmt::IsValidDate(const char16_t* pDate, uint32_t ulLen) {
  if (pDate == nullptr || ulLen <= 8) return false;
  int32_t parts[3] = {};
  const uint32_t widths[3] = {4, 2, 2};
  uint32_t at = 0;
  for (int part = 0; part < 3; ++part) {
    for (uint32_t i = 0; i < widths[part]; ++i, ++at) {
      if (pDate[at] < u'0' || pDate[at] > u'9') return false;
      parts[part] = parts[part] * 10 + (pDate[at] - u'0');
    }
  }
  return parts[0] >= 1900 && parts[0] <= 9999 &&
         platform::os::IsValidDate(parts[0], parts[1], parts[2]);
}

}  // namespace merovane
