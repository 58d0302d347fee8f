// Checking a classified range against its column and storing it in the column's condition.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "foundation/text/fstr.h"
#include "query/fixed_digits.h"
#include "query/pool_array.h"
#include "query/statement_parts.h"
#include "query/strtok.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

bool IsDateOrPeriod(uint16_t type) { return type == kTypeDate || type == kTypePeriod; }

bool Empty(const char* text) { return text == nullptr || text[0] == '\0'; }

// A numeric value or mask in fixed-digit form: 1, 0 no plain number, -43 overflow.
int16_t ToFixedDigits(char* text, const MPCOLINFO& column) {
  // The result is built apart from the input and copied back on success, so the text needs room
  // for all digits of the column, not just for what was written.
  char converted[kFieldRoom];
  bool overflow = false;
  const int16_t result =
      Convert2NumberForSave(text, converted, sizeof(converted), column.front_digits,
                            column.back_digits, &overflow, false);
  if (result != 1) return result == 0 ? kParseFailed : kParseTooLong;
  if (overflow) return kParseTooLong;
  std::strcpy(text, converted);
  return kParseOk;
}

// Orders a numeric range's two ends as the rows will be tested, where -0 is 0 (CompareNumber
// sorts it below 0): N(0..-0) and N(-0..0) are one range.
int CompareEnds(const char* from, const char* to, uint32_t digits) {
  // The copies below have kFieldRoom bytes and the sign is read at digits - 1, so a count of 0 or
  // one too large goes straight to the plain comparison.
  if (digits == 0 || digits >= kFieldRoom) return CompareNumber(from, to, digits);
  char ends[2][kFieldRoom];
  const char* texts[2] = {from, to};
  for (int i = 0; i < 2; ++i) {
    std::memcpy(ends[i], texts[i], digits);
    // The last byte is left out of the test because it carries the sign: 'p' is the digit 0 with a
    // minus. The seven digits "000000p" become "0000000", while "000001p", which is -10, stays as
    // it is.
    const bool zero = std::all_of(ends[i], ends[i] + digits - 1, [](char c) { return c == '0'; });
    if (zero && ends[i][digits - 1] == 'p') ends[i][digits - 1] = '0';
  }
  return CompareNumber(ends[0], ends[1], digits);
}

// The byte order of two character values as written: the marks that stand for quoted blanks,
// '*' and '?' until the range is stored compare as those characters.
int CompareWritten(const char* from, const char* to) {
  const auto written = [](char c) {
    switch (c) {
      case kMarkQuotedBlank:
      case kMarkQuotedEmpty: return ' ';
      case kMarkQuotedStar: return '*';
      case kMarkQuotedQuestion: return '?';
      default: return c;
    }
  };
  // Bytes are compared unsigned, so those from 0x80 up sort above ASCII. The end of a text sorts
  // below any other byte, which puts "AB" before "ABC".
  for (;; ++from, ++to) {
    const auto a = static_cast<unsigned char>(written(*from));
    const auto b = static_cast<unsigned char>(written(*to));
    if (a != b || a == '\0') return a - b;
  }
}

// Copies a work field into a range text; an empty field leaves none.
bool CopyField(LPMEM* pool, const char* field, char** text, uint32_t* length) {
  if (Empty(field)) return true;
  // STRTOKCreateStr first releases what *text points at, so *text must be null or a string of this
  // pool on entry.
  if (!STRTOKCreateStr(pool, text, field)) return false;
  *length = static_cast<uint32_t>(std::strlen(field));
  return true;
}

// Gives the range its own pool copy of the segments. An empty table leaves both outputs untouched,
// and the count is set after the array exists, so a failed copy never leaves a count without
// segments.
bool CopySegments(LPMEM* pool, const SegmentTable& table, QRYINEX** segments, uint16_t* count) {
  if (table.count == 0) return true;
  *segments = CopyArray(pool, table.segments, table.count);
  if (*segments == nullptr) return false;
  *count = table.count;
  return true;
}

}  // namespace

