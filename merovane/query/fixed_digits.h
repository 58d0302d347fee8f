// Numbers in the form the table storage keeps them: a fixed count of digit characters.
//
// Fixed-digit form: exactly F + B characters for a column of F front (integer) and B back
// (fraction) digits; no sign, no point, no blank. The integer part is right-aligned in the first
// F characters and the fraction fills the last B, both zero-filled. A negative value has 0x40
// added to its last character ('0'..'9' become 'p'..'y'). With F = 5, B = 2: 12.5 is 0001250,
// -12.5 is 000125p, -0.07 is 000000w. Within one sign byte order is numeric order.
//
// Signed digit string: '+' or '-' and then every digit of the value without the point; its
// integer and fraction digit counts travel beside it (+1250 with 2 and 2 is 12.50). The
// arithmetic over such strings works in 64-bit integers and is limited to 18 digits; every
// overflow is reported as a result code, none is left to wrap.
#pragma once

#include <cstdint>

namespace merovane {

// Entry k bounds a value of k + 1 digits: 10 to the power k + 1 (10, 100, ... 10^18).
extern const int64_t aIntMax[18];

// Result codes of the arithmetic.
inline constexpr int16_t kNumberDone = 1;
inline constexpr int16_t kNumberTooWide = -1;      // Calculate: more than 18 result digits
inline constexpr int16_t kNumberBufferShort = -7;  // FloatToString
inline constexpr int16_t kNumberOutOfRange = -18;  // a value beyond its digits or 64 bits
inline constexpr int16_t kNumberDivideByZero = -19;
inline constexpr int16_t kNumberOverflow = -33;   // the sum, product or dividend overflowed
inline constexpr int16_t kNumberNotFixed = -127;  // StringToFloat: no digit or 'p'..'y' last

// Converts a plain number text (optional sign, digits, at most one point) into fixed-digit form
// in dest, NUL-terminated. 1 converted, 0 the source is not a plain number (an exponent form
// such as 1E5 is refused, also when `sure` is set), -1 bad arguments (null pointers, or a dest
// of size not above F + B). An integer part longer than F characters (leading zeros count)
// gives a field of nines, sets *overflow and still returns 1. Extra fraction digits are cut.
int16_t Convert2NumberForSave(const char* src, char* dest, uint32_t size, uint32_t front,
                              uint32_t back, bool* overflow, bool sure);
// Whether `text`, a plain number as written, has a nonzero digit past its first `back`
// decimals: one that Convert2NumberForSave with `back` decimals cuts.
bool HasDigitsPast(const char* text, uint32_t back);
// Moves a fixed-digit value of `width` characters one step of its last digit away from zero:
// 0001234 (12.34) becomes 0001235, 000123t (-12.34) becomes 000123u. False, with the value
// unchanged, when every digit is 9.
bool StepAwayFromZero(char* fixed, uint32_t width);

// Orders two fixed-digit values of n bytes: below 0, 0 or above 0. -0 sorts below 0.
int CompareNumber(const char* left, const char* right, uint32_t n);

// Rewrites a fixed-digit value in place as display text: optional '-', every front digit, and
// '.' with the back digits when B > 0 (000125p with 5, 2 becomes -00012.50). The buffer needs
// F + B + 3 bytes.
void ExtractNumberString(char* s, uint16_t front, uint16_t back, bool terminate);

// Writes v (scaled by 10^B) as F + B fixed digits, without a terminator. Digits beyond F + B
// are lost. 1, or -7 when size is below F + B.
int16_t FloatToString(int64_t v, char* buf, uint32_t size, uint16_t front, uint16_t back,
                      uint32_t* used);

// Reads n fixed-digit characters into *out. 1; -127 when the last character is neither a digit
// nor 'p'..'y' (*out is written all the same); -18 when the value does not fit in 64 bits.
int16_t StringToFloat(const char* s, int64_t* out, uint32_t n);

// Reads a number text, counting its integer digits into *front and fraction digits into *back
// (both incremented), removes the point from s and gives the value without it (sign
// included). 1; 0 for a character that is not a digit, a leading sign or the first point
// (counters left as far as read); -18 when the digits do not fit in 64 bits.
int16_t StringToFloat(char* s, int64_t* out, uint16_t* front, uint16_t* back);

// Re-lays a signed digit string from (oldF, oldB) to (newF, newB) in place: the integer part
// gains leading zeros, the fraction is zero-filled or cut. False when the integer part does not
// fit in newF digits. s needs room for newF + newB + 2 characters.
bool NormalizeNumber(char* s, uint32_t old_front, uint32_t old_back, uint32_t new_front,
                     uint32_t new_back);

// Combines two signed digit strings by op ('+', '-', '*', '/') into res with (F, B) digits.
// 1 done (also for another operator, which writes nothing); -1 when F + B is 0 or above 18;
// else the code of AddSubtract, Multiple or Divide. res needs 100 characters.
int16_t Calculate(const char* left, uint16_t left_front, uint16_t left_back, const char* right,
                  uint16_t right_front, uint16_t right_back, char* res, uint16_t front,
                  uint16_t back, char op);
// The 64-bit form computes nothing and returns 1.
int16_t Calculate(int64_t left, uint16_t left_digits, int64_t right, uint16_t right_digits,
                  int64_t* res, uint16_t res_digits, char op);

// Sum or difference, each operand re-laid to B fraction digits first. 1; -18 out of the bounds
// or an operand beyond 64 bits; -33 overflow.
int16_t AddSubtract(const char* left, uint16_t left_front, uint16_t left_back, const char* right,
                    uint16_t right_front, uint16_t right_back, char* res, uint16_t front,
                    uint16_t back, int64_t upper, int64_t lower, bool add);

// Product, re-laid to (F, B). 1; -18 when the result does not fit (F, B) and the bounds; -33
// overflow of the product.
int16_t Multiple(const char* left, uint16_t left_front, uint16_t left_back, const char* right,
                 uint16_t right_front, uint16_t right_back, char* res, uint16_t front,
                 uint16_t back, int64_t upper, int64_t lower);

// Quotient truncated toward zero, with B fraction digits. 1; -19 division by zero; -33 a
// dividend that leaves 64 bits when it takes the divisor's fraction digits as well; -18 a
// quotient wider than F + B digits.
int16_t Divide(const char* left, uint16_t left_front, uint16_t left_back, const char* right,
               uint16_t right_front, uint16_t right_back, char* res, uint16_t front, uint16_t back);

// The date kind code of a date or time column of the given digit counts, or -1.
int GetDateType(uint16_t front, uint16_t back);

}  // namespace merovane
