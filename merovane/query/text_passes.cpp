// The text passes a statement goes through before it is parsed: escapes, alias references and
// hidden items. Each scans whole characters and treats quoted values as data.
#include <cstring>
#include <string>

#include "foundation/memory/lpmem.h"
#include "foundation/text/fstr.h"
#include "query/dbcs.h"
#include "query/query_strings.h"
#include "query/statement_parts.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

constexpr uint32_t kAliasRoom = 3000;

// Writes `result` over `text` and fills it up with blanks to its original length.
void WriteBack(char* text, const std::string& result, size_t original) {
  const size_t n = result.size() < original ? result.size() : original;
  std::memcpy(text, result.data(), n);
  std::memset(text + n, ' ', original - n);
  text[original] = '\0';
}

}  // namespace

bool ffpCvntQryStmtContent(LPMEM* pool, char* text) {
  if (pool == nullptr || text == nullptr) return false;
  const size_t length = std::strlen(text);
  std::string result;
  result.reserve(length);
  for (size_t i = 0; i < length;) {
    const size_t step = CharBytes(text, i, length);
    if (step == 1 && text[i] == '\\' && i + 1 < length) {
      const char next = text[i + 1];
      const char marker = next == '\''  ? kMarkEscapedQuote
                          : next == '@' ? kMarkEscapedAt
                          : next == '#' ? kMarkEscapedHash
                                        : 0;
      if (marker != 0) {
        result += marker;
        i += 2;
        continue;
      }
    }
    result.append(text + i, step);
    i += step;
  }
  WriteBack(text, result, length);
  return true;
}

int16_t ffpRepackQueryStr(CAlias_Interface* alias, LPMEM* pool, const char* text, char** out) {
  if (alias == nullptr || pool == nullptr || text == nullptr || out == nullptr) return 0;
  const size_t length = std::strlen(text);
  std::string result;
  bool in_parentheses = false;
  bool quoted = false;
  for (size_t i = 0; i < length;) {
    const size_t step = CharBytes(text, i, length);
    const char c = step == 1 ? text[i] : 0;
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == '(') in_parentheses = true;
    if (!quoted && c == ')') in_parentheses = false;
    if (quoted || in_parentheses || c != '#') {
      result.append(text + i, step);
      i += step;
      continue;
    }
    // #NAME(): the name runs to the next '('; only blanks may stand inside the parentheses.
    const char* open = std::strchr(text + i + 1, '(');
    if (open == nullptr) return 0;
    const char* close = open + 1;
    while (*close == ' ' || *close == '\t') ++close;
    if (*close != ')') return 0;
    std::string name(text + i + 1, open);
    Trim(name.data());
    name.resize(std::strlen(name.c_str()));
    if (name.size() >= kAliasRoom) return 0;
    char buffer[kAliasRoom];
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    uint32_t room = kAliasRoom;
    const int16_t found = alias->GetQueryByAlias(buffer, buffer, &room);
    if (found != 1) return found;
    result += buffer;
    i = static_cast<size_t>(close - text) + 1;
  }
  char* copy = nullptr;
  if (result.empty()) return 0;
  if (CreateStr(pool, result.c_str(), &copy) != 1) return 0;
  *out = copy;
  return 1;
}

int16_t ffpRepackShowHideStr(LPMEM* pool, char** text) {
  if (pool == nullptr || text == nullptr || *text == nullptr) return 0;
  const char* source = *text;
  const size_t length = std::strlen(source);
  std::string visible;
  std::string hidden;
  std::string run;
  bool quoted = false;
  bool in_hidden_item = false;  // after a '!': the run up to ')' belongs to the hidden item
  uint32_t depth = 0;           // of the parentheses outside quoted values
  uint32_t hidden_depth = 0;    // the depth where the hidden item began
  for (size_t i = 0; i < length;) {
    const size_t step = CharBytes(source, i, length);
    const char c = step == 1 ? source[i] : 0;
    if (c == '\'') quoted = !quoted;
    const bool close = !quoted && c == ')';
    if (!quoted && c == '(') ++depth;
    if (close && depth > 0) --depth;
    // A hidden item ends at the ')' that leaves the parentheses it opened: an expression's own
    // parentheses stay in it.
    const bool ends_run = close ? !in_hidden_item || depth <= hidden_depth
                                : !quoted && !in_hidden_item && (c == '!' || c == '>');
    if (!ends_run) {
      run.append(source + i, step);
      if (run.size() > kRangeTextLimit) return 0;
    } else if (in_hidden_item) {
      hidden += run + ')';
      in_hidden_item = false;
      run.clear();
    } else if (c == '!') {
      hidden += run + '!';
      in_hidden_item = true;
      hidden_depth = depth;
      run.clear();
    } else {
      visible += run + c;
      run.clear();
    }
    i += step;
  }
  if (in_hidden_item) return 0;  // a hidden item without ')'
  for (const char c : run)
    if (c != ' ' && c != '\t') return 0;  // text after the last ')' or '>'
  WriteBack(*text, visible + hidden, length);
  return 1;
}

bool ffpMemStrcat(LPMEM* pool, char** text, const char* tail) {
  if (pool == nullptr || text == nullptr || tail == nullptr) return false;
  const std::string joined = std::string(*text != nullptr ? *text : "") + tail;
  char* copy = static_cast<char*>(MemAlloc(pool, static_cast<uint32_t>(joined.size() + 1)));
  if (copy == nullptr) return false;
  std::memcpy(copy, joined.c_str(), joined.size() + 1);
  if (*text != nullptr) FreeStr(pool, text);
  *text = copy;
  return true;
}

}  // namespace merovane
