// Seeded random definitions taken through the whole catalogue: written and read back, exported
// to a DDF file, read there directly and imported into a fresh engine directory, a table made
// on each and filled with rows, then restructured with a column widened and one added. What
// comes back at each step is compared with what went in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ledger_fixture.h"
#include "merovane/direct_read_yelt.h"
#include "test_dir.h"

namespace merovane {
namespace {

using Kestrion::ByteArray;
using Kestrion::DateTime;
using Kestrion::Decimal;
using Kestrion::Period;
using testing::Wide;

// Strips blanks from the end only. RandomText draws no blanks, so a written text passes through
// unchanged; on a text read from a table it takes off whatever blanks follow the value, so that
// both sides compare alike.
std::u16string TrimEnd(std::u16string text) {
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.pop_back();
  return text;
}

// Letters, digits and a few characters of code page 950.
std::u16string RandomText(std::mt19937& rng, size_t length) {
  // Each of these characters is a single UTF-16 unit, so one index picks a whole character and the
  // length asked for is the length in units too. Changing the set changes what every seed
  // produces.
  static const std::u16string kChars =
      u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-.帳本總額";
  std::u16string text;
  for (size_t i = 0; i < length; ++i) text += kChars[rng() % kChars.size()];
  return text;
}

// A number from 0 to `most`, both included: Upto(rng, 3) gives 0, 1, 2 or 3. Callers that pass a
// length less one need a length of at least 1, since 0 would wrap to the largest size_t, `most +
// 1` would become 0 and the modulo would divide by zero.
size_t Upto(std::mt19937& rng, size_t most) { return rng() % (most + 1); }

// Draws a definition that the catalogue is expected to take as it stands. `serial` follows the C
// of the class ID; with the six definitions of a seed it is a single digit in second place, so no
// two class IDs of a seed can be equal.
DDFStruct RandomDefinition(std::mt19937& rng, int serial) {
  DDFStruct d;
  d.ClassID = u"C" + Wide(std::to_string(serial)) + RandomText(rng, Upto(rng, 40));
  d.TableID = RandomText(rng, Upto(rng, 60));
  // About one version in three is large, up to 1999999999, which still fits an int32_t; the others
  // are 0 to 9.
  d.Version = static_cast<int32_t>(rng() % 3 == 0 ? rng() % 2000000000 : rng() % 10);
  d.Build = RandomText(rng, Upto(rng, 16));
  // One description in four has the full 200 characters, so that the longest length comes up often
  // instead of once in 201 draws.
  d.FileDescription = RandomText(rng, Upto(rng, 3) == 0 ? 200 : Upto(rng, 200));
  d.Remarks = RandomText(rng, Upto(rng, 50));
  const size_t columns = 1 + Upto(rng, 7);
  for (size_t i = 0; i < columns; ++i) {
    DataTableColumn c;
    // The index, a single digit from 0 to 7, keeps the names of a definition distinct whatever
    // random text follows, and the leading F keeps them apart from the ADDED column of the
    // restructuring.
    c.columnName = u"F" + Wide(std::to_string(i)) + RandomText(rng, Upto(rng, 8));
    c.type = static_cast<ColumnType>(1 + rng() % 5);
    switch (c.type) {
      case ColumnType::String: c.length = static_cast<int32_t>(1 + Upto(rng, 40)); break;
      case ColumnType::Numeric:
        c.length = static_cast<int32_t>(1 + Upto(rng, 18));
        // Length and decimals together stay within 17 digits, or there are no decimals: length 10
        // allows 0 to 7 of them, length 19 gives 17 - 19 = -2, raised to 0. Without std::max the
        // negative number would turn into a huge size_t.
        c.backDecimal = static_cast<int32_t>(Upto(rng, std::max(0, 17 - c.length)));
        break;
      case ColumnType::Date: {
        // RandomValue reads this number as the precision of the time: below 4 a date alone, from 4
        // hours and minutes, from 6 seconds as well.
        static const int kTimes[] = {0, 4, 6, 8, 9};
        c.length = 8;
        c.backDecimal = kTimes[rng() % 5];
        break;
      }
      case ColumnType::Period: c.length = 6; break;
      default: c.length = static_cast<int32_t>(1 + Upto(rng, 20)); break;
    }
    d.ColumnList.push_back(c);
  }
  const size_t keys = 1 + Upto(rng, 2);
  for (size_t k = 0; k < keys; ++k) {
    std::vector<std::u16string> key;
    // One to three parts, and no more than there are columns. `columns` is at least 1, so the
    // subtraction cannot wrap.
    const size_t parts = 1 + Upto(rng, std::min<size_t>(columns, 3) - 1);
    std::vector<size_t> order(columns);
    for (size_t i = 0; i < columns; ++i) order[i] = i;
    // The first `parts` entries of a shuffled index list name different columns, so no key holds a
    // column twice. The standard does not fix how std::shuffle uses the generator, so a seed may
    // give other keys with another standard library.
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t p = 0; p < parts; ++p) key.push_back(d.ColumnList[order[p]].columnName);
    // A key equal to an earlier one is dropped, so there may be fewer than `keys`, but the first
    // is kept in any case. Order counts: F0, F1 and F1, F0 are two keys.
    bool again = false;
    for (const auto& other : d.KeyList) again = again || other == key;
    if (!again) d.KeyList.push_back(key);
  }
  return d;
}

// Puts the definition in the catalogue's buffer without writing it. Initialize comes first because
// one catalogue object takes many definitions in turn, and columns go in before the keys that name
// them. A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
void Build(QGDataBase* db, const DDFStruct& d) {
  db->Initialize();
  ASSERT_EQ(
      db->SetDDFHeader(d.ClassID, d.TableID, d.Version, d.Build, d.FileDescription, d.Remarks),
      QzAccess::Success);
  for (const DataTableColumn& c : d.ColumnList) {
    const bool twoLengths = c.type == ColumnType::Numeric || c.type == ColumnType::Date;
    ASSERT_EQ(twoLengths ? db->AddColumn(c.columnName, c.type, c.length, c.backDecimal)
                         : db->AddColumn(c.columnName, c.type, c.length),
              QzAccess::Success);
  }
  for (const auto& key : d.KeyList) ASSERT_EQ(db->SetKey(key), QzAccess::Success);
}

// Field by field; header texts come back without trailing blanks.
void ExpectSame(const DDFStruct& wrote, const DDFStruct& read, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(read.ClassID, wrote.ClassID);
  EXPECT_EQ(read.TableID, TrimEnd(wrote.TableID));
  EXPECT_EQ(read.Version, wrote.Version);
  EXPECT_EQ(read.Build, TrimEnd(wrote.Build));
  EXPECT_EQ(read.FileDescription, TrimEnd(wrote.FileDescription));
  EXPECT_EQ(read.Remarks, TrimEnd(wrote.Remarks));
  // Fatal, because the loop below indexes both lists by the size of the written one.
  ASSERT_EQ(read.ColumnList.size(), wrote.ColumnList.size());
  for (size_t i = 0; i < wrote.ColumnList.size(); ++i) {
    const DataTableColumn &w = wrote.ColumnList[i], &r = read.ColumnList[i];
    EXPECT_EQ(r.columnName, w.columnName) << "column " << i;
    EXPECT_EQ(r.type, w.type) << "column " << i;
    EXPECT_EQ(r.length, w.length) << "column " << i;
    EXPECT_EQ(r.backDecimal, w.backDecimal) << "column " << i;
    EXPECT_FALSE(r.encrypted);
  }
  // Build sets no column descriptions, yet one empty entry per column is expected, not an empty
  // list.
  EXPECT_EQ(read.ColumnDescription.size(), read.ColumnList.size());
  for (const auto& description : read.ColumnDescription) EXPECT_TRUE(description.empty());
  EXPECT_EQ(read.KeyList, wrote.KeyList);
}

// The definition as text, for a failure message.
std::string Described(const DDFStruct& d) {
  // Each unit beyond ASCII becomes one question mark, so the length of a name still shows in the
  // message.
  auto narrow = [](const std::u16string& t) {
    std::string out;
    for (char16_t c : t) out += c < 128 ? std::string(1, static_cast<char>(c)) : "?";
    return out;
  };
  std::string out = narrow(d.ClassID) + " table ID " + narrow(d.TableID) + ":";
  for (const auto& c : d.ColumnList) {
    // A column appears as name/type number/length.decimals, for example F0x/2/9.2.
    out += " " + narrow(c.columnName) + "/" + std::to_string(static_cast<int>(c.type)) + "/" +
           std::to_string(c.length) + "." + std::to_string(c.backDecimal);
  }
  for (const auto& key : d.KeyList) {
    out += " key";
    for (const auto& name : key) out += " " + narrow(name);
  }
  return out;
}

// A value for a column, and its text as read back.
Kestrion::Value RandomValue(std::mt19937& rng, const DataTableColumn& c) {
  switch (c.type) {
    // At least one character and at most the column's length, so no text is empty or needs
    // cutting.
    case ColumnType::String: return RandomText(rng, 1 + Upto(rng, c.length - 1));
    case ColumnType::Numeric: {
      std::string text = rng() % 3 == 0 ? "-" : "";
      // Digits before the point number 1 to `length`, those after it 1 to `backDecimal`: a column
      // of 3 and 2 may get -072.5. Leading zeros do no harm, as both sides are compared after
      // Decimal has parsed and printed them.
      const size_t front = 1 + Upto(rng, static_cast<size_t>(c.length) - 1);
      for (size_t i = 0; i < front; ++i) text += static_cast<char>('0' + rng() % 10);
      if (c.backDecimal > 0) {
        text += '.';
        const size_t back = 1 + Upto(rng, static_cast<size_t>(c.backDecimal) - 1);
        for (size_t i = 0; i < back; ++i) text += static_cast<char>('0' + rng() % 10);
      }
      return Decimal::Parse(text);
    }
    case ColumnType::Date: {
      // Days stop at 28 so that the date exists in every month.
      const int year = 1901 + static_cast<int>(rng() % 150),
                month = 1 + static_cast<int>(rng() % 12), day = 1 + static_cast<int>(rng() % 28);
      if (c.backDecimal < 4) return DateTime(year, month, day);
      const int hour = static_cast<int>(rng() % 24), minute = static_cast<int>(rng() % 60);
      // Seconds are 0 unless the column keeps them; otherwise the value would hold more than can
      // be read back. Hour and minute are drawn beforehand because the order in which arguments
      // are evaluated is not fixed.
      return DateTime(year, month, day, hour, minute, c.backDecimal >= 6 ? rng() % 60 : 0);
    }
    case ColumnType::Period:
      return Period(1901 + static_cast<int>(rng() % 150), 1 + static_cast<int>(rng() % 12));
    default: {
      ByteArray bytes(1 + Upto(rng, static_cast<size_t>(c.length) - 1));
      for (auto& b : bytes) b = static_cast<uint8_t>(rng());
      return bytes;
    }
  }
}

// A number by value: without the trailing zeros of its scale.
std::string ByValue(std::string text) {
  // A whole number returns here, or 100 would shrink to 1. With a point present the loop stops
  // there at the latest: 12.500 becomes 12.5, and 7.00 becomes 7. and then 7.
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// The text of a column in the current row, for comparison with ShownValue. The two must apply the
// same trimming to each type, so a change in one belongs in the other.
std::string Shown(DataTable& t, const DataTableColumn& c) {
  switch (c.type) {
    case ColumnType::String: {
      std::u16string s = TrimEnd(t.GetString(c.columnName));
      return std::string(s.begin(), s.end());  // a fingerprint of the code units
    }
    case ColumnType::Numeric: return ByValue(t.GetDecimal(c.columnName).ToString());
    case ColumnType::Date: return t.GetDateTime(c.columnName).ToString();
    case ColumnType::Period: return t.GetPeriod(c.columnName).ToString();
    default: {
      // Zero bytes at the end are dropped here and in ShownValue, so a value shorter than its
      // column equals the same value filled up with zeros, and a random value that happens to end
      // in zero still matches.
      ByteArray bytes = t.GetByteArray(c.columnName);
      while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
      return std::string(bytes.begin(), bytes.end());
    }
  }
}

// The results of Get are dereferenced unchecked, which relies on RandomValue having made the value
// for this same column and so of the type asked for here.
std::string ShownValue(const Kestrion::Value& v, const DataTableColumn& c) {
  switch (c.type) {
    case ColumnType::String: {
      std::u16string s = TrimEnd(*v.Get<std::u16string>());
      return std::string(s.begin(), s.end());
    }
    case ColumnType::Numeric: return ByValue(v.Get<Decimal>()->ToString());
    case ColumnType::Date: return v.Get<DateTime>()->ToString();
    case ColumnType::Period: return v.Get<Period>()->ToString();
    default: {
      ByteArray bytes = *v.Get<ByteArray>();
      while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
      return std::string(bytes.begin(), bytes.end());
    }
  }
}

using Rows = std::vector<std::vector<std::string>>;

// Reads an open table from its first row. Any status but Success ends the walk, so a read error
// appears as missing rows in the comparison.
Rows ReadRows(DataTable& t, const std::vector<DataTableColumn>& columns) {
  Rows rows;
  for (QzAccess s = t.ReadFirst(); s == QzAccess::Success; s = t.ReadNext()) {
    std::vector<std::string> row;
    row.reserve(columns.size());
    for (const auto& c : columns) row.push_back(Shown(t, c));
    rows.push_back(row);
  }
  // Sorted by content, because rows come in the table's order while the expected ones were
  // gathered in the order written.
  std::sort(rows.begin(), rows.end());
  return rows;
}

// One generator feeds definitions, values and widenings in turn, so an extra draw anywhere changes
// all that follows it for that seed.
void RoundTrip(uint32_t seed, int definitions) {
  std::mt19937 rng(seed);
  // Declared before the connectors and catalogues, so the directories are destroyed after the
  // objects that use them.
  TestDir first, second, files;
  QzZWConnector a(Wide(first.path())), b(Wide(second.path()));
  ASSERT_EQ(a.Open(), QzAccess::Success);
  ASSERT_EQ(b.Open(), QzAccess::Success);
  QGDataBase catalogue(&a), fresh(&b);
  std::vector<DDFStruct> wrote;
  for (int n = 0; n < definitions; ++n) {
    DDFStruct d = RandomDefinition(rng, n);
    ASSERT_NO_FATAL_FAILURE(Build(&catalogue, d));
    ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success) << "definition " << n;
    ASSERT_EQ(catalogue.ReadDDF(d.ClassID), QzAccess::Success);
    ExpectSame(d, catalogue.GetCurrentDDF(), "read back, seed " + std::to_string(seed));
    wrote.push_back(d);
  }
  // Exported once after the first loop, so the file must hold all the definitions together and
  // each is looked up among the others.
  const std::u16string file = Wide(files.path() + "/all.ddf");
  ASSERT_TRUE(catalogue.ExportDDF(file));
  DirectReadYelt direct(file);
  ASSERT_TRUE(fresh.ImportDDF(file));
  std::filesystem::create_directories(second.path() + "/data");
  for (size_t n = 0; n < wrote.size(); ++n) {
    const DDFStruct& d = wrote[n];
    const std::string where =
        "seed " + std::to_string(seed) + " definition " + std::to_string(n) + ": " + Described(d);
    ExpectSame(d, direct.ReadSchema(d.ClassID), "read from the file, " + where);
    ASSERT_EQ(fresh.ReadDDF(d.ClassID), QzAccess::Success) << where;
    ExpectSame(d, fresh.GetCurrentDDF(), "imported, " + where);

    // A table with a few rows.
    const std::u16string table = u"T" + Wide(std::to_string(n));
    ASSERT_EQ(fresh.WriteTable(u"data", table, d.ClassID), QzAccess::Success) << where;
    // Holds the rows that the table accepted, which are the ones expected back.
    std::vector<std::vector<Kestrion::Value>> values;
    {
      DataTable t(&b, u"data", table, d.ClassID);
      ASSERT_EQ(t.OpenTable({}), QzAccess::Success) << where;
      const size_t count = 1 + Upto(rng, 4);
      for (size_t r = 0; r < count; ++r) {
        std::vector<Kestrion::Value> row;
        t.InitializeBuffer();
        for (const auto& c : d.ColumnList) {
          row.push_back(RandomValue(rng, c));
          ASSERT_EQ(t.Set(c.columnName, row.back()), QzAccess::Success) << where;
        }
        const QzAccess written = t.Write();
        // Random values can collide on a key, say one made of a single one-digit number. Such a
        // row is not stored, so it is left out of `values` too.
        if (written == QzAccess::Duplicate) continue;
        ASSERT_EQ(written, QzAccess::Success) << where;
        values.push_back(row);
      }
      t.CloseTable();
    }
    Rows expected;
    for (const auto& row : values) {
      std::vector<std::string> shown;
      for (size_t i = 0; i < row.size(); ++i) shown.push_back(ShownValue(row[i], d.ColumnList[i]));
      expected.push_back(shown);
    }
    std::sort(expected.begin(), expected.end());
    {
      DataTable t(&b, u"data", table, d.ClassID);
      ASSERT_EQ(t.OpenTable({}), QzAccess::Success) << where;
      EXPECT_EQ(ReadRows(t, d.ColumnList), expected) << where;
      t.CloseTable();
    }

    // Restructured: one column widened (text, binary, numbers) and one added at the end.
    ASSERT_EQ(fresh.ReadDDF(d.ClassID), QzAccess::Success);
    DDFStruct widened = fresh.GetCurrentDDF();
    // Changes the first column that qualifies and stops. If there are only dates, periods and
    // large numbers, nothing is widened and the added column is the whole change.
    for (auto& c : widened.ColumnList) {
      if (c.type == ColumnType::String || c.type == ColumnType::Binary) {
        c.length += static_cast<int32_t>(1 + Upto(rng, 5));
        break;
      }
      // Kept within the 20 characters a table has for a number, its sign and point.
      if (c.type == ColumnType::Numeric && c.length + c.backDecimal <= 12) {
        // At most 3 more on each side: 12 digits grow to 18, and with sign and point make 20.
        // Either draw may be 0, so a number can also stay as it was.
        c.length += static_cast<int32_t>(Upto(rng, 3));
        c.backDecimal += static_cast<int32_t>(Upto(rng, 3));
        break;
      }
    }
    DataTableColumn added;
    added.columnName = u"ADDED";
    added.type = ColumnType::String;
    added.length = 5;
    // The definition is entered again from the start, with ADDED last so that the existing columns
    // keep their positions.
    fresh.Initialize();
    ASSERT_EQ(fresh.SetDDFHeader(widened.ClassID, widened.TableID, widened.Version, widened.Build,
                                 widened.FileDescription, widened.Remarks),
              QzAccess::Success);
    for (const auto& c : widened.ColumnList) ASSERT_EQ(fresh.AddColumn(c), QzAccess::Success);
    for (const auto& key : widened.KeyList) ASSERT_EQ(fresh.SetKey(key), QzAccess::Success);
    ASSERT_EQ(fresh.AddColumn(added), QzAccess::Success);
    ASSERT_EQ(fresh.RewriteDDF(), QzAccess::Success) << where;
    ASSERT_EQ(fresh.ReadDDF(d.ClassID), QzAccess::Success);
    DDFStruct expectedLayout = widened;
    expectedLayout.ColumnList.push_back(added);
    ExpectSame(expectedLayout, fresh.GetCurrentDDF(), "restructured, " + where);
    // Old rows have nothing in the new column, which Shown gives as an empty text. The same last
    // element on each row leaves the sorted order intact.
    for (auto& row : expected) row.push_back("");
    {
      DataTable t(&b, u"data", table, d.ClassID);
      ASSERT_EQ(t.OpenTable({}), QzAccess::Success) << where;
      EXPECT_EQ(ReadRows(t, expectedLayout.ColumnList), expected) << "restructured, " << where;
      t.CloseTable();
    }
  }
}

// The widest number columns that WriteDDF takes make a table that keeps their values.
TEST(DefinitionRoundTrip, TheWidestNumbersMakeATable) {
  TestDir dir;
  QzZWConnector connection(Wide(dir.path()));
  ASSERT_EQ(connection.Open(), QzAccess::Success);
  std::filesystem::create_directories(dir.path() + "/data");
  QGDataBase db(&connection);
  db.Initialize();
  ASSERT_EQ(db.SetDDFHeader(u"WIDE", u"WIDE", 1, u"", u"", u""), QzAccess::Success);
  // 12 digits before the point and 6 after, with sign and point, fill the 20 characters exactly;
  // the 19 digits of B leave room for a sign.
  ASSERT_EQ(db.AddColumn(u"A", ColumnType::Numeric, 12, 6), QzAccess::Success);
  ASSERT_EQ(db.AddColumn(u"B", ColumnType::Numeric, 19, 0), QzAccess::Success);
  ASSERT_EQ(db.SetKey({u"A"}), QzAccess::Success);
  ASSERT_EQ(db.WriteDDF(), QzAccess::Success);
  ASSERT_EQ(db.WriteTable(u"data", u"WIDE", u"WIDE"), QzAccess::Success);
  DataTable t(&connection, u"data", u"WIDE", u"WIDE");
  ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
  t.InitializeBuffer();
  ASSERT_EQ(t.Set(u"A", Decimal::Parse("-999999999999.999999")), QzAccess::Success);
  // Above the largest signed 64-bit integer, 9223372036854775807, so a path through int64_t would
  // not keep it.
  ASSERT_EQ(t.Set(u"B", Decimal::Parse("9999999999999999999")), QzAccess::Success);
  ASSERT_EQ(t.Write(), QzAccess::Success);
  ASSERT_EQ(t.ReadFirst(), QzAccess::Success);
  EXPECT_EQ(t.GetDecimal(u"A").ToString(), "-999999999999.999999");
  EXPECT_EQ(t.GetDecimal(u"B").ToString(), "9999999999999999999");
}

// More seeds with DEFINITION_SEEDS=n in the environment.
TEST(DefinitionRoundTrip, RandomDefinitionsComeBackWhole) {
  const char* more = std::getenv("DEFINITION_SEEDS");
  // Without the variable, seeds 1 to 3 run. Text that does not begin with a number reads as 0, and
  // then no seed runs.
  const uint32_t seeds = more ? static_cast<uint32_t>(std::strtoul(more, nullptr, 10)) : 3;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ASSERT_NO_FATAL_FAILURE(RoundTrip(seed, 6));
  }
}

}  // namespace
}  // namespace merovane
