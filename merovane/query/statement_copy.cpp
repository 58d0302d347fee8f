// Deep copies of statement chains, and the identifier of a statement's shape.
//
// A copy is built so that FreeQueryStatement can release it at any step: every array is
// zeroed and carries its full count from the moment it is attached.
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/memory/lpmem.h"
#include "query/math_translator.h"
#include "query/query_strings.h"
#include "query/statement_parts.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

template <typename T>
T* NewArray(LPMEM* pool, uint32_t count) {
  return static_cast<T*>(MemAlloc(pool, static_cast<uint32_t>(count * sizeof(T))));
}

// The postfix array and expression text of a command or statement: 1, -38 or 0 (an empty
// expression text), -2.
int16_t CopyExpression(LPMEM* pool, const STACKITEM* postfix, uint16_t postfix_count,
                       const char* expression, STACKITEM** postfix_copy, char** expression_copy) {
  *postfix_copy = nullptr;
  *expression_copy = nullptr;
  if (postfix != nullptr && postfix_count > 0 &&
      !CopyMath(pool, postfix, postfix_copy, postfix_count)) {
    return -38;
  }
  if (expression != nullptr) {
    const int16_t created = CreateStr(pool, expression, expression_copy);
    if (created != 1) return created == 0 ? 0 : -2;
  }
  return 1;
}

bool CopySegments(LPMEM* pool, const QRYINEX* source, uint16_t count, QRYINEX** copy,
                  uint16_t* copy_count) {
  *copy = nullptr;
  *copy_count = 0;
  if (source == nullptr || count == 0) return true;
  *copy = NewArray<QRYINEX>(pool, count);
  if (*copy == nullptr) return false;
  std::memcpy(*copy, source, count * sizeof(QRYINEX));
  *copy_count = count;
  return true;
}

// A pool copy of a text into *copy: false only when memory runs out (an empty text has none).
bool CopyRangeText(LPMEM* pool, const char* text, char** copy) {
  *copy = nullptr;
  return text == nullptr || CreateStr(pool, text, copy) != -2;
}

}  // namespace

bool CopyRangeRecord(LPMEM* pool, const QRYRANGE& source, QRYRANGE* target) {
  QRYRANGE copy = source;
  copy.from = copy.to = copy.include = copy.exclude = nullptr;
  copy.include_segments = copy.exclude_segments = nullptr;
  copy.include_segment_count = copy.exclude_segment_count = 0;
  const bool copied = CopyRangeText(pool, source.from, &copy.from) &&
                      CopyRangeText(pool, source.to, &copy.to) &&
                      CopyRangeText(pool, source.include, &copy.include) &&
                      CopyRangeText(pool, source.exclude, &copy.exclude) &&
                      CopySegments(pool, source.include_segments, source.include_segment_count,
                                   &copy.include_segments, &copy.include_segment_count) &&
                      CopySegments(pool, source.exclude_segments, source.exclude_segment_count,
                                   &copy.exclude_segments, &copy.exclude_segment_count);
  if (!copied) {
    ffpFreeQURYRANGE(pool, &copy);
    *target = QRYRANGE{};
    return false;
  }
  *target = copy;
  return true;
}

int16_t CZeplParser::CopyQueryRange(QRYINFO* source, QRYINFO* target, LPMEM* pool) {
  if (source == nullptr || target == nullptr || pool == nullptr) return -1;
  target->ranges = nullptr;
  target->range_count = 0;
  if (source->range_count == 0 || source->ranges == nullptr) return 1;
  target->ranges = NewArray<QRYRANGE>(pool, source->range_count);
  if (target->ranges == nullptr) return -2;
  target->range_count = source->range_count;
  for (uint16_t i = 0; i < source->range_count; ++i)
    if (!CopyRangeRecord(pool, source->ranges[i], &target->ranges[i])) return -2;
  return 1;
}

