// The legal forms of a number and the conversions between plain and exponent forms.
//
// An exponent form is taken apart into its sign, its significant digits and the power of ten
// of the first of them; every conversion here writes a number back from those three, so that
// a shift of the point always lands in the exponent with its sign.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/format/numeric.h"
#include "foundation/format/numeric_internal.h"
#include "foundation/format/text_buffer.h"

namespace merovane {
namespace numeric_internal {
namespace {

// A number as sign, digits and the power of ten of its first digit: -1.23E+02 is
// {true, "123", 2}. Zero has no digits.
struct Scientific {
  bool negative = false;
  std::string digits;
  int64_t power = 0;
};

// Takes apart a plain mantissa and an exponent value.
Scientific FromMantissa(std::string_view mantissa, int64_t exponent) {
  Scientific s;
  if (!mantissa.empty() && (mantissa[0] == '-' || mantissa[0] == '+')) {
    s.negative = mantissa[0] == '-';
    mantissa.remove_prefix(1);
  }
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  std::string all(mantissa.substr(0, point));
  if (point < mantissa.size()) all += mantissa.substr(point + 1);
  const size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) return {};
  s.digits = all.substr(first);
  while (s.digits.size() > 1 && s.digits.back() == '0') s.digits.pop_back();
  s.power = exponent + static_cast<int64_t>(point) - static_cast<int64_t>(first) - 1;
  return s;
}

// The exponent part: 'E', its sign and at least `width` digits.
std::string ExponentPart(int64_t power, size_t width) {
  std::string digits = std::to_string(power < 0 ? -power : power);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return std::string("E") + (power < 0 ? '-' : '+') + digits;
}

// d.ddd with at least two fraction digits for a single digit, then the exponent part.
std::string WriteExponent(const Scientific& s, size_t width) {
  if (s.digits.empty()) return "0.00" + ExponentPart(0, width);
  std::string fraction = s.digits.substr(1);
  if (fraction.empty()) fraction = "00";
  return (s.negative ? "-" : "") + s.digits.substr(0, 1) + "." + fraction +
         ExponentPart(s.power, width);
}

std::string WritePlain(const Scientific& s) {
  if (s.digits.empty()) return "0";
  const int64_t count = static_cast<int64_t>(s.digits.size());
  const int64_t integer = s.power + 1;  // digits before the point
  std::string text;
  if (integer <= 0) {
    text = "0." + std::string(static_cast<size_t>(-integer), '0') + s.digits;
  } else if (integer >= count) {
    text = s.digits + std::string(static_cast<size_t>(integer - count), '0');
  } else {
    text = s.digits.substr(0, static_cast<size_t>(integer)) + "." +
           s.digits.substr(static_cast<size_t>(integer));
  }
  return (s.negative ? "-" : "") + text;
}

struct ExponentText {
  std::string_view mantissa;
  bool signed_exponent = false;
  std::string_view digits;
};

ExponentText Split(std::string_view text) {
  const size_t mark = text.find_first_of("eE");
  ExponentText e{text.substr(0, mark), false, {}};
  if (mark == std::string_view::npos) return e;
  std::string_view exponent = text.substr(mark + 1);
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    e.signed_exponent = true;
  }
  e.digits = exponent.substr(e.signed_exponent ? 1 : 0);
  return e;
}

constexpr int64_t kExponentLimit = 999999999;

// The exponent's value, held at kExponentLimit when it has more digits than any number here.
int64_t ExponentValue(std::string_view text) {
  const ExponentText e = Split(text);
  int64_t value = 0;
  for (char c : e.digits) value = std::min<int64_t>(value * 10 + (c - '0'), kExponentLimit);
  const size_t mark = text.find_first_of("eE");
  return mark + 1 < text.size() && text[mark + 1] == '-' ? -value : value;
}

}  // namespace

int32_t Legal(std::string_view source, std::string* legal) {
  std::string t(source);
  FoldSigns(t);
  CutFront(t);
  CutBack(t);
  switch (Classify(t)) {
    case 1: {
      const bool negative = t[0] == '-';
      if (t[0] == '-' || t[0] == '+') t.erase(0, 1);
      if (t[0] == '.') t.insert(0, "0");
      *legal = negative && t != "0" ? "-" + t : t;
      return 1;
    }
    case 2: {
      const ExponentText e = Split(t);
      if (e.digits.empty() || e.digits.size() >= 4) return 0;
      const Scientific s = FromMantissa(e.mantissa, ExponentValue(t));
      if (s.digits.empty()) {
        *legal = "0";
        return 1;
      }
      // An exponent written with its sign keeps its width; one without gets two digits.
      const std::string text = WriteExponent(s, e.signed_exponent ? e.digits.size() : 2);
      if (Split(text).digits.size() >= 4) return 0;
      *legal = text;
      return 2;
    }
    default: return 0;
  }
}

std::string PlainToExponent(std::string_view plain) {
  return WriteExponent(FromMantissa(plain, 0), 2);
}

std::string ExponentToPlain(std::string_view exponent) {
  const ExponentText e = Split(exponent);
  return WritePlain(FromMantissa(e.mantissa, ExponentValue(exponent)));
}

