// Command items (SUM, AVG, MAX, MIN, COUNT, SUMP, SUMN, SUMAP, SUMAN, TOP, BOTTOM) and the
// checks on a finished statement.
//
// KEYWORD '(' argument (',' argument)* ')': each argument is one command; the item is read
// again for every argument after the first. TOP and BOTTOM take one argument, a count, a comma
// and a column or expression, up to the matching ')'.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/format/numeric.h"
#include "foundation/text/fstr.h"
#include "query/math_translator.h"
#include "query/pool_array.h"
#include "query/query_strings.h"
#include "query/statement_parts.h"
#include "query/strtok.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

struct Keyword {
  const char* word;
  uint8_t type;
};
constexpr Keyword kKeywords[] = {
    {"SUM", kCmdSum},     {"AVG", kCmdAvg},   {"MAX", kCmdMax},       {"MIN", kCmdMin},
    {"COUNT", kCmdCount}, {"SUMP", kCmdSumP}, {"SUMN", kCmdSumN},     {"SUMAP", kCmdSumAP},
    {"SUMAN", kCmdSumAN}, {"TOP", kCmdTop},   {"BOTTOM", kCmdBottom},
};

bool IsTopOrBottom(uint8_t type) { return type == kCmdTop || type == kCmdBottom; }

// COUNT counts and TOP and BOTTOM rank, so these three take a column of any type. For the other
// commands ffpCheckCmdContentType insists on a numeric one.
bool NeedsNumericColumn(uint8_t type) {
  return type != kCmdCount && type != kCmdTop && type != kCmdBottom;
}

}  // namespace

// The whole word has to match, ignoring case, so SUMP is not mistaken for SUM. cmd_type may be
// null when just the yes or no is wanted, and it stays untouched when the result is 0.
int16_t ffpCheckCmdType(const char* name, uint8_t* cmd_type) {
  if (name == nullptr) return 0;
  for (const Keyword& keyword : kKeywords) {
    if (ffpInsensitiveStrcmp(name, keyword.word) == 1) {
      if (cmd_type != nullptr) *cmd_type = keyword.type;
      return 1;
    }
  }
  return 0;
}

// Copies one argument and returns the offset after its separator, or -1 when nothing closes it or
// it does not fit. last_comma carries the place between calls: 0 means the first argument,
// otherwise the offset of the comma before the next one. For "A,B)" the first call copies A, sets
// last_comma to 1 and returns 2; the second starts at 2, copies B, resets last_comma to 0 and
// returns 4.
int32_t ffpGetCmdContent(const char* text, char* buffer, uint32_t size, int32_t* last_comma) {
  if (text == nullptr || buffer == nullptr || last_comma == nullptr) return -1;
  const int32_t start = *last_comma > 0 ? *last_comma + 1 : 0;
  int32_t depth = 0;
  for (int32_t i = start; text[i] != '\0'; ++i) {
    const char c = text[i];
    if (c == '(') ++depth;
    // The test sees the depth before the decrement: a ')' that closes an inner '(' finds 1 or more
    // and the scan goes on, while the command's own ')' finds 0.
    if (c == ')' && depth-- == 0) {
      // Equal is already too long, because the terminator needs a byte as well. last_comma is left
      // alone on this path.
      if (static_cast<uint32_t>(i - start) >= size) return -1;
      std::memcpy(buffer, text + start, static_cast<size_t>(i - start));
      buffer[i - start] = '\0';
      *last_comma = 0;
      return i + 1;
    }
    if (c == ',') {
      if (static_cast<uint32_t>(i - start) >= size) return -1;
      std::memcpy(buffer, text + start, static_cast<size_t>(i - start));
      buffer[i - start] = '\0';
      *last_comma = i;
      return i + 1;
    }
  }
  return -1;
}

