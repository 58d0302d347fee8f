// The value reader and the classification of a range.
//
// value-part := value | value '..' value | value '..' | '..' value | '<' value | '>' value,
//               each optionally followed by ':' include and then ':' exclude
// value      := 'text' | E'text' | unquoted text (a single '.' is a decimal point)
//
// What stands inside quotes is data: separators, '..', ':', '<' and '>' there are characters
// of the value. Inside a quoted value '?' and '*' are held as marker bytes so that they stay
// literal, and the blanks that trimming would take are held as markers too.
#include <cstring>
#include <initializer_list>

#include "foundation/text/fstr.h"
#include "query/dbcs.h"
#include "query/statement_parts.h"
#include "query/strtok.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

// Finds the closing quote of a quoted value that starts at `from`; -1 when there is none.
int32_t ClosingQuote(const STRTOK* tok, uint32_t from) {
  for (uint32_t i = from; i < tok->length;) {
    const size_t step = CharBytes(tok->text, i, tok->length);
    if (step == 1 && tok->text[i] == '\'') return static_cast<int32_t>(i);
    i += static_cast<uint32_t>(step);
  }
  return -1;
}

// Holds the characters of a quoted value that the grammar or trimming would otherwise take.
void ProtectQuoted(char* value) {
  const size_t length = std::strlen(value);
  bool blank = true;
  for (size_t i = 0; i < length;) {
    const size_t step = CharBytes(value, i, length);
    if (step == 1) {
      if (value[i] == '?') value[i] = kMarkQuotedQuestion;
      if (value[i] == '*') value[i] = kMarkQuotedStar;
      if (value[i] != ' ') blank = false;
    } else {
      blank = false;
    }
    i += step;
  }
  if (blank) {
    value[0] = kMarkQuotedEmpty;
    value[1] = '\0';
    return;
  }
  if (value[0] == ' ') value[0] = kMarkQuotedBlank;
  if (value[length - 1] == ' ') value[length - 1] = kMarkQuotedBlank;
}

int32_t ReadQuoted(STRTOK* tok, char* buffer) {
  STRTOKGetNextChar(tok);  // the opening quote
  const uint32_t start = tok->position;
  const int32_t close = ClosingQuote(tok, start);
  const uint32_t end = close < 0 ? tok->length : static_cast<uint32_t>(close);
  if (end - start > kFieldLimit) return -1;
  std::memcpy(buffer, tok->text + start, end - start);
  buffer[end - start] = '\0';
  ProtectQuoted(buffer);
  tok->undo = tok->position;
  if (close < 0) {
    tok->position = tok->length + 1;
    return 0;
  }
  tok->position = end + 1;
  const int32_t next = STRTOKGetNextChar(tok);
  // Only blanks up to the end leave the cursor where it was: the value ends the text. A byte of
  // 0x80 or above reads as a negative character, and is as little a separator as a letter.
  if (tok->position == end + 1) {
    tok->position = tok->length + 1;
    return 0;
  }
  return next < 0 ? -1 : next;
}

// True when `value` (unquoted) holds an operator '<' or '>'.
bool HasOperator(const char* value, uint8_t quoted) {
  return value[0] != '\0' && !quoted && !ffpIsNormalContent(value);
}

// A single value with an operator: blanks may stand before it, nothing else, and only one.
bool TakeOperator(ItemWork* work) {
  char* p = work->from;
  while (*p == ' ' || *p == '\t') ++p;
  const char op = *p;
  if (op != '<' && op != '>') return false;
  // What follows a quoted value's operator is data, '<' and '>' included.
  if (!work->from_operator && !ffpIsNormalContent(p + 1)) return false;
  if (op == '<') {
    std::memmove(work->to, p + 1, std::strlen(p + 1) + 1);
    work->from[0] = '\0';
    work->to_quoted = work->from_quoted;
    work->comparison = kCompareLess;
  } else {
    *p = ' ';
    work->comparison = kCompareGreater;
  }
  return true;
}

}  // namespace

