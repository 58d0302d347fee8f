// Importing and updating the catalogue's definition tables from a definition file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/os/bytes.h"
#include "platform/os/file.h"
#include "platform/xbase/context_setup.h"
#include "storage/catalogue/catalogue_layouts.h"
#include "storage/ddf_file/fmt.h"
#include "storage/table/codebase_tb.h"
#include "test_dir.h"

namespace merovane {
namespace {

using platform::os::ByteWriter;

// Builds small definition files item by item, imports or updates them into the catalogue of a
// temporary engine folder, and reads the catalogue tables back to check their rows. Data goes from
// Definition and Finish through WriteFile to disk, then through Import into the tables, and comes
// out of Rows as stored text. Definitions have to be written before Finish, which closes the file.
// Successive imports into one TestDir share its catalogue, so their order decides what a later
// check finds.
std::u16string Wide(const std::string& text) { return {text.begin(), text.end()}; }

void Item(ByteWriter* out, uint32_t tag, std::string_view value) {
  out->U32(tag);
  out->U32(static_cast<uint32_t>(value.size()));
  out->Text(value);
}

// The length is passed in, not worked out from the words, because it is not a byte count for every
// tag: tag 10 has 20 for its five words, while tag 12 has 2 for six words, one per key column of
// three words.
void Words(ByteWriter* out, uint32_t tag, uint32_t length, std::initializer_list<uint32_t> v) {
  out->U32(tag);
  out->U32(length);
  for (const uint32_t word : v) out->U32(word);
}

struct Field {
  std::string name;
  uint32_t mode, act;
  std::string description;
};

// One definition stream, written item by item: text fields of StorLen = ActLen, and one key
// set over fields 1 and 2 when there are two.
void Definition(ByteWriter* out, std::string_view class_id, const std::vector<Field>& fields,
                std::string_view reserved = {}) {
  // The class ID has to come first: it opens a definition, and items written before it would fall
  // to the definition ahead of it in the file.
  Item(out, 1, class_id);
  Item(out, 2, "TABLE");
  Words(out, 3, 4, {1});
  Item(out, 4, "");
  Item(out, 5, "");
  Item(out, 6, "");
  // An empty text writes no item at all, so a definition without reserved data gives no row in
  // kYeltHeaderDetail.
  if (!reserved.empty()) Item(out, 15, reserved);
  for (const Field& f : fields) {
    Item(out, 7, f.description);
    Item(out, 9, f.name);
    Words(out, 10, 20, {f.mode, f.act, f.act, f.act, 0});
  }
  if (fields.size() >= 2) {
    Words(out, 11, 4, {1});
    // Three words per key column: field number, start position counted from 1, and length. Widths
    // 10 and 11 give 1, 1, 10 and 2, 11, 11, since the second column starts right after the first.
    Words(out, 12, 2, {1, 1, fields[0].act, 2, 1 + fields[0].act, fields[1].act});
  }
}

void Finish(ByteWriter* out) {
  // Taken before the end sign is written, so the 8 bytes of that sign are added by hand. No index
  // entries follow here, so the offset is that of the trailer itself: 8 in a file without
  // definitions.
  const auto index_offset = static_cast<uint32_t>(out->size() + 8);
  out->U32(13);
  out->U32(0);
  out->U32(index_offset);
  out->Text(std::string(96, ' '));
}

void WriteFile(const std::string& path, ByteWriter* out) {
  // A failed ASSERT leaves this helper only; the calling test runs on.
  ASSERT_EQ(platform::os::ReplaceFile(path, out->Take()), 0);
}

// The rows of a catalogue table, in key order, as field number to stored text.
using Row = std::map<uint32_t, std::u16string>;
// The checks inside are EXPECT because ASSERT needs a function that returns void. Each row is
// keyed by the column's position counted from 1, which is what the catalogue_field constants are
// compared with.
std::vector<Row> Rows(const TestDir& engine, CatalogueTable table) {
  platform::xbase::CODE4* code = platform::xbase::InitDBCode4(false, false, 4096);
  std::vector<Row> rows;
  {
    const std::u16string path = Wide(engine.path()) + u"\\master\\" + CatalogueTableName(table);
    CodeBaseTB tb(code, path.c_str());
    EXPECT_EQ(tb.OpenExisting(), 0);
    for (int32_t at = tb.FindFirst(); at == 0; at = tb.FindNext()) {
      std::vector<char> raw(tb.GetRecLen());
      char* buffer = raw.data();
      EXPECT_EQ(tb.ReadRec(&buffer), 0);
      Row row;
      uint32_t number = 1;
      for (const CatalogueColumn& column : CatalogueColumns(table)) {
        if (column.mode == kModeText) {
          row[number] = CatalogueText(raw.data() + column.offset, column.width);
        } else {
          // Numbers are kept as the characters in the record, sign and leading zeros included, so
          // tests compare with texts such as +0000000001.
          row[number] = Wide(std::string(raw.data() + column.offset, column.width));
        }
        ++number;
      }
      rows.push_back(row);
    }
    tb.Close(false);
  }
  platform::xbase::UnInitCode4(code);
  return rows;
}

bool Import(const TestDir& engine, const std::string& file, bool update) {
  // The manager lives only for this call, so its work is over before Rows opens the tables. False
  // can mean a bad file or a catalogue that could not be written.
  FMT fmt(Wide(engine.path()).c_str(), Wide(file).c_str(), update, nullptr);
  return fmt.LoadComplete();
}

namespace cf = catalogue_field;

TEST(CatalogueCopy, ImportReplacesEveryDefinition) {
  TestDir engine;
  ByteWriter old;
  // One field gives no key set, but the reserved text gives a row in kYeltHeaderDetail. The second
  // file has no reserved item, so that table must end up empty even though nothing new goes into
  // it.
  Definition(&old, "OLD", {{"X", kModeText, 4, ""}}, "abc");
  Finish(&old);
  WriteFile(engine / "OLD.DDF", &old);
  ASSERT_TRUE(Import(engine, engine / "OLD.DDF", false));
  ASSERT_EQ(Rows(engine, CatalogueTable::kYeltHeaderDetail).size(), 1u);

  ByteWriter fresh;
  Definition(&fresh, "NEW", {{"CODE", kModeText, 10, ""}, {"AMT", 17, 11, ""}});
  Finish(&fresh);
  WriteFile(engine / "NEW.DDF", &fresh);
  ASSERT_TRUE(Import(engine, engine / "NEW.DDF", false));

  const auto header = Rows(engine, CatalogueTable::kYelt);
  ASSERT_EQ(header.size(), 1u);
  EXPECT_EQ(header[0].at(cf::kRecordID), u"NEW");
  EXPECT_EQ(header[0].at(cf::kTableID), u"TABLE");
  EXPECT_EQ(header[0].at(cf::kVersion), u"+0000000001");
  EXPECT_EQ(header[0].at(cf::kUsingCnt), u"+0000000000");
  const auto columns = Rows(engine, CatalogueTable::kYeltDdf);
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].at(cf::kFieldNo), u"+0000000001");
  EXPECT_EQ(columns[1].at(cf::kFieldNo), u"+0000000002");
  EXPECT_EQ(columns[1].at(cf::kColName), u"AMT");
  EXPECT_EQ(columns[1].at(cf::kColType), u"+17");
  EXPECT_EQ(columns[1].at(cf::kActualLen), u"+0000000011");
  const auto keys = Rows(engine, CatalogueTable::kYeltKey);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].at(cf::kKeyNo), u"+0000000001");
  EXPECT_EQ(keys[0].at(cf::kKeyCols), u"1+2");
  // CODE fills positions 1 to 10, so AMT starts at 11.
  EXPECT_EQ(keys[0].at(cf::kStartPos), u"1+11");
  EXPECT_EQ(keys[0].at(cf::kContLen), u"10+11");
  EXPECT_TRUE(Rows(engine, CatalogueTable::kYeltHeaderDetail).empty());

  // An empty but sound file is imported too: nothing is left.
  ByteWriter empty;
  Finish(&empty);
  WriteFile(engine / "EMPTY.DDF", &empty);
  ASSERT_TRUE(Import(engine, engine / "EMPTY.DDF", false));
  EXPECT_TRUE(Rows(engine, CatalogueTable::kYelt).empty());
}