// Takes everything up to the command's own ')', commas included, since the comma here parts the
// count from the column. "10,(A+B))" gives "10,(A+B)" and returns 9.
int32_t ffpGetCmdContent_Top(const char* text, char* buffer, uint32_t size) {
  if (text == nullptr || buffer == nullptr) return -1;
  int32_t depth = 0;
  for (int32_t i = 0; text[i] != '\0'; ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && depth-- == 0) {
      if (static_cast<uint32_t>(i) >= size) return -1;
      std::memcpy(buffer, text, static_cast<size_t>(i));
      buffer[i] = '\0';
      return i + 1;
    }
  }
  return -1;
}

// Splits at the first comma: "5,AMT" gives count 5 and expression AMT. Without a comma the whole
// content is the expression and count is 0, which is how SUM and the like pass through unchanged.
// A count that is not numeric or out of range is reported as -1 with a true result, so the caller
// has to test it.
bool FFP_AnalyTopCmdContent(LPMEM* pool, const char* content, char* expression, uint32_t size,
                            int32_t* count) {
  if (content == nullptr || expression == nullptr || count == nullptr) return false;
  const char* comma = std::strchr(content, ',');
  const char* argument = comma != nullptr ? comma + 1 : content;
  *count = 0;
  if (comma != nullptr) {
    const size_t length = static_cast<size_t>(comma - content);
    if (length > 254) return false;
    char number[256];
    std::memcpy(number, content, length);
    number[length] = '\0';
    Trim(number);
    // The count is read as atoi reads it (the leading digits), but a count beyond 32 bits is
    // refused rather than wrapped: TOP(4294967297, x) is no list of one.
    const long long value = IsNumeric(number) != 0 ? std::strtoll(number, nullptr, 10) : -1;
    *count = value < 0 || value > INT32_MAX ? -1 : static_cast<int32_t>(value);
  }
  if (std::strlen(argument) >= size) return false;
  // ReadCommand passes the same buffer as content and expression, so source and target overlap and
  // memcpy would not do.
  std::memmove(expression, argument, std::strlen(argument) + 1);
  return true;
}

// The first column that matches by short or full name decides, and later ones are not tried. An
// empty argument matches the first column that is not an index column. No match gives 0.
int16_t CZeplParser::ffpCheckCmdContentType(uint8_t cmd_type, const char* argument) {
  if (argument == nullptr || columns_ == nullptr) return 0;
  for (uint16_t i = 0; i < column_count_; ++i) {
    const MPCOLINFO& column = columns_[i];
    if (column.index_column) continue;
    if (argument[0] != '\0' && ffpInsensitiveStrcmp(column.short_name, argument) != 1 &&
        ffpInsensitiveStrcmp(column.name, argument) != 1)
      continue;
    return !NeedsNumericColumn(cmd_type) || IsNumericType(column.type) ? 1 : 0;
  }
  return 0;
}

