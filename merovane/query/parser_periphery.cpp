// Small operations around parsed statements: taking the start and end values out of a
// statement, a range splitter and quick tests on query texts.
#include <cstring>
#include <string>

#include "foundation/memory/lpmem.h"
#include "query/dbcs.h"
#include "query/math_translator.h"
#include "query/pool_array.h"
#include "query/query_strings.h"
#include "query/statement_parts.h"
#include "query/strtok.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

bool HasMask(const QRYRANGE& range) { return range.include != nullptr || range.exclude != nullptr; }

}  // namespace

int16_t FFP_QRYINFO_RemoveStartEnd(LPMEM* pool, const QRYINFO* source, QRYINFO* target,
                                   bool drop_empty, bool remove, int32_t* state) {
  if (pool == nullptr || source == nullptr || target == nullptr || state == nullptr) return 0;
  *target = *source;
  target->ranges = nullptr;
  target->range_count = 0;
  bool masks = false;
  for (uint16_t i = 0; i < source->range_count; ++i) masks = masks || HasMask(source->ranges[i]);
  if (masks) remove = false;
  const auto kept = [&](const QRYRANGE& range) {
    if (masks) return true;
    if (remove) return false;
    return range.from != nullptr || range.to != nullptr;
  };
  for (uint16_t i = 0; i < source->range_count; ++i) {
    const QRYRANGE& range = source->ranges[i];
    if (!kept(range)) {
      // The range before a left-out one no longer joins it with and.
      if (target->range_count > 0 && target->ranges[target->range_count - 1].link == kLinkAnd)
        target->ranges[target->range_count - 1].link = kLinkOr;
      continue;
    }
    QRYRANGE* slot = GrowByOne(pool, &target->ranges, &target->range_count);
    if (slot == nullptr || !CopyRangeRecord(pool, range, slot)) {
      ffpFreeQURYINFO(pool, target);  // a range that failed to copy is left zeroed
      return 0;
    }
  }
  if (target->range_count > 0) target->ranges[target->range_count - 1].link = kLinkLast;
  *state = drop_empty && target->range_count == 0 ? 1 : 2;
  return 1;
}

int16_t FFP_RemoveStartEnd(LPMEM* pool, const QRYSTMT* stmt, QRYSTMT** copy, uint32_t position,
                           bool drop_empty, bool remove, bool* no_change) {
  if (pool == nullptr || stmt == nullptr || no_change == nullptr || copy == nullptr ||
      position >= stmt->info_count)
    return 0;
  if (!drop_empty && !remove) {
    *no_change = true;
    return 1;
  }
  auto* result = static_cast<QRYSTMT*>(MemAlloc(pool, sizeof(QRYSTMT)));
  if (result == nullptr) return 0;
  *result = *stmt;
  result->infos = nullptr;
  result->info_count = 0;
  result->cmds = nullptr;
  result->cmd_count = 0;
  result->postfix = nullptr;
  result->postfix_count = 0;
  result->expression = nullptr;
  result->next = nullptr;
  int16_t code = 1;
  const auto fail = [&](int16_t failure) {
    FreeStatementChain(pool, &result);
    return failure;
  };
  for (uint16_t i = 0; i < stmt->info_count; ++i) {
    QRYINFO info{};
    int32_t state = 0;
    if (FFP_QRYINFO_RemoveStartEnd(pool, &stmt->infos[i], &info, drop_empty, i == position,
                                   &state) != 1)
      return fail(0);
    if (state != 2) continue;
    QRYINFO* slot = GrowByOne(pool, &result->infos, &result->info_count);
    if (slot == nullptr) {
      ffpFreeQURYINFO(pool, &info);
      return fail(0);
    }
    *slot = info;
  }
  if (stmt->postfix != nullptr) {
    if (!CopyMath(pool, stmt->postfix, &result->postfix, stmt->postfix_count)) return fail(0);
    result->postfix_count = stmt->postfix_count;
    *no_change = false;
  }
  if (stmt->expression != nullptr) {
    code = CreateStr(pool, stmt->expression, &result->expression);
    if (code != 1) return fail(code);
  }
  for (uint16_t i = 0; i < stmt->cmd_count; ++i) {
    const QRYCMD& source = stmt->cmds[i];
    QRYCMD* slot = GrowByOne(pool, &result->cmds, &result->cmd_count);
    if (slot == nullptr) return fail(0);
    *slot = source;
    slot->postfix = nullptr;
    slot->expression = nullptr;
    if (source.postfix != nullptr &&
        !CopyMath(pool, source.postfix, &slot->postfix, source.postfix_count))
      return fail(-38);
    if (source.expression != nullptr) {
      code = CreateStr(pool, source.expression, &slot->expression);
      if (code != 1) return fail(code);
    }
  }
  // The copy goes on with the source's later statements.
  result->next = stmt->next;
  *no_change = false;
  *copy = result;
  return 1;
}

int32_t AnalyRange(char* text, ItemWork* work) {
  if (text == nullptr || work == nullptr) return 0;
  const int32_t mark = FindOutsideQuotes(text, "..", 0, true);
  if (mark < 0) return 0;
  if (FindOutsideQuotes(text, "..", static_cast<size_t>(mark) + 2, true) >= 0) return -1;
  const std::string before(text, static_cast<size_t>(mark));
  const std::string after(text + mark + 2);
  if (before.size() >= kFieldRoom || after.size() >= kFieldRoom) return -1;
  std::strcpy(work->from, before.c_str());
  std::strcpy(work->to, after.c_str());
  text[mark] = '\0';
  return 1;
}

bool ffpIsContentData(const char* text) {
  if (text == nullptr) return false;
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length;) {
    const size_t step = CharBytes(text, i, length);
    if (step == 1 &&
        (std::strchr("'():,|^&@#", text[i]) != nullptr || (text[i] == '.' && text[i + 1] == '.')))
      return true;
    i += step;
  }
  return false;
}

bool ffpCvntDateContent(LPMEM* pool, char* text) {
  if (pool == nullptr || text == nullptr) return false;
  for (char* p = text; *p != '\0'; ++p)
    if (*p == '\'') *p = ' ';
  return true;
}

int32_t FFP_CheckQueryStrStatus(const char* text) {
  if (text == nullptr) return 0;
  const size_t length = std::strlen(text);
  int32_t depth = 0;
  int32_t marks = 0;
  bool quoted = false;  // what stands inside a quoted value is a character of the value
  for (size_t i = 0; i < length;) {
    const size_t step = CharBytes(text, i, length);
    const char c = step == 1 ? text[i] : 0;
    if (c == '\\' && text[i + 1] == '\'') {
      i += 2;  // an escaped quote is data
      continue;
    }
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')' && --depth < 0) return 0;
    if (!quoted && c == '%' && depth == 0) ++marks;
    i += step;
  }
  if (depth != 0) return 0;
  return marks == 1 ? 4 : 1;
}

bool FFP_NormalizeQueryStr(LPMEM* pool, const char* text, char** out) {
  if (pool == nullptr || text == nullptr || out == nullptr || *out != nullptr) return false;
  std::string packed;
  for (const char* p = text; *p != '\0'; ++p)
    if (*p != ' ' && *p != '\t') packed += *p;
  if (text[0] == '\0') return false;
  if (packed.empty()) return false;
  return CreateStr(pool, packed.c_str(), out) == 1;
}

}  // namespace merovane
