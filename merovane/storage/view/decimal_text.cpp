/*
 * Reads a number's text into pointers at the digits that carry value, then orders two such
 * readings digit by digit, with no conversion to a binary number. Comparing relies on reading
 * having stripped the idle zeros: only then does a longer whole part mean a larger number. The
 * pointers lead into the caller's text, which must stay unchanged while a reading is in use.
 */
#include "storage/view/decimal_text.h"

#include "query/digit_text.h"

namespace merovane {
namespace {

// Compares two digit runs of equal significance, the shorter one read as padded with zeros.
int CompareFractions(const char* a, uint32_t a_length, const char* b, uint32_t b_length) {
  const uint32_t longest = a_length > b_length ? a_length : b_length;
  for (uint32_t i = 0; i < longest; ++i) {
    // Padding lets the first unequal digit decide: for .5 against .49, 5 beats 4 although the
    // second run is longer.
    const char x = i < a_length ? a[i] : '0';
    const char y = i < b_length ? b[i] : '0';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

int CompareMagnitudes(const DecimalText& a, const DecimalText& b) {
  // With no leading zeros, 100 beats 99 by three digits to two.
  if (a.whole_length != b.whole_length) return a.whole_length < b.whole_length ? -1 : 1;
  const int whole = CompareFractions(a.whole, a.whole_length, b.whole, b.whole_length);
  if (whole != 0) return whole;
  return CompareFractions(a.fraction, a.fraction_length, b.fraction, b.fraction_length);
}

}  // namespace

bool ReadDecimalText(const char* text, uint32_t length, DecimalText* out) {
  const char* at = text;
  const char* const end = text + length;
  while (at < end && *at == ' ') ++at;
  const bool signed_text = at < end && (*at == '+' || *at == '-');
  // The increment runs only when a sign is there, and it steps over '+' as well as '-'.
  const bool negative = signed_text && *at++ == '-';
  // One pass over the whole part: its leading zeros carry no value.
  const char* const whole_start = at;
  while (at < end && *at == '0') ++at;
  const char* const first = at;
  while (at < end && IsDigit(*at)) ++at;
  const char* const whole_end = at;
  const char* fraction_start = at;
  const char* fraction_end = at;
  const bool pointed = at < end && *at == '.';
  if (pointed) {
    fraction_start = ++at;
    while (at < end && IsDigit(*at)) ++at;
    fraction_end = at;
  }
  while (at < end && *at == ' ') ++at;
  // A second point, or a blank between digits, stops the scan early and is refused here.
  if (at != end) return false;
  // A sign or a point needs a digit beside it.
  const bool has_digits = whole_end > whole_start || fraction_end > fraction_start;
  if (!has_digits && (signed_text || pointed)) return false;

  while (fraction_end > fraction_start && fraction_end[-1] == '0') --fraction_end;
  out->whole = first;
  out->whole_length = static_cast<uint32_t>(whole_end - first);
  out->fraction = fraction_start;
  out->fraction_length = static_cast<uint32_t>(fraction_end - fraction_start);
  // "-0.00" has both lengths at 0 and so loses its sign; otherwise the sign test in
  // CompareDecimalText would put it below "+0.00".
  out->negative = negative && (out->whole_length != 0 || out->fraction_length != 0);
  return true;
}

int CompareDecimalText(const DecimalText& a, const DecimalText& b) {
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  const int magnitude = CompareMagnitudes(a, b);
  return a.negative ? -magnitude : magnitude;
}

}  // namespace merovane
