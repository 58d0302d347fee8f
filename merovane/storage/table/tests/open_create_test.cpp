// Opening, creating from a definition, closing and dropping.
#include <filesystem>
#include <fstream>

#include "foundation/memory/lpmem.h"
#include "platform/os/child_process.h"
#include "platform/os/codepage.h"
#include "platform/os/faults.h"
#include "table_fixture.h"

namespace merovane::testing {
namespace {

using namespace platform::xbase;

// Drives CodeBaseTB through its life as a table: created from a DDFFmt definition, opened again
// without one, closed, dropped, and mended when its header is wrong. The LedgerTest cases start
// from the fixture's open ledger table, while the others build their own TestDir, Context and,
// where needed, a definition. Tests read the outcome from three sides: the result code, the state
// of the object, and the files on disk. Several use a second table object or another process on
// the same path, so closing or locking one decides what the other may do. Order matters in the
// fault-hook test, which must measure an open before it can interrupt one.
TEST_F(LedgerTest, CreatesOneTagPerKeySetAndOpensOnKeyOne) {
  EXPECT_EQ(table_.GetColumnCount(), 5u);
  EXPECT_EQ(table_.GetIndexCount(), 2u);
  EXPECT_EQ(table_.GetRecLen(), 20u + 12 + 14 + 11 + 8);
  std::vector<std::string> names;
  for (TAG4* tag = d4tagNext(table_.GetDATA4(), nullptr); tag != nullptr;
       tag = d4tagNext(table_.GetDATA4(), tag))
    names.push_back(t4alias(tag));
  EXPECT_EQ(names, (std::vector<std::string>{"DEL4REUSE", "TAG      1", "TAG      2"}));
  EXPECT_STREQ(t4alias(d4tagSelected(table_.GetDATA4())), "TAG      1");

  LPMEM pool;
  MemCreate(&pool, 256);
  CB_IDX_INFO info{};
  ASSERT_TRUE(table_.GetIdxInfo(&info, 0, &pool));
  EXPECT_STREQ(info.expression, "ACCT+PER");
  ASSERT_TRUE(table_.GetIdxInfo(&info, 1, &pool));
  EXPECT_EQ(info.number, 1);
  EXPECT_STREQ(info.expression, "STRZERO(AMT,11,2)+ACCT");
  EXPECT_FALSE(table_.GetIdxInfo(&info, 2, &pool));
  MemDestroy(pool);

  // A second object finds the table and does not create it again.
  CodeBaseTB again(code_.get(), path_.c_str());
  EXPECT_EQ(again.Open(nullptr), kTbOk);
  EXPECT_EQ(again.Open(nullptr), kTbFail);  // already open
}

// The expected key expression puts brackets around both the name with a space and the non-ASCII
// name. The date and number parts of a key differ too: the numeric field goes through STRZERO with
// its width 9 and 2 decimals.
TEST(CodeBaseTBOpen, KeysOnNamesThatAreNotPlainAreBracketed) {
  DDFFmt ddf;
  const struct {
    const char16_t* name;
    uint32_t mode, act, txt, dec;
  } fields[] = {{u"net amount", kModeText, 4, 4, 0}, {u"金額", kModeNumeric, 9, 5, 2}};
  for (const auto& f : fields) {
    const uint32_t n = ddf.CreateField();
    // Fields are numbered from 1 in creation order, which the key parts below and the GetColNo
    // check both rely on: the second field is number 2.
    ddf.SetFieldColID(n, f.name);
    ddf.SetFieldAttribute(n, f.mode, f.act, f.act, f.txt, f.dec);
  }
  const uint32_t k = ddf.CreateKeySet();
  ddf.SetKeyColNum(k, 2);
  ddf.SetKeyInfo(k, 1, 1, 1, 1);
  ddf.SetKeyInfo(k, 2, 2, 1, 1);
  TestDir dir;
  Context code;
  const std::u16string path = Wide(dir / "names.dbf");
  CodeBaseTB table(code.get(), path.c_str());
  ASSERT_EQ(table.Open(&ddf), kTbOk);
  LPMEM pool;
  MemCreate(&pool, 256);
  CB_IDX_INFO info{};
  ASSERT_TRUE(table.GetIdxInfo(&info, 0, &pool));
  EXPECT_EQ(platform::os::cp950::ToWide(info.expression), u"[net amount]+STRZERO([金額],9,2)");
  MemDestroy(pool);
  uint32_t number = 0;
  EXPECT_EQ(table.GetColNo(u"金額", &number), kTbOk);
  EXPECT_EQ(number, 2u);
  // Four characters for the text field and nine for the number, 13 in all, with no separator
  // between fields.
  std::u16string row = u"ab  -00012.50";
  ASSERT_EQ(table.Write(row.data(), static_cast<uint32_t>(row.size()), &ddf), kTbOk);
  // The text part is UTF-16LE, so "ab" padded to four characters takes 8 bytes, and the explicit
  // length keeps the embedded zeros. STRZERO pads the number on the left: "-12.50" has 6
  // characters, so three zeros come before the sign to fill 9. The key therefore differs from the
  // "-00012.50" that was written.
  const std::string key = std::string("a\0b\0 \0 \0", 8) + "000-12.50";
  EXPECT_EQ(table.FindRec(key.data(), static_cast<int32_t>(key.size())), kTbOk);
}

TEST(CodeBaseTBOpen, MissingTableWithoutDefinitionStaysClosed) {
  TestDir dir;
  Context code;
  const std::u16string path = Wide(dir / "none.dbf");
  CodeBaseTB table(code.get(), path.c_str());
  EXPECT_EQ(table.Open(nullptr), kTbNoTable);
  EXPECT_EQ(table.OpenExisting(), kTbNoTable);
  EXPECT_FALSE(table.IsOpen());
  // The codes differ by call on a closed table: a move answers kTbNotOpen, while a search by key
  // answers kTbFail.
  EXPECT_EQ(table.FindFirst(), kTbNotOpen);
  EXPECT_EQ(table.FindRec("x", 1), kTbFail);
  EXPECT_FALSE(std::filesystem::exists(dir / "none.dbf"));
}

TEST(CodeBaseTBOpen, DefinitionsThatCannotBeTablesCreateNothing) {
  const struct {
    const char* what;
    uint32_t mode, act, stor, txt, dec;
    size_t name_length;
    int32_t result;
  } cases[] = {
      {"a key of 1023 bytes", kModeText, 500, 500, 500, 0, 4, kTbOk},  // with a 23-byte part
      {"an unknown type", 20, 4, 4, 4, 0, 4, kTbBadType},
      {"an encrypted text", kModeText | kModeEncrypted, 4, 4, 4, 0, 4, kTbBadType},
      {"a name of 256 characters", kModeText, 4, 4, 4, 0, 256, kTbNameTooLong},
  };
  for (const auto& c : cases) {
    TestDir dir;
    Context code;
    DDFFmt ddf;
    const uint32_t f = ddf.CreateField();
    ddf.SetFieldColID(f, std::u16string(c.name_length, u'A').c_str());
    ddf.SetFieldAttribute(f, c.mode, c.act, c.stor, c.txt, c.dec);
    // In the table above, kTbOk marks the case whose fields are acceptable one by one. That case
    // is extended below into a three-part key and its expectation replaced, so every case ends up
    // expecting a refusal.
    int32_t expected = c.result;
    uint32_t parts = 1;
    if (expected == kTbOk) {
      // 2 x 500 bytes plus the 23 of a second field's text: one over the limit.
      const uint32_t g = ddf.CreateField();
      ddf.SetFieldColID(g, u"B");
      ddf.SetFieldAttribute(g, kModeText, 11, 11, 11, 0);
      const uint32_t h = ddf.CreateField();
      ddf.SetFieldColID(h, u"C");
      ddf.SetFieldAttribute(h, kModeDate, 12, 12, 8, 4);
      parts = 3;
      expected = kTbKeyTooLong;
    }
    const uint32_t k = ddf.CreateKeySet();
    ddf.SetKeyColNum(k, parts);
    // Parts and fields are both counted from 1 and pair up here: part i of the key is field i.
    for (uint32_t i = 1; i <= parts; ++i) ddf.SetKeyInfo(k, i, i, 1, 1);
    const std::u16string path = Wide(dir / "bad.dbf");
    CodeBaseTB table(code.get(), path.c_str());
    EXPECT_EQ(table.Open(&ddf), expected) << c.what;
    EXPECT_FALSE(table.IsOpen()) << c.what;
    // The result code alone would not show a file left behind by a refused create, which a later
    // open could take for a real table.
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.dbf")) << c.what;
  }
}

TEST(CodeBaseTBOpen, ADefinitionWithoutKeySetsOpensInRecordOrder) {
  TestDir dir;
  Context code;
  DDFFmt ddf;
  const uint32_t f = ddf.CreateField();
  ddf.SetFieldColID(f, u"NOTE");
  ddf.SetFieldAttribute(f, kModeText, 4, 4, 4, 0);
  const std::u16string path = Wide(dir / "notes.dbf");
  CodeBaseTB table(code.get(), path.c_str());
  ASSERT_EQ(table.Open(&ddf), kTbOk);
  // Its one tag is the slot-reuse tag, which no key stands for.
  EXPECT_EQ(table.GetIndexCount(), 0u);
  // With no key set there is no selected tag, so moves follow the order in which records were
  // written.
  EXPECT_EQ(d4tagSelected(table.GetDATA4()), nullptr);
  EXPECT_EQ(table.SelectKeyIndex(1), 0);
  // Written as b, then a, so that the orders can be told apart: record order gives b first, key
  // order would give a.
  for (const char16_t* note : {u"b   ", u"a   "}) ASSERT_EQ(table.Write(note, 4, &ddf), kTbOk);
  EXPECT_EQ(table.FindFirst(), kTbOk);
  char16_t text[4];
  ASSERT_EQ(table.ReadTCharField(1, text, 4), kTbOk);
  EXPECT_EQ(std::u16string(text, 1), u"b");
  uint32_t count = 0;
  EXPECT_EQ(table.GetRecordCount(&count), kTbOk);
  EXPECT_EQ(count, 2u);
  char16_t row[8];
  // ReadFirst names key 1, which this table lacks, so it fails even though FindFirst succeeded on
  // the same rows.
  EXPECT_EQ(table.ReadFirst(1, row, 8, &ddf), kTbFail);
}

// A table that another context holds alone cannot be opened, and a definition does not make it
// anew over the rows it has.
TEST(CodeBaseTBOpen, ATableHeldAloneElsewhereIsNeitherOpenedNorReplaced) {
  TestDir dir;
  const auto ddf = LedgerDefinition();
  const std::u16string path = Wide(dir / "ledger.dbf");
  // The true argument makes this context hold its tables exclusively; the plain Context further
  // down shares them.
  Context alone(true);
  CodeBaseTB holder(alone.get(), path.c_str());
  ASSERT_EQ(holder.Open(ddf.get()), kTbOk);
  const std::string raw = LedgerRecord(u"A1", "202401", "20240105103000", "+0000012.50");
  ASSERT_EQ(holder.WriteRec(raw.data(), static_cast<uint32_t>(raw.size()), true), kTbOk);

  Context shared;
  CodeBaseTB other(shared.get(), path.c_str());
  // With a definition in hand, Open goes on from the failed open to a create, and the refusal of
  // that create is what comes back. OpenExisting has no create to try and reports kTbNoTable for
  // the same held file.
  EXPECT_EQ(other.Open(ddf.get()), r4noCreate);
  EXPECT_FALSE(other.IsOpen());
  EXPECT_EQ(other.OpenExisting(), kTbNoTable);
  uint32_t count = 0;
  EXPECT_EQ(holder.GetRecordCount(&count), kTbOk);
  // The count is read through the holder, which shows that the refused create did not empty the
  // table.
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(holder.Close(false), kTbOk);
  // The object that was refused is used again: a failed Open leaves it closed but able to open
  // once the holder lets go.
  EXPECT_EQ(other.Open(ddf.get()), kTbOk);
  EXPECT_EQ(other.FindFirst(), kTbOk);
}

// Two users that both find the table missing both set out to create it: the one that comes
// second finds it made, and opens it with the rows the first has written since.
TEST(CodeBaseTBOpen, ASecondCreatorOpensTheTableTheFirstMade) {
  TestDir dir;
  const auto ddf = LedgerDefinition();
  const std::u16string path = Wide(dir / "ledger.dbf");
  const std::string raw = LedgerRecord(u"A1", "202401", "20240105103000", "+0000012.50");
  // The file calls of an open that finds no table; the next one begins the create.
  uint64_t before_create = 0;
  {
    Context code;
    CodeBaseTB probe(code.get(), path.c_str());
    // Arming with a call number that is never reached turns the fault hook into a plain counter.
    platform::os::faults::FailNthCall(UINT64_MAX);  // counts the calls, fails none
    ASSERT_EQ(probe.OpenExisting(), kTbNoTable);
    // If the probe made N file calls before giving up, call N + 1 of an Open with a definition is
    // the first that belongs to the create. The probe must therefore run while the table is still
    // missing.
    before_create = platform::os::faults::CallCount();
    platform::os::faults::Disarm();
  }
  // Just as this user starts to create, another process makes the table and appends a row.
  platform::os::faults::RunAtCall(before_create + 1, [&] {
    // A real second process makes the table, with its own context. Its exit codes 1, 2 and 3 tell
    // a failed open, write or close apart.
    platform::os::ChildProcess first = platform::os::ChildProcess::Fork([&]() -> int {
      Context code;
      CodeBaseTB table(code.get(), path.c_str());
      if (table.Open(ddf.get()) != kTbOk) return 1;
      if (table.WriteRec(raw.data(), static_cast<uint32_t>(raw.size()), true) != kTbOk) return 2;
      return table.Close(false) == kTbOk ? 0 : 3;
    });
    // Waiting here holds this user inside its own file call until the other process has closed the
    // table, so the create resumes with the finished table already in place.
    EXPECT_TRUE(first.Wait().Succeeded());
  });
  Context code;
  CodeBaseTB second(code.get(), path.c_str());
  const int32_t opened = second.Open(ddf.get());
  // Disarmed before the assertion, because a failing ASSERT returns at once and would leave the
  // hook armed, holding references to locals that are gone.
  platform::os::faults::Disarm();
  ASSERT_EQ(opened, kTbOk);
  uint32_t count = 0;
  EXPECT_EQ(second.GetRecordCount(&count), kTbOk);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(second.ValidateIndex(), 0);
}

TEST_F(LedgerTest, ClosedOrDroppedTableIsNeverTouchedAgain) {
  Append(LedgerRecord(u"A1", "202401", "20240105103000", "+0000012.50"));
  EXPECT_EQ(table_.Close(false), kTbOk);
  EXPECT_EQ(table_.GetDATA4(), nullptr);
  EXPECT_EQ(table_.Close(false), kTbFail);
  EXPECT_EQ(table_.FindFirst(), kTbNotOpen);
  EXPECT_EQ(table_.DeleteAll(), kTbFail);
  EXPECT_EQ(table_.RebuildIndex(), kTbFail);
  char raw[65];
  char* out = raw;
  EXPECT_EQ(table_.ReadRec(&out), kTbFail);

  // Reopened, it still holds its row; dropped, its files are gone.
  ASSERT_EQ(table_.Open(nullptr), kTbOk);
  EXPECT_EQ(table_.FindFirst(), kTbOk);
  EXPECT_EQ(table_.Drop(), kTbOk);
  EXPECT_FALSE(table_.IsOpen());
  // Drop needs an open table, so a second one fails rather than looking for files to remove.
  EXPECT_EQ(table_.Drop(), kTbFail);
  EXPECT_EQ(table_.FindNext(), kTbNotOpen);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ledger.dbf"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ledger.cdx"));
}

