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

// Value of stored numeric text as an exact decimal: sign, integer digits and fraction digits.
struct Decimal {
  bool negative = false;
  std::string whole;     // without leading zeros
  std::string fraction;  // as stored
};

Decimal ParseDecimal(std::string_view text) {
  Decimal d;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
  while (i < text.size() && text[i] == ' ') ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (!(d.whole.empty() && text[i] == '0')) d.whole += text[i];
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) d.fraction += text[i];
  }
  return d;
}

// The number a numeric field holds: blanks, a sign, digits and a point (or a comma). Read with
// from_chars, which takes the point under any locale, so that every process makes the same keys.
double ParseNumber(std::string_view text) {
  std::string copy(text);
  for (char& c : copy) {
    if (c == ',') c = '.';
  }
  size_t start = copy.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  if (copy[start] == '+') ++start;
  double value = 0;
  std::from_chars(copy.data() + start, copy.data() + copy.size(), value);
  return value;
}

}  // namespace

void StrZero(std::string_view stored, uint32_t width, uint32_t decimals, uint8_t* out) {
  Decimal d = ParseDecimal(stored);
  // Round half away from zero at `decimals` places, in decimal digits.
  std::string digits =
      d.whole + d.fraction.substr(0, std::min<size_t>(d.fraction.size(), decimals));
  digits.append(decimals - std::min<size_t>(d.fraction.size(), decimals), '0');
  if (d.fraction.size() > decimals && d.fraction[decimals] >= '5') {
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[i - 1];
  }
  // digits holds whole and fraction; split it again.
  std::string whole = digits.substr(0, digits.size() - decimals);
  const std::string fraction = digits.substr(digits.size() - decimals);
  const size_t first = whole.find_first_not_of('0');
  whole = first == std::string::npos ? "0" : whole.substr(first);
  const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
  std::string text = (d.negative && !zero ? "-" : "") + whole;
  if (decimals > 0) text += "." + fraction;
  if (text.size() > width) {
    std::memset(out, '*', width);
    return;
  }
  std::memset(out, '0', width - text.size());
  std::copy(text.begin(), text.end(), out + (width - text.size()));
}

void NumberKey(double value, uint8_t* out) {
  if (value == 0) value = 0;  // no negative zero
  uint64_t bits = std::bit_cast<uint64_t>(value);
  bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
}

void IntegerKey(int32_t value, uint8_t* out) {
  const uint32_t bits = static_cast<uint32_t>(value) ^ 0x80000000u;
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
}

int KeyExpression::Parse(std::string_view text, const TableLayout& layout, KeyExpression* out) {
  out->parts_.clear();
  out->length_ = 0;
  Scanner scan(text);
  std::vector<Part> parts;
  do {
    Part part{};
    std::string name;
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
      if (width == 0 || width > 1022 || (decimals > 0 && decimals + 2 > width)) return e4expr;
      part.kind = Kind::kStrZero;
      part.offset = layout.fields[index].offset;
      part.field_length = layout.fields[index].length;
      part.width = width;
      part.decimals = decimals;
    } else {
      if (!scan.Name(&name) || scan.Take('(')) return e4expr;
      const int index = layout.Find(name);
      if (index < 0) return e4expr;
      const FieldLayout& field = layout.fields[index];
      part.offset = field.offset;
      part.field_length = field.length;
      switch (field.type) {
        case 'C':
        case 'L': part.kind = Kind::kBytes, part.width = field.length; break;
        case 'N': part.kind = Kind::kNumber, part.width = 8; break;
        case 'D': part.kind = Kind::kDate, part.width = 8; break;
        case 'I': part.kind = Kind::kInteger, part.width = 4; break;
        default: return e4expr;
      }
    }
    parts.push_back(part);
  } while (scan.Take('+'));
  if (!scan.AtEnd()) return e4expr;
  const bool binary = parts[0].kind == Kind::kRecno || parts[0].kind == Kind::kNumber ||
                      parts[0].kind == Kind::kDate || parts[0].kind == Kind::kInteger;
  if (binary && parts.size() > 1) return e4expr;  // numbers and text do not add up
  for (const Part& part : parts) {
    if (parts.size() > 1 && part.kind != Kind::kBytes && part.kind != Kind::kStrZero) return e4expr;
    out->length_ += part.width;
  }
  out->type_ = !binary                           ? KeyType::kText
               : parts[0].kind == Kind::kInteger ? KeyType::kInteger
                                                 : KeyType::kNumber;
  out->parts_ = std::move(parts);
  return 0;
}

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
        std::memcpy(&value, field, 4);
        IntegerKey(value, key);
        break;
      }
      case Kind::kDate: {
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

int FilterExpression::Parse(std::string_view text, FilterExpression* out) {
  *out = FilterExpression();
  Scanner scan(text);
  if (scan.AtEnd()) return 0;
  bool negated = false;
  for (;;) {
    if (scan.TakeWord(".NOT.") || scan.Take('!')) {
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
