#include "storage/view/decimal_text.h"

#include "query/digit_text.h"

namespace merovane {
namespace {

// Compares two digit runs of equal significance, the shorter one read as padded with zeros.
int CompareFractions(const char* a, uint32_t a_length, const char* b, uint32_t b_length) {
  const uint32_t longest = a_length > b_length ? a_length : b_length;
  for (uint32_t i = 0; i < longest; ++i) {
    const char x = i < a_length ? a[i] : '0';
    const char y = i < b_length ? b[i] : '0';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

int CompareMagnitudes(const DecimalText& a, const DecimalText& b) {
  if (a.whole_length != b.whole_length) return a.whole_length < b.whole_length ? -1 : 1;
  const int whole = CompareFractions(a.whole, a.whole_length, b.whole, b.whole_length);
  if (whole != 0) return whole;
  return CompareFractions(a.fraction, a.fraction_length, b.fraction, b.fraction_length);
}

}  // namespace

bool ReadDecimalText(const char* text, uint32_t length, DecimalText* out) {
  *out = DecimalText{};
  uint32_t i = 0;
  while (i < length && text[i] == ' ') ++i;
  const bool signed_text = i < length && (text[i] == '+' || text[i] == '-');
  if (signed_text) out->negative = text[i++] == '-';
  const uint32_t whole_start = i;
  while (i < length && IsDigit(text[i])) ++i;
  const uint32_t whole_end = i;
  uint32_t fraction_start = i;
  uint32_t fraction_end = i;
  const bool pointed = i < length && text[i] == '.';
  if (pointed) {
    fraction_start = ++i;
    while (i < length && IsDigit(text[i])) ++i;
    fraction_end = i;
  }
  while (i < length && text[i] == ' ') ++i;
  if (i != length) return false;
  // A sign or a point needs a digit beside it.
  const bool has_digits = whole_end > whole_start || fraction_end > fraction_start;
  if (!has_digits && (signed_text || pointed)) return false;

  uint32_t first = whole_start;
  while (first < whole_end && text[first] == '0') ++first;
  while (fraction_end > fraction_start && text[fraction_end - 1] == '0') --fraction_end;
  out->whole = text + first;
  out->whole_length = whole_end - first;
  out->fraction = text + fraction_start;
  out->fraction_length = fraction_end - fraction_start;
  if (out->whole_length == 0 && out->fraction_length == 0) out->negative = false;
  return true;
}

int CompareDecimalText(const DecimalText& a, const DecimalText& b) {
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  const int magnitude = CompareMagnitudes(a, b);
  return a.negative ? -magnitude : magnitude;
}

}  // namespace merovane
