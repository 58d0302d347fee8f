// One statement: its items, their names and marks, and the ranges of their contents.
//
// statement := [rename clause] item*       (blanks between items; nothing else)
// item      := name '(' content ')'        (marks '!' '~' '%' anywhere in the name)
// content   := range (separator range)*    (',' '|' or, '&' '^' and)
// range     := [level] value-part           (level: '@' '?'* number, anywhere in the range)
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "foundation/memory/lpmem.h"
#include "foundation/text/fstr.h"
#include "query/dbcs.h"
#include "query/fixed_digits.h"
#include "query/statement_parts.h"
#include "query/strtok.h"
#include "query/time_parser.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

constexpr char kNameBreaks[] = "(/+-*";
constexpr char kRangeBreaks[] = ",|&^)";

bool IsDateKind(uint16_t v) {
  return v == kTypeDate || v == kDateYear || v == kDateMonth ||
         (v >= kDateFull && v <= kDateTime9) || (v >= kTime4 && v <= kTime9);
}

// Reads the raw text of a range, up to the first separator or ')' outside quoted values, and
// moves the tokenizer past that break. The break character, 0 at the end, -1 when the text is
// longer than the buffer.
int32_t ReadRangeText(STRTOK* tok, char* buffer, uint32_t size) {
  const char* text = tok->text;
  const uint32_t length = tok->length;
  bool quoted = false;
  uint32_t i = tok->position;
  while (i < length) {
    const size_t step = CharBytes(text, i, length);
    const char c = text[i];
    if (step == 1 && c == '\'') quoted = !quoted;
    if (step == 1 && !quoted && std::strchr(kRangeBreaks, c) != nullptr) break;
    i += static_cast<uint32_t>(step);
  }
  const uint32_t run = i - tok->position;
  if (run >= size) return -1;
  std::memcpy(buffer, text + tok->position, run);
  buffer[run] = '\0';
  tok->undo = tok->position;
  if (i >= length) {
    tok->position = length + 1;
    return 0;
  }
  tok->position = i + 1;
  return static_cast<int32_t>(static_cast<signed char>(text[i]));
}

// The first number of a date text above 0 decides a date column's kind: one '/' a month,
// two a full date, four characters alone a year.
uint16_t DateKindOfText(const char* text) {
  int slashes = 0;
  for (const char* p = text; *p != '\0'; ++p) slashes += *p == '/';
  if (slashes == 1) return kDateMonth;
  if (slashes == 2) return kDateFull;
  if (slashes == 0 && std::strlen(text) == 4) return kDateYear;
  return kDateFull;
}

bool LeadingNumberAboveZero(const char* text) {
  int value = 0;
  bool digits = false;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    digits = true;
    value = value * 10 + (*p - '0');
    if (value > 0) return true;
  }
  return digits && value > 0;
}

uint16_t ffpCheckDateTimeType(const ItemWork& work, const char* range_text) {
  for (const char* field : {work.from, work.to, work.include, work.exclude})
    if (LeadingNumberAboveZero(field)) return DateKindOfText(field);
  return DateKindOfText(range_text);
}

// The last character `c` of a name; the second byte of a double-byte character never counts.
char* LastChar(char* text, char c) {
  const size_t length = std::strlen(text);
  char* found = nullptr;
  for (size_t i = 0; i < length; i += CharBytes(text, i, length))
    if (text[i] == c) found = text + i;
  return found;
}

// Restores the marker bytes of the four value fields; false when memory ran out, which would
// leave a marker in place of the character the query wrote.
bool RestoreMarkers(LPMEM* pool, ItemWork* work, uint8_t mode) {
  for (char* field : {work->from, work->to, work->include, work->exclude})
    if (!ffpCvntContent(pool, field, mode)) return false;
  return true;
}

}  // namespace

bool IsRangeSeparator(int32_t c) { return c == ',' || c == '|' || c == '&' || c == '^'; }

void ClearRange(ItemWork* work) {
  work->from[0] = work->to[0] = work->include[0] = work->exclude[0] = '\0';
  work->link = work->comparison = 0;
  work->include_exact = work->exclude_exact = 0;
  work->from_quoted = work->to_quoted = work->from_operator = 0;
  work->include_quoted = work->exclude_quoted = 0;
  work->include_segments.count = 0;
  work->exclude_segments.count = 0;
}

