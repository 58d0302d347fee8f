// Number texts: classifying a text as a number, folding signs and zeros, fitting a number to
// integer and fraction digit counts, thousands separators, currency and percent forms, sign
// rules, and the plain and exponent forms.
//
// Plain form: an optional sign, digits and at most one '.' (12, -1.50, .5, 5.). Exponent form:
// a plain mantissa, 'e' or 'E', an optional sign and digits (1.5E-3). The legal exponent form
// has one non-zero digit before the point and a signed exponent (1.23E+02).
//
// Every member writes into the caller's buffer within the size it is given, and works on
// NUL-terminated 8-bit texts; the members that change a text in place only ever shorten it.
#pragma once

#include <cstdint>

namespace merovane {

// 0 no number, 1 plain form, 2 exponent form. Separators, blanks and currency signs are no
// part of a number.
int32_t IsNumeric(const char* text);

// False only when both digit counts are 0 (or missing); `mode` is not read.
bool CheckDecMode(int32_t mode, int32_t* front, int32_t* back);
// The first `count` characters are digits.
bool CheckHKFormat(const char* text, int32_t count);
// After an optional sign, every character is '0' or '.'.
bool CheckAllZero(const char* text);
void ToLower(char* text);
void ToUpper(char* text);

// Folds the run of signs before the number into one '-' (an odd count of '-') or none.
bool Normalize(char* text);
// `value` in decimal; false, with an empty buffer, when it does not fit.
bool Fltoa(char* buffer, int32_t value, int32_t buffer_size);
// Drops leading zeros after the sign, keeping the one before a point (000.5 becomes 0.5); an
// all-zero text becomes 0. False for no number or when there is nothing to drop.
bool CutFrontZero(char* text);
// Drops the trailing zeros of the fraction and then a bare point (12.50 becomes 12.5, 12.00
// becomes 12); an all-zero text becomes 0. In an exponent form only the mantissa is touched.
// False for no number.
bool CutBackZero(char* text);

// Fits the number to `front` integer and `back` fraction digits: the fraction is filled with
// zeros, nothing is rounded, and a number with too many digits is refused. `mode` must be
// positive.
bool DecimalPlaces(const char* source, int32_t mode, char* buffer, int32_t buffer_size,
                   int32_t front, int32_t back);
// DecimalPlaces, then a ',' between every three integer digits.
bool Separator(char* buffer, int32_t buffer_size, int32_t mode, const char* source, int32_t front,
               int32_t back);
// True for a number written with ',' separators, as many as its integer digits call for (their
// places are not checked); the buffer receives it without them.
bool HaveSeparator(char* buffer, int32_t buffer_size, const char* source);
// A number with an optional '$' after its sign and optional separators, through DecimalPlaces.
bool IsCurrency(const char* source, int32_t mode, char* buffer, int32_t buffer_size, int32_t front,
                int32_t back);
// Separator, then `sign` after a leading sign or at the front (-$1,234.50).
bool AddCurrencySign(char* buffer, const char* sign, int32_t buffer_size, int32_t mode,
                     const char* source, int32_t front, int32_t back);
// DecimalPlaces of the number without a trailing '%', then '%' (no scaling).
bool TranPercentage(const char* source, int32_t mode, char* buffer, int32_t buffer_size,
                    int32_t front, int32_t back);
// Trims and folds the number in place; number mode 2 accepts only values at or below 0, 3
// only at or above 0. A zero becomes a single blank for blank type 2 and 0 otherwise.
bool ChangeNumMode(char* text, int32_t text_size, int32_t number_mode, int32_t blank_type);
// The integer and fraction digit counts of a plain number; a fraction of zeros counts none.
bool GetDecimal(const char* text, uint16_t* front, uint16_t* back);

// 0 no number (or an exponent of four or more digits, or a buffer not larger than the source
// or the result); 1 the plain form with signs folded and zeros cut; 2 the legal exponent form.
int32_t LegalNum(char* buffer, const char* source, int32_t buffer_size);
// Rounds the mantissa half up to `precision` - 1 fraction digits, carrying into the exponent.
bool RoundFloat(char* text, int32_t precision, int32_t text_size);
// The legal form; a plain one at least `length_limit` long becomes the legal exponent form
// rounded to `precision` digits.
bool LongToShort(char* buffer, int32_t buffer_size, int32_t precision, int32_t length_limit,
                 const char* source);
// The legal form, an exponent form written out in plain digits (1.23E-03 becomes 0.00123).
bool ShortToLong(char* buffer, const char* source, int32_t buffer_size);
// The plain form kept to `accuracy` significant digits: later fraction digits are cut and
// later integer digits become 0 (12345 with 3 is 12300).
bool TruncateL(char* buffer, const char* source, int32_t accuracy, int32_t buffer_size);
// The legal exponent form with `accuracy` mantissa digits (0 means 3), cut or filled.
bool TruncateS(char* buffer, const char* source, int32_t accuracy, int32_t buffer_size);
// Choice 1: the room the written-out number needs, roughly; choice 2: the legal form's length
// plus 4. 0 for no number or another choice.
uint32_t NumLength(const char* text, uint8_t choice);

}  // namespace merovane
