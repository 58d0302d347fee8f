// Classifying number texts and folding their signs and zeros.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/format/numeric.h"
#include "foundation/format/numeric_internal.h"
#include "foundation/format/text_buffer.h"

namespace merovane {
namespace numeric_internal {

using format_internal::IsDigit;

namespace {
bool IsSign(char c) { return c == '-' || c == '+'; }
bool IsExponentMark(char c) { return c == 'e' || c == 'E'; }
}  // namespace

// Returns 0 for no number, 1 for a plain number and 2 for exponent form. One optional sign is
// skipped, then one pass allows digits and a single point until an exponent mark ends the
// mantissa. "-1.5" gives 1, "1.5e-3" gives 2, "1.2.3" gives 0.
int32_t Classify(std::string_view t) {
  const size_t start = !t.empty() && IsSign(t[0]) ? 1 : 0;
  if (start >= t.size()) return 0;
  const char first = t[start];
  if (!IsDigit(first) && first != '.' && !IsExponentMark(first)) return 0;
  // A leading point or mark needs a digit right after it, so "." and "-." are refused while ".5"
  // passes. A point at the end, as in "5.", is accepted.
  if (!IsDigit(first) && (start + 1 >= t.size() || !IsDigit(t[start + 1]))) return 0;
  bool point = false;
  for (size_t i = start; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '.') {
      if (point) return 0;
      point = true;
    } else if (IsExponentMark(c) && i >= 1) {
      if (i + 1 >= t.size() || !(IsDigit(t[i + 1]) || IsSign(t[i + 1]))) return 0;
      for (size_t j = i + 2; j < t.size(); ++j) {
        if (!IsDigit(t[j])) return 0;
      }
      // The rest of the text was checked as exponent digits, so the scan can stop; "1e2.5" has
      // already failed at its second point.
      return 2;
    } else if (!IsDigit(c)) {
      return 0;
    }
  }
  return 1;
}

// Looks only at characters after an optional sign, so "-0.00" passes and "0e5" doesn't. An empty
// text or a lone sign passes too; callers that need a number must classify it first.
bool AllZero(std::string_view t) {
  if (!t.empty() && IsSign(t[0])) t.remove_prefix(1);
  return std::all_of(t.begin(), t.end(), [](char c) { return c == '0' || c == '.'; });
}

// Replaces the whole leading run of signs by "-" for an odd number of minuses and by nothing
// otherwise: "+-+-5" becomes "5" and "-+5" becomes "-5". The text can't grow, which Normalize
// relies on.
void FoldSigns(std::string& t) {
  const size_t run = std::min(t.find_first_not_of("+-"), t.size());
  if (run == 0 || (run == 1 && t[0] == '-')) return;
  const auto minus = std::count(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(run), '-');
  t.replace(0, run, minus % 2 ? "-" : "");
}

// Returns true only when something was cut, so false covers both an invalid text and one with
// nothing to remove. "-007.5" becomes "-7.5" and "00.5" becomes "0.5".
bool CutFront(std::string& t) {
  if (Classify(t) == 0) return false;
  const size_t start = IsSign(t[0]) ? 1 : 0;
  // `body` views the characters of `t`, so it must not be read once `t` is assigned or erased.
  const std::string_view body = std::string_view(t).substr(start);
  if (AllZero(t) && body.find('0') != std::string_view::npos) {
    if (body == "0") return false;
    t = "0";
    return true;
  }
  size_t zeros = std::min(body.find_first_not_of('0'), body.size());
  // The zero before a point or an exponent stays: 0.5, 0e3.
  if (zeros > 0 && zeros < body.size() && (body[zeros] == '.' || IsExponentMark(body[zeros]))) {
    --zeros;
  }
  if (zeros == 0) return false;
  t.erase(start, zeros);
  return true;
}

// Unlike CutFront, returns true for every number, even when nothing was cut. Only zeros after a
// point go: "1.500e3" becomes "1.5e3" and "100" stays.
bool CutBack(std::string& t) {
  if (Classify(t) == 0) return false;
  const size_t mark = std::min(t.find_first_of("eE"), t.size());
  // A plain zero collapses to "0" and loses its sign, so "-0.00" becomes "0".
  if (mark == t.size() && AllZero(t)) {
    t = "0";
    return true;
  }
  std::string mantissa = t.substr(0, mark);
  const size_t written = mantissa.size();
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    // After "2.00" loses its zeros the bare point goes as well, leaving "2".
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  // A mantissa cut down to its sign keeps a zero; one written without digits (+e5) stays as it
  // is, so that the text never grows.
  if (mantissa.size() < written && (mantissa.empty() || mantissa == "-" || mantissa == "+"))
    mantissa += '0';
  t = mantissa + t.substr(mark);
  return true;
}

}  // namespace numeric_internal