// Reads one argument and stores it as one command. The argument goes first to the math translator;
// if that does not accept it, it is read again as plain text through the tokenizer. Both ways
// leave the text in work->from, the separator in brk and the next read position in tok, and then
// meet at ffpCvntContent and StoreCommand.
int16_t CZeplParser::ReadCommand(STRTOK* tok, const char* text, QRYSTMT* stmt, ItemWork* work,
                                 uint8_t cmd_type, uint8_t hide, uint32_t item_start,
                                 uint32_t content_start, int32_t* last_comma, int32_t* brk) {
  const char* content = text + content_start;
  // Has to be worked out before ffpGetCmdContent moves last_comma on, because the plain-text path
  // below needs the start of this argument and not of the next.
  const int32_t argument_start = *last_comma > 0 ? *last_comma + 1 : 0;
  char argument[kFieldLimit + 1];
  const int32_t consumed = IsTopOrBottom(cmd_type)
                               ? ffpGetCmdContent_Top(content, argument, sizeof(argument))
                               : ffpGetCmdContent(content, argument, sizeof(argument), last_comma);
  const bool ended_at_comma = !IsTopOrBottom(cmd_type) && consumed >= 0 && *last_comma != 0;
  bool accepted = false;
  if (consumed >= 0) {
    Trim(argument);
    ApplyRenames(argument);
    int32_t count = 0;
    if (!FFP_AnalyTopCmdContent(pool_, argument, argument, sizeof(argument), &count))
      return kParseSyntaxError;
    if (IsTopOrBottom(cmd_type)) {
      if (count < 0) return kParseSyntaxError;
      // TOP(x) and TOP(0,x) both arrive with count 0 and get the default of 10.
      work->cmd.top_count = count == 0 ? 10 : count;
    } else {
      work->cmd.top_count = 0;
    }
    Trim(argument);
    ApplyRenames(argument);  // the column of TOP and BOTTOM stands after the count
    char scratch[kFieldLimit + 1];
    // The translator works on a copy, since argument is still needed after the call as the
    // expression text and as work->from.
    std::strcpy(scratch, argument);
    STACKITEM* postfix = nullptr;
    int32_t items = 0;
    uint8_t kind = 0;
    const int32_t translated =
        argument[0] == '\0' ? 0 : MathTranslater(pool_, scratch, &postfix, &items, this, &kind);
    if (translated == 1) {
      // For a lone column the name in work->from is enough, as StoreCommand looks the column up
      // again, so the postfix array is given back at once.
      if (kind == kContentColumn) {
        FreeMath(pool_, &postfix, items);
      } else {
        // From here work->cmd holds the array. If the text copy fails, the array is freed through
        // the local pointer, so the one in work has to be cleared too or it would dangle.
        work->cmd.postfix = postfix;
        work->cmd.postfix_count = static_cast<uint16_t>(items);
        if (CreateStr(pool_, argument, &work->cmd.expression) != 1) {
          FreeMath(pool_, &postfix, items);
          work->cmd.postfix = nullptr;
          return kParseSyntaxError;
        }
      }
      work->cmd.content_kind = kind;
    }
    // TOP and BOTTOM rank a column of any type, as TOP() does the first column, while an
    // expression takes numeric columns alone: a lone column of another type is taken as it is.
    if (translated == 0 && IsTopOrBottom(cmd_type) && argument[0] != '\0' &&
        ffpIsDdfColumn(argument, nullptr, nullptr) != nullptr) {
      work->cmd.content_kind = kContentColumn;
      accepted = true;
    }
    // COUNT also goes on when the translator returns -1; StoreCommand then judges the text, which
    // may be the letter R or A.
    accepted = accepted || translated == 1 || (translated == -1 && cmd_type == kCmdCount);
    if (accepted) {
      std::strcpy(work->from, argument);
      // After a comma the item is read again for its next argument.
      tok->position = ended_at_comma ? item_start : content_start + static_cast<uint32_t>(consumed);
      if (tok->position >= tok->length) tok->position = tok->length;
      *brk = ')';
    }
  }
  // Reached when the content has no closing bracket, is too long or empty, or was not accepted by
  // the translator.
  if (!accepted) {
    // The argument as plain text, from where it starts.
    tok->position = content_start + static_cast<uint32_t>(argument_start);
    *brk = STRTOKGetNext(pool_, tok, work->from, kFieldLimit + 1, ":),|&^");
    // Only a comma leads to a next argument: after any other separator the item would be read
    // again from the same place, over and over, until the command table is full.
    if (*brk < 0 || (*brk != 0 && *brk != ')' && *brk != ',')) return kParseSyntaxError;
    if (*brk != ',') {
      *last_comma = 0;
    } else {
      // The next argument starts after this comma, also when the content reader found none; a
      // comma that the next read could not get past is refused rather than read again forever.
      const int32_t comma = static_cast<int32_t>(tok->position - content_start) - 1;
      if (comma <= *last_comma) return kParseSyntaxError;
      *last_comma = comma;
    }
  }
  // StoreCommand, which takes over the postfix array and the expression text, is not reached on
  // this path, so both are released here.
  if (!ffpCvntContent(pool_, work->from, 2)) {
    FreeMath(pool_, &work->cmd.postfix, work->cmd.postfix_count);
    work->cmd.postfix = nullptr;
    if (work->cmd.expression != nullptr) FreeStr(pool_, &work->cmd.expression);
    return kParseSyntaxError;
  }
  return StoreCommand(stmt, work, hide) == 1 ? kParseOk : kParseSyntaxError;
}

