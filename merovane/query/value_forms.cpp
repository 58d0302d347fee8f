// Values by column type: the stored forms that the table storage compares with record values.
//
// | column type  | from and to                      | include and exclude                   |
// | 12 character | the value padded with blanks     | the mask, runs of '*' collapsed,      |
// |              | to the width                     | padded with '?' (blanks for E'...')   |
// | 17-19 number | fixed-digit form                 | the exact number in fixed-digit form  |
// | 16 date      | YYYYMMDD                         | YYYYMMDD with '?' for parts not given |
// | 15 period    | YYYYPP                           | YYYYPP with '?' for parts not given   |
//
// Character values are measured and padded in characters, so a value of double-byte
// characters that fits its column is accepted whole.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/text/fstr.h"
#include "platform/os/calendar.h"
#include "query/dbcs.h"
#include "query/digit_text.h"
#include "query/fixed_digits.h"
#include "query/statement_parts.h"
#include "query/zepl_parser.h"

namespace merovane {
namespace {

enum PackMode : uint8_t { kModeFrom = 1, kModeTo = 2, kModeInclude = 3, kModeExclude = 4 };

bool IsMask(uint8_t mode) { return mode == kModeInclude || mode == kModeExclude; }

// The value of a short digit text, or -1.
int32_t Number(std::string_view text) { return text.size() > 6 ? -1 : DigitsValue(text); }

bool HasChar(const char* text, char c) { return std::strchr(text, c) != nullptr; }

// Cuts a mask into segments, collapsing runs of '*'; the collapsed mask goes to `collapsed`
// when given. Positions and lengths count characters. False when the table overflows.
bool CutMask(const char* mask, SegmentTable* table, std::string* collapsed) {
  table->count = 0;
  const size_t length = std::strlen(mask);
  int32_t position = 0;
  bool previous_star = false;
  for (size_t i = 0; i < length;) {
    const size_t step = CharBytes(mask, i, length);
    const char c = mask[i];
    const bool star = step == 1 && c == '*';
    if (star && previous_star) {
      i += step;
      continue;
    }
    previous_star = star;
    const uint8_t kind = star                    ? kSegmentAnyRun
                         : step == 1 && c == '?' ? kSegmentAnyOne
                                                 : kSegmentLiteral;
    QRYINEX* last = table->count > 0 ? &table->segments[table->count - 1] : nullptr;
    if (last != nullptr && kind != kSegmentAnyRun && last->kind == kind) {
      ++last->length;
    } else {
      if (table->count >= kMaxSegments) return false;
      table->segments[table->count++] = QRYINEX{kind, position, 1};
    }
    if (collapsed != nullptr) collapsed->append(mask + i, step);
    ++position;
    i += step;
  }
  return true;
}

// A value or mask laid over a character column of `width` characters.
int16_t PackCharacter(const char* value, char* out, uint32_t size, uint32_t width, uint8_t mode,
                      SegmentTable* segments, bool exact) {
  if (width > kFieldLimit) return kParseTooLong;
  std::string text = value;
  if (IsMask(mode)) {
    text.clear();
    SegmentTable scratch;
    if (!CutMask(value, segments != nullptr ? segments : &scratch, &text)) return kParseFailed;
  }
  const size_t chars = CharCount(text.c_str());
  if (chars > width) return kParseTooLong;
  text.append(width - chars, IsMask(mode) && !exact ? '?' : ' ');
  if (text.size() + 1 > size) return kParseTooLong;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return kParseOk;
}

}  // namespace

int32_t GetMaxDay_by_YearMonth(int32_t year, int32_t month) {
  if (year < 1900 || year > 2099 || month < 1 || month > 12) return 0;
  return platform::os::DaysInMonth(year, month);
}

bool FFP_CheckQuestionMark(const char* text) { return text != nullptr && HasChar(text, '?'); }

bool FFP_RemoveQuestionMark(char* text) {
  if (text == nullptr) return false;
  for (char* p = text; *p != '\0'; ++p)
    if (*p == '?') *p = ' ';
  return true;
}

bool FFP_IsSpecialDateFormat_2(const char* text, int32_t* date_number) {
  if (text == nullptr || date_number == nullptr || std::strlen(text) >= 255) return false;
  std::string copy = text;
  Trim(copy.data());
  copy.resize(std::strlen(copy.c_str()));
  for (char& c : copy)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (copy.size() < 9 || copy[0] != 'Y' || copy[5] != 'M' || copy[8] != 'D') return false;
  std::string digits;
  for (size_t i = 0; i < copy.size(); ++i)
    if (i != 0 && i != 5 && i != 8 && copy[i] != ' ') digits += copy[i];
  const int32_t number = DigitsValue(digits);
  if (number < 0) return false;
  *date_number = number;
  return true;
}

int16_t CZeplParser::FFParserPackDateFormat(const char* value, char* out, uint32_t size,
                                            uint8_t mode) {
  if (value == nullptr || out == nullptr || std::strlen(value) >= 255) return 0;
  for (const char* p = value; *p != '\0'; ++p)
    if (!(*p >= '0' && *p <= '9') && *p != '/') return 0;
  const std::string text = value;
  std::string day = mode == kModeFrom ? "01" : mode == kModeTo ? "31" : "??";
  std::string month = mode == kModeFrom ? "01" : mode == kModeTo ? "12" : "??";
  const size_t last = text.rfind('/');
  const int32_t year = Number(last == std::string::npos ? text : text.substr(last + 1));
  if (year < 1900 || year > 2099) return 0;
  char buffer[16];
  if (last != std::string::npos) {
    const size_t before = last == 0 ? std::string::npos : text.rfind('/', last - 1);
    const size_t month_start = before == std::string::npos ? 0 : before + 1;
    const int32_t m = Number(text.substr(month_start, last - month_start));
    if (m < 1 || m > 12) return 0;
    std::snprintf(buffer, sizeof(buffer), "%02d", m);
    month = buffer;
    if (mode == kModeTo) {
      std::snprintf(buffer, sizeof(buffer), "%02d", GetMaxDay_by_YearMonth(year, m));
      day = buffer;
    }
    if (before != std::string::npos) {
      const int32_t d = Number(text.substr(0, before));
      if (d < 1 || d > 31 || d > GetMaxDay_by_YearMonth(year, m)) return 0;
      std::snprintf(buffer, sizeof(buffer), "%02d", d);
      day = buffer;
    }
  }
  std::snprintf(buffer, sizeof(buffer), "%04d", year);
  const std::string result = buffer + month + day;
  if (result.size() != 8 || result.size() + 1 > size) return 0;
  if ((mode == kModeFrom || mode == kModeTo) && result.find('?') != std::string::npos) return 0;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return 1;
}

int16_t CZeplParser::FFParserPackPeriodFormat(const char* value, char* out, uint32_t size,
                                              uint8_t mode) {
  if (value == nullptr || out == nullptr || std::strlen(value) >= 255) return 0;
  const std::string text = value;
  std::string period = mode == kModeFrom ? "01" : mode == kModeTo ? "99" : "??";
  const size_t slash = text.rfind('/');
  std::string year = slash == std::string::npos ? text : text.substr(slash + 1);
  if (year.find('?') == std::string::npos) {
    const int32_t y = Number(year);
    if (y < 1900 || y > 2099) return 0;
  } else if (year == "?" || year == "??" || year == "???") {
    year = "????";
  } else {
    // A masked year is one of 1900 to 2099 with digits left open.
    if (year.size() != 4 || (year[0] != '?' && year[0] != '1' && year[0] != '2')) return 0;
    for (const char c : year)
      if (c != '?' && (c < '0' || c > '9')) return 0;
  }
  if (slash != std::string::npos) {
    const std::string written = text.substr(0, slash);
    if (written.find('?') == std::string::npos) {
      const int32_t p = Number(written);
      if (written.size() > 2 || p < 1 || p > 99) return 0;
      char buffer[8];
      std::snprintf(buffer, sizeof(buffer), "%02d", p);
      period = buffer;
    } else if (written == "?") {
      period = "??";
    } else {
      if (written.size() != 2) return 0;
      for (const char c : written)
        if (c != '?' && (c < '0' || c > '9')) return 0;
      period = written;
    }
  }
  const std::string result = year + period;
  if (result.size() != 6 || result.size() + 1 > size) return 0;
  if ((mode == kModeFrom || mode == kModeTo) && result.find('?') != std::string::npos) return 0;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return 1;
}

uint16_t CZeplParser::ffpPackInEx(SegmentTable* table, const char* mask) {
  if (table == nullptr || mask == nullptr) return 0;
  if (!CutMask(mask, table, nullptr)) table->count = 0;
  return table->count;
}

int16_t CZeplParser::ffpPackQRYINFOStr(const char* value, char* out, uint32_t size,
                                       const MPCOLINFO* column, uint8_t mode,
                                       SegmentTable* segments, bool exact) {
  if (value == nullptr || out == nullptr || column == nullptr) return 0;
  switch (column->type) {
    case kTypeCharacter:
      return PackCharacter(value, out, size, column->width, mode, segments, exact);
    case kTypeNumeric17:
    case kTypeNumeric18:
    case kTypeNumeric19: {
      // A number after ':' is laid out as text only to be read back as a number, whose digits
      // its fixed-digit form checks: its sign and point need no room in the column's width.
      if (IsMask(mode)) {
        const auto width = std::max(column->width, static_cast<uint32_t>(std::strlen(value)));
        return PackCharacter(value, out, size, width, mode, segments, exact);
      }
      // A condition value is a plain number; an exponent form is no number here.
      char probe[kFieldRoom];
      bool overflow = false;
      if (Convert2NumberForSave(value, probe, sizeof(probe), 1, 0, &overflow, false) != 1) return 0;
      if (std::strlen(value) + 1 > size) return kParseTooLong;
      std::strcpy(out, value);
      return 1;
    }
    case kTypeDate: {
      if (FFParserPackDateFormat(value, out, size, mode) == 1) return 1;
      int32_t number = 0;
      if (!FFP_IsSpecialDateFormat_2(value, &number)) return 0;
      std::snprintf(out, size, "%d", number);
      return 1;
    }
    case kTypePeriod: return FFParserPackPeriodFormat(value, out, size, mode);
    default: return 0;
  }
}

}  // namespace merovane