void RemoveLevel(char* field) {
  const int32_t at = FindCharOutsideQuotes(field, '@', 0);
  if (at < 0) return;
  char* p = field + at;
  *p++ = ' ';
  while (*p == '?') *p++ = ' ';
  while (*p >= '0' && *p <= '9') *p++ = ' ';
}

bool ffpIsNormalContent(const char* text) {
  return text != nullptr && std::strchr(text, '<') == nullptr && std::strchr(text, '>') == nullptr;
}

bool ffIsCorrect(const char* name) {
  if (name == nullptr) return false;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!letter(name[0])) return false;
  for (const char* p = name + 1; *p != '\0'; ++p)
    if (!letter(*p) && !(*p >= '0' && *p <= '9') && *p != '-' && *p != '_') return false;
  return true;
}

bool ffpCheckColName(char* name, uint8_t* hide, uint8_t* display, bool* display_used,
                     bool* reserve) {
  Trim(name);
  if (name[0] != '\0' && !ffpIsNormalContent(name + 1)) return false;
  *hide = 0;
  *display = 0;
  *reserve = false;
  char* const tilde = LastChar(name, '~');
  char* const bang = LastChar(name, '!');
  char* const percent = LastChar(name, '%');
  if (tilde != nullptr) {
    *reserve = true;
    *tilde = ' ';
  }
  if (bang != nullptr) {
    *hide = 1;
    *bang = ' ';
  }
  if (percent != nullptr) {
    if (*display_used) return false;
    *percent = ' ';
    Trim(name);
    // The display mark belongs to a condition, never to a command.
    if (ffpCheckCmdType(name, nullptr) == 1) return false;
    *display_used = true;
    *display = 1;
  }
  Trim(name);
  return true;
}

bool ffpAnalyLevel(char* text, uint32_t* start, uint32_t* length) {
  if (text == nullptr || start == nullptr || length == nullptr || *start != 0 || *length != 0)
    return false;
  const int32_t at = FindCharOutsideQuotes(text, '@', 0);
  if (at < 0) return true;
  char* p = text + at;
  *p++ = ' ';
  uint32_t questions = 0;
  while (*p == '?') {
    ++questions;
    *p++ = ' ';
  }
  uint32_t digits = 0;
  uint32_t number = 0;
  while (*p >= '0' && *p <= '9') {
    if (++digits > kFieldLimit) return false;
    if (number <= 1000) number = number * 10 + static_cast<uint32_t>(*p - '0');
    *p++ = ' ';
  }
  if (number < 1 || number > 99 || *p == '?') return false;
  if (FindCharOutsideQuotes(text, '@', 0) >= 0) return false;  // a second level
  *start = questions;
  *length = number;
  return true;
}

const MPCOLINFO* CZeplParser::ffpIsDdfColumn(const char* name, uint16_t* column,
                                             uint16_t* type_or_kind) {
  if (name == nullptr || columns_ == nullptr) return nullptr;
  const auto report = [&](uint16_t index) {
    const MPCOLINFO& found = columns_[index];
    if (column != nullptr) *column = index;
    if (type_or_kind != nullptr) {
      *type_or_kind = found.type;
      if (found.type == kTypeDate) {
        const int kind = GetDateType(found.front_digits, found.back_digits);
        if (kind > 0) *type_or_kind = static_cast<uint16_t>(kind);
      }
    }
    return &found;
  };
  const MPCOLINFO* result = nullptr;
  for (uint16_t i = 0; i < column_count_ && result == nullptr; ++i) {
    const MPCOLINFO& candidate = columns_[i];
    if (candidate.index_column) continue;
    if (ffpInsensitiveStrcmp(candidate.short_name, name) == 1 ||
        ffpInsensitiveStrcmp(candidate.name, name) == 1)
      result = report(i);
  }
  // The last matching rename wins, also over a column of that name.
  for (uint16_t i = rename_count_; i-- > 0;) {
    if (ffpInsensitiveStrcmp(renames_[i].new_name, name) == 1) return report(renames_[i].column);
  }
  return result;
}

