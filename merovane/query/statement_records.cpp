// Appending and releasing the records of a parsed query.
#include <cstring>
#include <initializer_list>

#include "foundation/memory/lpmem.h"
#include "query/math_translator.h"
#include "query/pool_array.h"
#include "query/query_records.h"
#include "query/query_strings.h"
#include "query/strtok.h"
#include "query/zepl_parser.h"

namespace merovane {

int16_t CZeplParser::ffpAddQURYINFO(LPMEM* pool, QRYSTMT* stmt, const QRYINFO* info) {
  // An info without a ranges array is refused, so a condition has to hold at least one stored
  // range, even an empty one, before it can join a statement.
  if (pool == nullptr || stmt == nullptr || info == nullptr || info->ranges == nullptr) return 0;
  // The assignment below copies the ranges pointer and not the ranges, so after a return of 1 the
  // statement's slot and the caller's info share one array, and just one of them may release it.
  QRYINFO* slot = GrowByOne(pool, &stmt->infos, &stmt->info_count);
  if (slot == nullptr) return 0;
  *slot = *info;
  return 1;
}

int16_t ffpFreeQURYRANGE(LPMEM* pool, QRYRANGE* range) {
  if (pool == nullptr || range == nullptr) return 0;
  for (char** text : {&range->from, &range->to, &range->include, &range->exclude})
    STRTOKFreeStr(pool, text);
  // The counts are cleared after these calls, because FreeArray needs them for the arrays it
  // releases.
  FreeArray(pool, &range->include_segments, range->include_segment_count);
  FreeArray(pool, &range->exclude_segments, range->exclude_segment_count);
  range->include_segment_count = 0;
  range->exclude_segment_count = 0;
  return 1;
}

int16_t ffpFreeQURYINFO(LPMEM* pool, QRYINFO* info) {
  if (pool == nullptr || info == nullptr || info->ranges == nullptr) return 0;
  // The texts and segments of the ranges go first, since the array released next holds the
  // pointers to them.
  for (uint16_t i = 0; i < info->range_count; ++i) ffpFreeQURYRANGE(pool, &info->ranges[i]);
  FreeArray(pool, &info->ranges, info->range_count);
  info->range_count = 0;
  return 1;
}

int16_t ffpFreeQURYCMD(LPMEM* pool, QRYCMD* cmd) {
  if (pool == nullptr || cmd == nullptr) return 0;
  if (cmd->expression != nullptr) FreeStr(pool, &cmd->expression);
  if (cmd->postfix != nullptr) {
    FreeMath(pool, &cmd->postfix, cmd->postfix_count);
    cmd->postfix = nullptr;
  }
  cmd->postfix_count = 0;
  return 1;
}

// Releases just the conditions. The commands, the postfix, the expression and the statement block
// itself stay, and FreeStatementChain is what gives those back.
int16_t ffpFreeQURYSTMT(LPMEM* pool, QRYSTMT* stmt) {
  if (pool == nullptr || stmt == nullptr || stmt->infos == nullptr) return 0;
  for (uint16_t i = 0; i < stmt->info_count; ++i) ffpFreeQURYINFO(pool, &stmt->infos[i]);
  FreeArray(pool, &stmt->infos, stmt->info_count);
  stmt->info_count = 0;
  return 1;
}

int16_t CZeplParser::FreeQueryStatement(QRYSTMT** chain, LPMEM* pool) {
  return FreeStatementChain(pool != nullptr ? pool : pool_, chain);
}

int16_t FreeStatementChain(LPMEM* pool, QRYSTMT** chain) {
  if (chain == nullptr || pool == nullptr) return 0;
  while (*chain != nullptr) {
    QRYSTMT* stmt = *chain;
    for (uint16_t i = 0; i < stmt->info_count; ++i) ffpFreeQURYINFO(pool, &stmt->infos[i]);
    // The count is cleared as soon as its array is gone, so a call repeated after a later failure
    // does not walk the freed infos.
    if (!FreeArray(pool, &stmt->infos, stmt->info_count)) return 0;
    stmt->info_count = 0;
    for (uint16_t i = 0; i < stmt->cmd_count; ++i) ffpFreeQURYCMD(pool, &stmt->cmds[i]);
    if (!FreeArray(pool, &stmt->cmds, stmt->cmd_count)) return 0;
    stmt->cmd_count = 0;
    if (stmt->postfix != nullptr) FreeMath(pool, &stmt->postfix, stmt->postfix_count);
    if (stmt->expression != nullptr) FreeStr(pool, &stmt->expression);
    // On a failed release the chain pointer is left on the first statement not yet freed.
    *chain = stmt->next;
    MemFree(pool, stmt, sizeof(QRYSTMT));
  }
  return 1;
}

}  // namespace merovane