bool Round(std::string& text, int32_t precision) {
  if (precision < 1) precision = 1;
  const ExponentText e = Split(text);
  const bool has_exponent = e.mantissa.size() < text.size();
  std::string_view mantissa = e.mantissa;
  std::string sign;
  if (!mantissa.empty() && (mantissa[0] == '-' || mantissa[0] == '+')) {
    sign = std::string(1, mantissa[0]);
    mantissa.remove_prefix(1);
  }
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  std::string integer(mantissa.substr(0, point));
  std::string fraction(point < mantissa.size() ? mantissa.substr(point + 1) : "");
  if (!format_internal::AllDigits(integer + fraction + "0")) return false;
  const size_t keep = static_cast<size_t>(precision - 1);
  if (fraction.size() > keep) {
    const bool up = fraction[keep] >= '5';
    fraction.resize(keep);
    std::string digits = integer + fraction;
    for (size_t i = digits.size(); up;) {
      if (i == 0) {
        digits.insert(0, "1");
        break;
      }
      --i;
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        break;
      }
    }
    integer = digits.substr(0, digits.size() - keep);
    fraction = digits.substr(digits.size() - keep);
  } else {
    fraction.append(keep - fraction.size(), '0');
  }
  int64_t power = has_exponent ? ExponentValue(text) : 0;
  if (power == kExponentLimit || power == -kExponentLimit) return false;  // cannot be written back
  // A carry that lengthens the mantissa's integer part, 9.99E+02 to 10.00E+02 or 99.9E+02 to
  // 100.0E+02, leaves a 1 and zeros: the zeros move into the exponent.
  if (has_exponent && integer.size() > 1 && integer.size() > point) {
    power += static_cast<int64_t>(integer.size()) - 1;
    fraction = integer.substr(1) + fraction;
    fraction.resize(keep);
    integer.resize(1);
  }
  std::string result = sign + integer;
  if (!fraction.empty()) {
    result += "." + fraction;
  } else if (has_exponent) {
    result += ".00";
  }
  if (has_exponent) {
    result += ExponentPart(power, e.digits.size());
  }
  text = result;
  return true;
}

}  // namespace numeric_internal

namespace ni = numeric_internal;
using format_internal::Store;

namespace {
// The legal form of `source`, refusing what LegalNum refuses.
int32_t LegalOf(const char* source, std::string* legal) {
  return source ? ni::Legal(source, legal) : 0;
}
}  // namespace

int32_t LegalNum(char* buffer, const char* source, int32_t buffer_size) {
  if (!buffer || !source || buffer_size <= 0 ||
      static_cast<size_t>(buffer_size) <= std::strlen(source)) {
    return 0;
  }
  std::string legal;
  const int32_t kind = LegalOf(source, &legal);
  return kind != 0 && Store(buffer, buffer_size, legal) ? kind : 0;
}

bool RoundFloat(char* text, int32_t precision, int32_t text_size) {
  if (!text || text_size <= 0) return false;
  std::string work(text);
  return ni::Classify(work) != 0 && ni::Round(work, precision) && Store(text, text_size, work);
}

bool LongToShort(char* buffer, int32_t buffer_size, int32_t precision, int32_t length_limit,
                 const char* source) {
  std::string legal;
  const int32_t kind = LegalOf(source, &legal);
  if (kind == 0) return false;
  if (kind == 1 && static_cast<int64_t>(legal.size()) >= length_limit) {
    legal = ni::PlainToExponent(legal);
    if (!ni::Round(legal, precision == 0 ? 1 : precision)) return false;
  }
  return Store(buffer, buffer_size, legal);
}

bool ShortToLong(char* buffer, const char* source, int32_t buffer_size) {
  std::string legal;
  const int32_t kind = LegalOf(source, &legal);
  if (kind == 0) return false;
  return Store(buffer, buffer_size, kind == 2 ? ni::ExponentToPlain(legal) : legal);
}

bool TruncateL(char* buffer, const char* source, int32_t accuracy, int32_t buffer_size) {
  std::string legal;
  const int32_t kind = LegalOf(source, &legal);
  if (kind == 0 || accuracy <= 0) return false;
  std::string text = kind == 2 ? ni::ExponentToPlain(legal) : legal;
  int32_t significant = 0;
  bool in_fraction = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      in_fraction = true;
    } else if (c >= '0' && c <= '9' && (significant > 0 || c != '0')) {
      if (++significant <= accuracy) continue;
      if (in_fraction) {
        text.resize(i);
        break;
      }
      text[i] = '0';
    }
  }
  ni::CutBack(text);
  if (text == "-0") text = "0";
  return Store(buffer, buffer_size, text);
}

bool TruncateS(char* buffer, const char* source, int32_t accuracy, int32_t buffer_size) {
  std::string legal;
  const int32_t kind = LegalOf(source, &legal);
  if (kind == 0 || accuracy < 0) return false;
  if (accuracy == 0) accuracy = 3;
  const std::string text = kind == 1 ? ni::PlainToExponent(legal) : legal;
  const size_t mark = text.find('E');
  const size_t start = text[0] == '-' ? 1 : 0;
  std::string digits = text.substr(start, 1) + text.substr(start + 2, mark - start - 2);
  digits.resize(static_cast<size_t>(accuracy), '0');
  std::string fraction = digits.substr(1);
  if (fraction.empty()) fraction = "00";
  return Store(buffer, buffer_size,
               text.substr(0, start) + digits[0] + "." + fraction + text.substr(mark));
}

uint32_t NumLength(const char* text, uint8_t choice) {
  if (!text) return 0;
  switch (choice) {
    case 1: {
      const int32_t kind = ni::Classify(text);
      if (kind == 1) return static_cast<uint32_t>(std::strlen(text) + 2);
      if (kind != 2) return 0;
      const int64_t power = ni::ExponentValue(text);
      const size_t mantissa = std::strcspn(text, "eE");
      const int64_t length = power >= 0 ? power + 4 : -power + 4 + static_cast<int64_t>(mantissa);
      return static_cast<uint32_t>(std::min<int64_t>(length, UINT32_MAX));
    }
    case 2: {
      std::string legal;
      return ni::Legal(text, &legal) != 0 ? static_cast<uint32_t>(legal.size() + 4) : 0;
    }
    default: return 0;
  }
}

}  // namespace merovane