TEST_F(LedgerTest, OpenExistingInsistsOnTheExpectedLayout) {
  ASSERT_EQ(table_.Close(false), kTbOk);
  CodeBaseTB other(code_.get(), path_.c_str());
  // The arguments are the column count and the key count. The ledger has 5 and 2, the slot-reuse
  // tag not counted, so each wrong pair below is off in just one number.
  other.SetExpectedLayout(6, 2);
  EXPECT_EQ(other.OpenExisting(), kTbFail);
  EXPECT_FALSE(other.IsOpen());
  other.SetExpectedLayout(5, 3);
  EXPECT_EQ(other.OpenExisting(), kTbFail);
  other.SetExpectedLayout(5, 2);
  EXPECT_EQ(other.OpenExisting(), kTbOk);
  EXPECT_EQ(other.GetIndexCount(), 2u);
}

// The record count at byte 4 disagrees with the length; the file is otherwise sound.
TEST_F(LedgerTest, OpenMendsAWrongRecordCountAndRebuildsTheIndex) {
  for (const char* acct : {"A", "B", "C", "D", "E", "F", "G"})
    Append(LedgerRecord(Wide(acct), "202401", "20240105103000", "+0000001.00"));
  ASSERT_EQ(table_.Close(false), kTbOk);
  const std::string file = dir_ / "ledger.dbf";
  {
    // Opening for both input and output keeps the existing contents; output alone would truncate
    // the file.
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    const char five[4] = {5, 0, 0, 0};
    io.seekp(4);
    io.write(five, 4);
  }
  // By a name without its extension the check finds no file: the header stays as it is.
  const std::u16string bare = Wide(dir_ / "ledger");
  {
    CodeBaseTB table(code_.get(), bare.c_str());
    // This open has to come before the one by full name, which corrects the count and would leave
    // nothing to observe here.
    ASSERT_EQ(table.Open(nullptr), kTbOk);
    EXPECT_EQ(FileBytes(file)[4], 5);
  }
  ASSERT_EQ(table_.Open(nullptr), kTbOk);
  // Seven rows were appended and the header claimed 5, so the count is taken from the file's
  // length, not from the header.
  EXPECT_EQ(FileBytes(file)[4], 7);
  EXPECT_EQ(table_.ValidateIndex(), 0);
  uint32_t count = 0;
  EXPECT_EQ(table_.GetRecordCount(&count), kTbOk);
  EXPECT_EQ(count, 7u);
}

