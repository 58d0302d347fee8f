// The direct definition reader on real DDF files written by the file's manager.
#include "merovane/direct_read_yelt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/file.h"
#include "storage/ddf_file/fmt.h"
#include "storage/definition/tests/ddf_builder.h"
#include "test_dir.h"

namespace merovane {
namespace {

using AbstractConnector::DBConnection::ColumnType;
using testing::MakeDDF;
using testing::Text;

// Each byte becomes one code unit, which is right for ASCII only; the test of wide file names
// therefore adds its other characters as a UTF-16 literal.
std::u16string Wide(const std::string& text) { return {text.begin(), text.end()}; }

// A definition of one text column keyed on it.
std::unique_ptr<DDFFmt> Plain(const std::u16string& class_id, const std::u16string& table_id) {
  // Keys name their columns by number, counted from 1, so {{1}} is one key on CODE.
  auto ddf = MakeDDF({Text(u"CODE", 4)}, {{1}});
  ddf->SetRecID(class_id.c_str());
  ddf->SetTabID(table_id.c_str());
  return ddf;
}

// Writes the definitions to a DDF file through its manager.
void WriteFile(const std::u16string& name, std::vector<std::unique_ptr<DDFFmt>> definitions) {
  FMT fmt(name.c_str(), false, nullptr);
  for (auto& ddf : definitions) {
    // If the insert fails, the ASSERT returns before the release, and the unique_ptr still frees
    // the definition.
    ASSERT_TRUE(fmt.Insert_DDFFmt_to_File(ddf.get(), false));
    static_cast<void>(ddf.release());  // the manager owns it now
  }
  ASSERT_TRUE(fmt.ReWriteDDFFile());
}

// The table ID is the class ID with a T before it, so a test can tell that both texts came from
// the same definition.
void WriteClassIDs(const std::u16string& name, const std::vector<std::u16string>& ids) {
  std::vector<std::unique_ptr<DDFFmt>> definitions;
  definitions.reserve(ids.size());
  for (const auto& id : ids) definitions.push_back(Plain(id, u"T" + id));
  WriteFile(name, std::move(definitions));
}

// The reader returns a record and no status, so a record with every one of these fields empty or
// zero is how a miss shows.
bool IsDefault(const DDFStruct& d) {
  return d.ClassID.empty() && d.TableID.empty() && d.Version == 0 && d.Build.empty() &&
         d.FileDescription.empty() && d.Remarks.empty() && d.ColumnList.empty() &&
         d.ColumnDescription.empty() && d.KeyList.empty();
}

TEST(DirectReadYelt, WalksTheClassIDsInOrder) {
  TestDir dir;
  const std::u16string name = Wide(dir / "walk.ddf");
  // Class IDs at and after "qzclassid" are ordinary class IDs: the last read reaches them.
  WriteClassIDs(name, {u"C", u"A", u"B", u"qzclassid", u"rates"});
  DirectReadYelt reader(name);

  struct Case {
    const char* what;
    DDFStruct got;
    std::u16string want;  // empty: the default record
  };
  // The reads run in the order listed, on one reader, while the array is being filled. The IDs
  // were inserted out of order, yet the walk goes A, B, C, qzclassid, rates. Next and previous are
  // strict and accept an ID that is absent: B1 lies between B and C, so its neighbours are those
  // two. An empty ID has no neighbour on either side.
  const Case cases[] = {
      {"first", reader.ReadFirstSchema(), u"A"},
      {"next of A", reader.ReadNextSchema(u"A"), u"B"},
      {"next of B1, not in the file", reader.ReadNextSchema(u"B1"), u"C"},
      {"next of C", reader.ReadNextSchema(u"C"), u"qzclassid"},
      {"next of the last", reader.ReadNextSchema(u"rates"), u""},
      {"next of nothing", reader.ReadNextSchema(u""), u""},
      {"previous of B", reader.ReadPerviousSchema(u"B"), u"A"},
      {"previous of B1", reader.ReadPerviousSchema(u"B1"), u"B"},
      {"previous of A", reader.ReadPerviousSchema(u"A"), u""},
      {"previous of nothing", reader.ReadPerviousSchema(u""), u""},
      {"last", reader.ReadLastSchema(), u"rates"},
      {"exact", reader.ReadSchema(u"C"), u"C"},
      {"exact, missing", reader.ReadSchema(u"B1"), u""},
      {"exact, empty", reader.ReadSchema(u""), u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.want.empty()) {
      EXPECT_TRUE(IsDefault(c.got));
      continue;
    }
    EXPECT_EQ(c.got.ClassID, c.want);
    EXPECT_EQ(c.got.TableID, u"T" + c.want);
    ASSERT_EQ(c.got.ColumnList.size(), 1u);
    EXPECT_EQ(c.got.ColumnList[0].columnName, u"CODE");
  }
}

TEST(DirectReadYelt, WalksPastClassAndTableIDsLongerThanAShortPacket) {
  TestDir dir;
  const std::u16string name = Wide(dir / "long.ddf");
  // Lies between the IDs A and Z used below, so next, previous, first and last must all land on
  // this single definition.
  const std::u16string id(120, u'K');
  std::vector<std::unique_ptr<DDFFmt>> definitions;
  definitions.push_back(Plain(id, std::u16string(200, u'T')));
  WriteFile(name, std::move(definitions));
  DirectReadYelt reader(name);
  EXPECT_EQ(reader.ReadFirstSchema().ClassID, id);
  EXPECT_EQ(reader.ReadLastSchema().ClassID, id);
  EXPECT_EQ(reader.ReadNextSchema(u"A").ClassID, id);
  // The stored table ID is what the definition keeps of it; the packet carries it whole.
  const std::u16string table = reader.ReadSchema(id).TableID;
  // Guards the test itself: with 120 characters of class ID, more than 136 of the table ID must
  // have been stored for the two to exceed 512 bytes at two bytes a character. A shorter one would
  // leave the long case untried.
  EXPECT_GT(2 * (id.size() + table.size()), 512u);
  EXPECT_EQ(reader.ReadPerviousSchema(u"Z").TableID, table);
}

TEST(DirectReadYelt, ConvertsEveryColumnTypeDescriptionAndKey) {
  TestDir dir;
  const std::u16string name = Wide(dir / "types.ddf");
  // Of the four numbers, the third is expected as the column's length and the fourth as its
  // decimals. AMOUNT has 12, 11 and 9 so that taking a neighbouring number by mistake would show,
  // and BLOB has 8 between two 16s for the same reason.
  auto ddf = MakeDDF({{u"AMOUNT", kModeNumeric17, 12, 11, 9, 2},
                      {u"STAMP", kModeDate, 14, 14, 8, 6},
                      {u"SECRET", kModeText | kModeEncrypted, 10, 10, 10, 0},
                      {u"SPAN", kModePeriod, 6, 6, 6, 0},
                      {u"BLOB", kModeBinary, 16, 8, 16, 0},
                      {u"CODE", kModeText, 4, 4, 4, 0}},
                     {{3, 1}, {6}});
  ddf->SetRecID(u"LEDGER");
  ddf->SetTabID(u"LEDGERTB");
  ddf->SetVersion(7);
  ddf->SetBuild(u"b2");
  ddf->SetDescription(u"Ledger entries");
  // A zero byte first and one above 0x7F: treated as text, the description would come back empty
  // or altered.
  const uint8_t description[] = {0x00, 0xFF, 0x41};
  // Columns count from 1 here, so this belongs to STAMP and is expected at index 1 of
  // ColumnDescription.
  ASSERT_TRUE(ddf->SetDataDesp(2, description, sizeof description));
  std::vector<std::unique_ptr<DDFFmt>> definitions;
  definitions.push_back(std::move(ddf));
  WriteFile(name, std::move(definitions));

  const DDFStruct d = DirectReadYelt(name).ReadSchema(u"LEDGER");
  EXPECT_EQ(d.ClassID, u"LEDGER");
  EXPECT_EQ(d.TableID, u"LEDGERTB");
  EXPECT_EQ(d.Version, 7);
  EXPECT_EQ(d.Build, u"b2");
  EXPECT_EQ(d.FileDescription, u"Ledger entries");
  EXPECT_EQ(d.Remarks, u"");
  struct Want {
    const char16_t* name;
    ColumnType type;
    int32_t length, back;
    bool encrypted;
  };
  const Want want[] = {
      {u"AMOUNT", ColumnType::Numeric, 9, 2, false}, {u"STAMP", ColumnType::Date, 8, 6, false},
      {u"SECRET", ColumnType::String, 10, 0, true},  {u"SPAN", ColumnType::Period, 6, 0, false},
      {u"BLOB", ColumnType::Binary, 16, 0, false},   {u"CODE", ColumnType::String, 4, 0, false},
  };
  // Fatal, since the loop indexes the columns that were read by the size of `want`.
  ASSERT_EQ(d.ColumnList.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.ColumnList[i].columnName, want[i].name);
    EXPECT_EQ(d.ColumnList[i].type, want[i].type);
    EXPECT_EQ(d.ColumnList[i].length, want[i].length);
    EXPECT_EQ(d.ColumnList[i].backDecimal, want[i].back);
    EXPECT_EQ(d.ColumnList[i].encrypted, want[i].encrypted);
  }
  ASSERT_EQ(d.ColumnDescription.size(), 6u);
  EXPECT_TRUE(d.ColumnDescription[0].empty());
  EXPECT_EQ(d.ColumnDescription[1], Kestrion::ByteArray(description, description + 3));
  // The key {3, 1} comes back as names in the key's own order, SECRET before AMOUNT, not in the
  // order of the columns.
  const std::vector<std::vector<std::u16string>> keys = {{u"SECRET", u"AMOUNT"}, {u"CODE"}};
  EXPECT_EQ(d.KeyList, keys);
}

TEST(DirectReadYelt, AnUnsupportedColumnTypeGivesTheDefaultRecord) {
  TestDir dir;
  const std::u16string name = Wide(dir / "odd.ddf");
  // The column mode 20 is the one the reader is expected to refuse; the text column beside it is
  // ordinary, so the whole definition is given up for a single column.
  auto ddf = MakeDDF({Text(u"CODE", 4), {u"ODD", 20, 4, 4, 4, 0}}, {{1}});
  ddf->SetRecID(u"ODD");
  std::vector<std::unique_ptr<DDFFmt>> definitions;
  definitions.push_back(std::move(ddf));
  definitions.push_back(Plain(u"PLAIN", u"P"));
  WriteFile(name, std::move(definitions));
  DirectReadYelt reader(name);
  EXPECT_TRUE(IsDefault(reader.ReadSchema(u"ODD")));
  // ODD sorts before PLAIN, so the first read lands on it and gives the default record instead of
  // moving on. A default record therefore does not prove that the file is empty; the walk can
  // still go on from the class ID, as the next line does.
  EXPECT_TRUE(IsDefault(reader.ReadFirstSchema()));
  EXPECT_EQ(reader.ReadNextSchema(u"ODD").ClassID, u"PLAIN");
}

TEST(DirectReadYelt, OpensTheFileByItsWideName) {
  TestDir dir;
  // 0x5B9A keeps 0x9A in its low byte: a name cut to low bytes would open another file.
  const std::u16string name = Wide(dir.path()) + u"/\u5B9A\u7FA9.ddf";
  WriteClassIDs(name, {u"A"});
  EXPECT_EQ(DirectReadYelt(name).ReadFirstSchema().ClassID, u"A");
  // Listing the folder covers both writer and reader. A reader creates a file that is missing, so
  // opening a wrong name would leave a second entry here.
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    entries.push_back(entry.path().filename().string());
  }
  // The two characters of the name in UTF-8, three bytes each.
  EXPECT_EQ(entries, std::vector<std::string>{"\xE5\xAE\x9A\xE7\xBE\xA9.ddf"});
}