// The loop does not stop at a match, so a later entry can rename the result again: with C to B
// followed by B to A, C ends as A. The argument buffer must hold kFieldLimit characters and a
// terminator; longer old names are passed over.
void CZeplParser::ApplyRenames(char* argument) const {
  for (uint16_t i = 0; i < rename_count_; ++i)
    if (ffpInsensitiveStrcmp(argument, renames_[i].new_name) == 1 &&
        std::strlen(renames_[i].old_name) <= kFieldLimit)
      std::strcpy(argument, renames_[i].old_name);
}

// Appends a command to the statement, moves the parsed pieces into it and decides from type and
// content kind whether they go together. The new entry is already counted when a later check
// returns 0, so the statement must not be used after a failure.
int16_t CZeplParser::StoreCommand(QRYSTMT* stmt, ItemWork* work, uint8_t hide) {
  uint8_t type = 0;
  if (ffpCheckCmdType(work->name, &type) != 1) return 0;
  QRYCMD* cmd = GrowByOne(pool_, &stmt->cmds, &stmt->cmd_count);
  if (cmd == nullptr) {
    FreeMath(pool_, &work->cmd.postfix, work->cmd.postfix_count);
    if (work->cmd.expression != nullptr) FreeStr(pool_, &work->cmd.expression);
    return 0;
  }
  // GrowByOne has already raised the count, so 1 means this is the first command.
  const bool first = stmt->cmd_count == 1;
  // The command owns the postfix array and the text from here on.
  cmd->postfix = work->cmd.postfix;
  cmd->postfix_count = work->cmd.postfix_count;
  cmd->expression = work->cmd.expression;
  // Clearing the pointers in work leaves a single owner; otherwise a later clean-up of work could
  // free what the command holds.
  work->cmd.postfix = nullptr;
  work->cmd.expression = nullptr;
  char* argument = work->from;
  Trim(argument);
  uint8_t kind = work->cmd.content_kind;
  bool accepted = false;
  if (kind == kContentColumn) {
    uint16_t column = 0;
    // An empty argument stands for column 0 and needs no lookup.
    const bool names = argument[0] == '\0' || ffpIsDdfColumn(argument, &column, nullptr);
    if (names && ffpCheckCmdContentType(type, argument) == 1) {
      cmd->column = argument[0] == '\0' ? 0 : column;
      accepted = true;
      // A real column wins over the letters R and A tested below, because this branch comes first.
      if (type == kCmdCount) kind = kContentCountAll;
    } else if (type == kCmdCount &&
               (std::strcmp(argument, "r") == 0 || std::strcmp(argument, "R") == 0)) {
      kind = kContentCountRows;
      accepted = true;
    } else if (type == kCmdCount &&
               (std::strcmp(argument, "a") == 0 || std::strcmp(argument, "A") == 0)) {
      kind = kContentCountAll;
      accepted = true;
    }
    if (accepted && kind == kContentCountAll && stmt->info_count == 0) return kParseSyntaxError;
  } else if (kind == kContentExpression && type != kCmdAvg && type != kCmdMax && type != kCmdMin) {
    // The pointers in work->cmd were cleared above, so this temporary copy borrows them back from
    // the command for the column lookup. AVG, MAX and MIN do not enter this branch and so refuse
    // an expression.
    FFPCMD expression = work->cmd;
    expression.postfix = cmd->postfix;
    expression.postfix_count = cmd->postfix_count;
    expression.expression = cmd->expression;
    uint16_t column = 0;
    accepted = GetMathCommandColumn(expression, &column) == 1;
    cmd->column = column;
    if (accepted && first) {
      // The statement gets its own copies, separate from those the first command owns.
      if (!CopyMath(pool_, cmd->postfix, &stmt->postfix, cmd->postfix_count) ||
          CreateStr(pool_, cmd->expression, &stmt->expression) != 1)
        return 0;
      stmt->postfix_count = cmd->postfix_count;
    }
  }
  if (!accepted) return 0;
  cmd->content_kind = kind;
  cmd->cmd_type = type;
  cmd->hide = hide;
  cmd->top_count = work->cmd.top_count;
  // The statement's own fields mirror its first command; later commands are found in cmds alone.
  if (first) {
    stmt->column = cmd->column;
    stmt->content_kind = kind;
    stmt->cmd_type = type;
    stmt->hide = hide;
    stmt->top_count = cmd->top_count;
  }
  return 1;
}

