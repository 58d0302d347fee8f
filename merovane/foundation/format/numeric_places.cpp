// Fitting numbers to digit counts, and the separated, currency and percent forms built on it.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/format/numeric.h"
#include "foundation/format/numeric_internal.h"
#include "foundation/format/text_buffer.h"

namespace merovane {
namespace numeric_internal {

// Fits without rounding: the sign is folded and set aside, outer zeros are cut, and the rest must
// be a plain number whose integer and fraction digits stay within `front` and `back`. With front 3
// and back 2, "--007.50" becomes "7.5" and then "7.50", while "7.125" gives nothing.
std::optional<std::string> Places(std::string_view source, int64_t front, int64_t back) {
  if (front == 0 && back == 0) return std::nullopt;
  std::string t(source);
  FoldSigns(t);
  const bool negative = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.erase(0, 1);
  // The results of both cuts are ignored because false can simply mean nothing was cut; Classify
  // below refuses empty, non-numeric and exponent texts.
  CutFront(t);
  CutBack(t);
  if (Classify(t) != 1) return std::nullopt;
  // ".5" becomes "0.5", so the integer part has at least one digit for the checks below.
  if (t[0] == '.') t.insert(0, "0");
  const size_t point = t.find('.');
  if (point != std::string::npos) {
    // CutBack has already dropped a zero fraction, so a point still here means real decimals, and
    // those are refused rather than lost.
    if (back == 0) return std::nullopt;
    const int64_t integer = static_cast<int64_t>(point);
    const int64_t fraction = static_cast<int64_t>(t.size() - point - 1);
    // A `front` of 0 still admits the single "0" before the point: 0.5 with front 0 and back 2
    // gives "0.50", but 1.5 is refused.
    if (front == 0 ? t.compare(0, point, "0") != 0 : integer > front) return std::nullopt;
    if (fraction > back) return std::nullopt;
    t.append(static_cast<size_t>(back - fraction), '0');
  } else {
    const int64_t integer = static_cast<int64_t>(t.size());
    if (front == 0 ? t != "0" : integer > front) return std::nullopt;
    if (back > 0) t += '.' + std::string(static_cast<size_t>(back), '0');
  }
  return negative ? "-" + t : t;
}

// Works from the point towards the front, so each insertion leaves the positions still to be
// visited unchanged. For "-1234567.5", commas go in at 5 and then 2, giving "-1,234,567.5".
std::string Grouped(std::string_view number) {
  const size_t start = !number.empty() && (number[0] == '-' || number[0] == '+') ? 1 : 0;
  const size_t end = std::min(number.find('.'), number.size());
  std::string text(number);
  // The strict comparison keeps a comma from landing before the first digit when exactly three
  // digits remain.
  for (size_t i = end; i > start + 3;) {
    i -= 3;
    text.insert(i, 1, ',');
  }
  return text;
}

namespace {
// The number without its ',' separators, when it has as many as its integer digits call for.
std::optional<std::string> WithoutSeparators(std::string_view source) {
  const size_t start = !source.empty() && (source[0] == '-' || source[0] == '+') ? 1 : 0;
  if (start < source.size() && source[start] == '$') return std::nullopt;
  const auto commas = std::count(source.begin(), source.end(), ',');
  // A number without commas yields nothing here, so HaveSeparator refuses "123" and IsCurrency has
  // to classify such a text itself.
  if (commas == 0) return std::nullopt;
  std::string plain(source);
  plain.erase(std::remove(plain.begin(), plain.end(), ','), plain.end());
  if (Classify(plain) != 1) return std::nullopt;
  const size_t digits = std::min(plain.find('.'), plain.size()) - start;
  // Seven integer digits call for (7 + 2) / 3 - 1 = 2 commas. With no integer digits the unsigned
  // result wraps to a huge value that no count matches, so ",.5" is refused.
  if (static_cast<size_t>(commas) != (digits + 2) / 3 - 1) return std::nullopt;
  return plain;
}
}  // namespace

}  // namespace numeric_internal

namespace ni = numeric_internal;
using format_internal::Store;

namespace {
// An early bound on the requested digits. The counts arrive as 64-bit values so that adding two
// large int32_t arguments can't overflow; the finished text is still subject to Store.
bool Fits(char* buffer, int32_t buffer_size, int32_t mode, int64_t front, int64_t back) {
  return buffer && buffer_size > 0 && mode > 0 && buffer_size >= front + back + 1;
}
}  // namespace

bool DecimalPlaces(const char* source, int32_t mode, char* buffer, int32_t buffer_size,
                   int32_t front, int32_t back) {
  if (!source || !Fits(buffer, buffer_size, mode, front, back)) return false;
  const std::optional<std::string> text = ni::Places(source, front, back);
  return text && Store(buffer, buffer_size, *text);
}

bool Separator(char* buffer, int32_t buffer_size, int32_t mode, const char* source, int32_t front,
               int32_t back) {
  if (!source || !Fits(buffer, buffer_size, mode, front, back)) return false;
  const std::optional<std::string> text = ni::Places(source, front, back);
  // Grouping follows fitting, so `front` counts digits and not commas. A source that already has
  // commas fails in Places.
  return text && Store(buffer, buffer_size, ni::Grouped(*text));
}

bool HaveSeparator(char* buffer, int32_t buffer_size, const char* source) {
  if (!source) return false;
  const std::optional<std::string> plain = ni::WithoutSeparators(source);
  return plain && Store(buffer, buffer_size, *plain);
}

bool IsCurrency(const char* source, int32_t mode, char* buffer, int32_t buffer_size, int32_t front,
                int32_t back) {
  if (!source) return false;
  std::string text(source);
  const size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // The sign of the number may stand before the '$': "-$1,234.5" becomes "-1,234.5", and the next
  // step makes it "-1234.5".
  if (start < text.size() && text[start] == '$') text.erase(start, 1);
  if (const std::optional<std::string> plain = ni::WithoutSeparators(text)) {
    text = *plain;
  } else if (ni::Classify(text) != 1) {
    // A text with the wrong number of commas also ends here, because Classify accepts no ','.
    return false;
  }
  return DecimalPlaces(text.c_str(), mode, buffer, buffer_size, front, back);
}

bool AddCurrencySign(char* buffer, const char* sign, int32_t buffer_size, int32_t mode,
                     const char* source, int32_t front, int32_t back) {
  if (!source || !sign || !Fits(buffer, buffer_size, mode, front, back)) return false;
  const std::optional<std::string> number = ni::Places(source, front, back);
  if (!number) return false;
  std::string text = ni::Grouped(*number);
  // Asks for at least five bytes beyond the grouped text, whatever the length of `sign`:
  // "1,234.50" has eight characters and needs a buffer of 13.
  if (static_cast<size_t>(buffer_size) <= text.size() + 4) return false;
  // The currency sign goes after a minus, as in "-$1,234.00", the order IsCurrency reads back.
  text.insert(text[0] == '-' || text[0] == '+' ? 1 : 0, sign);
  return Store(buffer, buffer_size, text);
}

bool TranPercentage(const char* source, int32_t mode, char* buffer, int32_t buffer_size,
                    int32_t front, int32_t back) {
  if (!source || !Fits(buffer, buffer_size, mode, front, back)) return false;
  std::string_view number(source);
  // One trailing '%' is optional in the source and the value isn't scaled: with back 2, both
  // "12.5" and "12.5%" give "12.50%".
  if (!number.empty() && number.back() == '%') number.remove_suffix(1);
  const std::optional<std::string> text = ni::Places(number, front, back);
  return text && Store(buffer, buffer_size, *text + '%');
}

bool ChangeNumMode(char* text, int32_t text_size, int32_t number_mode, int32_t blank_type) {
  if (!text || text_size <= 0) return false;
  // Trimmed before the signs are folded, so that " -5" folds as "-5" does and a blank number
  // reads as zero.
  std::string number(format_internal::Trimmed(text));
  ni::FoldSigns(number);
  if (number.empty()) number = "0";
  // Refuses anything non-numeric and cuts trailing decimals zeros, so "1.50" becomes "1.5". Work
  // is done on a copy, so a refusal from here or the mode checks leaves `text` as it was.
  if (!ni::CutBack(number)) return false;
  const bool zero = ni::AllZero(number);
  const bool negative = number[0] == '-';
  // Mode 2 refuses positive numbers and mode 3 negative ones; zero passes both, and other modes
  // don't look at the sign.
  if (number_mode == 2 && !negative && !zero) return false;
  if (number_mode == 3 && negative && !zero) return false;
  if (zero) number = blank_type == 2 ? " " : "0";
  return Store(text, text_size, number);
}

}  // namespace merovane