TEST(DirectReadYelt, AMissingFileIsCreatedEmptyAndAReadOnlyFileIsRead) {
  TestDir dir;
  const std::string missing = dir / "new.ddf";
  DirectReadYelt empty(Wide(missing));
  // Checked before any read, so the constructor alone must have created the file; 108 bytes is its
  // size with no definitions.
  EXPECT_EQ(std::filesystem::file_size(missing), 108u);
  EXPECT_TRUE(IsDefault(empty.ReadFirstSchema()));
  EXPECT_TRUE(IsDefault(empty.ReadLastSchema()));

  const std::string locked = dir / "locked.ddf";
  WriteClassIDs(Wide(locked), {u"A", u"B"});
  // The write permission goes only after the file has been written; from here on the reader has to
  // manage with reading.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
  DirectReadYelt reader(Wide(locked));
  EXPECT_EQ(reader.ReadFirstSchema().ClassID, u"A");
  EXPECT_EQ(reader.ReadLastSchema().ClassID, u"B");
}

// A file cut short at any byte gives each definition whole, or not at all: never one that lacks
// the columns or keys that the rest of the file held.
TEST(DirectReadYelt, AFileCutShortGivesNoDefinitionCutShort) {
  TestDir dir;
  const std::string whole = dir / "whole.ddf";
  std::vector<std::unique_ptr<DDFFmt>> definitions;
  for (const char16_t* id : {u"A", u"B"}) {
    // Three columns and two keys, one of them in two parts, give a cut many places to fall inside
    // a definition.
    auto ddf = MakeDDF({Text(u"CODE", 4), Text(u"NAME", 8), Text(u"NOTE", 2)}, {{1}, {2, 3}});
    ddf->SetRecID(id);
    definitions.push_back(std::move(ddf));
  }
  WriteFile(Wide(whole), std::move(definitions));
  std::vector<std::byte> image;
  ASSERT_EQ(platform::os::ReadWholeFile(whole, &image), platform::os::kOk);
  const std::vector<std::vector<std::u16string>> keys = {{u"CODE"}, {u"NAME", u"NOTE"}};
  // Set once A has been read from some cut; from then on each longer cut must give it too.
  bool a_whole = false;
  // Covers every proper beginning of the file, from no bytes at all to all but the last one. Each
  // length gets a file of its own.
  for (size_t length = 0; length < image.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string cut = dir / ("cut" + std::to_string(length) + ".ddf");
    ASSERT_EQ(platform::os::ReplaceFile(cut, std::span(image.data(), length)), platform::os::kOk);
    DirectReadYelt reader(Wide(cut));
    for (const DDFStruct& d : {reader.ReadSchema(u"A"), reader.ReadSchema(u"B"),
                               reader.ReadFirstSchema(), reader.ReadLastSchema()}) {
      // A default record is an accepted answer for a cut file. Anything else must have all three
      // columns and both keys.
      if (IsDefault(d)) continue;
      EXPECT_EQ(d.ColumnList.size(), 3u) << "class " << d.ClassID.size();
      EXPECT_EQ(d.KeyList, keys);
    }
    // Once A is whole, a walk from the end passes over B cut short and reaches it.
    const bool a_read = !IsDefault(reader.ReadSchema(u"A"));
    // Tested before `a_whole` is updated, so these checks begin one byte after the first cut that
    // gave A.
    if (a_whole) {
      EXPECT_TRUE(a_read);
      EXPECT_FALSE(IsDefault(reader.ReadLastSchema()));
    }
    a_whole |= a_read;
  }
  // Without this the test would pass even if every cut gave nothing but default records.
  EXPECT_TRUE(a_whole);
}

TEST(DirectReadYelt, AnUnreadableFileGivesOnlyDefaultRecords) {
  TestDir dir;
  // The folder does not exist, so unlike a merely missing file this one cannot be created. The
  // constructor reports nothing, and the failure shows only in the default records that follow.
  DirectReadYelt reader(Wide(dir / "no/such/folder.ddf"));
  EXPECT_TRUE(IsDefault(reader.ReadFirstSchema()));
  EXPECT_TRUE(IsDefault(reader.ReadSchema(u"A")));
  EXPECT_TRUE(IsDefault(reader.ReadNextSchema(u"A")));
}

}  // namespace
}  // namespace merovane
