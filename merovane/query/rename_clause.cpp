// The rename clause: AS <old:new, old:new, ...> gives columns new names for this and every
// later statement the parser reads. The clause may stand anywhere in a statement; the letters
// AS inside a quoted value are data.
#include <cstring>
#include <string>

#include "foundation/text/fstr.h"
#include "query/dbcs.h"
#include "query/query_strings.h"
#include "query/statement_parts.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

// The offset of the clause's AS: the capital letters followed by a blank or '<'; -1 when the
// text has no clause.
int32_t FindClause(const char* text) {
  for (int32_t at = FindOutsideQuotes(text, "AS", 0, true); at >= 0;
       at = FindOutsideQuotes(text, "AS", static_cast<size_t>(at) + 2, true)) {
    const char after = text[at + 2];
    if (after == ' ' || after == '<') return at;
  }
  return -1;
}

void Blank(char* text, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) text[i] = ' ';
}

}  // namespace

int16_t CZeplParser::RenameCheck(char* text, char** out) {
  bool present = false;
  const int16_t result = TakeRenameClause(text, &present);
  if (out != nullptr) *out = text;
  return result;
}

int16_t CZeplParser::TakeRenameClause(char* text, bool* present) {
  *present = false;
  if (text == nullptr) return 0;
  const int32_t as = FindClause(text);
  if (as < 0) return 1;
  *present = true;
  const int32_t open = FindCharOutsideQuotes(text, '<', static_cast<size_t>(as));
  const int32_t close = FindCharOutsideQuotes(text, '>', static_cast<size_t>(as));
  if (open < 0 || close < 0 || close < open) return 0;
  const std::string list(text + open + 1, text + close);
  Blank(text, static_cast<size_t>(as), static_cast<size_t>(as) + 2);
  Blank(text, static_cast<size_t>(open), static_cast<size_t>(close) + 1);

  size_t begin = 0;
  while (begin <= list.size()) {
    size_t end = list.find(',', begin);
    if (end == std::string::npos) end = list.size();
    std::string pair = list.substr(begin, end - begin);
    const size_t colon = pair.find(':');
    if (colon == std::string::npos || colon == 0) return 0;
    std::string old_name = pair.substr(0, colon);
    std::string new_name = pair.substr(colon + 1);
    Trim(old_name.data());
    Trim(new_name.data());
    old_name.resize(std::strlen(old_name.c_str()));
    new_name.resize(std::strlen(new_name.c_str()));
    if (old_name.empty() || new_name.empty() || !ffIsCorrect(new_name.c_str())) return 0;
    if (ApplyRename(old_name.c_str(), new_name.c_str()) != 1) return 0;
    begin = end + 1;
  }
  Trim(text);
  return 1;
}

int16_t CZeplParser::ApplyRename(const char* old_name, const char* new_name) {
  bool matched = false;
  for (uint16_t i = 0; i < rename_count_; ++i) {
    RENAMECOL& entry = renames_[i];
    if (ffpInsensitiveStrcmp(entry.new_name, new_name) == 1 &&
        ffpInsensitiveStrcmp(entry.old_name, old_name) == 1) {
      matched = true;
      continue;
    }
    if (ffpInsensitiveStrcmp(entry.new_name, old_name) == 1 ||
        ffpInsensitiveStrcmp(entry.old_name, old_name) == 1) {
      char* renamed = nullptr;
      if (CreateStr(pool_, new_name, &renamed) != 1) return 0;
      FreeStr(pool_, &entry.new_name);
      entry.new_name = renamed;
      matched = true;
    }
  }
  if (matched) return 1;
  uint16_t column = 0;
  if (ffpIsDdfColumn(old_name, &column, nullptr) == nullptr) return 0;
  if (rename_count_ >= column_count_) return 0;
  RENAMECOL& entry = renames_[rename_count_];
  entry = RENAMECOL{};
  if (CreateStr(pool_, new_name, &entry.new_name) != 1 ||
      CreateStr(pool_, old_name, &entry.old_name) != 1) {
    if (entry.new_name != nullptr) FreeStr(pool_, &entry.new_name);
    return 0;
  }
  entry.column = column;
  ++rename_count_;
  return 1;
}

}  // namespace merovane
