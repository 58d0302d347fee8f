// Time conditions on columns of four (HHMM) or six (HHMMSS) time digits: 8:30, 8:30PM..21:00,
// :?9:00 and the like. A '?' stands for any digit in a mask.
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/text/fstr.h"
#include "query/digit_text.h"
#include "query/query_records.h"
#include "query/time_parser.h"

namespace merovane {
namespace {

constexpr size_t kPartLimit = 19;

// The largest value a time text (without operator) can stand for, '?' read as its greatest
// digit.
long LargestValue(const char* time) {
  std::string digits = time;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (digits[i] != '?') continue;
    switch (i) {
      case 0:
        digits[i] = digits.size() > 1 && (digits[1] == '?' || digits[1] < '4') ? '2' : '1';
        break;
      case 1: digits[i] = digits[0] == '?' || digits[0] == '2' ? '3' : '9'; break;
      default: digits[i] = i % 2 == 0 ? '5' : '9'; break;
    }
  }
  return std::strtol(digits.c_str(), nullptr, 10);
}

}  // namespace

bool CheckMMSS(char* out, const char* text, bool has_question, int32_t* position) {
  const char* start = text + *position;
  const char* colon = std::strchr(start, ':');
  const size_t length = colon != nullptr ? static_cast<size_t>(colon - start) : std::strlen(start);
  if (length > 9 || length < 1 || length > 2 || (has_question && length != 2)) return false;
  int value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (!IsDigit(start[i])) return false;
    value = value * 10 + (start[i] - '0');
  }
  if (value > 59) return false;
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
  *position += static_cast<int32_t>(length) + (colon != nullptr ? 1 : 0);
  return true;
}

bool TimeChecker(char* out, uint32_t size, const char* text, int32_t kind) {
  if (out == nullptr || text == nullptr || size <= 8) return false;
  out[0] = '\0';
  std::string written = text;
  Trim(written.data());
  written.resize(std::strlen(written.c_str()));
  if (written.empty()) return true;
  if (written.size() > kPartLimit) return false;
  for (char& c : written)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  bool morning = false;
  bool afternoon = false;
  if (const size_t am = written.find("AM"); am != std::string::npos) {
    written.resize(am);
    morning = true;
  } else if (const size_t pm = written.find("PM"); pm != std::string::npos) {
    written.resize(pm);
    afternoon = true;
  }
  const bool has_question = written.find('?') != std::string::npos;
  std::string copy = written;
  for (char& c : copy)
    if (c == '?') c = '0';
  const size_t colon = copy.find(':');
  if (colon > 9 || (has_question && colon < 2)) return false;  // also no colon at all
  size_t n = 0;
  size_t hour_start = 0;
  if (copy[0] == '>' || copy[0] == '<') {
    out[n++] = copy[0];
    hour_start = 1;
  }
  const std::string hour_text = copy.substr(hour_start, colon - hour_start);
  if (hour_text.empty() || hour_text.size() > 2 || !IsDigit(hour_text[0]) ||
      (hour_text.size() == 2 && !IsDigit(hour_text[1])))
    return false;
  int hour = std::atoi(hour_text.c_str());
  if (morning && hour == 12) hour = 0;
  if (afternoon && hour < 12) hour += 12;
  if (hour > 23) return false;
  out[n++] = static_cast<char>('0' + hour / 10);
  out[n++] = static_cast<char>('0' + hour % 10);
  int32_t position = static_cast<int32_t>(colon + 1);
  const size_t minutes_at = static_cast<size_t>(position);
  if (!CheckMMSS(out + n, copy.c_str(), has_question, &position)) return false;
  n += 2;
  size_t seconds_at = 0;
  if (kind == kTime6) {
    seconds_at = static_cast<size_t>(position);
    if (!CheckMMSS(out + n, copy.c_str(), has_question, &position)) return false;
    n += 2;
  }
  if (static_cast<size_t>(position) < copy.size()) return false;  // text after the time
  out[n] = '\0';
  if (has_question) {
    // The masked digits stand as written.
    const std::string hour_written = written.substr(hour_start, colon - hour_start);
    if (hour_written.find('?') != std::string::npos)
      std::memcpy(out + hour_start, hour_written.c_str(), 2);
    std::memcpy(out + hour_start + 2, written.c_str() + minutes_at, 2);
    if (kind == kTime6) std::memcpy(out + hour_start + 4, written.c_str() + seconds_at, 2);
  }
  return true;
}

int32_t CheckTimeMode(char* text, int32_t kind, char* from, uint32_t from_size, char* to,
                      uint32_t to_size, char* include, uint32_t include_size, char* exclude,
                      uint32_t exclude_size, bool* range) {
  char* outputs[4] = {from, to, include, exclude};
  const uint32_t sizes[4] = {from_size, to_size, include_size, exclude_size};
  const int needed = kind == kTime6 ? 2 : 1;
  Trim(text);
  std::string part;
  int colons = 0;
  int current = 0;
  bool dot = false;
  char previous = 0;
  const auto finish = [&]() {
    if (colons != needed || !TimeChecker(outputs[current], sizes[current], part.c_str(), kind))
      return false;
    part.clear();
    colons = 0;
    return true;
  };
  for (const char* p = text; *p != '\0'; ++p) {
    const char c = *p;
    if (c == ' ' || c == '\t') continue;
    if (c == ':') {
      if (!part.empty() && colons == needed && previous != '.') {
        if (!finish()) return 0;
        current = current == 2 ? 3 : current == 3 ? 4 : 2;
      } else if (!part.empty()) {
        part += c;
        ++colons;
      } else {
        current = previous == 0 ? 2 : previous == ':' ? 3 : current + 1;
      }
      if (current > 3) return 0;
      dot = false;
    } else if (c == '.' && dot) {
      if (current != 0) return 0;
      if (!part.empty() && !finish()) return 0;
      *range = true;
      current = 1;
      dot = false;
    } else if (c == '.') {
      dot = true;
    } else {
      if ((c == '>' || c == '<') && current != 0) return 0;
      part += c;
      if (part.size() > kPartLimit) return 0;
      dot = false;
    }
    previous = c;
  }
  const size_t length = std::strlen(text);
  if (length > 0) {
    const char last = text[length - 1];
    if (!IsDigit(last) && last != '?' && last != '.') return 0;
  }
  if (!part.empty() && !finish()) return 0;
  if (from[0] != '\0' && to[0] != '\0') {
    const char* start = from[0] == '>' || from[0] == '<' ? from + 1 : from;
    if (LargestValue(start) > LargestValue(to)) return 0;
  }
  return 1;
}

}  // namespace merovane
