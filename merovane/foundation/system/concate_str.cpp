/*
 * Collects the text of all the parts in a std::string before the pool is touched, so one
 * allocation of the final size is enough. The caller's pointer changes only after the joined copy
 * is complete, which is why a failed allocation leaves the old string usable.
 */
#include "foundation/system/concate_str.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace merovane {

int16_t ConcateStr(LPMEM* lpMem, char** ppStr, const char* pFormat, ...) {
  if (lpMem == nullptr || ppStr == nullptr || pFormat == nullptr) return -2;
  // The parts are gathered in one pass over the arguments, then copied into the new block.
  std::string parts;
  va_list arguments;
  va_start(arguments, pFormat);
  for (const char* letter = pFormat; *letter != '\0'; ++letter) {
    switch (*letter) {
      case 'C':
      // A char passed through the ellipsis arrives as an int, so it has to be read as one.
      case 'c': parts.push_back(static_cast<char>(va_arg(arguments, int) & 0xFF)); break;
      case 'I':
      case 'i': {
        // The longest int text, -2147483648, takes 11 characters and a terminator.
        char number[20];
        const int length = std::snprintf(number, sizeof number, "%d", va_arg(arguments, int));
        parts.append(number, static_cast<size_t>(length));
        break;
      }
      case 'S':
      case 's':
        if (const char* text = va_arg(arguments, const char*); text != nullptr) parts += text;
        break;
      default: break;
    }
  }
  va_end(arguments);
  if (parts.empty()) return 1;

  const size_t old_length = *ppStr != nullptr ? std::strlen(*ppStr) : 0;
  auto* joined =
      static_cast<char*>(MemAlloc(lpMem, static_cast<uint32_t>(old_length + parts.size() + 1)));
  if (joined == nullptr) return -2;
  if (old_length > 0) std::memcpy(joined, *ppStr, old_length);
  std::memcpy(joined + old_length, parts.data(), parts.size());
  joined[old_length + parts.size()] = '\0';
  // Freed only now, because the old text was the source of the copy above.
  if (*ppStr != nullptr) MemFree(lpMem, *ppStr, static_cast<uint32_t>(old_length + 1));
  *ppStr = joined;
  return 1;
}

}  // namespace merovane
