// The class-ID packets and the edit operations of the DDF file manager.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "platform/os/bytes.h"
#include "platform/os/faults.h"
#include "platform/os/file.h"
#include "storage/ddf_file/fmt.h"
#include "storage/definition/mode_type.h"
#include "test_dir.h"

namespace merovane {
namespace {

using Bytes = std::vector<uint8_t>;
using platform::os::ByteWriter;

std::u16string Wide(const std::string& text) { return {text.begin(), text.end()}; }

DDFFmt* Def(const char16_t* class_id, const char16_t* table_id) {
  auto* ddf = new DDFFmt();
  ddf->SetRecID(class_id);
  ddf->SetTabID(table_id);
  return ddf;
}

Bytes Packet(FMT& fmt, uint32_t (FMT::*pack)(const char16_t*, bool, uint8_t*, uint32_t) const,
             const char16_t* class_id, bool wide) {
  Bytes buffer(512, 0xEE);
  const uint32_t length = (fmt.*pack)(class_id, wide, buffer.data(), buffer.size());
  buffer.resize(length);
  return buffer;
}

TEST(ClassIdPackets, FindTheNeighboursInClassIdOrder) {
  TestDir dir;
  FMT fmt(Wide(dir / "P.DDF").c_str(), false, nullptr);
  ASSERT_TRUE(fmt.Insert_DDFFmt_to_File(Def(u"A", u"TA"), false));
  ASSERT_TRUE(fmt.Insert_DDFFmt_to_File(Def(u"C", u""), false));
  const Bytes a = {1, 'A', 2, 'T', 'A'};
  const Bytes c_next = {1, 'C'};  // the 8-bit next packet leaves an empty table ID out
  const Bytes c = {1, 'C', 0};
  const struct {
    uint32_t (FMT::*pack)(const char16_t*, bool, uint8_t*, uint32_t) const;
    const char16_t* from;
    Bytes expected;
  } cases[] = {
      {&FMT::PackNextDDFClsID, u"B", c_next}, {&FMT::PackPrevDDFClsID, u"B", a},
      {&FMT::PackNextDDFClsID, u"C", {}},     {&FMT::PackNextDDFClsID, u"", a},
      {&FMT::PackPrevDDFClsID, u"ZZZ", c},    {&FMT::PackPrevDDFClsID, u"A", {}},
      {&FMT::PackReadDDFClsID, u"C", c},      {&FMT::PackReadDDFClsID, u"B", {}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(Packet(fmt, test.pack, test.from, false), test.expected)
        << std::string(test.from, test.from + std::u16string_view(test.from).size());
  }
  Bytes all(64);
  const Bytes expected_all = {2, 0, 0, 0, 1, 'A', 2, 'T', 'A', 1, 'C', 0};
  all.resize(fmt.PackAllDDFClsID(false, all.data(), all.size()));
  EXPECT_EQ(all, expected_all);
  uint8_t small[4];
  EXPECT_EQ(fmt.PackAllDDFClsID(false, small, sizeof small), 0u);  // does not fit
  EXPECT_EQ(fmt.PackNextDDFClsID(nullptr, false, small, sizeof small), 0u);
}

TEST(ClassIdPackets, WideFormAndLongLengths) {
  TestDir dir;
  FMT fmt(Wide(dir / "W.DDF").c_str(), false, nullptr);
  ASSERT_TRUE(fmt.Insert_DDFFmt_to_File(Def(u"ABC", u"T"), false));
  const Bytes expected = {6, 'A', 0, 'B', 0, 'C', 0, 2, 'T', 0};
  EXPECT_EQ(Packet(fmt, &FMT::PackReadDDFClsID, u"ABC", true), expected);

  uint8_t prefix[3];
  EXPECT_EQ(FMT::PackByteLen(prefix, 300), 3u);
  EXPECT_EQ(Bytes(prefix, prefix + 3), (Bytes{0xFF, 0x2C, 0x01}));
  uint32_t length = 0;
  EXPECT_EQ(FMT::GetByteLen(prefix, &length), 3u);
  EXPECT_EQ(length, 300u);
  EXPECT_EQ(FMT::PackByteLen(prefix, 254), 1u);
  EXPECT_EQ(FMT::GetByteLen(prefix, &length), 1u);
  EXPECT_EQ(length, 254u);
}

// A definition packet: class ID K, table ID T, version 3, the columns given and key sets.
struct PacketBuilder {
  ByteWriter out;
  explicit PacketBuilder(uint16_t fields, std::string_view class_id = "K") {
    Text(class_id);
    Text("T");
    out.U8(3);
    for (const char* text : {"", "", ""}) Text(text);
    out.U16(fields);
  }
  void Text(std::string_view text) {
    out.U8(static_cast<uint8_t>(text.size()));
    out.Text(text);
  }
  Bytes bytes() const {
    Bytes b;
    for (std::byte x : out.bytes()) b.push_back(static_cast<uint8_t>(x));
    return b;
  }
};

TEST(DefinitionPacket, ColumnDescriptorsGiveTheFieldAttributes) {
  TestDir dir;
  FMT fmt(Wide(dir / "Q.DDF").c_str(), false, nullptr);
  PacketBuilder packet(5);
  packet.Text("TXT");
  packet.out.U8(1);
  packet.out.U16(10);
  packet.Text("NUM");
  packet.out.U8(2);
  packet.out.U8(5);
  packet.out.U8(2);
  packet.Text("DAT");
  packet.out.U8(3);
  packet.out.U8(8);
  packet.out.U8(6);
  packet.Text("PER");
  packet.out.U8(4);
  packet.Text("BIN");
  packet.out.U8(5);
  packet.out.U16(8);
  packet.out.U8(1);  // one key set over NUM and TXT
  packet.out.U8(2);
  packet.out.U8(2);
  packet.out.U8(1);
  DDFFmt* ddf = nullptr;
  const Bytes bytes = packet.bytes();
  ASSERT_TRUE(fmt.UnStrSetQueryClass(bytes.data(), bytes.size(), &ddf, false));
  const struct {
    uint32_t mode, act, stor, txt, back;
  } expected[] = {
      {kModeText, 10, 10, 10, 0}, {kModeNumeric, 9, 7, 5, 2}, {kModeDate, 19, 14, 8, 6},
      {kModePeriod, 7, 6, 6, 0},  {kModeBinary, 8, 4, 8, 0},
  };
  for (uint32_t i = 0; i < 5; ++i) {
    const DDFFIELD* field = ddf->GetDDFField(i + 1);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->ModeType, expected[i].mode) << i;
    EXPECT_EQ(field->ActLen, expected[i].act) << i;
    EXPECT_EQ(field->StorLen, expected[i].stor) << i;
    EXPECT_EQ(field->TxtLen, expected[i].txt) << i;
    EXPECT_EQ(field->BackDec, expected[i].back) << i;
  }
  EXPECT_EQ(ddf->GetDDFKeySet(1)->pKeyInfo[0].ulFieldNo, 2u);
  EXPECT_EQ(ddf->GetDDFKeySet(1)->ulKeyLen, 9u + 10u);
  EXPECT_EQ(ddf->GetDDFVersion(), 3u);
  delete ddf;

  // Refused: no key set, an unknown type code, a packet cut short.
  PacketBuilder no_keys(0);
  no_keys.out.U8(0);
  PacketBuilder bad_type(1);
  bad_type.Text("X");
  bad_type.out.U8(9);
  bad_type.out.U8(1);
  bad_type.out.U8(1);
  bad_type.out.U8(1);
  const Bytes cut(bytes.begin(), bytes.end() - 1);
  for (const Bytes& refused : {no_keys.bytes(), bad_type.bytes(), cut}) {
    DDFFmt* none = nullptr;
    EXPECT_FALSE(fmt.UnStrSetQueryClass(refused.data(), refused.size(), &none, false));
    EXPECT_EQ(none, nullptr);
  }
}

// A definition packet of one text column C of the given width, keyed by it.
Bytes OneColumn(std::string_view class_id, uint16_t width) {
  PacketBuilder packet(1, class_id);
  packet.Text("C");
  packet.out.U8(1);
  packet.out.U16(width);
  packet.out.U8(1);
  packet.out.U8(1);
  packet.out.U8(1);
  return packet.bytes();
}

// Texts longer than a definition stream gives back are cut as its reading cuts them, so that
// the definition holds what the file will give when it is loaded again.
TEST(DefinitionPacket, LongTextsStandAsTheFileWillGiveThem) {
  TestDir dir;
  FMT fmt(Wide(dir / "Q.DDF").c_str(), false, nullptr);
  const std::string long_id(230, 'K'), long_column(240, 'C');
  PacketBuilder packet(1, long_id);
  packet.Text(long_column);
  packet.out.U8(1);
  packet.out.U16(4);
  packet.out.U8(1);
  packet.out.U8(1);
  packet.out.U8(1);
  const Bytes bytes = packet.bytes();
  DDFFmt* ddf = nullptr;
  ASSERT_TRUE(fmt.UnStrSetQueryClass(bytes.data(), bytes.size(), &ddf, false));
  EXPECT_EQ(std::u16string(ddf->GetRecID()), Wide(long_id.substr(0, 200)));
  EXPECT_EQ(std::u16string(ddf->GetDDFField(1)->ColID), Wide(long_column.substr(0, 200)));
  delete ddf;
}

TEST(DDFFileEdits, PacketsInsertReplaceAndRemove) {
  TestDir dir;
  const std::string path = dir / "P.DDF";
  FMT fmt(Wide(path).c_str(), false, nullptr);
  const Bytes k = OneColumn("K", 4);
  ASSERT_TRUE(fmt.InsertDDFFmt_File(k.data(), k.size(), false, true));
  EXPECT_FALSE(fmt.InsertDDFFmt_File(k.data(), k.size(), false, true));  // held already
  const Bytes j = OneColumn("J", 2);
  ASSERT_TRUE(fmt.InsertDDFFmt_File(j.data(), j.size(), false, false));
  EXPECT_EQ(fmt.GetCount(), 2u);

  // Replaced by a packet: the file holds the new width once the flush is done.
  const Bytes wider = OneColumn("K", 9);
  DDFFmt* replaced = fmt.ModifyDDFFmt_File(u"K", wider.data(), wider.size(), false, true);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(replaced->GetDDFField(1)->ActLen, 9u);
  {
    FMT loaded(Wide(path).c_str(), false, nullptr);
    ASSERT_NE(loaded.Search_DDF(u"K"), nullptr);
    EXPECT_EQ(loaded.Search_DDF(u"K")->GetDDFField(1)->ActLen, 9u);
    EXPECT_NE(loaded.Search_DDF(u"J"), nullptr);
  }
  // A packet carrying a class ID that another definition holds replaces nothing.
  EXPECT_EQ(fmt.ModifyDDFFmt_File(u"K", j.data(), j.size(), false, true), nullptr);
  EXPECT_EQ(fmt.Search_DDF(u"K"), replaced);
  EXPECT_EQ(fmt.ModifyDDFFmt_File(u"NONE", wider.data(), wider.size(), false, true), nullptr);

  // Removed without a flush, the definition is the caller's and the count follows the tree.
  DDFFmt* j_held = fmt.Search_DDF(u"J");
  ASSERT_TRUE(fmt.DeleteDDFFmt_File(u"J", false, false, true));
  EXPECT_EQ(fmt.Search_DDF(u"J"), nullptr);
  delete j_held;
  uint8_t all[64];
  EXPECT_EQ(fmt.PackAllDDFClsID(false, all, sizeof all), 4u + 1 + 1 + 1 + 1);
  EXPECT_EQ(all[0], 1);
}

TEST(DDFFileEdits, CopyDataInBothForms) {
  char16_t text[4];
  const uint8_t wide[] = {'A', 0, 0x5E, 0x5E};
  ASSERT_TRUE(FMT::CopyData(wide, sizeof wide, text, 4, true));
  EXPECT_EQ(std::u16string(text), u"A\u5e5e");
  const uint8_t narrow[] = {'O', 'K', 0xB1, 0x62};  // O, K and one two-byte character
  ASSERT_TRUE(FMT::CopyData(narrow, sizeof narrow, text, 4, false));
  EXPECT_EQ(std::u16string(text).size(), 3u);
  EXPECT_FALSE(FMT::CopyData(narrow, sizeof narrow, text, 3, false));  // no room for the end
  EXPECT_FALSE(FMT::CopyData(wide, sizeof wide, text, 2, true));
}

Bytes Stream(const DDFFmt& ddf) {
  Bytes bytes(ddf.CalculateDDFStrBufLen(false));
  ddf.PackDDFFileFormat(bytes.data());
  return bytes;
}

TEST(DDFFileEdits, StreamsInsertReplaceAndRemove) {
  TestDir dir;
  const std::string path = dir / "E.DDF";
  FMT fmt(Wide(path).c_str(), false, nullptr);
  DDFFmt source;
  source.SetRecID(u"K");
  source.SetTabID(u"T");
  source.SetRemark(u"R");
  const uint32_t field = source.CreateField();
  source.SetFieldColID(field, u"C");
  source.SetFieldAttribute(field, kModeText, 4, 4, 4, 0);
  const uint8_t description[] = {'D', 0, 7};
  source.SetDataDesp(field, description, sizeof description);
  const uint32_t key = source.CreateKeySet();
  source.SetKeyColNum(key, 1);
  source.SetKeyInfo(key, 1, 1, 1, 4);
  source.SortKeyInfoArray();
  const Bytes stream = Stream(source);

  // Build, description and remark come back as reserved items; a field description stays
  // the field's, since as a reserved item it would be lost when the file is read again.
  DDFFmt* made = fmt.MakeDDFContent(stream.data(), stream.size());
  ASSERT_NE(made, nullptr);
  std::vector<uint32_t> tags;
  for (const RESERVFIELD* item = made->GetReservList(); item; item = item->pNext) {
    tags.push_back(item->DataID);
  }
  EXPECT_EQ(tags, (std::vector<uint32_t>{4, 5, 6}));
  ASSERT_EQ(made->GetTotalFieldNum(), 1u);
  EXPECT_EQ(Bytes(made->GetDDFField(1)->pDesp, made->GetDDFField(1)->pDesp + 3),
            Bytes(description, description + 3));
  delete made;
  EXPECT_EQ(fmt.MakeDDFContent(stream.data(), 30), nullptr);  // cut inside an item

  ASSERT_TRUE(fmt.InsertDDFFmt_FileEx(stream.data(), stream.size(), false, true));
  EXPECT_FALSE(fmt.InsertDDFFmt_FileEx(stream.data(), stream.size(), false, true));
  {
    // Written and read again, the definition has its remark and field description back.
    FMT loaded(Wide(path).c_str(), false, nullptr);
    const DDFFmt* back = loaded.Search_DDF(u"K");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::u16string(back->GetRemark()), u"R");
    ASSERT_EQ(back->GetTotalFieldNum(), 1u);
    ASSERT_EQ(back->GetDDFField(1)->ulDespLen, 3u);
    EXPECT_EQ(back->GetDDFField(1)->pDesp[2], 7);
  }
  source.SetTabID(u"NEW");
  const Bytes changed = Stream(source);
  DDFFmt* replaced = fmt.ModifyDDFFmt_FileEx(u"K", changed.data(), changed.size(), false, true);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(fmt.Search_DDF(u"K"), replaced);
  EXPECT_EQ(fmt.ModifyDDFFmt_FileEx(u"NONE", changed.data(), changed.size(), false, true), nullptr);
  {
    FMT loaded(Wide(path).c_str(), false, nullptr);
    EXPECT_EQ(std::u16string(loaded.Search_DDF(u"K")->GetTabID()), u"NEW");
  }
  EXPECT_FALSE(fmt.DeleteDDFFmt_File(u"NONE", false, true, false));
  // Held in another client's transaction, the definition is not removed from under it.
  DDFFmt* held = fmt.Search_DDF(u"K");
  const uint32_t right = held->GetAccessRight(2, 2, 1, true);
  ASSERT_EQ(right, 2u);
  EXPECT_FALSE(fmt.DeleteDDFFmt_File(u"K", false, true, false));
  ASSERT_EQ(fmt.Search_DDF(u"K"), held);
  EXPECT_EQ(fmt.GetCount(), 1u);
  EXPECT_TRUE(held->TranUnlock(2, 2));
  held->FreeAccessRight(right);
  EXPECT_TRUE(fmt.DeleteDDFFmt_File(u"K", false, true, false));
  EXPECT_EQ(fmt.Search_DDF(u"K"), nullptr);
  FMT loaded(Wide(path).c_str(), false, nullptr);
  EXPECT_EQ(loaded.Search_DDF(u"K"), nullptr);
  EXPECT_TRUE(loaded.LoadComplete());
}

TEST(DDFFileEdits, AppendsOneStreamInPlace) {
  TestDir dir;
  const std::string path = dir / "A.DDF";
  {
    FMT fmt(Wide(path).c_str(), false, nullptr);  // an empty file of 108 bytes
    DDFFmt small;
    small.SetRecID(u"Z");
    small.SetTabID(u"T");
    const Bytes stream = Stream(small);
    ASSERT_EQ(stream.size(), 54u);
    ASSERT_TRUE(fmt.WriteOneDDFtoFile(u"Z", stream.data(), stream.size()));
    const Bytes end_sign = {13, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(fmt.WriteOneDDFtoFile(u"Z", end_sign.data(), end_sign.size()));
    EXPECT_FALSE(fmt.WriteOneDDFtoFile(u"Z", stream.data(), 53));
    EXPECT_EQ(fmt.Search_DDF(u"Z"), nullptr);  // the tree is not touched
  }
  std::vector<std::byte> image;
  ASSERT_EQ(platform::os::ReadWholeFile(path, &image), 0);
  ASSERT_EQ(image.size(), 54u + 8 + (4 + 1 + 8) + 100);
  EXPECT_EQ(platform::os::LoadU32(image.data() + image.size() - 100), 62u);
  EXPECT_EQ(platform::os::LoadU32(image.data() + 54), 13u);
  const uint8_t entry[] = {1, 0, 0, 0, 'Z', 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(image.data() + 62, entry, sizeof entry), 0);
  FMT loaded(Wide(path).c_str(), false, nullptr);
  EXPECT_TRUE(loaded.LoadComplete());
  EXPECT_NE(loaded.Search_DDF(u"Z"), nullptr);

  // A definition that the file's readers would not find is refused, the file left as it was:
  // one whose class ID the file holds already (readers keep the first), and one that would
  // go after an end sign that the trailer does not point at (readers stop at the first).
  DDFFmt again;
  again.SetRecID(u"Z");
  again.SetTabID(u"OTHER");
  const Bytes twin = Stream(again);
  EXPECT_FALSE(loaded.WriteOneDDFtoFile(u"Z", twin.data(), twin.size()));
  std::vector<std::byte> after;
  ASSERT_EQ(platform::os::ReadWholeFile(path, &after), 0);
  EXPECT_EQ(after, image);
  ByteWriter early;
  for (int i = 0; i < 2; ++i) {
    early.U32(13);
    early.U32(0);
  }
  early.U32(16);
  early.Text(std::string(96, ' '));
  const std::string early_path = dir / "EARLY.DDF";
  ASSERT_EQ(platform::os::ReplaceFile(early_path, early.Take()), 0);
  FMT foreign(Wide(early_path).c_str(), false, nullptr);
  const Bytes stream = Stream(again);
  EXPECT_FALSE(foreign.WriteOneDDFtoFile(u"Z", stream.data(), stream.size()));
  EXPECT_EQ(FMT(Wide(early_path).c_str(), false, nullptr).Search_DDF(u"Z"), nullptr);
}

// Items before a stream's class ID would belong, in the file, to the definition before it: such
// a stream is refused and the definitions in the file stay as they are.
TEST(DDFFileEdits, AnAppendChangesNoDefinitionBeforeIt) {
  TestDir dir;
  const std::string path = dir / "A.DDF";
  FMT fmt(Wide(path).c_str(), false, nullptr);
  ASSERT_TRUE(fmt.Insert_DDFFmt_to_File(Def(u"A", u"T"), true));
  DDFFmt z;
  z.SetRecID(u"Z");
  z.SetTabID(u"T");
  Bytes stream = {5, 0, 0, 0, 3, 0, 0, 0, 'N', 'E', 'W'};  // a description
  const Bytes own = Stream(z);
  stream.insert(stream.end(), own.begin(), own.end());
  EXPECT_FALSE(fmt.WriteOneDDFtoFile(u"Z", stream.data(), stream.size()));
  FMT loaded(Wide(path).c_str(), false, nullptr);
  ASSERT_NE(loaded.Search_DDF(u"A"), nullptr);
  EXPECT_EQ(std::u16string(loaded.Search_DDF(u"A")->GetDescription()), u"");
  EXPECT_EQ(loaded.Search_DDF(u"Z"), nullptr);
}

// Two managers of one file append at once, the second coming in at each file operation of the
// first in turn: neither definition is lost, whichever reads the file first.
TEST(DDFFileEdits, TwoAppendsAtOnceKeepBothDefinitions) {
  TestDir dir;
  const std::string path = dir / "A.DDF";
  FMT first(Wide(path).c_str(), false, nullptr);
  FMT second(Wide(path).c_str(), false, nullptr);
  std::vector<std::byte> empty;
  ASSERT_EQ(platform::os::ReadWholeFile(path, &empty), 0);
  DDFFmt a, b;
  a.SetRecID(u"A");
  b.SetRecID(u"B");
  const Bytes stream_a = Stream(a), stream_b = Stream(b);
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("the second comes in at call " + std::to_string(n));
    ASSERT_EQ(platform::os::ReplaceFile(path, empty), 0);
    std::future<bool> other;
    platform::os::faults::RunAtCall(n, [&] {
      other = std::async(std::launch::async, [&] {
        return second.WriteOneDDFtoFile(u"B", stream_b.data(), stream_b.size());
      });
      // Done at once, unless it waits for the first to finish.
      other.wait_for(std::chrono::milliseconds(100));
    });
    const bool written = first.WriteOneDDFtoFile(u"A", stream_a.data(), stream_a.size());
    const bool came_in = other.valid();
    platform::os::faults::Disarm();
    EXPECT_TRUE(written);
    EXPECT_TRUE(!came_in || other.get());
    FMT loaded(Wide(path).c_str(), false, nullptr);
    EXPECT_TRUE(loaded.LoadComplete());
    EXPECT_NE(loaded.Search_DDF(u"A"), nullptr);
    EXPECT_TRUE(!came_in || loaded.Search_DDF(u"B") != nullptr);
    if (!came_in || HasFailure()) break;
  }
}

TEST(DDFFileEdits, AFailedAppendReportsFalseAndKeepsTheOldFile) {
  TestDir dir;
  const std::string path = dir / "A.DDF";
  FMT fmt(Wide(path).c_str(), false, nullptr);
  std::vector<std::byte> empty;
  ASSERT_EQ(platform::os::ReadWholeFile(path, &empty), 0);
  DDFFmt small;
  small.SetRecID(u"Z");
  small.SetTabID(u"T");
  const Bytes stream = Stream(small);
  // Each file operation of the append fails in turn: the file is the old one and the result
  // false, or the append happened in whole.
  for (uint64_t call = 1;; ++call) {
    platform::os::faults::FailNthCall(call);
    const bool written = fmt.WriteOneDDFtoFile(u"Z", stream.data(), stream.size());
    const uint64_t calls = platform::os::faults::CallCount();
    platform::os::faults::Disarm();
    std::vector<std::byte> image;
    ASSERT_EQ(platform::os::ReadWholeFile(path, &image), 0);
    if (written) {
      EXPECT_EQ(image.size(), empty.size() + stream.size() + 13) << call;
      if (call > calls) break;
      platform::os::ReplaceFile(path, empty);
      continue;
    }
    EXPECT_EQ(image, empty) << call;
    ASSERT_LT(call, 50u);
  }
  std::vector<std::string> entries;
  ASSERT_EQ(platform::os::ListDirectory(dir.path(), &entries), 0);
  EXPECT_EQ(entries, std::vector<std::string>{"A.DDF"});
}

}  // namespace
}  // namespace merovane