int16_t CZeplParser::DisperseQueryStatement(char* text, QRYSTMT** out) {
  if (text == nullptr) return -1;
  bool had_clause = false;
  if (TakeRenameClause(text, &had_clause) != 1) return kParseFailed;
  if (had_clause && text[0] == '\0') return kParseEmptyStatement;

  STRTOK* tok = STRTOKInit(pool_, text, "(", 1);
  auto* stmt = static_cast<QRYSTMT*>(MemAlloc(pool_, sizeof(QRYSTMT)));
  if (tok == nullptr || stmt == nullptr) {
    STRTOKDestroy(pool_, tok);
    MemFree(pool_, stmt, sizeof(QRYSTMT));
    return kParseSyntaxError;
  }
  std::vector<char> work_block(sizeof(ItemWork));
  auto* work = reinterpret_cast<ItemWork*>(work_block.data());
  int16_t result = kParseOk;
  int32_t brk = '(';
  bool display_used = false;
  int32_t last_comma = 0;
  for (uint16_t ordinal = 0; result == kParseOk && brk != 0; ++ordinal)
    result = ReadItem(tok, text, stmt, work, ordinal, &display_used, &last_comma, &brk);
  STRTOKDestroy(pool_, tok);

  if (result == kParseOk) result = CheckStatement(stmt);
  if (result != kParseOk) {
    FreeQueryStatement(&stmt, pool_);
    return result == kParseTooLong ? kParseTooLong : kParseSyntaxError;
  }
  *out = stmt;
  return kParseOk;
}

int16_t CZeplParser::ReadItem(STRTOK* tok, const char* text, QRYSTMT* stmt, ItemWork* work,
                              uint16_t ordinal, bool* display_used, int32_t* last_comma,
                              int32_t* brk) {
  std::memset(static_cast<void*>(work), 0, sizeof(ItemWork));
  const uint32_t item_start = STRTOKGetPointerPos(tok);
  *brk = STRTOKGetNext(pool_, tok, work->name, kFieldLimit + 1, kNameBreaks);
  if (*brk != '(' && *brk != 0) return kParseSyntaxError;
  uint8_t hide = 0;
  uint8_t display = 0;
  bool reserve = false;
  if (!ffpCheckColName(work->name, &hide, &display, display_used, &reserve))
    return kParseSyntaxError;
  if (*brk == 0) {
    // Blanks after the last item end the statement; anything else there is no item.
    return work->name[0] == '\0' && !display ? kParseOk : kParseSyntaxError;
  }
  if (display) {
    stmt->display_item = true;
    stmt->display_ordinal = ordinal;
  }
  const uint32_t content_start = STRTOKGetPointerPos(tok);
  int16_t result = kParseOk;
  while (result == kParseOk && (*brk == '(' || IsRangeSeparator(*brk)))
    result =
        ReadRange(tok, text, stmt, work, hide, reserve, item_start, content_start, last_comma, brk);
  if (result == kParseOk) {
    work->info.display = display;
    if (work->info.ranges != nullptr && ffpAddQURYINFO(pool_, stmt, &work->info) != 1)
      result = kParseSyntaxError;
  }
  if (result != kParseOk) ffpFreeQURYINFO(pool_, &work->info);
  return result;
}

