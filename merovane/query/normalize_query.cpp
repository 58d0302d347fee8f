// Whole statements and chains as canonical text, and statements cut into one query per
// command.
#include <cstring>
#include <string>

#include "foundation/memory/lpmem.h"
#include "query/query_strings.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

constexpr uint32_t kTextBlock = 10240;

// Appends a pool text and frees it.
void Take(LPMEM* pool, char** text, std::string* out) {
  if (*text == nullptr) return;
  *out += *text;
  FreeStr(pool, text);
}

// The condition columns of one statement, the display mark before the display item. The
// statement's display ordinal counts its commands as items too, wherever they stood, while the
// text puts every condition first: the display item is the condition that carried the mark. As
// the first condition it has no text that reads back with the mark (0).
int16_t Conditions(CZeplParser* parser, QRYSTMT* stmt, DATEFORMAT* mask, std::string* out) {
  int16_t result = 1;
  for (uint16_t i = 0; i < stmt->info_count; ++i) {
    const bool display = stmt->display_item && stmt->infos[i].display != 0;
    if (display && i == 0) return 0;
    char* column = nullptr;
    result = parser->NormalizeColumn(&stmt->infos[i], &column, mask);
    if (result != 1) return result;
    if (display) *out += '%';
    Take(parser->pool(), &column, out);
  }
  return result;
}

// A pool block of kTextBlock bytes holding text, or null when it does not fit or memory runs
// out (*result then says which).
char* ToBlock(LPMEM* pool, const std::string& text, int16_t* result) {
  if (text.size() + 1 > kTextBlock) {
    *result = 0;
    return nullptr;
  }
  auto* block = static_cast<char*>(MemAlloc(pool, kTextBlock));
  if (block == nullptr) {
    *result = -2;
    return nullptr;
  }
  std::memcpy(block, text.c_str(), text.size() + 1);
  *result = 1;
  return block;
}

}  // namespace

int16_t CZeplParser::NormalizeQuery(const char* text, char** out, DATEFORMAT* mask) {
  if (text == nullptr || out == nullptr) return -1;
  *out = nullptr;
  QRYSTMT* chain = nullptr;
  int16_t result = ParseQueryString(text, &chain);
  if (result == 1) result = NormalizeQuery(chain, out, mask);
  FreeQueryStatement(&chain, nullptr);
  return result;
}

int16_t CZeplParser::NormalizeQuery(QRYSTMT* stmt, char** out, DATEFORMAT* mask) {
  if (stmt == nullptr || out == nullptr) return -1;
  DATEFORMAT own = date_mask_;
  if (mask == nullptr) mask = &own;
  const bool chained = stmt->next != nullptr;
  std::string text;
  for (QRYSTMT* s = stmt; s != nullptr; s = s->next) {
    if (chained) text += s == stmt ? "{" : " in {";
    int16_t result = Conditions(this, s, mask, &text);
    char* commands = nullptr;
    if (result == 1) result = NormalizeCommand(s, &commands);
    if (result != 1) {
      *out = nullptr;
      return result;
    }
    Take(pool_, &commands, &text);
    if (chained) text += '}';
  }
  int16_t result = 1;
  *out = ToBlock(pool_, text, &result);
  return result;
}

int16_t CZeplParser::ZEPLCutCommand(QRYSTMT* stmt, char* buffer, DATEFORMAT* mask) {
  if (stmt == nullptr || buffer == nullptr) return -1;
  DATEFORMAT own = date_mask_;
  if (mask == nullptr) mask = &own;
  buffer[0] = '\0';
  std::string text;
  const int16_t result = Conditions(this, stmt, mask, &text);
  if (result != 1) return result;
  if (text.size() + 1 > kTextBlock) return 0;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return result;
}

int16_t CZeplParser::CutMultiSumQuery(QRYSTMT* stmt, LPMEM* pool, char*** texts, uint32_t* count,
                                      DATEFORMAT* mask) {
  if (stmt == nullptr || pool == nullptr || texts == nullptr || count == nullptr) return -1;
  DATEFORMAT own = date_mask_;
  if (mask == nullptr) mask = &own;
  std::string conditions;
  int16_t result = Conditions(this, stmt, mask, &conditions);
  if (result != 1) return result;
  if (stmt->cmd_count == 0) {
    *texts = nullptr;
    *count = 0;
    return result;
  }
  auto* array = static_cast<char**>(MemAlloc(pool, stmt->cmd_count * sizeof(char*)));
  if (array == nullptr) return -2;
  for (uint16_t i = 0; i < stmt->cmd_count; ++i) {
    char* command = nullptr;
    result = CutCommand(&stmt->cmds[i], &command, pool);
    if (result != 1 || command == nullptr) continue;
    const std::string query = conditions + command;
    FreeStr(pool, &command);
    if (CreateStr(pool, query.c_str(), &array[i]) != 1) result = -2;
  }
  *texts = array;
  *count = stmt->cmd_count;
  return result;
}

}  // namespace merovane