// Refuses two infos on the same column, then frees the content of infos that carry no condition.
// The duplicate test comes first, so it reads the column numbers before any info is freed and also
// catches duplicates that are empty.
int16_t CZeplParser::ffpChecking(QRYSTMT* stmt) {
  if (stmt == nullptr) return 0;
  for (uint16_t i = 0; i < stmt->info_count; ++i)
    for (uint16_t j = i + 1; j < stmt->info_count; ++j)
      if (stmt->infos[i].column == stmt->infos[j].column) return 0;
  for (uint16_t i = 0; i < stmt->info_count; ++i) {
    QRYINFO& info = stmt->infos[i];
    // An info without ranges counts as empty too, since the loop then leaves this true. Freeing
    // does not lower info_count, so the entry keeps its place.
    bool all_empty = true;
    for (uint16_t r = 0; r < info.range_count && all_empty; ++r) {
      const QRYRANGE& range = info.ranges[r];
      all_empty = range.from == nullptr && range.to == nullptr && range.include == nullptr &&
                  range.exclude == nullptr;
    }
    if (all_empty) ffpFreeQURYINFO(pool_, &info);
  }
  return 1;
}

// Runs the rules that need the whole statement, after its items have been read. A display item
// needs an ordinal and exactly one visible command, which may not be TOP or BOTTOM.
int16_t CZeplParser::CheckStatement(QRYSTMT* stmt) {
  if (stmt->display_item) {
    if (stmt->display_ordinal == 0) return kParseSyntaxError;
    if (stmt->cmd_count != 1 || stmt->cmds[0].hide) return kParseSyntaxError;
  }
  if (stmt->info_count == 0 && stmt->cmd_count == 0) return kParseSyntaxError;
  for (uint16_t i = 0; i < stmt->cmd_count; ++i) {
    const uint8_t type = stmt->cmds[i].cmd_type;
    if (stmt->display_item && IsTopOrBottom(type)) return kParseSyntaxError;
  }
  // Several commands must share one type, and TOP, BOTTOM, MIN, MAX and COUNT have to stand alone.
  // SUM(A,B) passes, SUM(A) with AVG(B) does not. Comparing neighbours is enough to prove all
  // types equal.
  if (stmt->cmd_count > 1) {
    const uint8_t first = stmt->cmds[0].cmd_type;
    if (IsTopOrBottom(first) || first == kCmdMin || first == kCmdMax || first == kCmdCount)
      return kParseSyntaxError;
    for (uint16_t i = 1; i < stmt->cmd_count; ++i)
      if (stmt->cmds[i].cmd_type != stmt->cmds[i - 1].cmd_type) return kParseSyntaxError;
  }
  if (stmt->cmd_count > 0 && stmt->cmds[0].cmd_type == kCmdCount && stmt->cmds[0].column != 0)
    return kParseSyntaxError;
  if (ffpChecking(stmt) != 1) return kParseSyntaxError;
  // A statement of conditions alone gets a placeholder command, so cmds[0] exists in each accepted
  // statement. This has to follow the test for a statement with neither infos nor commands, which
  // would otherwise see a command.
  if (stmt->cmd_count == 0) {
    QRYCMD* none = GrowByOne(pool_, &stmt->cmds, &stmt->cmd_count);
    if (none == nullptr) return kParseSyntaxError;
    none->cmd_type = kCmdNone;
    stmt->cmd_type = kCmdNone;
  }
  return kParseOk;
}

int16_t CZeplParser::ffpConvertCaseSUM(QRYSTMT* /*stmt*/) { return 0; }

}  // namespace merovane