TEST(CatalogueCopy, AFileThatIsNotWholeLeavesTheCatalogueAsItWas) {
  TestDir engine;
  ByteWriter good;
  Definition(&good, "KEEP", {{"A", kModeText, 2, ""}, {"B", kModeText, 2, ""}});
  Finish(&good);
  WriteFile(engine / "GOOD.DDF", &good);
  ASSERT_TRUE(Import(engine, engine / "GOOD.DDF", false));

  ByteWriter cut;
  Definition(&cut, "CUT", {{"A", kModeText, 2, ""}});  // no end sign
  WriteFile(engine / "CUT.DDF", &cut);
  ByteWriter junk;
  junk.Text("not a definition file at all");
  WriteFile(engine / "JUNK.DDF", &junk);
  ByteWriter too_long;  // a class ID the catalogue cannot hold
  Definition(&too_long, std::string(60, 'L'), {{"A", kModeText, 2, ""}});
  Finish(&too_long);
  WriteFile(engine / "LONG.DDF", &too_long);
  // All eight runs go against the one catalogue, so a change made by any of them would also show
  // in the runs after it.
  for (const char* name : {"CUT.DDF", "JUNK.DDF", "MISSING.DDF", "LONG.DDF"}) {
    for (const bool update : {false, true}) {
      EXPECT_FALSE(Import(engine, engine / name, update)) << name;
      const auto header = Rows(engine, CatalogueTable::kYelt);
      ASSERT_EQ(header.size(), 1u) << name;
      EXPECT_EQ(header[0].at(cf::kRecordID), u"KEEP");
      EXPECT_EQ(Rows(engine, CatalogueTable::kYeltDdf).size(), 2u);
    }
  }
  // Trying to import a missing file must not create it.
  EXPECT_FALSE(platform::os::Exists(engine / "MISSING.DDF"));
}

