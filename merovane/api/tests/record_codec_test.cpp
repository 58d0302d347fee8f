/*
 * Checks how a row's values become fixed-width stored bytes and index key bytes, and how stored
 * bytes are read back. WriteRecord encodes a buffer of values by a DDF and ReadRecord decodes the
 * row. PackKey builds one key either from values or, for columns flagged as kept, from the bytes
 * of a stored row located through LayoutOf. Numbers have one form in the row and another in the
 * key, so both are checked. Several tests spell out the expected bytes, since a round trip alone
 * would not notice an error that writer and reader share.
 */
#include "api/record_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/xbase/key_expression.h"
#include "storage/definition/tests/ddf_builder.h"

namespace merovane::record {
namespace {

using Kestrion::ByteArray;
using Kestrion::DateTime;
using Kestrion::Decimal;
using Kestrion::Period;
using testing::MakeDDF;

// One char for each byte, so that stored numbers and keys can be compared with, and printed as,
// plain strings.
std::string Narrow(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Two bytes for each UTF-16 unit, low byte first, as texts and periods are stored: "a" becomes
// 0x61 0x00.
std::vector<uint8_t> Wide(std::u16string_view text) {
  std::vector<uint8_t> out;
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

TEST(RecordCodec, NumbersAreStoredSignedAndKeyedZeroFilled) {
  // Nine characters are the sign, 5 front digits, the point and 2 decimals. The row has the sign
  // first, then zeros, then the digits the value has: 12.5 is "+000012.5". The key always shows
  // both decimals and puts a minus after the zeros: -7 is "0000-7.00". Excess decimals of a value
  // are cut, not rounded, so 1.239 gives 1.23 in both, and -0.001 becomes a zero without a minus.
  auto ddf = MakeDDF({testing::Numeric(u"AMT", 5, 2)}, {{1}});  // ActLen 9
  const struct {
    const char* value;
    const char* stored;
    const char* key;
  } cases[] = {
      {"123.45", "+00123.45", "000123.45"}, {"-7", "-00000007", "0000-7.00"},
      {"12.5", "+000012.5", "000012.50"},   {"-0.5", "-000000.5", "0000-0.50"},
      {"1.239", "+00001.23", "000001.23"},  {"-0.001", "+00000.00", "000000.00"},
      {"0", "+00000000", "000000.00"},      {"-123.4", "-000123.4", "00-123.40"},
  };
  for (const auto& c : cases) {
    std::vector<Value> buffer{Value(Decimal::Parse(c.value))};
    std::vector<uint8_t> raw, key;
    ASSERT_EQ(WriteRecord(*ddf, buffer, &raw), QzAccess::Success) << c.value;
    EXPECT_EQ(Narrow(raw), c.stored) << c.value;
    ASSERT_TRUE(PackKey(*ddf, 1, buffer, &key)) << c.value;
    EXPECT_EQ(Narrow(key), c.key) << c.value;
  }
}

TEST(RecordCodec, NumberWiderThanItsColumnFailsTheWrite) {
  // Four front digits and no decimals: 9999 just fits, while a fifth digit is refused with either
  // sign instead of being cut.
  auto ddf = MakeDDF({testing::Numeric(u"QTY", 4, 0)}, {{1}});
  std::vector<uint8_t> raw;
  EXPECT_EQ(WriteRecord(*ddf, {Value(Decimal(9999))}, &raw), QzAccess::Success);
  EXPECT_EQ(WriteRecord(*ddf, {Value(Decimal(12345))}, &raw), QzAccess::ValueTooLong);
  EXPECT_EQ(WriteRecord(*ddf, {Value(Decimal(-12345))}, &raw), QzAccess::ValueTooLong);
  // Here the column is at fault and not the value, as even 1 cannot be written, and the status is
  // Failed instead of ValueTooLong.
  auto wide = MakeDDF({{u"N", kModeNumeric, 95, 94, 93, 0}}, {{1}});
  EXPECT_EQ(WriteRecord(*wide, {Value(Decimal(1))}, &raw), QzAccess::Failed);
}

TEST(RecordCodec, EveryTypeRoundTrips) {
  auto ddf =
      MakeDDF({testing::Text(u"NAME", 6), testing::PeriodField(u"PP"),
               testing::Numeric(u"AMT", 7, 2), testing::Date(u"AT", 9), testing::Binary(u"RAW", 5)},
              {{1}});
  const std::vector<Value> rows[] = {
      {Value(u"帳本\t"), Value(Period(2024, 3)), Value(Decimal::Parse("-1234.5")),
       Value(DateTime(2024, 2, 29, 23, 59, 58, 123)), Value(ByteArray{1, 2, 3, 4, 5})},
      {Value(u"a\u3000"), Value(Period::MinValue()), Value(Decimal()), Value(DateTime(1950, 1, 1)),
       Value(ByteArray{0xFF})},
  };
  for (const auto& row : rows) {
    std::vector<uint8_t> raw;
    ASSERT_EQ(WriteRecord(*ddf, row, &raw), QzAccess::Success);
    // In column order: 6 text units of two bytes, 6 period digits of two bytes, a number of 7 + 2
    // digits with sign and point, a date of 8 + 9 digits of one byte, and a binary column that
    // takes one byte more than its length of 5.
    ASSERT_EQ(raw.size(), 12u + 12u + 11u + 17u + 6u);
    std::vector<Value> back;
    ASSERT_EQ(ReadRecord(*ddf, raw.data(), raw.size(), &back), QzAccess::Success);
    std::vector<Value> expected = row;
    // A binary value does not keep its own length: it comes back filled with zeros to the column's
    // 5 bytes, so the single 0xFF is read as FF 00 00 00 00.
    ByteArray padded = *row[4].Get<ByteArray>();
    padded.resize(5, 0);
    expected[4] = Value(padded);
    EXPECT_EQ(back, expected);
    // A record read packs the key it was stored under.
    std::vector<uint8_t> key;
    ASSERT_TRUE(PackKey(*ddf, 1, back, &key));
    // Key 1 is NAME alone, the first field, and a text has the same 12 bytes in the key as in the
    // row.
    EXPECT_EQ(key, std::vector<uint8_t>(raw.begin(), raw.begin() + 12));
  }
}

TEST(RecordCodec, StoredFormsOfTextPeriodAndDate) {
  auto ddf = MakeDDF({testing::Text(u"T", 4), testing::PeriodField(u"P"), testing::Date(u"D0", 0),
                      testing::Date(u"D8", 8)},
                     {{1, 2}});
  // These values change when stored: blanks at the end of a text are lost on reading, a date
  // without time digits loses its time, and a date before 1900 becomes the start of 1900-01-01,
  // its noon included.
  std::vector<Value> buffer{Value(u"ab  "), Value(Period::MinValue()),
                            Value(DateTime(2024, 5, 6, 7, 8, 9, 456)),
                            Value(DateTime(1899, 12, 31, 12, 0, 0))};
  std::vector<uint8_t> raw;
  ASSERT_EQ(WriteRecord(*ddf, buffer, &raw), QzAccess::Success);
  // Text and period take two bytes a character, dates one byte a digit. The lowest period is six
  // zeros, and the second date has 8 time digits after its 8 date digits.
  std::vector<uint8_t> expected = Wide(u"ab  000000");
  for (char c : std::string("20240506") + "1900010100000000") expected.push_back(c);
  EXPECT_EQ(raw, expected);
  std::vector<Value> back;
  ASSERT_EQ(ReadRecord(*ddf, raw.data(), raw.size(), &back), QzAccess::Success);
  EXPECT_EQ(back[0], Value(u"ab"));  // trailing blanks do not survive
  EXPECT_EQ(back[2], Value(DateTime(2024, 5, 6)));
  EXPECT_EQ(back[3], Value(DateTime(1900, 1, 1)));
  std::vector<uint8_t> key;
  // The decoded text has lost its blanks, yet the key holds them again, because packing fills the
  // text to its 4 units.
  ASSERT_TRUE(PackKey(*ddf, 1, back, &key));
  EXPECT_EQ(key, Wide(u"ab  000000"));
}

TEST(RecordCodec, UnreadableStoredValuesFallBack) {
  auto ddf = MakeDDF(
      {testing::PeriodField(u"P"), testing::Numeric(u"N", 3, 0), testing::Date(u"D", 4)}, {{1}});
  // Every field has its full width but content that does not parse: a letter in the period,
  // letters in the number, blanks for the date. Each reads as its type's fallback and the read
  // still succeeds; only a row that is too short fails it.
  std::vector<uint8_t> raw = Wide(u"2024x1");
  for (char c : std::string("+ab ") + "        0000") raw.push_back(c);
  std::vector<Value> back;
  ASSERT_EQ(ReadRecord(*ddf, raw.data(), raw.size(), &back), QzAccess::Success);
  EXPECT_EQ(back[0], Value(Period::MinValue()));
  EXPECT_EQ(back[1], Value(Decimal()));
  EXPECT_EQ(back[2], Value(DateTime()));
  EXPECT_EQ(ReadRecord(*ddf, raw.data(), raw.size() - 1, &back), QzAccess::Failed);
}

// A period stored wider than its six digits takes its whole width in the row, zeros after the
// digits, and the columns after it are read from where they were written.
TEST(RecordCodec, AWidePeriodKeepsTheColumnsAfterItInPlace) {
  auto ddf = MakeDDF({{u"P", kModePeriod, 8, 8, 8, 0}, testing::Numeric(u"N", 3, 0)}, {{1}});
  std::vector<uint8_t> raw;
  ASSERT_EQ(WriteRecord(*ddf, {Value(Period(2024, 3)), Value(Decimal(42))}, &raw),
            QzAccess::Success);
  std::vector<uint8_t> expected = Wide(u"202403");
  // Eight characters of two bytes make 16 bytes, of which the six digits fill 12. Without the last
  // 4 the number would start too early.
  expected.resize(16, 0);
  for (char c : std::string("+042")) expected.push_back(c);
  EXPECT_EQ(raw, expected);
  std::vector<Value> back;
  ASSERT_EQ(ReadRecord(*ddf, raw.data(), raw.size(), &back), QzAccess::Success);
  EXPECT_EQ(back[0], Value(Period(2024, 3)));
  EXPECT_EQ(back[1], Value(Decimal(42)));
  EXPECT_EQ(ReadRecord(*ddf, raw.data(), raw.size() - 1, &back), QzAccess::Failed);
}

TEST(RecordCodec, KeptFieldsAreCopiedAsRead) {
  auto ddf = MakeDDF(
      {testing::PeriodField(u"P"), testing::Numeric(u"N", 3, 0), testing::Date(u"D", 4)}, {{1}});
  const RecordLayout layout = LayoutOf(*ddf);
  // A row that nothing here would write: its fields read as fallbacks.
  std::vector<uint8_t> row = Wide(u"2024x1");
  for (char c : std::string("+ab ") + "        0000") row.push_back(c);
  std::vector<Value> buffer;
  ASSERT_EQ(ReadRecord(layout, row.data(), row.size(), &buffer), QzAccess::Success);
  // Only the number is changed. Its flag below is 0, so it is encoded from the buffer, while the
  // period and the date, flagged 1, keep bytes that encoding their fallback values would have
  // replaced.
  buffer[1] = Value(Decimal(42));
  const uint8_t kept[] = {1, 0, 1};
  std::vector<uint8_t> raw;
  ASSERT_EQ(WriteRecord(*ddf, buffer, &layout, row.data(), kept, &raw), QzAccess::Success);
  std::vector<uint8_t> expected = Wide(u"2024x1");
  for (char c : std::string("+042") + "        0000") expected.push_back(c);
  EXPECT_EQ(raw, expected);
  // Nothing kept: every field from its value, as WriteRecord writes it.
  std::vector<uint8_t> whole;
  ASSERT_EQ(WriteRecord(*ddf, buffer, &whole), QzAccess::Success);
  const uint8_t none[] = {0, 0, 0};
  ASSERT_EQ(WriteRecord(*ddf, buffer, &layout, row.data(), none, &raw), QzAccess::Success);
  EXPECT_EQ(raw, whole);
  // A period stored wider than its digits is no copy of what WriteRecord writes.
  auto wide = MakeDDF({{u"P", kModePeriod, 8, 8, 8, 0}}, {{1}});
  const RecordLayout wide_layout = LayoutOf(*wide);
  ASSERT_EQ(wide_layout.fields.size(), 1u);
  // The field has 16 bytes but its digits fill 12, so it may not be copied. Flagging it as kept
  // fails the write instead of encoding the value quietly.
  EXPECT_FALSE(wide_layout.fields[0].copyable);
  EXPECT_EQ(WriteRecord(*wide, {Value(Period(2024, 1))}, &wide_layout, row.data(), kept, &raw),
            QzAccess::Failed);
}

// A key packed from a row's own bytes, for the columns kept as read, is the key that decoding
// the row and packing its values gives, whatever form the row keeps its texts and numbers in;
// a period's and a date's are the bytes that the index holds.
TEST(RecordCodec, KeysPackedFromTheRowAreThoseOfTheDecodedRow) {
  auto ddf =
      MakeDDF({testing::Text(u"T", 3), testing::Numeric(u"N", 5, 2), testing::Numeric(u"Q", 6, 0),
               testing::PeriodField(u"P"), testing::Date(u"D", 4)},
              {{1, 2, 3}, {4, 5}});
  const RecordLayout layout = LayoutOf(*ddf);
  ASSERT_TRUE(layout.Complete());
  // Stored numbers, padded to their field's width with blanks before them.
  const char* amounts[] = {"+00123.45", "-00000.50", "-00000.00", "+00000.00", "-0.001",
                           "-12.5",     "12.5",      "+1234567",  ".5",        "-.05",
                           "5.",        "+12.3.4",   "12a",       "",          "--1",
                           "\t12",      "+99999.99", "-99999.99", "0000000.1", "1e5",
                           "+1.234567", "123456789", "-0",        "+.",        "00012.50 "};
  // Decimals past the key's that round the key up are the next test's.
  const char* counts[] = {"+000012", "-000000", "1234567", "-5", "+0.4", "x", "-1234567", "0"};
  const std::u16string texts[] = {u"ab ", u"a\tb", u"   ", u"\x3000x "};
  // Sets a number to the right of its field, blanks before it, and cuts what is longer than the
  // field: "-5" in 7 characters gets five blanks.
  const auto padded = [](const std::string& text, size_t width) {
    return std::string(width - std::min(width, text.size()), ' ') + text.substr(0, width);
  };
  size_t n = 0;
  for (const char* amount : amounts) {
    // The counter steps through the counts and texts at their own lengths, so the amounts meet
    // different neighbours. Even rows get month 13, and every third row a date with a letter in
    // it.
    const std::string count = counts[n % std::size(counts)];
    std::vector<uint8_t> row = Wide(texts[n % std::size(texts)]);
    for (char c : padded(amount, 9) + padded(count, 7)) row.push_back(static_cast<uint8_t>(c));
    const std::vector<uint8_t> period = Wide(n % 2 == 0 ? u"202413" : u"202402");
    row.insert(row.end(), period.begin(), period.end());
    for (char c : std::string(n % 3 == 0 ? "2024x2291130" : "202402291130")) row.push_back(c);
    ++n;
    std::vector<Value> decoded;
    ASSERT_EQ(ReadRecord(layout, row.data(), row.size(), &decoded), QzAccess::Success);
    // Values that are not the row's: the kept columns must not be taken from them.
    const std::vector<Value> stale{Value(u"zz"), Value(Decimal(777)), Value(Decimal(5)),
                                   Value(Period(1999, 1)), Value(DateTime(1999, 1, 1))};
    const uint8_t kept[] = {1, 1, 1, 1, 1};
    std::vector<uint8_t> expected, packed;
    // A row's key need not pack. What must hold is that both ways agree on whether it does and on
    // the resulting bytes.
    const bool packs = PackKey(*ddf, 1, decoded, &expected);
    EXPECT_EQ(PackKey(*ddf, 1, stale, &packed, &layout, row.data(), kept), packs)
        << amount << " / " << count;
    EXPECT_EQ(Narrow(packed), Narrow(expected)) << amount << " / " << count;
    // A period's and a date's key are their stored bytes, also when the date does not read.
    ASSERT_TRUE(PackKey(*ddf, 2, stale, &packed, &layout, row.data(), kept));
    // Key 2 is the period and the date, the last two fields: 12 bytes of period and 12 of date
    // digits. They are copied even where decoding would give a fallback, such as for month 13.
    EXPECT_EQ(packed, std::vector<uint8_t>(row.end() - 24, row.end())) << n;
  }
}

// A row may hold more decimals than its key keeps (a peer wrote it so): the index rounds them
// half away from zero, and a key packed from that row must be the one the index holds, or the
// row is not found again by its own key.
TEST(RecordCodec, KeysFromARowWithExtraDecimalsAreRoundedAsTheIndexRoundsThem) {
  auto ddf = MakeDDF({testing::Numeric(u"N", 5, 2)}, {{1}});    // ActLen 9
  auto whole = MakeDDF({testing::Numeric(u"Q", 6, 0)}, {{1}});  // ActLen 7
  // Unlike a value being written, whose excess decimals are cut, a stored number is rounded here:
  // -0.005 gives -0.01, and -0.004 gives a zero without a minus. A carry may lengthen the number:
  // 99999.995 becomes 100000.00, which still fits in nine characters because no sign is needed.
  const struct {
    const DDFFmt* ddf;
    const char* stored;
    const char* key;  // what the index holds
  } cases[] = {
      {ddf.get(), " +012.345", "000012.35"}, {ddf.get(), " +012.344", "000012.34"},
      {ddf.get(), " -012.345", "000-12.35"}, {ddf.get(), " -000.005", "0000-0.01"},
      {ddf.get(), " -000.004", "000000.00"}, {ddf.get(), "  +99.995", "000100.00"},
      {ddf.get(), " +0.99999", "000001.00"}, {ddf.get(), "99999.995", "100000.00"},
      {whole.get(), "   +0.5", "0000001"},   {whole.get(), "  -12.5", "0000-13"},
  };
  const uint8_t kept[] = {1};
  for (const auto& c : cases) {
    const RecordLayout layout = LayoutOf(*c.ddf);
    const std::string stored = c.stored;
    const std::vector<uint8_t> row(stored.begin(), stored.end());
    std::vector<uint8_t> key;
    // The value passed is zero, so a key with the right digits can only have come from the row.
    ASSERT_TRUE(PackKey(*c.ddf, 1, {Value(Decimal())}, &key, &layout, row.data(), kept))
        << c.stored;
    EXPECT_EQ(Narrow(key), c.key) << c.stored;
    std::string index(stored.size(), ' ');
    // StrZero is run on the same stored text and must give the same key; if the two ever round
    // differently, one of these comparisons fails.
    platform::xbase::StrZero(stored, static_cast<uint32_t>(stored.size()),
                             layout.fields[0].back_dec, reinterpret_cast<uint8_t*>(index.data()));
    EXPECT_EQ(index, c.key) << c.stored;
  }
}

TEST(RecordCodec, BinaryAndMissingKeysDoNotPack) {
  auto ddf = MakeDDF({testing::Binary(u"B", 4), testing::Text(u"T", 2)}, {{1}, {2}});
  std::vector<Value> buffer{Value(ByteArray{1}), Value(u"x")};
  // Filled beforehand to show that a failed call empties the key and leaves no old bytes behind.
  std::vector<uint8_t> key{9};
  EXPECT_FALSE(PackKey(*ddf, 1, buffer, &key));
  EXPECT_TRUE(key.empty());
  EXPECT_TRUE(PackKey(*ddf, 2, buffer, &key));
  // Keys count from 1, so with two keys both 3 and 0 are out of range and are refused.
  EXPECT_FALSE(PackKey(*ddf, 3, buffer, &key));
  EXPECT_FALSE(PackKey(*ddf, 0, buffer, &key));
}

TEST(RecordCodec, ColumnsFollowTheFields) {
  auto ddf = MakeDDF({testing::Text(u"T", 10), testing::Numeric(u"N", 7, 2), testing::Date(u"D", 4),
                      testing::PeriodField(u"P"), testing::Binary(u"B", 7)},
                     {{2, 1}});
  std::vector<DataTableColumn> columns;
  std::map<std::u16string, int32_t> names;
  ASSERT_TRUE(InitColumnLists(*ddf, &columns, &names));
  using CT = AbstractConnector::DBConnection::ColumnType;
  const struct {
    CT type;
    int32_t length, back;
  } expected[] = {{CT::String, 10, 0},
                  {CT::Numeric, 7, 2},
                  {CT::Date, 8, 4},
                  {CT::Period, 6, 0},
                  {CT::Binary, 7, 0}};
  ASSERT_EQ(columns.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(columns[i].type, expected[i].type) << i;
    EXPECT_EQ(columns[i].length, expected[i].length) << i;
    EXPECT_EQ(columns[i].backDecimal, expected[i].back) << i;
  }
  // Names lead to positions counted from 0, whereas the DDF's key lists count columns from 1.
  EXPECT_EQ(names.at(u"P"), 3);
  auto key = KeyColumns(*ddf, columns, 1);
  ASSERT_EQ(key.size(), 2u);
  // Key columns come in the key's order, not the table's: {2, 1} puts N before T.
  EXPECT_EQ(key[0].columnName, u"N");

  auto encrypted = MakeDDF({testing::Text(u"A", 2),
                            {u"S", kModeText | kModeEncrypted, 2, 2, 2, 0},
                            testing::Text(u"C", 2)},
                           {{1}});
  // An encrypted column makes the call return false with two columns listed. The five from the
  // call before are gone, so the list is built anew and not appended to.
  EXPECT_FALSE(InitColumnLists(*encrypted, &columns, &names));
  EXPECT_EQ(columns.size(), 2u);
  auto twice = MakeDDF({testing::Text(u"A", 2), testing::Text(u"A", 3)}, {{1}});
  // A repeated column name is reported by an exception and not by a false result, so callers have
  // two kinds of failure to handle.
  EXPECT_THROW(InitColumnLists(*twice, &columns, &names), std::invalid_argument);
}

}  // namespace
}  // namespace merovane::record
