/*
 * Derives the short date pattern and separator from the environment's locale, and compares text
 * ignoring case. The C library's date format is converted to UTF-16, then PatternFromStrftime
 * translates it, and DateSeparator searches the result; nothing is cached, so each call reads the
 * environment again. The locale is queried through an object of its own, which leaves the
 * process's current locale alone. Both comparisons rest on FoldCase, the 8-bit one after decoding
 * each character.
 */
#include "platform/os/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/os/codepage.h"
#include "platform/os/utf.h"

namespace platform::os::locale {
namespace {

// The user's locale name for dates, from the environment as POSIX orders it.
const char* DateLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as unset, and the next one is tried.
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// The locale's D_FMT in UTF-16.
std::u16string DateFormat() {
  // LC_CTYPE is loaded along with LC_TIME because CODESET belongs to it, and the codeset decides
  // how the format's bytes are converted.
  locale_t locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, DateLocaleName(), nullptr);
  if (locale == nullptr) locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", nullptr);
  if (locale == nullptr) return u"%m/%d/%y";
  // Both strings are copied before freelocale, after which the library's pointers may no longer be
  // valid.
  const std::string format = nl_langinfo_l(D_FMT, locale);
  const std::string codeset = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  if (codeset == "BIG5" || codeset == "CP950") return cp950::ToWide(format);
  return Utf8ToUtf16(format);  // UTF-8, and ASCII, which is its subset
}

bool IsFieldLetter(char16_t c) { return c == u'y' || c == u'M' || c == u'd' || c == u'g'; }

// The character at text[*i] for comparing: a folded character, or for bytes that convert to
// none, their raw code above every character, so that they equal only themselves.
int32_t CompareKeyAt(std::string_view text, size_t* i) {
  const size_t start = *i;
  const char16_t c = cp950::DecodeNext(text, i);
  // A result of 0 is ambiguous: a real NUL byte decodes to it as well, so the source byte tells
  // the two apart.
  if (c != 0 || text[start] == '\0') return FoldCase(c);
  int32_t raw = 0;
  for (size_t k = start; k < *i; ++k) raw = raw << 8 | static_cast<unsigned char>(text[k]);
  // Characters end at 0xFFFF, so raw codes start above them: if the bytes 0x81 0x40 converted to
  // nothing, their key would be 0x18140.
  return 0x10000 + raw;
}

}  // namespace

std::u16string PatternFromStrftime(std::u16string_view format) {
  std::u16string pattern;
  for (size_t i = 0; i < format.size(); ++i) {
    // A '%' at the very end has no directive and is copied as it stands.
    if (format[i] != u'%' || i + 1 == format.size()) {
      pattern.push_back(format[i]);
      continue;
    }
    char16_t directive = format[++i];
    // "%-d" therefore gives "dd", just as "%d" does. The bound keeps a format that ends in a
    // modifier from being read past its end.
    while ((directive == u'E' || directive == u'O' || directive == u'-' || directive == u'_' ||
            directive == u'0' || directive == u'^' || directive == u'#') &&
           i + 1 < format.size()) {
      directive = format[++i];  // modifiers and flags change nothing here
    }
    switch (directive) {
      case u'Y': pattern += u"yyyy"; break;
      case u'y': pattern += u"yy"; break;
      case u'm': pattern += u"MM"; break;
      case u'd': pattern += u"dd"; break;
      case u'e': pattern += u"d"; break;
      case u'b':
      case u'h': pattern += u"MMM"; break;
      case u'B': pattern += u"MMMM"; break;
      case u'D': pattern += u"MM/dd/yy"; break;
      case u'F': pattern += u"yyyy-MM-dd"; break;
      case u'n':
      case u't': pattern += u' '; break;
      case u'%': pattern += u'%'; break;
      default: break;  // a field that a date pattern does not show
    }
  }
  return pattern;
}

std::u16string ShortDatePattern() { return PatternFromStrftime(DateFormat()); }

std::u16string DateSeparator() {
  const std::u16string pattern = ShortDatePattern();
  for (const char16_t c : pattern) {
    // "dd.MM.yyyy" gives ".": field letters and quotes are passed over.
    if (!IsFieldLetter(c) && c != u'\'') return std::u16string(1, c);
  }
  return u"/";
}

char16_t FoldCase(char16_t c) {
  struct Range {
    char16_t first, last, offset;
  };
  // The offset is subtracted to reach the capital: 0x0451 - 0x50 is 0x0401, and 0x2170 - 0x10 is
  // 0x2160.
  static constexpr Range kLower[] = {
      {u'a', u'z', 0x20},     {0x00E0, 0x00FE, 0x20}, {0x03B1, 0x03C9, 0x20},
      {0x0430, 0x044F, 0x20}, {0x0450, 0x045F, 0x50}, {0x2170, 0x217F, 0x10},
      {0xFF41, 0xFF5A, 0x20},
  };
  if (c < u'a') return c;
  for (const Range& range : kLower) {
    if (c < range.first || c > range.last) continue;
    // This and the final sigma lie inside ranges of the table, so they must be caught before the
    // subtraction, which would turn 0x03C2 into the unassigned 0x03A2.
    if (c == 0x00F7) return c;       // the division sign, not a letter
    if (c == 0x03C2) return 0x03A3;  // the final sigma
    return static_cast<char16_t>(c - range.offset);
  }
  return c;
}

int CompareIgnoringCase(std::u16string_view a, std::u16string_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    const char16_t x = FoldCase(a[i]), y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text is the start of the other, the shorter sorts first: "ab" comes before "ABC".
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int CompareIgnoringCase(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Each side advances by its own character length, so i and j may drift apart.
    const int32_t x = CompareKeyAt(a, &i), y = CompareKeyAt(b, &j);
    if (x != y) return x < y ? -1 : 1;
  }
  if (i == a.size() && j == b.size()) return 0;
  return i == a.size() ? -1 : 1;
}

}  // namespace platform::os::locale