TEST(CatalogueCopy, ACatalogueThatCannotBeWrittenStillLetsTheFileLoad) {
  TestDir engine;
  ByteWriter out;
  Definition(&out, "C", {{"A", kModeText, 2, ""}});
  Finish(&out);
  WriteFile(engine / "C.DDF", &out);
  WriteFile(engine / "master", &out);  // a file where the catalogue's folder would be
  FMT fmt(Wide(engine.path()).c_str(), Wide(engine / "C.DDF").c_str(), false, nullptr);
  EXPECT_FALSE(fmt.LoadComplete());
  // The definitions read from the file can still be searched when LoadComplete is false because
  // the catalogue failed.
  EXPECT_NE(fmt.Search_DDF(u"C"), nullptr);
  EXPECT_FALSE(platform::os::IsDirectory(engine / "master"));
}

TEST(CatalogueCopy, UpdateAddsOnlyWhatIsLacking) {
  TestDir engine;
  ByteWriter first;
  Definition(&first, "C1", {{"A", kModeText, 2, ""}});
  Finish(&first);
  WriteFile(engine / "ONE.DDF", &first);
  ASSERT_TRUE(Import(engine, engine / "ONE.DDF", false));

  ByteWriter second;
  Definition(&second, "C1", {{"A", kModeText, 9, ""}, {"B", kModeText, 3, ""}});
  Definition(&second, "C2", {{"Z", kModeText, 1, ""}});
  Finish(&second);
  WriteFile(engine / "TWO.DDF", &second);
  ASSERT_TRUE(Import(engine, engine / "TWO.DDF", true));
  // Update works on rows, not whole definitions: C1 keeps column 1 with width 2 rather than 9, yet
  // gains the missing column B. With Z of C2 that makes three columns.
  EXPECT_EQ(Rows(engine, CatalogueTable::kYelt).size(), 2u);
  const auto columns = Rows(engine, CatalogueTable::kYeltDdf);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].at(cf::kActualLen), u"+0000000002");  // the old column stays
  EXPECT_EQ(columns[1].at(cf::kColName), u"B");
  EXPECT_EQ(columns[2].at(cf::kRecordID), u"C2");
}