// The rows that fit are the file length less the header, divided by the record length: (60 - 40) /
// 10 = 2. A lone end mark adds a remainder, (61 - 40) = 21, and still gives 2. With one-byte
// records the mark itself looks like a row: 43 - 40 = 3 bytes, but only 2 rows. A zero record
// length or a header longer than the file gives nothing to divide, so the count stays.
TEST(CodeBaseTBHeader, CheckLeavesHeadersItCannotMeasure) {
  // Headers of 32 bytes: count, header length, record length; then the file's total length.
  const struct {
    const char* what;
    uint32_t count;
    uint16_t header_length, record_length;
    size_t file_length;
    bool corrupted;
  } cases[] = {
      {"a right count", 2, 40, 10, 60, false},
      {"a count short of the rows", 1, 40, 10, 60, true},
      {"the end mark after the rows", 2, 40, 10, 61, false},
      {"a record length of 0", 3, 40, 0, 60, false},
      {"a file shorter than its header", 0, 400, 10, 60, false},
      {"one-byte records and an end mark", 2, 40, 1, 43, false},
  };
  for (const auto& c : cases) {
    TestDir dir;
    Context code;
    std::string bytes(c.file_length, '\0');
    bytes[0] = 0x30;
    std::memcpy(&bytes[4], &c.count, 4);
    std::memcpy(&bytes[8], &c.header_length, 2);
    std::memcpy(&bytes[10], &c.record_length, 2);
    // Only the cases of 61 and 43 bytes carry an end mark; a new case that needs one must be added
    // to this condition.
    if (c.file_length == 61 || c.file_length == 43) bytes.back() = 0x1A;
    const std::string path = dir / "t.dbf";
    std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
    std::string name = path;
    // Preset to the opposite of the expected answer, so a call that returns 0 without setting the
    // flag is caught.
    bool corrupted = !c.corrupted;
    EXPECT_EQ(CodeBaseTB::checkDbfHeader(code.get(), name.data(), &corrupted), 0) << c.what;
    EXPECT_EQ(corrupted, c.corrupted) << c.what;
    // The check runs before the fix on the same file. That the fix still reports a change shows
    // the check only looked and wrote nothing.
    bool changed = !c.corrupted;
    EXPECT_EQ(CodeBaseTB::fixDbfHeader(code.get(), name.data(), &changed), 0) << c.what;
    EXPECT_EQ(changed, c.corrupted) << c.what;
    // A mended header holds 2, the rows that fit; otherwise the original count must survive, even
    // the 3 and the 0 that do not match the file.
    EXPECT_EQ(FileBytes(path)[4], c.corrupted ? 2 : static_cast<char>(c.count)) << c.what;
  }
}

}  // namespace
}  // namespace merovane::testing
