// Writing parsed statements back as canonical query text.
//
// Every condition column is written with the parser's own column name, every value in one
// fixed form (character values quoted and padded to the column width, numbers with all their
// digits, dates under the date mask, periods as PP/YYYY), every command in lower case. Two
// queries that parse to the same statements give the same text, and the text parses back to
// those statements.
//
// Masks of character columns are written from their segment tables: a mask with wildcards is
// written unquoted, so that '?' and '*' keep their meaning when the text is read again, and a
// mask of literal characters only is quoted. The padding the parser adds is left out.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/format/numeric.h"
#include "foundation/memory/lpmem.h"
#include "query/dbcs.h"
#include "query/fixed_digits.h"
#include "query/normalize_values.h"
#include "query/query_strings.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

constexpr uint32_t kTextBlock = 10240;
constexpr uint32_t kNumberRoom = 40;
constexpr uint32_t kDateRoom = 20;
constexpr uint32_t kPeriodRoom = 10;

// Characters that the reader of an unquoted mask would take as grammar.
constexpr std::string_view kUnquotedGrammar = ",|&^():.'\\@#{}<>!%~";

// Gives a pool copy of text, or null for an empty one. 1, or -2 when memory runs out.
int16_t ToPool(LPMEM* pool, const std::string& text, char** out) {
  *out = nullptr;
  if (text.empty()) return 1;
  return CreateStr(pool, text.c_str(), out) == 1 ? 1 : -2;
}

// Reads quoted text as the parser does: whole characters, and a backslash before a quote, '@'
// or '#' taken away. False when the text would end inside an escape (a backslash just before
// the closing quote would escape it).
bool Unescape(const std::string& text, std::string* read) {
  read->clear();
  for (size_t i = 0; i < text.size();) {
    const size_t bytes = CharBytes(text.c_str(), i, text.size());
    if (bytes == 1 && text[i] == '\\') {
      if (i + 1 == text.size()) return false;
      const char next = text[i + 1];
      if (next == '\'' || next == '@' || next == '#') {
        *read += next;
        i += 2;
        continue;
      }
    }
    read->append(text, i, bytes);
    i += bytes;
  }
  return true;
}

// The value in quotes; false when it cannot be quoted so that it reads back the same: no escape
// writes a backslash at the end of a value, and a lone lead byte would take an escape's
// backslash as the second byte of its character.
bool Quoted(const std::string& value, uint32_t width, bool exact, std::string* out) {
  std::string buffer(kTextBlock, '\0');
  AddEscapeCharToQuotation(value.c_str(), buffer.data(), kTextBlock, width);
  buffer.resize(std::strlen(buffer.c_str()));
  std::string read;
  if (!Unescape(buffer, &read) || read.compare(0, value.size(), value) != 0 ||
      read.find_first_not_of(' ', value.size()) != std::string::npos)
    return false;
  *out = std::string(exact ? "e'" : "'") + buffer + "'";
  return true;
}

// A character column's include or exclude mask; false when it cannot be written so that it
// reads back the same. Segment positions and lengths count characters. The mask is written up
// to the end of its last segment, without the padding; without a segment table it is written
// whole and every '?' and '*' in it is a wildcard.
bool CharacterMask(const char* mask, const QRYINEX* segments, uint16_t count, bool exact,
                   std::string* out) {
  const size_t bytes = std::strlen(mask);
  std::vector<size_t> starts;  // the byte offset of each character
  for (size_t i = 0; i < bytes; i += CharBytes(mask, i, bytes)) starts.push_back(i);
  size_t characters = starts.size();
  std::vector<bool> literal(characters, true);
  if (count == 0) {
    for (size_t c = 0; c < characters; ++c) {
      literal[c] = mask[starts[c]] != '?' && mask[starts[c]] != '*';
    }
  } else {
    size_t end = 0;
    for (uint16_t i = 0; i < count; ++i) {
      const size_t segment_end = static_cast<size_t>(segments[i].position) + segments[i].length;
      end = std::max(end, segment_end);
      if (segments[i].kind == kSegmentLiteral) continue;
      for (size_t c = segments[i].position; c < segment_end && c < characters; ++c) {
        literal[c] = false;
      }
    }
    characters = std::min(characters, end);
  }
  const std::string text(mask, characters < starts.size() ? starts[characters] : bytes);
  const bool wildcard = std::find(literal.begin(), literal.begin() + characters, false) !=
                        literal.begin() + characters;
  if (exact || !wildcard) return Quoted(text, 0, exact, out);
  // Bare: every literal character must be plain text to the reader.
  if (text.front() == ' ' || text.back() == ' ') return false;
  if ((text[0] == 'E' || text[0] == 'e') && text.size() > 1 && text[1] == '\'') return false;
  for (size_t c = 0; c < characters; ++c) {
    const char first = mask[starts[c]];
    if (!literal[c] || CharBytes(mask, starts[c], bytes) == 2) continue;  // a trail byte is data
    if (kUnquotedGrammar.find(first) != std::string_view::npos ||
        static_cast<unsigned char>(first) < 0x20 || first == '?' || first == '*') {
      return false;
    }
  }
  *out = text;
  return true;
}

