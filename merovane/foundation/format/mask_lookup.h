// Writing a stored date under a DATEFORMAT, finding the mask a date text was written under, and
// mapping a mask to the field formatter's date display forms.
#pragma once

#include <cstdint>

#include "foundation/format/date_format.h"

namespace merovane {

// Writes the stored date (YYYYMMDD) under `mask`. `date_length` -1 wants a valid date of
// eight digits; 8 reads the first eight characters of a longer text, such as a date-time.
// Orders 3 to 6 and 255 are not written.
bool YMDConvertMaskDate(const char* date, char* output, int32_t output_size, const DATEFORMAT* mask,
                        int32_t date_length);

// Tries a fixed table of masks, built from the separator and order of `source`, and copies the
// first that reads `text` into `found`.
bool GetMaskingByMaskingDate(const char* text, DATEFORMAT* found, const DATEFORMAT* source);

// The display form (1 to 18) and date type (1 day first, 2 month first) that show dates as
// `mask` writes them; false when there is none.
bool ConvertDateFormatMode(const DATEFORMAT* mask, int32_t* display_form, int32_t* date_type);

// True for the masks a date field can be displayed under: '/' or '-', order 0 to 2, a
// four-digit year, a two-digit or short-name month and a two-digit day.
bool ChkSupportedDateFormat(const DATEFORMAT* mask);

// Filters nothing: always false.
bool FilterDate(const char* text, const DATEFORMAT* mask, char* buffer, int32_t buffer_size);

}  // namespace merovane
