// Dates and times for display: reading a typed date, writing a date in one of 25 display forms
// under one of four date types, times as seconds and back under four time forms, and periods,
// years and date-times.
//
// Date type: 1 day, month, year; 2 month, day, year; 3 and 4 the same orders (as typed) with
// the era year (the year minus 1911) written. Time form: 1 hh:mm:ss AM, 2 HH:MM:SS, 3 hh:mm AM,
// 4 HH:MM. Year form: 1 the year, 2 the era year.
//
// Display forms for date types 1 and 2, with A and B the day and month in the type's order,
// Y the year, s '-' in forms 3, 4, 6, 17 and 18 and '/' elsewhere, and the month as "Jan" to
// "Dec" in forms 2, 4, 6, 16 and 18:
//   1-4 A s B s Y   5, 6 A s B      9 MM/Y      10 Qn/Y   11 Hn/Y   12 Dddd/Y   13 Www/Y
//   14 Y            15-18 Y s A s B 21 Y/MM     22 Y/Qn   23 Y/Hn   24 Y/Dddd   25 Y/Www
// Forms 7 and 8 belong to date types 3 and 4: era/MM/DD (type 3) or era/DD/MM (type 4).
//
// Every member writes a terminated text within the size it is given and answers with a truth
// value; only a date typed without a year and two-digit years read the current local date.
#pragma once

#include <cstdint>

namespace merovane {

// A stored date, YYYYMMDD (or DDMMYYYY), or a typed one with separators, for display.
bool TranDate(const char* source, char* buffer, int32_t buffer_size, int32_t display_form,
              int32_t date_type);
bool DateFormat(char* buffer, const char* year, const char* month, const char* day,
                int32_t buffer_size, uint8_t date_type, uint8_t display_form);

// Reads a typed date (parts separated by '/' or '-', or two parts and the current year) into a
// four-digit year, and month and day without leading zeros.
bool CheckDate(char* year, char* month, char* day, const char* text, int32_t year_size,
               int32_t month_size, int32_t day_size, uint8_t date_type);
// The three parts of a typed date in the date type's order; a four-digit first part is the
// year, whatever the type.
bool ClassifyDate(char* year, char* month, char* day, const char* first, const char* second,
                  const char* third, int32_t year_size, int32_t month_size, int32_t day_size,
                  uint8_t date_type);
// A year typed first (position 1, four characters) or last (position 2).
bool CheckYear(char* year, const char* text, int32_t year_size, int32_t position);
// A month number, or an English month name in any case.
bool CheckMonth(char* month, const char* text, int32_t month_size);
bool CheckDay(char* day, const char* year, const char* month, const char* text, int32_t day_size);

// The day number of a typed date: 1 January 1900 is 1.
bool CheckDateToNum(char* buffer, int32_t buffer_size, uint8_t date_type, const char* text);
// A typed date, or a day number, in a display form.
bool DateConversion(char* buffer, int32_t buffer_size, uint8_t date_type, uint8_t display_form,
                    const char* text);

// A stored time (HHMMSS, HHMM) or a typed one, in a time form.
bool TranTime(const char* source, char* buffer, int32_t buffer_size, int32_t time_form);
// A typed time (h:mm, h:mm:ss, with or without AM or PM) as seconds since midnight.
bool CheckTime(char* buffer, const char* text, int32_t buffer_size);
bool TimeConversion(char* buffer, int32_t buffer_size, uint8_t time_form, const char* seconds);

// YYYYMMDD with HHMM, HHMMSS or HHMMSSfff after it, as YYYY/MM/DD HH:MM:SS.fff.
bool TranDateTime(const char* source, char* buffer, int32_t buffer_size);
// PPYYYY or PP/YYYY as PP/YYYY, the year as an era year for date types 3 and 4.
bool TranPeriod(const char* source, char* buffer, int32_t buffer_size, int32_t date_type);
// A year of up to four digits (two-digit years placed in 1951 to 2050) in a year form.
bool TranOnlyYear(const char* source, char* buffer, int32_t buffer_size, int32_t year_form);

}  // namespace merovane