// The comparison part and mask part of a range, each value through `value`.
template <typename Value>
int16_t WriteRange(const QRYRANGE* range, Value value, std::string* out) {
  if (range->comparison > kCompareGreater) return 0;
  std::string from;
  std::string to;
  const bool needs_from = range->comparison == kCompareEqual ||
                          range->comparison == kCompareBetween ||
                          range->comparison == kCompareFrom || range->comparison == kCompareGreater;
  const bool needs_to = range->comparison == kCompareBetween || range->comparison == kCompareUpTo ||
                        range->comparison == kCompareLess;
  if (needs_from && (range->from == nullptr || !value(range->from, 0, &from))) return 0;
  if (needs_to && (range->to == nullptr || !value(range->to, 0, &to))) return 0;
  std::string text;
  switch (range->comparison) {
    case kCompareEqual: text = from; break;
    case kCompareBetween: text = from + ".." + to; break;
    case kCompareUpTo: text = ".." + to; break;
    case kCompareFrom: text = from + ".."; break;
    case kCompareLess: text = "<" + to; break;
    case kCompareGreater: text = ">" + from; break;
    default: break;
  }
  if (range->include != nullptr || range->exclude != nullptr) {
    std::string mask;
    text += ':';
    if (range->include != nullptr) {
      if (!value(range->include, 1, &mask)) return 0;
      text += mask;
    }
    if (range->exclude != nullptr) {
      if (!value(range->exclude, 2, &mask)) return 0;
      text += ':' + mask;
    }
  }
  *out = std::move(text);
  return 1;
}

const char* GetQueryCommandString(uint8_t type) {
  static constexpr const char* kWords[] = {"sum",  "avg",   "max",   "min", "count", "sump",
                                           "sumn", "sumap", "suman", "top", "bottom"};
  if (type < kCmdSum || type > kCmdBottom) return " ";
  return kWords[type - kCmdSum];
}

// Appends one command: '!' when hidden, its word and its argument (the column's name or the
// expression; a count first for TOP and BOTTOM; a or r for COUNT when `count_argument`).
// False for a column the parser does not have.
bool CommandText(const QRYCMD& cmd, const MPCOLINFO* columns, uint16_t column_count,
                 bool count_argument, std::string* out) {
  std::string argument;
  if (cmd.cmd_type == kCmdCount) {
    if (count_argument && cmd.content_kind == kContentCountAll) argument = "a";
    if (count_argument && cmd.content_kind == kContentCountRows) argument = "r";
  } else {
    if (cmd.content_kind == kContentColumn) {
      if (cmd.column >= column_count) return false;
      argument = columns[cmd.column].name;
    } else if (cmd.expression != nullptr) {
      argument = cmd.expression;
    }
    if (cmd.cmd_type == kCmdTop || cmd.cmd_type == kCmdBottom) {
      argument.insert(0, std::to_string(cmd.top_count) + ",");
    }
  }
  if (cmd.hide) *out += '!';
  *out += GetQueryCommandString(cmd.cmd_type);
  *out += '(';
  *out += argument;
  *out += ')';
  return true;
}

}  // namespace

int16_t CZeplParser::NormalizeChar(QRYRANGE* range, QRYINFO* info, char** out) {
  if (range == nullptr || info == nullptr || out == nullptr) return -1;
  std::string text;
  const int16_t result = WriteRange(
      range,
      [&](const char* value, int role, std::string* written) {
        if (role == 0) return Quoted(value, info->width, false, written);
        const bool include = role == 1;
        return CharacterMask(value, include ? range->include_segments : range->exclude_segments,
                             include ? range->include_segment_count : range->exclude_segment_count,
                             (include ? range->include_exact : range->exclude_exact) != 0, written);
      },
      &text);
  if (result != 1) return result;
  return ToPool(pool_, text, out);
}

int16_t CZeplParser::NormalizeNumeric(QRYRANGE* range, QRYINFO* info, char** out) {
  if (range == nullptr || info == nullptr || out == nullptr) return -1;
  const uint32_t digits = static_cast<uint32_t>(info->front_digits) + info->back_digits;
  if (digits + 3 > kNumberRoom) return 0;
  std::string text;
  const int16_t result = WriteRange(
      range,
      [&](const char* value, int role, std::string* written) {
        if (std::strlen(value) != digits) return false;
        char buffer[kNumberRoom] = {};
        std::memcpy(buffer, value, digits);
        ExtractNumberString(buffer, info->front_digits, info->back_digits, true);
        if (role != 0) {
          // A mask is measured against the column width before it is converted, so it is
          // written in its shortest form, which fits whenever the mask as first written did.
          CutFrontZero(buffer);
          CutBackZero(buffer);
        }
        *written = buffer;
        return true;
      },
      &text);
  if (result != 1) return result;
  return ToPool(pool_, text, out);
}

