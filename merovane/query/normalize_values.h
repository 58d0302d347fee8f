// Stored condition values written back as query text: dates under a date mask, periods,
// and quoted character values.
#pragma once

#include <cstdint>

#include "foundation/format/date_format.h"

namespace merovane {

// A stored date (YYYYMMDD, '?' for parts not given) as text for its date kind: the mask's own
// order for 103, year for 100, month and year for 101, and the quarter, week, half year or day
// of the year for 111 to 114. An all-zero date is two single quotes. `mask` is a caller's copy:
// its order is changed. 1; 0 the date cannot be written; -1 a date kind without a form.
int16_t ConvertDate(const char* date, char* buffer, uint32_t size, uint8_t date_kind,
                    DATEFORMAT* mask);

// Appends the date under a year, month and day order of the mask (0, 1, 2, 7 or 8). False for
// another order, a part that cannot be written under its form, or a text that does not fit.
bool MaskDateParser(const char* date, char* buffer, int32_t size, const DATEFORMAT* mask,
                    int32_t date_length);
// Appends the date as Qn, Hn, Dnnn or Wnn (order 3 to 6), the mask's separator and the year.
bool ConvertQHDWDate(const char* date, char* buffer, int32_t size, const DATEFORMAT* mask,
                     int32_t date_length);

// A stored period (YYYYPP) as PP/YYYY; an empty text for any other length.
void ConvertPeriod(const char* period, char* buffer, uint32_t size);
bool TranPeriodParser(const char* period, char* buffer, int32_t size, int32_t date_type);
// The field formatter with two differences: dates (mode 6) are not converted (false) and
// periods (mode 9) are written by TranPeriodParser.
bool TranFilterParser(const char* source, int32_t mode, int32_t display_form, int32_t date_type,
                      int32_t number_type, char* buffer, int32_t size, int32_t front, int32_t back,
                      const char* mask, const DATEFORMAT* date_mask, const DATEFORMAT* input_mask);

// The value padded with blanks to `width` characters (a double-byte character counts once),
// with a backslash before every single quote and before an '@' or '#' that follows a
// backslash, into destination. Always 1; a text that would
// not fit is cut at a character boundary.
int32_t AddEscapeCharToQuotation(const char* source, char* destination, uint32_t size,
                                 uint32_t width);

}  // namespace merovane
