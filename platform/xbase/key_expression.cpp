/*
 * Turns the texts of a tag's key and filter into a list of parts and a pair of flags, and turns
 * records into key bytes that memcmp puts in order. KeyExpression::Parse reads the text through
 * Scanner, finds each field in the table layout and keeps per part where the field lies and how
 * many key bytes it yields. Evaluate and CopyOf then step through the parts by those widths, so
 * both agree on where a part lands in the key. StrZero, NumberKey and IntegerKey do the
 * conversions. Evaluate checks no lengths itself and relies on what Parse has admitted.
 */
#include "platform/xbase/key_expression.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/os/calendar.h"
#include "platform/os/codepage.h"

namespace platform::xbase {
namespace {

// Folds only a to z, byte by byte, so the result does not depend on the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// A small scanner over an expression's text.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  // Skips blanks first, so trailing blanks do not count as text left over.
  bool AtEnd() {
    SkipBlanks();
    return at_ >= text_.size();
  }
  bool Take(char c) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // The word must match in full and the position moves only on a match, so a caller can try one
  // word after another. Near the end substr yields fewer bytes, and the size test turns that into
  // a mismatch.
  bool TakeWord(std::string_view word) {
    SkipBlanks();
    if (!EqualsIgnoringCase(text_.substr(at_, word.size()), word)) return false;
    at_ += word.size();
    return true;
  }
  // A bracketed or a bare name; false when there is none or a bracket is left open.
  bool Name(std::string* name) {
    SkipBlanks();
    name->clear();
    if (at_ < text_.size() && text_[at_] == '[') {
      for (++at_; at_ < text_.size(); ++at_) {
        if (text_[at_] == ']') {
          // A doubled bracket stands for one: [A]]B] gives the name A]B.
          if (at_ + 1 < text_.size() && text_[at_ + 1] == ']') {
            *name += ']';
            ++at_;
            continue;
          }
          ++at_;
          return !name->empty();
        }
        *name += text_[at_];
      }
      return false;
    }
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      // Both bytes of a double-byte character are taken together, so the second is not tested as a
      // delimiter. A lead byte that ends the text is taken alone.
      if (platform::os::cp950::IsLeadByte(c) && at_ + 1 < text_.size()) {
        *name += text_.substr(at_, 2);
        at_ += 2;
        continue;
      }
      if (c == '+' || c == ',' || c == '(' || c == ')' || c == ' ' || c == '\t') break;
      *name += static_cast<char>(c);
      ++at_;
    }
    return !name->empty();
  }
  bool Number(uint32_t* value) {
    SkipBlanks();
    const size_t start = at_;
    uint64_t n = 0;
    // The bound stops the loop at six significant digits, so n cannot overflow: 1234567 stops at
    // 123456 and is refused below, as is 100000.
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9' && n < 100000) {
      n = n * 10 + static_cast<uint64_t>(text_[at_++] - '0');
    }
    *value = static_cast<uint32_t>(n);
    return at_ > start && n < 100000;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// The number a numeric field holds: blanks, a sign, digits and a point (or a comma). Read with
// from_chars, which takes the point under any locale, so that every process makes the same keys.
double ParseNumber(std::string_view text) {
  std::string copy(text);
  for (char& c : copy) {
    if (c == ',') c = '.';
  }
  size_t start = copy.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  // from_chars accepts a minus but no plus, and would otherwise read nothing.
  if (copy[start] == '+') ++start;
  double value = 0;
  // When no number can be read, `value` keeps its 0. Characters after the number are ignored.
  std::from_chars(copy.data() + start, copy.data() + copy.size(), value);
  return value;
}

}  // namespace

