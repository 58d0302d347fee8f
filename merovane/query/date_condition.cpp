// Date conditions: a range text split into from, to, include and exclude parts, each read
// under the first date mask of the table that accepts it.
#include <cstring>
#include <initializer_list>
#include <string>

#include "foundation/format/date_mask.h"
#include "foundation/text/fstr.h"
#include "query/query_records.h"
#include "query/time_parser.h"

namespace merovane {
namespace {

// The longest part CheckDateMode collects, counted without blanks but with a leading '>' or '<'.
constexpr size_t kPartLimit = 19;
// The values index the texts, forms and outputs of CheckDateMode, so their order must match the
// order in which Outputs is filled there.
enum Part : int32_t { kPartFrom = 0, kPartTo = 1, kPartInclude = 2, kPartExclude = 3 };

DATEFORMAT Mask(char separator, uint8_t order, uint8_t year, uint8_t month, uint8_t day) {
  return DATEFORMAT{separator, order, year, month, day, 0, 0};
}

// The letter a quarter, half-year, day-of-year or week row needs, or 0.
char RowLetter(uint8_t order) {
  switch (order) {
    case 3: return 'Q';
    case 4: return 'H';
    case 5: return 'D';
    case 6: return 'W';
    default: return 0;
  }
}

// For the lettered rows the case of the letter picks the form: Q gives kFormQuarter, q gives
// kFormQuarterDates. The other rows ignore the first character.
uint16_t FormOf(uint8_t order, char first) {
  const bool capital = first >= 'A' && first <= 'Z';
  switch (order) {
    case 8: return kFormYear;
    case 7: return kFormMonth;
    case 3: return capital ? kFormQuarter : kFormQuarterDates;
    case 4: return capital ? kFormHalf : kFormHalfDates;
    case 5: return capital ? kFormDayOfYear : kFormDayOfYearDates;
    case 6: return capital ? kFormWeek : kFormWeekDates;
    default: return kFormDate;
  }
}

// The test is not symmetric: statement is the form of the first part converted. After a q part any
// form may follow; after a Q part just Q or q; after a full date just another full date.
bool FormsFit(uint16_t statement, uint16_t part) {
  switch (statement) {
    case kFormQuarterDates:
    case kFormWeekDates:
    case kFormHalfDates:
    case kFormDayOfYearDates: return true;
    case kFormQuarter: return part == kFormQuarter || part == kFormQuarterDates;
    case kFormWeek: return part == kFormWeek || part == kFormWeekDates;
    case kFormHalf: return part == kFormHalf || part == kFormHalfDates;
    case kFormDayOfYear: return part == kFormDayOfYear || part == kFormDayOfYearDates;
    default: return part == statement;
  }
}

// The four Dates forms fall to the default, so a condition that begins with a q part is reported
// as kDateFull, while Q gives kDateQuarter.
uint16_t DateKindOfForm(uint16_t form) {
  switch (form) {
    case kFormYear: return kDateYear;
    case kFormMonth: return kDateMonth;
    case kFormQuarter: return kDateQuarter;
    case kFormWeek: return kDateWeek;
    case kFormHalf: return kDateHalf;
    case kFormDayOfYear: return kDateDayOfYear;
    case kFormReserved: return kDateReserved;
    default: return kDateFull;
  }
}

struct Outputs {
  char* text[4];
  uint32_t size[4];
};

}  // namespace

// Row order is priority, because DateConverter stops at the first row that accepts the text. The
// lettered rows come first (0 to 7), then order 7 (8 to 15), order 8 (16 and 17), variants of the
// caller's mask (18 to 23) and that mask itself as row 24, so kDateMaskRows has to be 25.
void BuildDateMaskTable(const DATEFORMAT& parser, DATEFORMAT (&table)[kDateMaskRows]) {
  int row = 0;
  for (uint8_t order : {3, 4, 5, 6}) {
    table[row++] = Mask('/', order, 1, 0, 0);
    table[row++] = Mask('/', order, 0, 0, 0);
  }
  for (uint8_t year : {1, 0})
    for (uint8_t month = 0; month < 4; ++month) table[row++] = Mask('/', 7, year, month, 0);
  table[row++] = Mask(0, 8, 1, 0, 0);
  table[row++] = Mask(0, 8, 0, 0, 0);
  for (uint8_t month : {0, 2, 3}) {
    table[row++] = Mask(parser.separator, parser.order, 1, month, 0);
    table[row++] = Mask(parser.separator, parser.order, 0, month, 0);
  }
  table[row] = parser;
}

// Returns 1 for a token, 0 at the end of the text and -1 for bad arguments or a token that does
// not fit. The text is trimmed in place, so the caller's buffer changes, and length counts from
// the trimmed start. "2024/01" comes out as 2024, / and 01.
int32_t DateGetToken(char* text, int32_t* length, char* token, int32_t size) {
  if (text == nullptr || length == nullptr || token == nullptr || size < 2) return -1;
  Trim(text);
  *length = 0;
  token[0] = '\0';
  if (text[0] == '\0') return 0;
  if (std::strchr("./:><", text[0]) != nullptr) {
    token[0] = text[0];
    token[1] = '\0';
    *length = 1;
    return 1;
  }
  // A run longer than nine characters is handed out in pieces, which CheckDateMode joins again. A
  // separator as first character was dealt with above, so n is at least 1 and the caller's loop
  // moves on.
  int32_t n = 0;
  while (text[n] != '\0' && std::strchr("/.: ><", text[n]) == nullptr && n < 9) ++n;
  if (n >= size) return -1;
  std::memcpy(token, text, static_cast<size_t>(n));
  token[n] = '\0';
  Trim(token);
  *length = n;
  return 1;
}

bool DateConverter(const char* part, uint16_t* form, char* out, uint32_t size, int32_t index,
                   const DATEFORMAT* table, int32_t rows) {
  if (part == nullptr || form == nullptr || out == nullptr || table == nullptr) return false;
  for (int32_t row = 0; row < rows; ++row) {
    const char letter = RowLetter(table[row].order);
    // Adding 32 gives the small letter in ASCII. The check keeps a lettered row from being tried
    // on text without its letter.
    if (letter != 0 && part[0] != letter && part[0] != letter + 32) continue;
    if (MaskDateConverter(part, out, static_cast<int32_t>(size), index, &table[row], '?')) {
      *form = FormOf(table[row].order, part[0]);
      return true;
    }
  }
  return false;
}

// Converts one part and writes it to out. An empty part, or an output without room for a
// character, counts as done and gives 1. Errors are -1 for a comparison sign outside the from
// part, -2 for a '?' in from or to, -3 for text no row accepts or that does not fit, -4 for a form
// not allowed in include or exclude, and -5 for mixed forms. On -4 and -5 out has already been
// written.
int32_t SetDate(const char* part, char* out, uint32_t size, bool* first, uint16_t* statement_form,
                int32_t index, bool update, uint16_t* part_form, const DATEFORMAT* table,
                int32_t rows) {
  if (part == nullptr || part[0] == '\0' || size <= 1) return 1;
  uint32_t op = 0;
  if (part[0] == '>' || part[0] == '<') {
    if (index != kPartFrom) return -1;
    out[0] = part[0];
    op = 1;
  }
  const char* rest = part + op;
  if ((index == kPartFrom || index == kPartTo) && std::strchr(rest, '?') != nullptr) return -2;
  uint16_t form = 0;
  char converted[32];
  if (!DateConverter(rest, &form, converted, sizeof(converted), index, table, rows)) return -3;
  // Without update the text stays as typed; the conversion still ran and serves as the check and
  // as the source of the form.
  const char* written = update ? converted : rest;
  if (op + std::strlen(written) + 1 > size) return -3;
  std::strcpy(out + op, written);
  if ((index == kPartInclude || index == kPartExclude) &&
      ((form >= kFormQuarter && form <= kFormHalfDates) || form == kFormReserved))
    return -4;
  if (*first) {
    *statement_form = form;
    *first = false;
  } else if (!FormsFit(*statement_form, form)) {
    return -5;
  }
  if (part_form != nullptr) *part_form = form;
  return 1;
}

// Splits from..to:include:exclude, converting each part when its separator arrives. "A..B:C:D"
// fills all four, "A:C" leaves to empty. Returns 1 when done, 0 for broken syntax or an overlong
// part, -6 for a reversed range, and otherwise the negative codes of SetDate.
int32_t CheckDateMode(char* text, int32_t /*kind*/, char* from, uint32_t from_size, char* to,
                      uint32_t to_size, char* include, uint32_t include_size, char* exclude,
                      uint32_t exclude_size, bool* range, uint16_t* date_kind, bool update,
                      uint8_t* comparison, const DATEFORMAT* table, int32_t rows) {
  Outputs out{{from, to, include, exclude}, {from_size, to_size, include_size, exclude_size}};
  std::string parts[4];
  uint16_t forms[4] = {0, 0, 0, 0};
  bool first = true;
  uint16_t statement_form = 0;
  int32_t current = kPartFrom;
  bool after_separator = false;
  *comparison = kCompareNone;
  const auto convert = [&](int32_t index) {
    return SetDate(parts[index].c_str(), out.text[index], out.size[index], &first, &statement_form,
                   index, update, &forms[index], table, rows);
  };

  char* cursor = text;
  char token[16];
  for (;;) {
    int32_t length = 0;
    const int32_t got = DateGetToken(cursor, &length, token, sizeof(token));
    if (got < 0) return 0;
    if (got == 0) break;
    cursor += length;
    if (std::strcmp(token, ".") == 0) {
      // The second dot must follow directly; a single dot or a blank between the two is refused.
      if (cursor[0] != '.') return 0;
      ++cursor;
      if (current != kPartFrom || after_separator) return 0;
      const int32_t r = convert(kPartFrom);
      if (r != 1) return r;
      *range = true;
      current = kPartTo;
      after_separator = true;
    } else if (std::strcmp(token, ":") == 0) {
      if (current == kPartExclude) return 0;
      const int32_t r = convert(current);
      if (r != 1) return r;
      current = current == kPartInclude ? kPartExclude : kPartInclude;
      after_separator = true;
    } else {
      // Tokens are joined without the blanks between them, so "2024 / 01" is collected as
      // "2024/01".
      parts[current] += token;
      if (parts[current].size() > kPartLimit) return 0;
      after_separator = false;
    }
  }
  // No separator closes the last part, so it is converted here.
  if (const int32_t r = convert(current); r != 1) return r;

  if (from[0] == '>' || from[0] == '<') {
    if (to[0] != '\0') return -1;
    if (from[0] == '>') {
      *comparison = kCompareGreater;
      // strlen(from) bytes are the text after the sign plus the terminator, so the shorter text
      // stays terminated.
      std::memmove(from, from + 1, std::strlen(from));
    } else {
      *comparison = kCompareLess;
      from[0] = '\0';
      // A '<' condition is an upper bound, so the value moves to the to part and from ends empty.
      // The typed text still has its sign, which substr(1) drops before it is converted again
      // under the to index.
      parts[kPartTo] = parts[kPartFrom].substr(1);
      if (const int32_t r = convert(kPartTo); r != 1) return r;
    }
  }
  if (*comparison == kCompareNone && (from[0] != '\0' || to[0] != '\0')) {
    if (*range) {
      // Two texts of eight digits with the year first sort as strings in date order, so strcmp
      // finds a reversed range. With one side open, "A.." gives kCompareFrom and "..B" gives
      // kCompareUpTo.
      if (std::strlen(from) == 8 && std::strlen(to) == 8) {
        if (std::strcmp(from, to) > 0) return -6;
        *comparison = kCompareBetween;
      } else {
        *comparison = from[0] != '\0' ? kCompareFrom : kCompareUpTo;
      }
    } else {
      const uint16_t form = forms[kPartFrom];
      if (form == kFormDate || form == kFormDayOfYear || form == kFormDayOfYearDates) {
        *comparison = kCompareEqual;
      } else {
        // A year, month, quarter, half year or week stands for its whole span.
        parts[kPartTo] = parts[kPartFrom];
        if (const int32_t r = convert(kPartTo); r != 1) return r;
        *comparison = kCompareBetween;
      }
    }
  }
  // The form is still 0 when each part was empty, and date_kind then keeps the caller's value.
  if (statement_form != 0) *date_kind = DateKindOfForm(statement_form);
  return 1;
}

// Clears the results and hands the text to the time or the date reader. Each buffer needs room for
// at least the terminator. For the two time kinds, comparison stays kCompareNone and date_kind is
// not set here.
int32_t TimeParser(char* text, int32_t kind, char* from, uint32_t from_size, char* to,
                   uint32_t to_size, char* include, uint32_t include_size, char* exclude,
                   uint32_t exclude_size, bool* range, uint16_t* date_kind, bool update,
                   uint8_t* comparison, const DATEFORMAT* mask) {
  if (text == nullptr || from == nullptr || to == nullptr || include == nullptr ||
      exclude == nullptr || range == nullptr || date_kind == nullptr || comparison == nullptr ||
      mask == nullptr)
    return 0;
  *range = false;
  *comparison = kCompareNone;
  // CheckDateMode reads from and to even when their parts were empty and SetDate wrote nothing, so
  // they must start as empty strings.
  from[0] = to[0] = include[0] = exclude[0] = '\0';
  if (kind == kTime4 || kind == kTime6)
    return CheckTimeMode(text, kind, from, from_size, to, to_size, include, include_size, exclude,
                         exclude_size, range);
  DATEFORMAT table[kDateMaskRows];
  BuildDateMaskTable(*mask, table);
  return CheckDateMode(text, kind, from, from_size, to, to_size, include, include_size, exclude,
                       exclude_size, range, date_kind, update, comparison, table, kDateMaskRows);
}

}  // namespace merovane
