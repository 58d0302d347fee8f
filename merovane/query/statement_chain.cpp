// The whole query: statements split at the word `in` between braces, each run through the text
// passes and parsed, later statements checked against the one before, all linked.
//
//   {S1} in {S2} in {S3}     each later statement narrows the one before it
//
// The split word is the two small letters `in`, matched anywhere outside quoted values, also
// inside names: only the first hit after the first '}' splits.
#include <cstring>
#include <string>

#include "foundation/memory/lpmem.h"
#include "query/dbcs.h"
#include "query/query_strings.h"
#include "query/statement_parts.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

// Where the statement at the start of `work` ends: the offset of its split word, -1 when it is
// the last statement, -2 when the query is malformed. Blanks the braces it consumes.
int32_t FindSplit(std::string& work) {
  const int32_t open = FindCharOutsideQuotes(work.c_str(), '{', 0);
  const int32_t close = FindCharOutsideQuotes(work.c_str(), '}', 0);
  if (open < 0 || close < 0) return -1;
  int32_t split = -1;
  for (int32_t hit = FindOutsideQuotes(work.c_str(), "in", 0, true); hit >= 0;
       hit = FindOutsideQuotes(work.c_str(), "in", static_cast<size_t>(hit) + 2, true)) {
    if (hit < open) {
      const int32_t paren = FindCharOutsideQuotes(work.c_str(), '(', static_cast<size_t>(hit));
      if (paren > open) return -2;
      continue;
    }
    if (hit < close) continue;
    split = hit;
    break;
  }
  work[static_cast<size_t>(open)] = ' ';
  work[static_cast<size_t>(close)] = ' ';
  return split;
}

bool HasConditionOn(const QRYSTMT* stmt, uint16_t column) {
  for (uint16_t i = 0; i < stmt->info_count; ++i)
    if (stmt->infos[i].column == column) return true;
  return false;
}

}  // namespace

int16_t FFP_CheckSubCol(const QRYSTMT* previous, const QRYSTMT* next) {
  if (previous == nullptr || next == nullptr) return 0;
  if (previous->info_count > 0) {
    for (uint16_t i = 0; i < next->info_count; ++i)
      if (!HasConditionOn(previous, next->infos[i].column)) return 0;
  }
  if (next->cmd_type == kCmdNone) return 1;
  if (previous->cmd_type != next->cmd_type || previous->content_kind != next->content_kind)
    return 0;
  if (next->content_kind == kContentColumn) return previous->column == next->column ? 1 : 0;
  if (next->content_kind == kContentExpression)
    return ffpInsensitiveStrcmp(previous->expression, next->expression);
  return 1;
}

int16_t CZeplParser::ParseQueryString(const char* text, QRYSTMT** chain) {
  if (chain == nullptr || text == nullptr || text[0] == '\0' || failed_) return kParseFailed;
  std::string work = text;
  QRYSTMT* last = nullptr;
  int16_t result = kParseOk;
  bool empty_last = false;
  while (!work.empty()) {
    const int32_t split = FindSplit(work);
    if (split == -2) {
      result = kParseFailed;
      break;
    }
    std::string statement = split >= 0 ? work.substr(0, static_cast<size_t>(split)) : work;
    work = split >= 0 ? work.substr(static_cast<size_t>(split) + 2) : std::string();

    char* copy = nullptr;
    int16_t parsed = kParseFailed;
    QRYSTMT* stmt = nullptr;
    char* passed = nullptr;
    if (CreateStr(pool_, statement.c_str(), &copy) == 1 && ffpCvntQryStmtContent(pool_, copy) &&
        ffpRepackQueryStr(alias_, pool_, copy, &passed) == 1 &&
        ffpRepackShowHideStr(pool_, &passed) == 1) {
      // The parse trims the text in place: it goes back with the size it was made with.
      const auto size = static_cast<uint32_t>(std::strlen(passed) + 1);
      parsed = DisperseQueryStatement(passed, &stmt);
      MemFree(pool_, passed, size);
      passed = nullptr;
    }
    if (copy != nullptr) FreeStr(pool_, &copy);
    if (passed != nullptr) FreeStr(pool_, &passed);

    if (parsed == kParseOk && last != nullptr && FFP_CheckSubCol(last, stmt) != 1) {
      FreeQueryStatement(&stmt, pool_);
      parsed = kParseFailed;
    }
    if (parsed == kParseEmptyStatement) {
      // Only a rename clause: its renames hold for what follows.
      if (split >= 0) continue;
      result = kParseFailed;
      empty_last = true;
      break;
    }
    if (parsed != kParseOk) {
      result = parsed;
      break;
    }
    if (last == nullptr)
      *chain = stmt;
    else
      last->next = stmt;
    last = stmt;
    if (split < 0) break;
  }
  if ((result == kParseFailed && !empty_last) || result == kParseTooLong)
    FreeQueryStatement(chain, pool_);
  return result;
}

}  // namespace merovane