int16_t CZeplParser::ReadRange(STRTOK* tok, const char* text, QRYSTMT* stmt, ItemWork* work,
                               uint8_t hide, bool reserve, uint32_t item_start,
                               uint32_t content_start, int32_t* last_comma, int32_t* brk) {
  ClearRange(work);
  uint16_t column_index = 0;
  uint16_t kind_or_type = 0;
  const MPCOLINFO* column = ffpIsDdfColumn(work->name, &column_index, &kind_or_type);
  uint8_t cmd_type = 0;
  const bool is_command = column == nullptr && ffpCheckCmdType(work->name, &cmd_type) == 1;
  if (is_command)
    return ReadCommand(tok, text, stmt, work, cmd_type, hide, item_start, content_start, last_comma,
                       brk);
  if (column == nullptr) return kParseSyntaxError;  // neither a column nor a command

  const uint32_t range_start = STRTOKGetPointerPos(tok);
  std::vector<char> range_text(kRangeTextLimit + 1);
  *brk = ReadRangeText(tok, range_text.data(), kRangeTextLimit + 1);
  if (*brk < 0) return kParseSyntaxError;
  Trim(range_text.data());
  const size_t range_length = std::strlen(range_text.data());
  uint32_t level_start = 0;
  uint32_t level_length = 0;
  if (range_length > 0 && range_text[0] != '\'' && range_text[range_length - 1] != '\'' &&
      !ffpAnalyLevel(range_text.data(), &level_start, &level_length))
    return kParseSyntaxError;

  bool range = false;
  bool from_date_parser = false;
  uint8_t comparison = 0;
  uint16_t date_kind = IsDateKind(kind_or_type) && kind_or_type != kTypeDate ? kind_or_type : 0;
  if (IsDateKind(kind_or_type)) {
    const int32_t dated =
        TimeParser(range_text.data(), kind_or_type, work->from, kFieldRoom, work->to, kFieldRoom,
                   work->include, kFieldRoom, work->exclude, kFieldRoom, &range, &date_kind, true,
                   &comparison, &date_mask_);
    if (dated < 0) return kParseSyntaxError;
    if (dated > 0) {
      from_date_parser = true;
      ffpPackInEx(&work->include_segments, work->include);
      ffpPackInEx(&work->exclude_segments, work->exclude);
      // The time path leaves the comparison to the range's texts: an open end ("8:30..",
      // "..17:00") is a range by its mark, not by its end, or it would read as "equal".
      range = range || work->to[0] != '\0';
    }
  }
  if (!from_date_parser) {
    tok->position = range_start;
    ClearRange(work);
    *brk = ReadValueFields(tok, work, &range);
    if (*brk == -1) return kParseSyntaxError;
    if (IsDateKind(kind_or_type) && !RestoreMarkers(pool_, work, 2)) return kParseSyntaxError;
    if (column->type == kTypeDate) {
      for (char* field : {work->from, work->to, work->include, work->exclude}) Trim(field);
      date_kind = ffpCheckDateTimeType(*work, range_text.data());
    }
  }
  if (*brk != 0 && *brk != ')' && !IsRangeSeparator(*brk)) return kParseSyntaxError;
  if (level_start != 0 || level_length != 0) {
    // The level stands outside quotes: a quoted value, whose quotes are gone by now, keeps its
    // '@' and digits.
    const std::pair<char*, uint8_t> fields[] = {{work->from, work->from_quoted},
                                                {work->to, work->to_quoted},
                                                {work->include, work->include_quoted},
                                                {work->exclude, work->exclude_quoted}};
    for (const auto& [field, quoted] : fields)
      if (!quoted) RemoveLevel(field);
  }
  if (!RestoreMarkers(pool_, work, 0)) return kParseSyntaxError;

  if (!ffpCheckAndConvertSyntax(pool_, work, range, *brk, from_date_parser, comparison))
    return kParseSyntaxError;
  // The value reader has taken the quotes off a quoted value; a quote still at an edge of a
  // value was escaped, and is a character of it.
  if (!work->from_quoted) FFParserCutSpace(work->from, 0, false);
  if (!work->to_quoted) FFParserCutSpace(work->to, 0, false);
  int16_t packed = kParseOk;
  if (from_date_parser) {
    if (work->from[0] != '\0' && work->to[0] != '\0' && std::strcmp(work->from, work->to) != 0)
      work->comparison = kCompareBetween;
  } else {
    packed = ffpPackQRYINFO(work, column, range, &work->include_segments, &work->exclude_segments);
  }
  if (packed == kParseTooLong) return kParseTooLong;
  if (packed != kParseOk) return kParseSyntaxError;
  if (!RestoreMarkers(pool_, work, 2)) return kParseSyntaxError;
  const int16_t stored =
      ffpPackData(stmt, &work->info, work, range, hide, date_kind, level_start, level_length, *brk,
                  reserve, &work->include_segments, &work->exclude_segments, &work->cmd);
  return stored == kParseOk ? kParseOk : kParseSyntaxError;
}

}  // namespace merovane