// Turns the written texts of a range into the form they are stored in. The results are built in
// local buffers and go back to work, together with the comparison, after all checks have passed; a
// caller that gets anything but kParseOk must not store the range.
int16_t CZeplParser::ffpPackQRYINFO(ItemWork* work, const MPCOLINFO* column, bool range,
                                    SegmentTable* include, SegmentTable* exclude) {
  if (work == nullptr || column == nullptr) return kParseFailed;
  for (char* field : {work->name, work->from, work->to, work->include, work->exclude}) Trim(field);
  const bool date = column->type == kTypeDate;
  const bool numeric = IsNumericType(column->type);
  uint8_t comparison = work->comparison;
  // A lone date or period is packed twice, as from with mode 1 and as to with mode 2. If the
  // results differ, the comparison ends up as kCompareBetween. The two strict comparisons are left
  // out, because a filled second end would turn them into such a range as well.
  if (IsDateOrPeriod(column->type) && !range && comparison != kCompareLess &&
      comparison != kCompareGreater && Empty(work->to))
    std::strcpy(work->to, work->from);

  char from[kFieldRoom] = "";
  char to[kFieldRoom] = "";
  char inc[kFieldRoom] = "";
  char exc[kFieldRoom] = "";
  if (!Empty(work->from)) {
    // An end has to be a value that can be ordered, so a wildcard is refused here. A quoted '*' or
    // '?' is still a mark at this point and does not match.
    if (std::strchr(work->from, '?') != nullptr || std::strchr(work->from, '*') != nullptr)
      return kParseFailed;
    // A strict comparison on a date swaps the mode: the from of kCompareGreater takes the mode
    // otherwise used for to, and the to of kCompareLess takes that of from.
    const uint8_t mode = date && comparison == kCompareGreater ? 2 : 1;
    const int16_t r =
        ffpPackQRYINFOStr(work->from, from, sizeof(from), column, mode, nullptr, false);
    if (r != 1) return r;
  }
  if (!Empty(work->to)) {
    if (std::strchr(work->to, '?') != nullptr) return kParseFailed;
    const uint8_t mode = date && comparison == kCompareLess ? 1 : 2;
    const int16_t r = ffpPackQRYINFOStr(work->to, to, sizeof(to), column, mode, nullptr, false);
    if (r != 1) return r;
    // Two ends that pack to the same date are one value: 20240305 in both leaves from alone with
    // kCompareEqual. With to empty, the check for kCompareBetween further down no longer applies.
    if (date && std::strcmp(from, to) == 0) {
      to[0] = '\0';
      comparison = kCompareEqual;
    }
  }
  if (numeric && (FFP_CheckQuestionMark(work->include) || FFP_CheckQuestionMark(work->exclude)))
    return kParseFailed;
  if (!Empty(work->include)) {
    // Mode 3 fills the include segments and mode 4 the exclude segments. The tables belong to the
    // caller, who passes them on to ffpAddQURYRANGE after this call.
    const int16_t r = ffpPackQRYINFOStr(work->include, inc, sizeof(inc), column, 3, include,
                                        work->include_exact != 0);
    if (r != 1) return r;
  }
  if (!Empty(work->exclude)) {
    const int16_t r = ffpPackQRYINFOStr(work->exclude, exc, sizeof(exc), column, 4, exclude,
                                        work->exclude_exact != 0);
    if (r != 1) return r;
  }

  if (numeric) {
    // Numeric masks take the same fixed-digit form as the two ends. An empty mask is skipped,
    // since it means no mask and not the number 0.
    for (char* mask : {inc, exc}) {
      if (Empty(mask)) continue;
      FFP_RemoveQuestionMark(mask);
      Trim(mask);
      const int16_t r = ToFixedDigits(mask, *column);
      if (r != kParseOk) return r;
    }
    bool cut[2] = {false, false};
    char* const ends[2] = {from, to};
    for (int end = 0; end < 2; ++end) {
      if (Empty(ends[end])) continue;
      // This has to be asked before the conversion, which overwrites the end with a text cut to
      // the column's decimals.
      cut[end] = HasDigitsPast(ends[end], column->back_digits);
      const int16_t r = ToFixedDigits(ends[end], *column);
      if (r != kParseOk) return r;
    }
    const uint32_t digits = static_cast<uint32_t>(column->front_digits) + column->back_digits;
    // The order is checked on the cut values, before an end moves. With two decimals,
    // 12.341..12.349 is 12.34..12.34 here and passes; its lower end then moves to 12.35 while the
    // upper one stays. The result is a range that no stored value meets, not a parse failure.
    if (!Empty(from) && !Empty(to) && CompareEnds(from, to, digits) > 0) return kParseFailed;
    // A value cut to the column's decimals stands for an equal one, as written; an end that
    // bounds the rows moves one step away from zero where the cut value alone would take in or
    // leave out a row on the wrong side of what was written: ..12.345 is still ..12.34, but
    // 12.345.. is 12.35.., <12.345 is <12.35, >-12.345 is >-12.35 and ..-12.345 is ..-12.35.
    const bool lower_inclusive = comparison == kCompareBetween || comparison == kCompareFrom;
    const bool upper_inclusive = comparison == kCompareBetween || comparison == kCompareUpTo;
    for (int end = 0; end < 2; ++end) {
      if (!cut[end]) continue;
      // The sign sits in the last byte, where a negative number has a character above '9' instead
      // of a digit.
      const bool negative = ends[end][digits - 1] > '9';
      // A strict bound already leaves out the cut value itself, so >12.345 stays >12.34, whose
      // first match with two decimals is 12.35.
      const bool step =
          end == 0 ? (lower_inclusive && !negative) || (comparison == kCompareGreater && negative)
                   : (upper_inclusive && negative) || (comparison == kCompareLess && !negative);
      // The step can need a digit the column does not have: with five digits before the point and
      // two after, 99999.991.. would have to start at 100000.00 and is reported as too long.
      if (step && !StepAwayFromZero(ends[end], digits)) return kParseTooLong;
    }
  } else if (!Empty(from) && !Empty(to) && CompareWritten(from, to) > 0) {
    return kParseFailed;
  }
  if (IsDateOrPeriod(column->type) && !Empty(from) && !Empty(to) && std::strcmp(from, to) != 0)
    comparison = kCompareBetween;
  work->comparison = comparison;
  // The packed texts can be longer than the written ones, so the fields of work must have room for
  // them and not just for the input.
  std::strcpy(work->from, from);
  std::strcpy(work->to, to);
  std::strcpy(work->include, inc);
  std::strcpy(work->exclude, exc);
  return kParseOk;
}

