// Date and time conditions: the whole range text of a condition on a date, date-time or time
// column, read under a table of date masks.
//
//   05/03/2024          a day                      Q2/2024   a quarter (q2/2024: dates)
//   03/2024  Mar/2024   a month                    H2/2024   a half year
//   2024                a year                     W1/2024   a week (Sunday to Saturday)
//   a..b  a..  ..b      ranges                     D060/2024 a day of the year
//   >a  <a              after the start, before the end of the written period
//   :include:exclude    masks with '?'             8:30  8:30PM..21:00   times of day
//
// A year, month, quarter, half year or week alone stands for its whole span. The result is the
// four stored texts of the range (YYYYMMDD, or HHMM / HHMMSS), the range flag, the comparison
// flag and the date kind (query_records.h). Results: 1 parsed; 0 not a form of this reader
// (the caller tries its plain value path); -1 '>' or '<' outside from or with a to; -2 '?' in
// from or to; -3 no mask accepts a part; -4 a quarter, half year or week in a mask; -5 parts
// whose forms do not fit together; -6 from later than to.
#pragma once

#include <cstdint>

#include "foundation/format/date_format.h"

namespace merovane {

// Date forms of a converted part.
enum DateForm : uint16_t {
  kFormYear = 1,
  kFormMonth = 2,
  kFormDate = 3,
  kFormQuarter = 4,       // Qn/yyyy
  kFormQuarterDates = 5,  // qn/yyyy
  kFormWeek = 6,
  kFormWeekDates = 7,
  kFormHalf = 8,
  kFormHalfDates = 9,
  kFormDayOfYear = 10,
  kFormDayOfYearDates = 11,
  kFormReserved = 12,  // never produced
};

inline constexpr int kDateMaskRows = 25;

// Fills the mask table of the reader from the parser's date mask.
void BuildDateMaskTable(const DATEFORMAT& parser_mask, DATEFORMAT (&table)[kDateMaskRows]);

int32_t TimeParser(char* text, int32_t kind, char* from, uint32_t from_size, char* to,
                   uint32_t to_size, char* include, uint32_t include_size, char* exclude,
                   uint32_t exclude_size, bool* range, uint16_t* date_kind, bool update,
                   uint8_t* comparison, const DATEFORMAT* mask);
int32_t CheckDateMode(char* text, int32_t kind, char* from, uint32_t from_size, char* to,
                      uint32_t to_size, char* include, uint32_t include_size, char* exclude,
                      uint32_t exclude_size, bool* range, uint16_t* date_kind, bool update,
                      uint8_t* comparison, const DATEFORMAT* table, int32_t rows);
int32_t SetDate(const char* part, char* out, uint32_t size, bool* first, uint16_t* statement_form,
                int32_t index, bool update, uint16_t* part_form, const DATEFORMAT* table,
                int32_t rows);
bool DateConverter(const char* part, uint16_t* form, char* out, uint32_t size, int32_t index,
                   const DATEFORMAT* table, int32_t rows);
// One token: 1 a token, 0 the end of the text, -1 a bad token. The text is trimmed in place
// first; *length is what the token took of the trimmed text.
int32_t DateGetToken(char* text, int32_t* length, char* token, int32_t size);

int32_t CheckTimeMode(char* text, int32_t kind, char* from, uint32_t from_size, char* to,
                      uint32_t to_size, char* include, uint32_t include_size, char* exclude,
                      uint32_t exclude_size, bool* range);
bool TimeChecker(char* out, uint32_t size, const char* text, int32_t kind);
bool CheckMMSS(char* out, const char* text, bool has_question, int32_t* position);

}  // namespace merovane
