// The rows and queries of the random view test: a table of every column kind, rows drawn from a
// seed, and queries that come with a plain predicate of their own, written without the query
// language, that says which rows they select.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/os/codepage.h"
#include "platform/os/utf.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/definition/tests/ddf_builder.h"

namespace merovane::random_view {

// Rows are drawn as plain integers and text, and RawRecord lays one out as the bytes of a record
// in the column order of Definition. RandomRows also draws conditions, each a piece of query text
// paired with a predicate over the plain Row, and Query joins one to three of them. A test can
// thus compare what a view yields with what the predicate says. All draws come from one engine, so
// the sequence of calls, together with the seed, decides the data.
struct Row {
  int id;
  std::u16string name;  // up to 5 characters of "AB許功"
  int64_t amt;          // hundredths, number (7, 2)
  int rate;             // tenths, number (3, 1)
  int day;              // YYYYMMDD
  int per;              // YYYYPP
  int start;            // HHMM
  int64_t stamp;        // YYYYMMDDHHMM
};

using Predicate = std::function<bool(const Row&)>;

// The two halves must select the same rows; a change to the text of a condition needs the same
// change in its predicate. The predicates capture by value, since they outlive the locals they
// were built from.
struct Condition {
  std::string text;
  Predicate holds;
};

// ID number(4, 0), NAME text(8), AMT number(7, 2), RATE number(3, 1), DAY date, PER period,
// BLOB binary(4), START time of day (HHMM), STAMP date and time (YYYYMMDDHHMM). Key 1: ID;
// key 2: NAME and ID.
inline std::unique_ptr<DDFFmt> Definition() {
  // RawRecord writes these columns in this order and at these widths, so the two change together.
  // AMT, for example, is 11 bytes: a sign, 7 digits, a point and 2 digits.
  return testing::MakeDDF({{u"ID", kModeNumeric, 5, 5, 4, 0},
                           {u"NAME", kModeText, 8, 8, 8, 0},
                           {u"AMT", kModeNumeric, 11, 11, 7, 2},
                           {u"RATE", kModeNumeric, 6, 6, 3, 1},
                           {u"DAY", kModeDate, 8, 8, 8, 0},
                           {u"PER", kModePeriod, 6, 6, 6, 0},
                           {u"BLOB", kModeBinary, 4, 2, 4, 0},
                           {u"START", kModeDate, 4, 4, 0, 4},
                           {u"STAMP", kModeDate, 14, 12, 8, 4}},
                          {{1}, {2, 1}}, u"RANDOM");
}

inline std::string Utf8(const std::u16string& text) { return platform::os::Utf16ToUtf8(text); }

// A number of `scale` decimals as query text: -12.5, 0.05, 300.
inline std::string NumberText(int64_t value, int scale) {
  // Scales 1 and 2 have their own unit; any other value is treated as whole numbers.
  const int64_t unit = scale == 2 ? 100 : scale == 1 ? 10 : 1;
  // The sign is taken off first because division drops it for small values: -5 hundredths has the
  // whole part 0, and must still give -0.05.
  const int64_t magnitude = value < 0 ? -value : value;
  std::string text = (value < 0 ? "-" : "") + std::to_string(magnitude / unit);
  if (scale == 0) return text;
  std::string fraction = std::to_string(magnitude % unit);
  // Restores the zeros that the remainder lost: 1205 hundredths leaves 5, which becomes 05 and
  // gives 12.05, not 12.5.
  fraction.insert(0, static_cast<size_t>(scale) - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // With trailing zeros gone, 1250 hundredths gives 12.5, and 30000 gives 300 without a point.
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

// The stored form of a number: '+' or '-' and zero-filled digits, or now and then a shorter
// form that other writers leave ("+12.5" blank-padded).
inline std::string StoredNumber(int64_t value, int front, int scale, int width, bool short_form) {
  const int64_t unit = scale == 2 ? 100 : scale == 1 ? 10 : 1;
  const int64_t magnitude = value < 0 ? -value : value;
  char buffer[64];
  if (scale == 0)
    std::snprintf(buffer, sizeof buffer, "%0*lld", front, static_cast<long long>(magnitude));
  else
    std::snprintf(buffer, sizeof buffer, "%0*lld.%0*lld", front,
                  static_cast<long long>(magnitude / unit), scale,
                  static_cast<long long>(magnitude % unit));
  // With front 7 and scale 2, -1250 becomes -0000012.50, exactly the 11 bytes of AMT. Zero takes
  // '+'.
  std::string text = std::string(value < 0 ? "-" : "+") + buffer;
  // The magnitude is passed, not the value, or a negative number would get its sign twice.
  if (short_form) text = (value < 0 ? "-" : "+") + NumberText(magnitude, scale);
  // Pads the short form with blanks. It would also cut a longer text, so a number must fit its
  // column: an ID above 9999 would lose its last digit.
  text.resize(static_cast<size_t>(width), ' ');
  return text;
}

inline std::string Wide(std::u16string text, size_t width) {
  // The width counts characters, and the result has twice as many bytes. A longer text would be
  // cut.
  text.resize(width, u' ');
  return std::string(reinterpret_cast<const char*>(text.data()), width * 2);
}

inline std::string RawRecord(const Row& row, std::mt19937* random) {
  // Both draws are made on every call, so a record advances the engine by the same two steps
  // whatever the row holds.
  const bool short_amt = (*random)() % 4 == 0;
  const bool short_rate = (*random)() % 4 == 0;
  std::string raw = StoredNumber(row.id, 4, 0, 5, false);
  raw += Wide(row.name, 8);
  raw += StoredNumber(row.amt, 7, 2, 11, short_amt);
  raw += StoredNumber(row.rate, 3, 1, 6, short_rate);
  // Needs no padding, since a four-digit year makes the number eight digits long.
  raw += std::to_string(row.day);
  // A period is held as UTF-16 like a name, 12 bytes for 6 characters, while the dates are one
  // byte per digit.
  raw += Wide(std::u16string(u"") + platform::os::Utf8ToUtf16(std::to_string(row.per)), 6);
  raw += std::string(4, '\x5a');
  char start[8];
  // Padding matters here: a quarter to one at night is the integer 45 and must be stored as 0045.
  std::snprintf(start, sizeof start, "%04d", row.start);
  raw += start;
  raw += std::to_string(row.stamp);
  // The pieces add up to 5 + 16 + 11 + 6 + 8 + 12 + 4 + 4 + 12 = 78 bytes.
  return raw;
}

class RandomRows {
 public:
  explicit RandomRows(uint32_t seed) : random_(seed) {}

  // Both ends are included, and low must not exceed high.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool OneIn(int n) { return Pick(1, n) == 1; }
  // Lets RawRecord draw from the same sequence, so writing rows between two queries changes the
  // later one.
  std::mt19937* engine() { return &random_; }

  std::u16string Name() {
    // In code page 950 the second byte of both Chinese characters is that of a backslash, so code
    // that scans the narrow text byte by byte would see an escape in them.
    static const char16_t kLetters[] = u"AB許功";
    std::u16string name;
    // At most 5 of the 8 characters are used, so a stored name ends in blanks. The index stops at
    // 3 to leave out the terminator.
    for (int i = Pick(1, 5); i > 0; --i) name += kLetters[Pick(0, 3)];
    return name;
  }
  Row MakeRow(int id) {
    const int year = Pick(2023, 2025);
    const int month = Pick(1, 12);
    // Days stop at 28 so that they exist in any month. The stamp is computed in 64 bits from its
    // first factor on, as its twelve digits do not fit in 32.
    return Row{id, Name(),
               // Small values often, so that signs, zeros and short fractions meet.
               OneIn(2) ? Pick(-300, 300) : Pick(-99999, 99999), Pick(-99, 99),
               year * 10000 + month * 100 + Pick(1, 28), Pick(2023, 2025) * 100 + Pick(1, 12),
               Pick(0, 23) * 100 + Pick(0, 3) * 15,
               (Pick(2023, 2025) * 10000LL + Pick(1, 12) * 100 + Pick(1, 28)) * 10000 +
                   Pick(0, 23) * 100 + Pick(0, 59)};
  }

  // One comparison on a number column of `scale` decimals whose values lie in [low, high].
  Condition NumberRange(int scale, int low, int high,
                        const std::function<int64_t(const Row&)>& value) {
    // Values are whole numbers of the column's smallest unit, 1250 for 12.5, so the predicates
    // compare exactly, without floating point.
    const int64_t a = Pick(low, high);
    const int64_t b = Pick(low, high);
    const std::string ta = NumberText(a, scale);
    const std::string tb = NumberText(b, scale);
    // A range is written with its lower end first. The two draws may be equal, which gives a range
    // of one value.
    const int64_t lo = a < b ? a : b, hi = a < b ? b : a;
    switch (Pick(0, 6)) {
      case 0: return {ta, [=](const Row& r) { return value(r) == a; }};
      case 1:
        return {NumberText(lo, scale) + ".." + NumberText(hi, scale),
                [=](const Row& r) { return value(r) >= lo && value(r) <= hi; }};
      case 2: return {">" + ta, [=](const Row& r) { return value(r) > a; }};
      case 3: return {"<" + ta, [=](const Row& r) { return value(r) < a; }};
      case 4: return {ta + "..", [=](const Row& r) { return value(r) >= a; }};
      case 5: return {".." + ta, [=](const Row& r) { return value(r) <= a; }};
      // A pattern on a number column compares by value, so this selects the same rows as case 0.
      default: return {":" + ta, [=](const Row& r) { return value(r) == a; }};
    }
  }

  // Ranges joined by '&' into groups, and the groups by ','.
  Condition Combine(const std::function<Condition()>& single) {
    std::string text;
    // A group gets at least one member below, so none holds merely by being empty.
    std::vector<std::vector<Predicate>> groups(static_cast<size_t>(Pick(1, 3)));
    for (size_t g = 0; g < groups.size(); ++g) {
      // Both spellings of each link are drawn, and the predicate treats them alike: "1..3 & >2, 7"
      // and "1..3 ^ >2 | 7" both select 3 and 7 among whole numbers.
      if (g > 0) text += OneIn(2) ? ", " : " | ";
      const int members = Pick(1, 2);
      for (int m = 0; m < members; ++m) {
        if (m > 0) text += OneIn(2) ? " & " : " ^ ";
        Condition c = single();
        text += c.text;
        groups[g].push_back(c.holds);
      }
    }
    // The row passes when one group holds in full, which needs every predicate of that group.
    return {text, [groups](const Row& r) {
              for (const auto& group : groups) {
                bool all = true;
                for (const Predicate& p : group) all = all && p(r);
                if (all) return true;
              }
              return false;
            }};
  }

  Condition NameCondition(const std::vector<Row>& rows) {
    // Three times in four the name is taken from a row, so that the condition has something to
    // find. The rows must not be empty, or the upper end of the draw falls below the lower.
    const std::u16string name =
        OneIn(4) ? Name() : rows[Pick(0, static_cast<int>(rows.size()) - 1)].name;
    const std::u16string part =
        name.substr(0, static_cast<size_t>(Pick(1, static_cast<int>(name.size()))));
    const std::u16string inner =
        name.substr(static_cast<size_t>(Pick(0, static_cast<int>(name.size()) - 1)), 1);
    switch (Pick(0, 6)) {
      case 0: return {Utf8(name), [=](const Row& r) { return r.name == name; }};
      case 1: return {":E'" + Utf8(name) + "'", [=](const Row& r) { return r.name == name; }};
      case 2:
        // A prefix selects the same rows with or without the closing '*'.
        return {":" + Utf8(part) + (OneIn(2) ? "*" : ""),
                [=](const Row& r) { return r.name.compare(0, part.size(), part) == 0; }};
      case 3:
        return {":*" + Utf8(inner) + "*",
                [=](const Row& r) { return r.name.find(inner) != std::u16string::npos; }};
      case 4:
        // The part after the second colon excludes: ":A*:E'AB'" takes names that begin with A,
        // except AB itself.
        return {":" + Utf8(part) + "*:E'" + Utf8(name) + "'", [=](const Row& r) {
                  return r.name.compare(0, part.size(), part) == 0 && r.name != name;
                }};
      case 5: {
        // '?' stands for any one character.
        std::u16string mask = name;
        // The mask still works as a prefix: "?B" also selects ABA.
        mask[static_cast<size_t>(Pick(0, static_cast<int>(mask.size()) - 1))] = u'?';
        return {":" + Utf8(mask), [=](const Row& r) {
                  // Padding makes a blank count as a character, so "A?" selects the name A, and it
                  // keeps the index within the field for shorter names.
                  const std::u16string field = Padded(r.name);
                  for (size_t k = 0; k < mask.size(); ++k)
                    if (mask[k] != u'?' && field[k] != mask[k]) return false;
                  return true;
                }};
      }
      default: {
        // Text ranges compare the stored bytes, low byte first, each as a signed byte; the
        // parser wants the ends in order as code page 950 text, which double-byte characters
        // order otherwise, so some ranges select nothing.
        std::u16string low = rows[Pick(0, static_cast<int>(rows.size()) - 1)].name;
        std::u16string high = rows[Pick(0, static_cast<int>(rows.size()) - 1)].name;
        // Ordered by code page bytes for the parser alone; the predicate must not use this order.
        if (platform::os::cp950::ToNarrow(high) < platform::os::cp950::ToNarrow(low))
          std::swap(low, high);
        return {Utf8(low) + ".." + Utf8(high), [=](const Row& r) {
                  // From A to 許 is in order for the parser, but the first stored bytes are 65 and
                  // 49, so the range selects nothing.
                  const std::vector<signed char> field = WideBytes(r.name);
                  return WideBytes(low) <= field && field <= WideBytes(high);
                }};
      }
    }
  }

  // A name as its text field holds it: padded with blanks to 8 characters.
  static std::u16string Padded(std::u16string name) {
    name.resize(8, u' ');
    return name;
  }
  static std::vector<signed char> WideBytes(const std::u16string& name) {
    const std::u16string padded = Padded(name);
    std::vector<signed char> bytes;
    for (const char16_t c : padded) {
      // The low byte goes first and bytes from 80 hex up turn negative: A gives 65, 0 and 功,
      // U+529F, gives -97, 82.
      bytes.push_back(static_cast<signed char>(c & 0xFF));
      bytes.push_back(static_cast<signed char>(c >> 8));
    }
    return bytes;
  }

  // Conditions on a date, or on the date of a date and time: both stand for whole days.
  Condition DayCondition(const std::function<int(const Row&)>& date_of) {
    // date_of gives YYYYMMDD, so dividing 20240315 by 10000 leaves the year 2024 and by 100 the
    // month 202403.
    const int year = Pick(2023, 2025), month = Pick(1, 12), day = Pick(1, 28);
    char text[64];
    switch (Pick(0, 4)) {
      case 0:
        return {std::to_string(year), [=](const Row& r) { return date_of(r) / 10000 == year; }};
      case 1:
        std::snprintf(text, sizeof text, "%02d/%d", month, year);
        return {text, [=](const Row& r) { return date_of(r) / 100 == year * 100 + month; }};
      case 2: {
        const int from = year * 10000 + month * 100 + day;
        // Adding 10000 raises the year alone. A day of at most 28 exists in the next year too, and
        // both ends count.
        const int to = from + 10000;  // a year later
        std::snprintf(text, sizeof text, "%02d/%02d/%d..%02d/%02d/%d", day, month, year, day, month,
                      year + 1);
        return {text, [=](const Row& r) { return date_of(r) >= from && date_of(r) <= to; }};
      }
      case 3:
        std::snprintf(text, sizeof text, ":?\?/%02d/%d", month, year);
        return {text, [=](const Row& r) { return date_of(r) / 100 == year * 100 + month; }};
      default:
        // The first pattern takes the whole year and the second removes one month from it,
        // whatever the year there.
        std::snprintf(text, sizeof text, ":?\?/?\?/%d:?\?/%02d/????", year, month);
        return {text, [=](const Row& r) {
                  return date_of(r) / 10000 == year && date_of(r) / 100 % 100 != month;
                }};
    }
  }

  Condition PeriodCondition() {
    const int year = Pick(2023, 2025), period = Pick(1, 12);
    char text[64];
    switch (Pick(0, 2)) {
      case 0:
        std::snprintf(text, sizeof text, "%02d/%d", period, year);
        return {text, [=](const Row& r) { return r.per == year * 100 + period; }};
      case 1: return {std::to_string(year), [=](const Row& r) { return r.per / 100 == year; }};
      default: {
        // The end never passes period 12, so the range stays in one year and in order.
        const int end = period + Pick(0, 12 - period);
        std::snprintf(text, sizeof text, "%02d/%d..%02d/%d", period, year, end, year);
        return {text, [=](const Row& r) {
                  return r.per >= year * 100 + period && r.per <= year * 100 + end;
                }};
      }
    }
  }

  // Times of day in quarter hours, written H:MM, or with AM and PM where a '..' follows.
  Condition StartCondition() {
    // Times are integers such as 1345 for 13:45; with minutes below 60 they sort as the times do.
    const int a = Pick(0, 23) * 100 + Pick(0, 3) * 15;
    const int b = Pick(0, 23) * 100 + Pick(0, 3) * 15;
    const int lo = a < b ? a : b, hi = a < b ? b : a;
    const auto plain = [](int hhmm) {
      char text[16];
      std::snprintf(text, sizeof text, "%d:%02d", hhmm / 100, hhmm % 100);
      return std::string(text);
    };
    const auto either = [&](int hhmm) {
      if (OneIn(2)) return plain(hhmm);
      const int hour = hhmm / 100;
      char text[16];
      // Hours 0 and 12 are both written 12: 15 becomes 12:15AM, 1200 becomes 12:00PM and 1345
      // becomes 1:45PM.
      std::snprintf(text, sizeof text, "%d:%02d%s", hour % 12 == 0 ? 12 : hour % 12, hhmm % 100,
                    hour < 12 ? "AM" : "PM");
      return std::string(text);
    };
    switch (Pick(0, 5)) {
      case 0: return {plain(a), [=](const Row& r) { return r.start == a; }};
      case 1:
        return {either(lo) + ".." + plain(hi),
                [=](const Row& r) { return r.start >= lo && r.start <= hi; }};
      case 2: return {either(a) + "..", [=](const Row& r) { return r.start >= a; }};
      case 3: return {">" + plain(a), [=](const Row& r) { return r.start > a; }};
      case 4: return {"<" + plain(a), [=](const Row& r) { return r.start < a; }};
      default: {
        const int hour_units = Pick(0, 9);
        char text[16];
        std::snprintf(text, sizeof text, ":?%d:?\?", hour_units);
        // The tens digit of the hour is left open, so 3 selects the hours 03, 13 and 23.
        return {text, [=](const Row& r) { return r.start / 100 % 10 == hour_units; }};
      }
    }
  }

  // A query of one to three conditions on different columns, of the first `kinds` columns
  // below (ID, NAME, AMT, RATE, DAY, PER, START, STAMP, BLOB).
  Condition Query(const std::vector<Row>& rows, int kinds = 9) {
    // The numbers are the case labels below, in the order listed above; a kinds of 8 leaves out
    // BLOB.
    std::vector<int> columns(static_cast<size_t>(kinds));
    std::iota(columns.begin(), columns.end(), 0);
    std::shuffle(columns.begin(), columns.end(), random_);
    // Cutting a shuffled list keeps the columns distinct. kinds must be at least 3, since growing
    // a shorter list would fill it with zeros and name ID twice.
    columns.resize(static_cast<size_t>(Pick(1, 3)));
    std::string text;
    std::vector<Predicate> all;
    for (const int column : columns) {
      Condition c;
      switch (column) {
        case 0:
          c = Combine([&] { return NumberRange(0, 1, 60, [](const Row& r) { return r.id; }); });
          c.text = "ID(" + c.text + ")";
          break;
        case 1:
          c = NameCondition(rows);
          c.text = "NAME(" + c.text + ")";
          break;
        case 2:
          c = Combine([&] {
            // The ends are drawn apart from each other, so the span may be narrow on one side and
            // wide on the other, but always includes zero.
            return NumberRange(2, OneIn(2) ? -300 : -99999, OneIn(2) ? 300 : 99999,
                               [](const Row& r) { return r.amt; });
          });
          c.text = "AMT(" + c.text + ")";
          break;
        case 3:
          c = Combine([&] { return NumberRange(1, -99, 99, [](const Row& r) { return r.rate; }); });
          c.text = "RATE(" + c.text + ")";
          break;
        case 4:
          c = DayCondition([](const Row& r) { return r.day; });
          c.text = "DAY(" + c.text + ")";
          break;
        case 5:
          c = PeriodCondition();
          c.text = "PER(" + c.text + ")";
          break;
        case 6:
          c = StartCondition();
          c.text = "START(" + c.text + ")";
          break;
        case 7:
          // Drops the time of day: 202403151230 becomes 20240315, which fits an int again.
          c = DayCondition([](const Row& r) { return static_cast<int>(r.stamp / 10000); });
          c.text = "STAMP(" + c.text + ")";
          break;
        default:
          // A binary column takes only an empty condition, which every row passes.
          c = {"BLOB()", [](const Row&) { return true; }};
          break;
      }
      text += (text.empty() ? "" : " ") + c.text;
      all.push_back(c.holds);
    }
    // Conditions on different columns are and-linked, so the row must pass them all.
    return {text, [all](const Row& r) {
              for (const Predicate& p : all)
                if (!p(r)) return false;
              return true;
            }};
  }

 private:
  std::mt19937 random_;
};

}  // namespace merovane::random_view