// Works on the decimal digits as characters. For "-2.675" with width 6 and 2 decimals the digits
// 267 round up to 268, the text -2.68 takes five places, and one zero fills the front: 0-2.68.
void StrZero(std::string_view stored, uint32_t width, uint32_t decimals, uint8_t* out) {
  size_t i = 0;
  const auto blanks = [&] {
    while (i < stored.size() && stored[i] == ' ') ++i;
  };
  const auto digits_from = [&](size_t from) {
    size_t end = from;
    while (end < stored.size() && stored[end] >= '0' && stored[end] <= '9') ++end;
    return end;
  };
  blanks();
  bool negative = false;
  if (i < stored.size() && (stored[i] == '+' || stored[i] == '-')) negative = stored[i++] == '-';
  blanks();
  const size_t whole_end = digits_from(i);
  const std::string_view whole = stored.substr(i, whole_end - i);
  std::string_view fraction;
  if (whole_end < stored.size() && stored[whole_end] == '.')
    fraction = stored.substr(whole_end + 1, digits_from(whole_end + 1) - whole_end - 1);

  // The whole digits and `decimals` fraction digits, rounded half away from zero at the last,
  // after one place for a carry. A numeric field has at most 255 characters and a key 1022.
  constexpr size_t kMostWhole = 256, kMostDecimals = 1024;
  // These bounds keep the digits within `buffer`.
  if (whole.size() > kMostWhole || decimals > kMostDecimals) {
    std::memset(out, '*', width);
    return;
  }
  char buffer[1 + kMostWhole + kMostDecimals];
  char* digits = buffer + 1;
  size_t count = 0;
  for (const char c : whole) digits[count++] = c;
  for (size_t k = 0; k < decimals; ++k) digits[count++] = k < fraction.size() ? fraction[k] : '0';
  // Only the first dropped digit decides the rounding, and it works on the magnitude, the sign
  // being kept apart.
  if (fraction.size() > decimals && fraction[decimals] >= '5') {
    size_t k = count;
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    // Every digit was a 9, or there was none, so the carry takes the spare place in front: 9.96 to
    // one decimal goes from 99 to 100 and shows as 10.0.
    if (k == 0) {
      *--digits = '1';
      ++count;
    } else {
      ++digits[k - 1];
    }
  }
  // Leading zeros go, but one digit stays before the point.
  size_t first = 0;
  while (first + decimals + 1 < count && digits[first] == '0') ++first;
  const char* shown = digits + first;
  // Zero when the field has no whole digits, as in .5 to one decimal; a 0 is then counted in the
  // length and written before the point.
  const size_t shown_whole = count - first - decimals;
  // Tested after rounding, so that -0.004 to two decimals gives 0.00 without a sign.
  bool zero = true;
  for (size_t k = 0; k < count - first; ++k) zero = zero && shown[k] == '0';
  const bool sign = negative && !zero;
  const size_t length =
      (sign ? 1 : 0) + (shown_whole == 0 ? 1 : shown_whole) + (decimals > 0 ? 1 + decimals : 0);
  if (length > width) {
    std::memset(out, '*', width);
    return;
  }
  // The zeros go before the sign as well, which stays next to the number's first digit.
  std::memset(out, '0', width - length);
  uint8_t* at = out + (width - length);
  if (sign) *at++ = '-';
  if (shown_whole == 0) *at++ = '0';
  at = std::copy(shown, shown + shown_whole, at);
  if (decimals > 0) {
    *at++ = '.';
    std::copy(shown + shown_whole, shown + shown_whole + decimals, at);
  }
}

// Makes unsigned byte order follow numeric order. A positive number gets its top bit set, and a
// negative one has all bits inverted so that a larger magnitude sorts lower: -2 starts with 3F FF,
// -1 with 40 0F and 1 with BF F0.
void NumberKey(double value, uint8_t* out) {
  // Negative zero equals 0 but has other bits; without this, two equal values would get different
  // keys.
  if (value == 0) value = 0;  // no negative zero
  uint64_t bits = std::bit_cast<uint64_t>(value);
  bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
}

// Flipping the sign bit moves the negatives below the rest: -1 becomes 7FFFFFFF, 0 becomes
// 80000000 and 1 becomes 80000001, stored high byte first.
void IntegerKey(int32_t value, uint8_t* out) {
  const uint32_t bits = static_cast<uint32_t>(value) ^ 0x80000000u;
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
}

// Parts gather in a local list and reach `out` only once the whole expression is accepted.
int KeyExpression::Parse(std::string_view text, const TableLayout& layout, KeyExpression* out) {
  out->parts_.clear();
  out->length_ = 0;
  Scanner scan(text);
  std::vector<Part> parts;
  do {
    Part part{};
    std::string name;
    // The parenthesis belongs to the word, so a field named RECNO is still read as a name by the
    // last branch.
    if (scan.TakeWord("RECNO(")) {
      if (!scan.Take(')')) return e4expr;
      part.kind = Kind::kRecno;
      part.width = 8;
    } else if (scan.TakeWord("STRZERO(")) {
      if (!scan.Name(&name)) return e4expr;
      const int index = layout.Find(name);
      if (index < 0 || layout.fields[index].type != 'N') return e4expr;
      uint32_t width = 0, decimals = 0;
      if (!scan.Take(',') || !scan.Number(&width) || !scan.Take(',') || !scan.Number(&decimals) ||
          !scan.Take(')'))
        return e4expr;
      // Decimals need room for the point and one digit before it: width 4 allows two, as in 0.00,
      // but not three.
      if (width == 0 || width > 1022 || (decimals > 0 && decimals + 2 > width)) return e4expr;
      part.kind = Kind::kStrZero;
      part.offset = layout.fields[index].offset;
      part.field_length = layout.fields[index].length;
      part.width = width;
      part.decimals = decimals;
    } else {
      // A parenthesis after a name means a function not handled above, so UPPER(NAME) fails here.
      if (!scan.Name(&name) || scan.Take('(')) return e4expr;
      const int index = layout.Find(name);
      if (index < 0) return e4expr;
      const FieldLayout& field = layout.fields[index];
      part.offset = field.offset;
      part.field_length = field.length;
      // A date key reads eight characters and an integer key four bytes: a field that a
      // damaged descriptor makes shorter is no key.
      switch (field.type) {
        case 'C':
        case 'L': part.kind = Kind::kBytes, part.width = field.length; break;
        case 'N': part.kind = Kind::kNumber, part.width = 8; break;
        case 'D':
          if (field.length != 8) return e4expr;
          part.kind = Kind::kDate, part.width = 8;
          break;
        case 'I':
          if (field.length != 4) return e4expr;
          part.kind = Kind::kInteger, part.width = 4;
          break;
        default: return e4expr;
      }
    }
    parts.push_back(part);
  } while (scan.Take('+'));
  // Catches text that no '+' joins, such as a second name after a blank.
  if (!scan.AtEnd()) return e4expr;
  const bool binary = parts[0].kind == Kind::kRecno || parts[0].kind == Kind::kNumber ||
                      parts[0].kind == Kind::kDate || parts[0].kind == Kind::kInteger;
  if (binary && parts.size() > 1) return e4expr;  // numbers and text do not add up
  for (const Part& part : parts) {
    // The test above looks at the first part only; this one refuses a binary part further on, as
    // in NAME+RECNO().
    if (parts.size() > 1 && part.kind != Kind::kBytes && part.kind != Kind::kStrZero) return e4expr;
    out->length_ += part.width;
  }
  // Row numbers and dates count as kNumber because they too are stored through NumberKey.
  out->type_ = !binary                           ? KeyType::kText
               : parts[0].kind == Kind::kInteger ? KeyType::kInteger
                                                 : KeyType::kNumber;
  out->parts_ = std::move(parts);
  return 0;
}

