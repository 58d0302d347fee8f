// Display text back to stored form: the reverse of the display converters, one per field mode.
// Each takes a text in the layout its display converter writes and writes the stored form as
// a terminated text; a day, month, period, hour, minute or second typed with one digit counts
// as the same number written with two. They check no more of the value than each says; false
// comes from a null pointer, a size, display form or date type of 0 or less, or a result that
// does not fit.
#pragma once

#include <cstdint>

namespace merovane {

// A displayed date to YYYYMMDD by display form and date type (see date_display.h); the
// period, day and week forms (9 to 13, 21 to 25) are kept as they are. A month name must be
// one of "Jan" to "Dec" exactly.
bool CutDate(const char* source, char* buffer, int32_t buffer_size, int32_t display_form,
             int32_t date_type);
bool FormatDateOutput(const char* day, const char* month, const char* year, char* buffer,
                      int32_t buffer_size, int32_t display_form);

// A displayed time to HHMMSS; the 12-hour forms (1 and 3) need AM or PM.
bool CutTime(const char* source, char* buffer, int32_t buffer_size, int32_t time_form);
bool FormatTimeOutput(const char* hour, const char* minute, const char* second,
                      const char* meridiem, char* buffer, int32_t buffer_size, int32_t time_form);

// YYYY/MM/DD[ HH:MM[:SS[.fff]]] to YYYYMMDD[HHMM[SS[fff]]].
bool CutDateTime(const char* source, char* buffer, int32_t buffer_size);
// PP/YYYY to PPYYYY; for date types 3 and 4 the year is an era year.
bool CutPeriod(const char* source, char* buffer, int32_t buffer_size, int32_t date_type);
// A year (1900 to 2099), or for year form 2 an era year (0 to 188), to the year.
bool CutOnlyYear(const char* source, char* buffer, int32_t buffer_size, int32_t year_form);

// Without a trailing '%'.
bool CutPercentage(const char* source, char* buffer, int32_t buffer_size);
// The digits, the point and the minus sign of a currency text (-$1,234.50 gives -1234.50).
bool CutCurrency(const char* source, char* buffer, int32_t buffer_size);
// Without the ',' that directly follows a kept character.
bool CutSeparator(const char* source, char* buffer, int32_t buffer_size);

// An account number without the literals of its mask (see field_format.h), upper-cased for
// display form 2 and lower-cased for 3.
bool CutAccount(const char* source, char* buffer, int32_t buffer_size, const char* mask,
                int32_t display_form);
bool OutAC_Mask(const char* source, char* buffer, int32_t buffer_size, const char* mask);

}  // namespace merovane
