// The field value formatter: stored field values to the text a user sees and back, by field
// mode and display form.
//
// Field modes: 1 text, 2 number, 3 exponent (never converted), 4 separated number, 5 currency,
// 6 date, 7 time, 8 percent, 9 period, 10 Y/N, 11 Y/N/blank, 12 account, 13 year, 14
// date-time. The display form means, by mode: the text case (2 upper, 3 lower), the sign rule
// (2 only values at or below zero, 3 only at or above), the date display form (1 to 25, above
// 25 the date masks), the time form, the account case. Date types are those of
// date_display.h. Number type 2 shows a zero number as a blank.
//
// Texts are code page 950; nothing cuts or case-changes the halves of a two-byte character.
#pragma once

#include <cstdint>

#include "foundation/format/date_format.h"

namespace merovane {

// The account mask used when none is given: each 'x' stands for one character of the value.
inline constexpr const char* kDefaultAccountMask = "xxxx-xxx-xxx";

// Formats a stored value for display. `front_digits` and `back_digits` are the integer and
// fraction digits of numbers (for text: the longest text shown); `mask` the option letters or
// the account mask; `date_mask` the display mask and `input_date_mask` an optional mask that
// the stored text is read under, for date display forms above 25.
bool TranFilter(const char* source, int32_t mode, int32_t display_form, int32_t date_type,
                int32_t number_type, char* buffer, int32_t buffer_size, int32_t front_digits,
                int32_t back_digits, const char* mask, const DATEFORMAT* date_mask,
                const DATEFORMAT* input_date_mask);
// Turns a display text back into the stored form.
bool FilterOutput(const char* source, int32_t mode, int32_t display_form, int32_t date_type,
                  int32_t number_type, char* buffer, int32_t buffer_size, int32_t front_digits,
                  int32_t back_digits, const char* mask, const DATEFORMAT* date_mask,
                  const DATEFORMAT* input_date_mask);
// Guesses the field mode of a typed text, writes its stored form and puts the mode in `*mode`:
// a leading "'" makes a text, then numbers, percents, currency, separated numbers, dates (as
// day numbers) and times (as seconds) are tried in turn.
bool Filter(char* buffer, int32_t buffer_size, uint8_t* mode, uint8_t date_type, const char* text);

// One character: one of the option letters (ignoring case; shown in upper case), or without
// letters Y or N, and for kind 2 also a blank.
bool TranOptionMode(const char* source, char* buffer, int32_t buffer_size, int32_t kind,
                    const char* letters);

// An account number in its mask (the default mask when none is given), cased by display form.
bool TranAccount(const char* source, char* buffer, int32_t buffer_size, const char* mask,
                 int32_t display_form);
bool MaskACMode(const char* source, const char* mask, char* buffer, int32_t buffer_size);
// The bytes of the mask's literals, its characters other than 'x': the room they take.
int32_t GetMaskLen(const char* mask);

}  // namespace merovane