int16_t CZeplParser::CopyQueryStatement(QRYSTMT* source, QRYSTMT** copy) {
  if (source == nullptr || copy == nullptr) return -1;
  QRYSTMT* first = nullptr;
  QRYSTMT** link = &first;
  int16_t result = 1;
  for (const QRYSTMT* s = source; s != nullptr && result == 1; s = s->next) {
    if (s->infos == nullptr) {
      result = -1;
      break;
    }
    auto* stmt = NewArray<QRYSTMT>(pool_, 1);
    if (stmt == nullptr) {
      result = -2;
      break;
    }
    // The scalar fields of the record; every pointer is filled below.
    stmt->cmd_type = s->cmd_type;
    stmt->column = s->column;
    stmt->hide = s->hide;
    stmt->display_item = s->display_item;
    stmt->display_ordinal = s->display_ordinal;
    stmt->content_kind = s->content_kind;
    stmt->top_count = s->top_count;
    *link = stmt;
    link = &stmt->next;

    result = CopyExpression(pool_, s->postfix, s->postfix_count, s->expression, &stmt->postfix,
                            &stmt->expression);
    if (stmt->postfix != nullptr) stmt->postfix_count = s->postfix_count;
    if (result != 1) break;

    if (s->cmd_count > 0) {
      stmt->cmds = NewArray<QRYCMD>(pool_, s->cmd_count);
      if (stmt->cmds == nullptr) {
        result = -2;
        break;
      }
      stmt->cmd_count = s->cmd_count;
      for (uint16_t i = 0; i < s->cmd_count && result == 1; ++i) {
        const QRYCMD& from = s->cmds[i];
        QRYCMD& to = stmt->cmds[i];
        to.cmd_type = from.cmd_type;
        to.column = from.column;
        to.content_kind = from.content_kind;
        to.hide = from.hide;
        to.top_count = from.top_count;
        result = CopyExpression(pool_, from.postfix, from.postfix_count, from.expression,
                                &to.postfix, &to.expression);
        if (to.postfix != nullptr) to.postfix_count = from.postfix_count;
      }
      if (result != 1) break;
    }

    if (s->info_count == 0) {
      result = -73;
      break;
    }
    stmt->infos = NewArray<QRYINFO>(pool_, s->info_count);
    if (stmt->infos == nullptr) {
      result = -2;
      break;
    }
    stmt->info_count = s->info_count;
    for (uint16_t i = 0; i < s->info_count && result == 1; ++i) {
      QRYINFO& to = stmt->infos[i];
      to = s->infos[i];
      to.ranges = nullptr;
      to.range_count = 0;
      result = CopyQueryRange(&s->infos[i], &to, pool_);
    }
  }
  if (result != 1) {
    FreeQueryStatement(&first, pool_);
    return result;
  }
  *copy = first;
  return 1;
}

int16_t CZeplParser::PackQueryID(QRYSTMT* stmt, char** out) {
  if (out == nullptr) return -1;
  if (stmt == nullptr) return -1;
  char part[32];
  std::snprintf(part, sizeof part, "%x%u%u%04x%04x", static_cast<unsigned>(stmt->cmd_type),
                static_cast<unsigned>(stmt->content_kind), stmt->display_item ? 1u : 0u,
                static_cast<unsigned>(stmt->column), static_cast<unsigned>(stmt->info_count));
  std::string id = part;
  for (uint16_t i = 0; i < stmt->info_count; ++i) {
    std::snprintf(part, sizeof part, "%04x", static_cast<unsigned>(stmt->infos[i].column));
    id += part;
  }
  if (stmt->content_kind == kContentExpression && stmt->expression != nullptr) {
    std::snprintf(part, sizeof part, "%04x", static_cast<unsigned>(std::strlen(stmt->expression)));
    id += part;
    id += stmt->expression;
  }
  return CreateStr(pool_, id.c_str(), out) == 1 ? 1 : -2;
}

}  // namespace merovane
