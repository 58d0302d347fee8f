/*
 * Converts between UTF-16 and 8-bit text and supplies the wide-string helpers. Each conversion
 * turns its pointer and length into a view with TextOf, reduces the code page number to a Charset,
 * and leaves the measuring and converting to the platform layer. The dwFlag arguments are not
 * read. The helpers keep no state between calls except QzTstrtok, which remembers its place per
 * thread.
 */
#include "foundation/text/codepage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "platform/os/codepage.h"
#include "platform/os/utf.h"

namespace merovane {
namespace {

namespace cp950 = platform::os::cp950;

// kNone gives a length of 0, which callers already treat as failure.
enum class Charset { kBig5, kUtf8, kNone };

Charset CharsetOf(uint32_t code_page) {
  switch (code_page) {
    case kCodePage950:
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP: return Charset::kBig5;
    case CP_UTF8: return Charset::kUtf8;
    default: return Charset::kNone;
  }
}

// The text a pointer and a length name: -1 is a terminated text with its terminator. False for
// a missing text or a length below -1.
template <typename Char>
bool TextOf(const Char* text, int length, std::basic_string_view<Char>* out) {
  if (text == nullptr || length < -1) return false;
  // The first view finds the terminator and the second is one unit longer to include it: "ab" with
  // -1 becomes 3 units.
  if (length == -1) {
    *out = std::basic_string_view<Char>(text);
    *out = std::basic_string_view<Char>(text, out->size() + 1);
  } else {
    *out = std::basic_string_view<Char>(text, static_cast<size_t>(length));
  }
  return true;
}

// The 8-bit form's length, or 0 when the code page is not known.
size_t NarrowLength(std::u16string_view text, Charset charset) {
  switch (charset) {
    case Charset::kBig5: return cp950::NarrowLength(text);
    // UTF-8 is measured by converting the text and discarding the result, so a length query costs
    // a full conversion.
    case Charset::kUtf8: return platform::os::Utf16ToUtf8(text).size();
    case Charset::kNone: break;
  }
  return 0;
}

size_t WideLength(std::string_view text, Charset charset) {
  switch (charset) {
    case Charset::kBig5: return cp950::WideLength(text);
    case Charset::kUtf8: return platform::os::Utf8ToUtf16(text).size();
    case Charset::kNone: break;
  }
  return 0;
}

// A length beyond INT32_MAX becomes 0, the failure value, instead of wrapping to a negative
// number.
int ToInt(size_t length) {
  return length > static_cast<size_t>(INT32_MAX) ? 0 : static_cast<int>(length);
}

}  // namespace

int GetCLen(const char16_t* pTxt, int iTxtSize, uint32_t uiCodePage, uint32_t dwFlag) {
  std::u16string_view text;
  if (!TextOf(pTxt, iTxtSize, &text)) return 0;
  return ToInt(NarrowLength(text, CharsetOf(uiCodePage)));
}

int GetTLen(const char* pTxt, int iTxtSize, uint32_t uiCodePage, uint32_t dwFlag) {
  std::string_view text;
  if (!TextOf(pTxt, iTxtSize, &text)) return 0;
  return ToInt(WideLength(text, CharsetOf(uiCodePage)));
}

bool TCHAR_To_Char(LPMEM* plpMem, const char16_t* pText, int iTextLen, char** pBuf, int* piMemUsed,
                   uint32_t uiCodePage, uint32_t dwFlag) {
  if (pBuf == nullptr || piMemUsed == nullptr) return false;
  *pBuf = nullptr;
  *piMemUsed = 0;
  std::u16string_view text;
  if (!TextOf(pText, iTextLen, &text)) return false;
  const Charset charset = CharsetOf(uiCodePage);
  std::string utf8;  // UTF-8 is converted once, then copied.
  size_t size = 0;
  if (charset == Charset::kUtf8) {
    utf8 = platform::os::Utf16ToUtf8(text);
    size = utf8.size();
  } else {
    size = NarrowLength(text, charset);
  }
  const int length = ToInt(size);
  // Zero stands for an empty text, an unknown code page or a length too large for int. Past this
  // point the charset is kBig5 or kUtf8, which is why the last return can assume code page 950.
  if (length <= 0) return false;

  // With nothrow, running out of memory shows up as the null tested below and not as an exception.
  char* buffer = plpMem != nullptr
                     ? static_cast<char*>(MemAlloc(plpMem, static_cast<uint32_t>(length)))
                     : new (std::nothrow) char[static_cast<size_t>(length)]();
  if (buffer == nullptr) return false;
  *pBuf = buffer;
  *piMemUsed = length;
  if (charset == Charset::kUtf8) {
    std::copy(utf8.begin(), utf8.end(), buffer);
    return true;
  }
  // Succeeds only if the conversion fills exactly the size measured above.
  return cp950::ToNarrowInto(text, std::span<char>(buffer, size)) == size;
}

bool Char_To_TCHAR(const char* pTxt, int iTxtSize, char16_t* pBuf, int iBufSize,
                   uint32_t uiCodePage, uint32_t dwFlag) {
  // Comes before the pointer checks, so a zero length succeeds even with null pointers.
  if (iTxtSize == 0) return true;
  std::string_view text;
  if (!TextOf(pTxt, iTxtSize, &text) || pBuf == nullptr || iBufSize <= 0) return false;
  const std::span<char16_t> out(pBuf, static_cast<size_t>(iBufSize));
  switch (CharsetOf(uiCodePage)) {
    case Charset::kBig5: {
      const size_t written = cp950::ToWideInto(text, out);
      return written != cp950::kTooSmall && written > 0;
    }
    case Charset::kUtf8: {
      const std::u16string wide = platform::os::Utf8ToUtf16(text);
      // Tested before copying, so a buffer that is too small stays untouched. An exact fit is
      // accepted; no room is demanded for a terminator the text did not include.
      if (wide.empty() || wide.size() > out.size()) return false;
      std::copy(wide.begin(), wide.end(), pBuf);
      return true;
    }
    case Charset::kNone: break;
  }
  return false;
}

char16_t* QzTstrcpy(char16_t* pDst, const char16_t* pSrc) {
  const size_t length = std::char_traits<char16_t>::length(pSrc);
  // Copies the terminator too, and move allows the two strings to overlap.
  std::char_traits<char16_t>::move(pDst, pSrc, length + 1);
  return pDst;
}

char16_t* QzTstrcat(char16_t* pDst, const char16_t* pSrc) {
  QzTstrcpy(pDst + std::char_traits<char16_t>::length(pDst), pSrc);
  return pDst;
}

uint32_t QzTstrlen(const char16_t* pStr) {
  return static_cast<uint32_t>(std::char_traits<char16_t>::length(pStr));
}

char16_t* QzTstrtok(char16_t* pStr, const char16_t* pDelim) {
  // One position per thread: starting on a second string drops the place in the first.
  thread_local char16_t* next = nullptr;
  char16_t* at = pStr != nullptr ? pStr : next;
  if (at == nullptr) return nullptr;
  const std::u16string_view delimiters(pDelim);
  while (*at != 0 && delimiters.find(*at) != std::u16string_view::npos) ++at;
  // Only delimiters were left. Clearing the position makes further nullptr calls return nullptr at
  // once.
  if (*at == 0) {
    next = nullptr;
    return nullptr;
  }
  char16_t* token = at;
  while (*at != 0 && delimiters.find(*at) == std::u16string_view::npos) ++at;
  // The delimiter is overwritten to end the token. For "a,,b" split at ",", the first call returns
  // "a" and stops before the second comma; the next call skips that comma and returns "b".
  if (*at != 0) {
    *at = 0;
    next = at + 1;
  } else {
    next = nullptr;
  }
  return token;
}

void QzTmemcpy(char16_t* pDst, const char16_t* pSrc, int iCount) {
  // A negative count cast to size_t would become huge, so it is ignored here.
  if (iCount > 0) std::char_traits<char16_t>::move(pDst, pSrc, static_cast<size_t>(iCount));
}

void QzTmemset(char16_t* pDst, char16_t cFill, int iCount) {
  if (iCount > 0) std::char_traits<char16_t>::assign(pDst, static_cast<size_t>(iCount), cFill);
}

int QzTmemcmp(const char16_t* pA, const char16_t* pB, int iCount) {
  if (iCount <= 0) return 0;
  return std::char_traits<char16_t>::compare(pA, pB, static_cast<size_t>(iCount));
}

int QzTstrcmp(const char16_t* pA, const char16_t* pB, uint32_t uiCmpSize) {
  if (uiCmpSize == 0) {
    const int order = std::u16string_view(pA).compare(std::u16string_view(pB));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  }
  // uiCmpSize is at least 1 here, so uiCmpSize - 1 cannot wrap around.
  if (pA[0] != pB[0]) return static_cast<int>(pA[0]) - static_cast<int>(pB[0]);
  // The result need not follow code unit order: 0x0102 lies in memory as 02 01 and 0x0201 as 01
  // 02, so the smaller value compares as greater.
  return std::memcmp(pA + 1, pB + 1, (uiCmpSize - 1) * sizeof(char16_t));
}

}  // namespace merovane