// Rows that the catalogue holds once, by their key: a class ID twinned by trailing blanks, or
// two reserved items of one tag. The first stays, as with a twin class ID in the file itself,
// and the copy does not stop half-way with some tables replaced and others not.
TEST(CatalogueCopy, RowsOfOneKeyKeepTheFirst) {
  const struct {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*write)(ByteWriter*);
  } cases[] = {
      {"a class ID twinned by a trailing blank",
       [](ByteWriter* out) {
         Definition(out, "X", {{"A", kModeText, 2, ""}}, "first");
         Definition(out, "X ", {{"A", kModeText, 5, ""}, {"B", kModeText, 3, ""}}, "second");
       }},
      {"two reserved items of one tag",
       [](ByteWriter* out) {
         Definition(out, "X", {{"A", kModeText, 2, ""}}, "first");
         // Written after the column items, this still belongs to X, since no new class ID has come
         // in between.
         Item(out, 15, "second");
       }},
  };
  // Every run starts from a fresh engine holding OLD, so the four runs cannot affect one another.
  const auto check = [](void (*write)(ByteWriter*), bool update) {
    TestDir engine;
    ByteWriter old;
    Definition(&old, "OLD", {{"A", kModeText, 2, ""}, {"B", kModeText, 2, ""}}, "old");
    Finish(&old);
    WriteFile(engine / "OLD.DDF", &old);
    ASSERT_TRUE(Import(engine, engine / "OLD.DDF", false));
    ByteWriter out;
    write(&out);
    Finish(&out);
    WriteFile(engine / "TWIN.DDF", &out);
    EXPECT_TRUE(Import(engine, engine / "TWIN.DDF", update));
    // An update keeps OLD's rows and an import drops them; the counts below are built on this.
    const size_t old_rows = update ? 1 : 0;
    const auto header = Rows(engine, CatalogueTable::kYelt);
    ASSERT_EQ(header.size(), old_rows + 1);
    EXPECT_EQ(header.back().at(cf::kRecordID), u"X");
    const auto reserved = Rows(engine, CatalogueTable::kYeltHeaderDetail);
    ASSERT_EQ(reserved.size(), old_rows + 1);
    EXPECT_EQ(reserved.back().at(cf::kValueLen), u"+0000000005");  // "first"
    const auto columns = Rows(engine, CatalogueTable::kYeltDdf);
    // OLD has two columns and X one: 3 after an update, 1 after an import. Column B of the twin is
    // left out too, although X has no second column it would clash with.
    ASSERT_EQ(columns.size(), 2 * old_rows + 1);
    EXPECT_EQ(columns.back().at(cf::kActualLen), u"+0000000002");
    // The only key set that may remain is OLD's. The twin has two fields and so brings a key set,
    // which must not be filed under X.
    EXPECT_EQ(Rows(engine, CatalogueTable::kYeltKey).size(), old_rows);
  };
  for (const auto& c : cases) {
    for (const bool update : {false, true}) {
      // Names the case and mode in a failure message, as all four runs fail on the same lines of
      // check.
      SCOPED_TRACE(std::string(c.what) + (update ? ", update" : ", import"));
      check(c.write, update);
    }
  }
}

TEST(CatalogueCopy, LengthsTellWhatIsStoredAndWideTypesNameNoType) {
  TestDir engine;
  ByteWriter out;
  Definition(&out, "R", {{"A", kModeText | kModeEncrypted, 2, std::string(150, 'd')}}, "xyz");
  Finish(&out);
  WriteFile(engine / "R.DDF", &out);
  ASSERT_TRUE(Import(engine, engine / "R.DDF", false));
  const auto reserved = Rows(engine, CatalogueTable::kYeltHeaderDetail);
  ASSERT_EQ(reserved.size(), 1u);
  EXPECT_EQ(reserved[0].at(cf::kFieldID), u"+0000000015");
  EXPECT_EQ(reserved[0].at(cf::kValueLen), u"+0000000003");
  const auto columns = Rows(engine, CatalogueTable::kYeltDdf);
  ASSERT_EQ(columns.size(), 1u);
  // The description given has 150 characters; the length recorded is that of the 100 kept.
  EXPECT_EQ(columns[0].at(cf::kColDsptLen), u"+0000000100");
  // The type column holds a sign and two digits. A mode combined with the encrypted flag is
  // recorded as +00, unlike the plain 17 of AMT above.
  EXPECT_EQ(columns[0].at(cf::kColType), u"+00");
}

}  // namespace
}  // namespace merovane