using format_internal::View;
namespace ni = numeric_internal;

namespace {
// Runs a rule on a copy and writes the result back; the rules only shorten their text.
template <typename Rule>
bool InPlace(char* text, Rule rule) {
  if (!text) return false;
  std::string work(text);
  const bool result = rule(work);
  // The caller's buffer size isn't known here, so a rule must not return a longer text than it
  // got. The extra byte copies the terminator, and the copy is written back even when the rule
  // returns false.
  std::memcpy(text, work.c_str(), work.size() + 1);
  return result;
}
}  // namespace

int32_t IsNumeric(const char* text) { return text ? ni::Classify(text) : 0; }

bool CheckDecMode(int32_t mode, int32_t* front, int32_t* back) {
  // Refuses the pair 0 and 0, the same one Places refuses.
  return front && back && (*front != 0 || *back != 0);
}

// Checks just the first `count` characters, so a longer text can pass, and a count of zero or less
// passes any non-null text.
bool CheckHKFormat(const char* text, int32_t count) {
  if (!text) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (!format_internal::IsDigit(text[i])) return false;  // the terminator stops the walk
  }
  return true;
}

bool CheckAllZero(const char* text) { return text && ni::AllZero(text); }

void ToLower(char* text) {
  for (; text && *text; ++text) *text = AsciiLower(*text);
}

void ToUpper(char* text) {
  for (; text && *text; ++text) *text = AsciiUpper(*text);
}

bool Normalize(char* text) {
  return InPlace(text, [](std::string& t) {
    ni::FoldSigns(t);
    return true;
  });
}

bool Fltoa(char* buffer, int32_t value, int32_t buffer_size) {
  if (format_internal::Store(buffer, buffer_size, std::to_string(value))) return true;
  // On failure a usable buffer is left holding an empty string instead of earlier content.
  if (buffer && buffer_size > 0) buffer[0] = '\0';
  return false;
}

bool CutFrontZero(char* text) { return InPlace(text, ni::CutFront); }

bool CutBackZero(char* text) { return InPlace(text, ni::CutBack); }

// Reports the digit counts of a plain number without its sign: "-12.50" gives 2 and 2, ".5" gives
// 1 and 1. Leading zeros count, and on refusal the outputs stay untouched.
bool GetDecimal(const char* text, uint16_t* front, uint16_t* back) {
  if (!front || !back) return false;
  std::string_view t = format_internal::Trimmed(View(text));
  if (ni::Classify(t) != 1) return false;
  if (t[0] == '-' || t[0] == '+') t.remove_prefix(1);
  const size_t point = std::min(t.find('.'), t.size());
  const std::string_view integer = t.substr(0, point);
  // Without the test, "12" would ask for a substring starting beyond its end, and substr throws on
  // that.
  const std::string_view fraction = point < t.size() ? t.substr(point + 1) : std::string_view();
  *front = static_cast<uint16_t>(std::max<size_t>(integer.size(), 1));
  // An all-zero or missing fraction counts as no decimals, so "3.00" gives 0; one non-zero digit
  // makes the whole fraction count, so "3.50" gives 2.
  const bool zeros = fraction.find_first_not_of('0') == std::string_view::npos;
  *back = static_cast<uint16_t>(zeros ? 0 : fraction.size());
  return true;
}

}  // namespace merovane