int16_t CZeplParser::ffpAddQURYRANGE(LPMEM* pool, const MPCOLINFO* column, QRYINFO* info,
                                     ItemWork* work, uint16_t column_index, SegmentTable* include,
                                     SegmentTable* exclude) {
  if (pool == nullptr || column == nullptr || info == nullptr || work == nullptr) return 0;
  const bool empty =
      Empty(work->from) && Empty(work->to) && Empty(work->include) && Empty(work->exclude);
  if (info->range_count > 0) {
    // An empty range stands for a column without a condition and has to be the sole one. Looking
    // at the first is enough, because an empty range is refused as soon as another is present.
    const QRYRANGE& first = info->ranges[0];
    const bool first_empty = first.from == nullptr && first.to == nullptr &&
                             first.include == nullptr && first.exclude == nullptr;
    if (first_empty || empty) return 0;
  }
  // A '?' that is still in an end here must come from a quoted value. The test runs before the
  // array grows, so a refusal leaves info unchanged.
  if (!work->from_quoted && std::strchr(work->from, '?') != nullptr) return 0;
  if (!work->to_quoted && std::strchr(work->to, '?') != nullptr) return 0;
  QRYRANGE* range = GrowByOne(pool, &info->ranges, &info->range_count);
  if (range == nullptr) return 0;
  // The chain stops at the first copy that fails. The part-filled range is already counted in info
  // by then, so ffpFreeQURYINFO releases what was copied.
  const bool copied =
      CopyField(pool, work->from, &range->from, &range->from_length) &&
      CopyField(pool, work->to, &range->to, &range->to_length) &&
      CopyField(pool, work->include, &range->include, &range->include_length) &&
      CopyField(pool, work->exclude, &range->exclude, &range->exclude_length) &&
      (range->include == nullptr ||
       CopySegments(pool, *include, &range->include_segments, &range->include_segment_count)) &&
      (range->exclude == nullptr ||
       CopySegments(pool, *exclude, &range->exclude_segments, &range->exclude_segment_count));
  range->include_exact = work->include_exact;
  range->exclude_exact = work->exclude_exact;
  range->link = work->link;
  range->comparison = work->comparison;
  info->column = column_index;
  info->type = column->type;
  info->front_digits = column->front_digits;
  info->back_digits = column->back_digits;
  info->width = column->width;
  info->start_pos = column->start_pos;
  info->maximum = column->maximum;
  return copied ? 1 : 0;
}