int16_t CZeplParser::NormalizePeriod(QRYRANGE* range, QRYINFO* info, char** out) {
  if (range == nullptr || info == nullptr || out == nullptr) return -1;
  std::string text;
  const int16_t result = WriteRange(
      range,
      [&](const char* value, int, std::string* written) {
        char buffer[kPeriodRoom] = {};
        ConvertPeriod(value, buffer, sizeof buffer);
        *written = buffer;
        return true;
      },
      &text);
  if (result != 1) return result;
  return ToPool(pool_, text, out);
}

int16_t CZeplParser::NormalizeDate(QRYRANGE* range, QRYINFO* info, char** out, DATEFORMAT* mask,
                                   uint8_t date_kind) {
  if (range == nullptr || info == nullptr || out == nullptr || mask == nullptr) return -1;
  int16_t failure = 0;
  std::string text;
  const int16_t result = WriteRange(
      range,
      [&](const char* value, int, std::string* written) {
        char buffer[kDateRoom] = {};
        DATEFORMAT copy = *mask;
        const int16_t converted = ConvertDate(value, buffer, sizeof buffer, date_kind, &copy);
        if (converted != 1) {
          failure = converted;
          return false;
        }
        *written = buffer;
        return true;
      },
      &text);
  if (result != 1) return failure != 0 ? failure : result;
  return ToPool(pool_, text, out);
}

int16_t CZeplParser::NormalizeRange(QRYRANGE* range, QRYINFO* info, char** out, DATEFORMAT* mask,
                                    uint8_t date_kind) {
  if (range == nullptr || info == nullptr || out == nullptr) return -1;
  *out = nullptr;
  if (range->comparison > kCompareGreater) return 0;
  switch (info->type) {
    case kTypeCharacter: return NormalizeChar(range, info, out);
    case kTypePeriod: return NormalizePeriod(range, info, out);
    case kTypeDate: return NormalizeDate(range, info, out, mask, date_kind);
    case kTypeNumeric17:
    case kTypeNumeric18:
    case kTypeNumeric19: return NormalizeNumeric(range, info, out);
    default: return -11;
  }
}

int16_t CZeplParser::NormalizeColumn(QRYINFO* info, char** out, DATEFORMAT* mask) {
  if (info == nullptr || out == nullptr) return -1;
  *out = nullptr;
  if (info->column >= column_count_ || columns_[info->column].name == nullptr) return -1;
  DATEFORMAT own = date_mask_;
  if (mask == nullptr) mask = &own;

  std::string text = info->hide ? "!" : "";
  text += columns_[info->column].name;
  text += '(';
  if (info->type == kTypeCharacter && info->level_length > 0) {
    text += '@' + std::string(info->level_start, '?') + std::to_string(info->level_length);
    if (info->range_count > 0) text += ',';
  }
  for (uint16_t i = 0; i < info->range_count; ++i) {
    QRYRANGE* range = &info->ranges[i];
    char* written = nullptr;
    const int16_t result = NormalizeRange(
        range, info, &written, mask, i == 0 ? info->date_kind : static_cast<uint8_t>(kDateFull));
    if (result != 1) return result;
    if (written != nullptr) {
      text += written;
      FreeStr(pool_, &written);
    }
    switch (range->link) {
      case kLinkOr: text += ','; break;
      case kLinkAnd: text += '&'; break;
      case kLinkLast: break;
      default: return 0;
    }
  }
  text += ')';
  return ToPool(pool_, text, out);
}

int16_t CZeplParser::CutCommand(QRYCMD* cmd, char** out, LPMEM* pool) {
  if (cmd == nullptr || out == nullptr) return -1;
  if (pool == nullptr) pool = pool_;
  *out = nullptr;
  if (cmd->cmd_type == kCmdNone) return 1;
  std::string text;
  if (!CommandText(*cmd, columns_, column_count_, false, &text)) return -1;
  return ToPool(pool, text, out);
}

int16_t CZeplParser::NormalizeCommand(QRYSTMT* stmt, char** out) {
  if (stmt == nullptr || out == nullptr) return -1;
  *out = nullptr;
  std::string text;
  for (uint16_t i = 0; i < stmt->cmd_count && stmt->cmds[i].cmd_type != kCmdNone; ++i) {
    if (!CommandText(stmt->cmds[i], columns_, column_count_, true, &text)) return -1;
  }
  return ToPool(pool_, text, out);
}

}  // namespace merovane
