#include "kestrion/type_converter.h"

#include <stdexcept>

namespace Kestrion {
namespace {

// The value of `count` decimal digits starting at `text[start]`, or -1.
int Digits(std::u16string_view text, size_t start, size_t count) {
  if (start + count > text.size()) return -1;
  int value = 0;
  for (size_t i = start; i < start + count; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return -1;
    value = value * 10 + (text[i] - u'0');
  }
  return value;
}

}  // namespace

std::u16string TypeConverter::StringToString(std::u16string_view text, int length) {
  if (length < 0) length = 0;
  std::u16string result(text.substr(0, static_cast<size_t>(length)));
  result.resize(static_cast<size_t>(length), u' ');
  return result;
}

std::u16string TypeConverter::DecToCobolString(const Decimal& value, int length, int backDecimal) {
  const std::string text = value.Truncate(backDecimal).ToString();
  const size_t point = text.find('.');
  const size_t sign = value.IsNegative() ? 1 : 0;
  std::string whole =
      text.substr(sign, point == std::string::npos ? std::string::npos : point - sign);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  if (whole == "0") whole.clear();
  if (static_cast<int>(whole.size()) > length) {
    throw std::overflow_error("the number needs more digits than its field has");
  }
  fraction.resize(static_cast<size_t>(backDecimal), '0');
  std::u16string result(static_cast<size_t>(length) - whole.size(), u'0');
  for (const char c : whole + fraction) result.push_back(static_cast<char16_t>(c));
  if (value.IsNegative() && !value.Truncate(backDecimal).IsZero() && !result.empty()) {
    result.back() = static_cast<char16_t>(result.back() + 0x40);
  }
  return result;
}

Decimal TypeConverter::CobolStringToDec(std::u16string_view text, int length, int backDecimal) {
  std::string digits;
  bool negative = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (i + 1 == text.size() && c >= u'p' && c <= u'y') {
      c = static_cast<char16_t>(c - 0x40);
      negative = true;
    }
    if (c < u'0' || c > u'9') throw std::invalid_argument("not a fixed-digit number");
    digits.push_back(static_cast<char>(c));
  }
  if (backDecimal > 0) {
    // The last backDecimal digits are the decimals, even of a text shorter than that.
    const auto decimals = static_cast<size_t>(backDecimal);
    if (digits.size() < decimals) digits.insert(0, decimals - digits.size(), '0');
    digits.insert(digits.size() - decimals, 1, '.');
  }
  if (negative) digits.insert(digits.begin(), '-');
  return Decimal::Parse(digits.empty() ? "0" : digits);
}

std::u16string TypeConverter::DateToString(const DateTime& value) {
  std::u16string text;
  const auto put = [&text](int number, int width) {
    std::u16string part(static_cast<size_t>(width), u'0');
    for (int i = width - 1; i >= 0; --i, number /= 10)
      part[i] = static_cast<char16_t>(u'0' + number % 10);
    text += part;
  };
  put(value.Year(), 4);
  put(value.Month(), 2);
  put(value.Day(), 2);
  return text;
}

DateTime TypeConverter::StringToDate(std::u16string_view text) {
  DateTime value;
  DateTime::TryMake(Digits(text, 0, 4), Digits(text, 4, 2), Digits(text, 6, 2), 0, 0, 0, 0, &value);
  return value;
}

std::u16string TypeConverter::PeriodToString(const Period& value) { return value.ToU16String(); }

Period TypeConverter::StringToPeriod(std::u16string_view text) {
  Period value;
  Period::TryMake(Digits(text, 0, 4), Digits(text, 4, 2), &value);
  return value;
}

Decimal TypeConverter::NumericToDecimal(const Value& value) { return value.ToDecimal(); }

}  // namespace Kestrion