// Stores one range text of a column, or hands a name that is no column to StoreCommand. The level
// is checked last, when the range has already been added and info changed, so after a return of 0
// the caller has to discard info and not carry on with it.
int16_t CZeplParser::ffpPackData(QRYSTMT* stmt, QRYINFO* info, ItemWork* work, bool range,
                                 uint8_t hide, uint16_t date_kind, uint32_t level_start,
                                 uint32_t level_length, int32_t brk, bool reserve,
                                 SegmentTable* include, SegmentTable* exclude, FFPCMD* cmd) {
  if (stmt == nullptr || info == nullptr || work == nullptr) return 0;
  uint16_t column_index = 0;
  const MPCOLINFO* column = ffpIsDdfColumn(work->name, &column_index, nullptr);
  if (column == nullptr) return StoreCommand(stmt, work, hide);
  const bool leveled = level_start != 0 || level_length != 0;
  const bool empty =
      Empty(work->from) && Empty(work->to) && Empty(work->include) && Empty(work->exclude);
  // A range text of nothing but a level sets the level without adding a range, unless it is
  // the column's only range text.
  const bool store = !(leveled && empty && (info->range_count > 0 || brk != ')'));
  // A lone level closed by ')' does store an empty range, and that gives info the ranges array
  // ffpAddQURYINFO insists on. A level followed by another separator, or one after other ranges,
  // stores none.
  if (store && ffpAddQURYRANGE(pool_, column, info, work, column_index, include, exclude) != 1)
    return 0;
  if (!store) {
    info->column = column_index;
    // A level that ends the condition leaves the range before it the last one, which the
    // normaliser writes without a separator after it.
    if (info->range_count > 0 && brk == ')') info->ranges[info->range_count - 1].link = kLinkLast;
  }
  info->hide = hide;
  info->reserve = reserve ? 1 : 0;
  // The first range text with a date kind decides for the whole condition, and later ones do not
  // change it. A kDateFull on an empty text is recorded as kDateMonth.
  if (info->date_kind == 0 && date_kind != 0) {
    const uint16_t kind = date_kind == kDateFull && empty ? uint16_t{kDateMonth} : date_kind;
    info->date_kind = static_cast<uint8_t>(kind);
  }
  if (leveled) {
    info->level_start = level_start;
    info->level_length = level_length;
    // The start counts from 0 and the level must end inside the column: in a width of 5, start 2
    // with length 3 just fits and start 3 with length 3 is refused. Levels are also limited to
    // character columns and to statements without a display ordinal.
    if (level_start + level_length > column->width || column->type != kTypeCharacter ||
        stmt->display_ordinal != 0)
      return 0;
  }
  return 1;
}

}  // namespace merovane