// `key` needs room for length() bytes, and the record must be laid out as the layout given to
// Parse.
void KeyExpression::Evaluate(const uint8_t* record, uint32_t recno, uint8_t* key) const {
  for (const Part& part : parts_) {
    const auto* field = record + part.offset;
    const std::string_view text(reinterpret_cast<const char*>(field), part.field_length);
    switch (part.kind) {
      case Kind::kBytes: std::memcpy(key, field, part.width); break;
      case Kind::kStrZero: StrZero(text, part.width, part.decimals, key); break;
      case Kind::kRecno: NumberKey(recno, key); break;
      case Kind::kNumber: NumberKey(ParseNumber(text), key); break;
      case Kind::kInteger: {
        int32_t value = 0;
        // Copied because the field may start at any offset, aligned or not.
        std::memcpy(&value, field, 4);
        IntegerKey(value, key);
        break;
      }
      case Kind::kDate: {
        // The field is eight characters, year, month and day, with no terminator; the copies give
        // atoi one. Parse has refused other lengths, so these substr calls stay in range.
        const int32_t year = std::atoi(std::string(text.substr(0, 4)).c_str());
        const int32_t month = std::atoi(std::string(text.substr(4, 2)).c_str());
        const int32_t day = std::atoi(std::string(text.substr(6, 2)).c_str());
        const double julian =
            platform::os::IsValidDate(year, month, day)
                ? static_cast<double>(platform::os::JulianDayNumber({year, month, day}))
                : 0.0;
        NumberKey(julian, key);
        break;
      }
    }
    key += part.width;
  }
}

// Compares stored bytes, not values: a number written with different blanks counts as changed
// although its key may be equal. A false result therefore does not prove that the keys differ.
bool KeyExpression::SameSource(const uint8_t* a, const uint8_t* b) const {
  for (const Part& part : parts_) {
    if (part.kind != Kind::kRecno &&
        std::memcmp(a + part.offset, b + part.offset, part.field_length) != 0)
      return false;
  }
  return true;
}

// Only kBytes parts qualify, since the others convert what they read. For a 10-byte field A
// followed by B, the copy of B is at 10; if a field appears twice, the first place is returned.
int64_t KeyExpression::CopyOf(uint32_t offset, uint32_t length) const {
  uint32_t at = 0;
  for (const Part& part : parts_) {
    if (part.kind == Kind::kBytes && part.offset == offset && part.field_length == length &&
        part.width == length)
      return at;
    at += part.width;
  }
  return -1;
}

// `out` is reset first, so after an error it is the empty filter, which accepts every row; callers
// have to look at the result.
int FilterExpression::Parse(std::string_view text, FilterExpression* out) {
  *out = FilterExpression();
  Scanner scan(text);
  if (scan.AtEnd()) return 0;
  bool negated = false;
  for (;;) {
    if (scan.TakeWord(".NOT.") || scan.Take('!')) {
      // Each negation flips the flag, in either spelling, so .NOT.!DELETED() means the same as
      // DELETED().
      negated = !negated;
    } else {
      break;
    }
  }
  if (!scan.TakeWord("DELETED(") || !scan.Take(')') || !scan.AtEnd()) return e4expr;
  out->present_ = true;
  out->negated_ = negated;
  return 0;
}

}  // namespace platform::xbase
