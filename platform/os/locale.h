// The user's locale, as far as the system asks of it: the short date pattern, the date
// separator and comparing text ignoring case.
//
// The user's locale is the one the environment names for dates (LC_ALL, else LC_TIME, else
// LANG); a name that this machine has no locale for counts as the "C" locale.
#pragma once

#include <string>
#include <string_view>

namespace platform::os::locale {

// The short date pattern in the notation of date patterns: yyyy or yy for the year, MMMM, MMM,
// MM or M for the month, dd or d for the day; other characters stand for themselves.
std::u16string ShortDatePattern();

// The first character of the short date pattern that is not part of a field ("/" when there is
// none).
std::u16string DateSeparator();

// Turns a strftime date format into a date pattern ("%Y/%m/%d" into "yyyy/MM/dd").
std::u16string PatternFromStrftime(std::u16string_view format);

// Case folding: letters to upper case for the scripts that code page 950 holds (Latin, Latin
// full-width forms, Greek, Cyrillic and Roman numerals); everything else is itself.
char16_t FoldCase(char16_t c);

// Compares ignoring case: negative, 0 or positive, by the folded code units. The 8-bit form takes
// code page 950 text and compares it character by character, so that the second byte of a
// two-byte character is never taken for a letter.
int CompareIgnoringCase(std::u16string_view a, std::u16string_view b);
int CompareIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform::os::locale