int32_t ffpGetText(LPMEM* pool, STRTOK* tok, char* buffer, uint32_t size, const char* separators,
                   uint8_t* exact, uint8_t* quoted) {
  if (pool == nullptr || tok == nullptr || buffer == nullptr || size == 0) return -1;
  if (exact != nullptr) *exact = 0;
  if (quoted != nullptr) *quoted = 0;
  buffer[0] = '\0';
  const uint32_t start = tok->position;
  int32_t next = STRTOKCheckNextChar(tok);
  bool prefix = false;
  if (next == 'E' || next == 'e') {
    STRTOKGetNextChar(tok);
    if (STRTOKCheckNextChar(tok) == '\'') {
      prefix = true;
      next = '\'';
    } else {
      tok->position = start;  // the E belongs to the value
    }
  }
  const uint32_t limit = size < kFieldLimit + 1 ? size : kFieldLimit + 1;
  if (next == '\'') {
    if (size <= kFieldLimit) return -1;
    const int32_t brk = ReadQuoted(tok, buffer);
    if (brk >= 0) {
      if (quoted != nullptr) *quoted = 1;
      if (exact != nullptr) *exact = prefix ? 1 : 0;
    }
    return brk;
  }
  int32_t brk = STRTOKGetNext(pool, tok, buffer, limit, separators);
  if (brk < 0) return -1;
  // A single '.' is a decimal point: the value goes on after it.
  char piece[kFieldLimit + 1];
  while (brk == '.' && tok->position < tok->length && tok->text[tok->position] != '.') {
    brk = STRTOKGetNext(pool, tok, piece, sizeof(piece), separators);
    if (brk < 0) return -1;
    const size_t have = std::strlen(buffer);
    if (have + 1 + std::strlen(piece) > kFieldLimit) return -1;
    buffer[have] = '.';
    std::strcpy(buffer + have + 1, piece);
  }
  return brk;
}

namespace {

// '<' or '>' before a quoted value: the operator, then the value read as quoted, so that its
// separators and blanks stay data; gives the break after the value. For anything else *taken
// stays false and the tokenizer where it was.
int32_t ReadQuotedAfterOperator(LPMEM* pool, STRTOK* tok, ItemWork* work, bool* taken) {
  *taken = false;
  const uint32_t start = tok->position;
  const int32_t op = STRTOKGetNextChar(tok);
  if ((op != '<' && op != '>') || STRTOKCheckNextChar(tok) != '\'') {
    tok->position = start;
    return 0;
  }
  *taken = true;
  char value[kFieldRoom];
  const int32_t brk =
      ffpGetText(pool, tok, value, sizeof(value), ":),|&^.", nullptr, &work->from_quoted);
  if (brk < 0 || std::strlen(value) + 1 > kFieldLimit) return -1;
  work->from[0] = static_cast<char>(op);
  std::strcpy(work->from + 1, value);
  work->from_operator = 1;
  return brk;
}

}  // namespace

int32_t CZeplParser::ReadValueFields(STRTOK* tok, ItemWork* work, bool* range) {
  bool after_operator = false;
  int32_t brk = ReadQuotedAfterOperator(pool_, tok, work, &after_operator);
  if (!after_operator)
    brk = ffpGetText(pool_, tok, work->from, kFieldRoom, ":),|&^.", nullptr, &work->from_quoted);
  if (brk == '.') {
    if (tok->position >= tok->length || tok->text[tok->position] != '.') return -1;
    ++tok->position;
    *range = true;
    brk = ffpGetText(pool_, tok, work->to, kFieldRoom, ":),|&^", nullptr, &work->to_quoted);
  }
  if (brk == ':')
    brk = ffpGetText(pool_, tok, work->include, kFieldRoom, ":),&|^", &work->include_exact,
                     &work->include_quoted);
  if (brk == ':')
    brk = ffpGetText(pool_, tok, work->exclude, kFieldRoom, "),&^|", &work->exclude_exact,
                     &work->exclude_quoted);
  return brk;
}

bool ffpCheckAndConvertSyntax(LPMEM* pool, ItemWork* work, bool range, int32_t brk,
                              bool date_parser, uint8_t comparison) {
  if (work == nullptr) return false;
  for (char* field : {work->name, work->from, work->to, work->include, work->exclude}) Trim(field);
  if (brk == ',' || brk == '|')
    work->link = kLinkOr;
  else if (brk == '&' || brk == '^')
    work->link = kLinkAnd;
  else if (brk == ')' || brk == 0)
    work->link = kLinkLast;
  else
    return false;
  if (date_parser && comparison != kCompareNone) {
    work->comparison = comparison;
    return true;
  }
  const bool from = work->from[0] != '\0';
  const bool to = work->to[0] != '\0';
  const bool from_op = work->from_operator || HasOperator(work->from, work->from_quoted);
  if (HasOperator(work->to, work->to_quoted)) return false;
  if (!range) {
    if (to) return false;
    if (!from)
      work->comparison = kCompareNone;
    else if (!from_op)
      work->comparison = kCompareEqual;
    else if (!TakeOperator(work))
      return false;
  } else {
    if (from_op) return false;
    if (from && to)
      work->comparison = kCompareBetween;
    else if (from)
      work->comparison = kCompareFrom;
    else if (to)
      work->comparison = kCompareUpTo;
    else
      return false;
  }
  Trim(work->from);
  Trim(work->to);
  const bool has_from = work->from[0] != '\0';
  const bool has_to = work->to[0] != '\0';
  switch (work->comparison) {
    case kCompareNone: return !has_from && !has_to;
    case kCompareEqual:
    case kCompareFrom:
    case kCompareGreater: return has_from;
    case kCompareUpTo:
    case kCompareLess: return has_to;
    case kCompareBetween: return has_from && has_to;
    default: return false;
  }
}

}  // namespace merovane
