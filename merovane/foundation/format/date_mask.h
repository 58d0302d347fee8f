// Reading dates under a date mask (DATEFORMAT), the calendar rules the readers rest on, and the
// small writers that turn the parts of a date back into text under a mask.
//
// Dates travel as the eight characters YYYYMMDD. A mask reads a written date into that form,
// choosing the first or last day of a written period (a month, a quarter, a week...) or leaving
// '?' for the parts it does not give, by the save type (SaveType in date_format.h).
//
// The part checkers write exactly the characters they name (four for a year, two for a month
// or a day) and no terminator; their output must have that room.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/format/date_format.h"

namespace merovane {

// Reads `text` under `mask` into YYYYMMDD and a terminator; `output_size` must be at least 9.
// On success every '?' left in the output becomes `replacement`. On failure the output is
// undefined: callers try their next mask.
bool MaskDateConverter(const char* text, char* output, int32_t output_size, int32_t save_type,
                       const DATEFORMAT* mask, char replacement);

// Trims `text` in place (blanks and tabs at both ends) and copies the characters up to
// `separator` (or the end) into `token`. Gives the token's length; -1, with an empty token,
// when it does not fit in `token_size` bytes.
int32_t MaskGetToken(char* text, char* token, int32_t token_size, char separator);

bool MaskCheckYear(const char* token, char* output, uint8_t year_form, bool* has_wildcard);

// The century, "19" or "20", that two year characters are read in: digits 00 to 50 are 2000
// to 2050 and 51 to 99 are 1951 to 1999; with '?', a first character '?' or 0 to 4 is in the
// 2000s, 5 to 9 in the 1900s.
std::string_view CenturyOfTwoYearDigits(std::string_view two);
// Lowers `token` in place when the month form is a name.
bool MaskCheckMonth(char* token, char* output, uint8_t month_form, bool* has_wildcard);
bool MaskCheckDay(const char* token, char* output, uint8_t day_form, bool* has_wildcard);
bool MaskCheckQuarter(const char* token, char* month, char* day, int32_t save_type,
                      bool* has_wildcard);
bool MaskCheckHalf(const char* token, char* month, char* day, int32_t save_type,
                   bool* has_wildcard);
bool MaskCheckWeek(int32_t year, const char* token, char* month, char* day, int32_t save_type,
                   bool* has_wildcard);
// A day of the year, D1 to D366.
bool MaskCheckDate(int32_t year, const char* token, char* month, char* day, bool* has_wildcard);

// 0: empty or holding anything but digits and '?'; 1: digits only; 2: digits and at least
// one '?'.
uint8_t CheckDateToken(const char* text);
// Every character is a digit (true for an empty text).
bool CheckAllDigit(const char* text);
void ChangeAllQuestToSpecified(char* text, char character);

// Exactly eight digits making a date of the years 1900 to 2099.
bool DateCheckYMD(const char* text);
// Day 1 to 366 of `year` as month and day; in a common year day 366 counts as 365.
bool GetMonthDay(int32_t year, int32_t day_of_year, int32_t* month, int32_t* day);
// The weekday, 0 for Sunday to 6 for Saturday. The two differ only in argument order.
int32_t DateCalculateWeek(int32_t day, int32_t month, int32_t year);
int32_t GetDayOfWeek(int32_t year, int32_t month, int32_t day);

// Writers: the part under the form, into `output` of `output_size` bytes (left empty when it
// does not fit). A form they do not know, or a part they cannot write under it, writes an
// empty text.
void MaskConvertYear(const char* year, char* output, int32_t output_size, uint8_t year_form);
void MaskConvertMonth(const char* month, char* output, int32_t output_size, uint8_t month_form);
void MaskConvertDay(const char* day, char* output, int32_t output_size, uint8_t day_form);

// Fills `mask` from the user's regional settings (date separator and short date pattern).
// On failure the order is 255 and the fields set before it keep their values; the pad flags
// are not touched.
bool GetLocaleFormat(DATEFORMAT* mask);
// Every character equals the first (true for an empty or null text).
bool CheckUnitString(const char* text);

}  // namespace merovane
