#include "storage/definition/ddf_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/os/bytes.h"
#include "storage/definition/ddf_content.h"

namespace merovane {
namespace {

using Bytes = std::vector<std::byte>;

// Collects the definitions a read makes, and owns them.
class Collect : public DDFStreamSink {
 public:
  bool OnDefinition(DDFFmt* ddf) override {
    definitions.emplace_back(ddf);
    return true;
  }
  void OnFinished(DDFFmt*) override { ++finished; }
  std::vector<std::unique_ptr<DDFFmt>> definitions;
  int finished = 0;
};

class StreamBuilder {
 public:
  StreamBuilder& Item(uint32_t tag, std::string_view value) {
    writer_.U32(tag);
    writer_.U32(static_cast<uint32_t>(value.size()));
    writer_.Text(value);
    return *this;
  }
  StreamBuilder& Words(uint32_t tag, uint32_t length, std::initializer_list<uint32_t> words) {
    writer_.U32(tag);
    writer_.U32(length);
    for (const uint32_t word : words) writer_.U32(word);
    return *this;
  }
  Bytes bytes() const { return writer_.bytes(); }

 private:
  platform::os::ByteWriter writer_;
};

Bytes Pack(const DDFFmt& ddf) {
  Bytes bytes(ddf.CalculateDDFStrBufLen(false));
  EXPECT_EQ(ddf.PackDDFFileFormat(reinterpret_cast<uint8_t*>(bytes.data())), bytes.size());
  return bytes;
}

TEST(DDFStream, TheSmallestDefinitionIsFiftyFourBytes) {
  DDFFmt ddf;
  ddf.SetRecID(u"A");
  ddf.SetTabID(u"T");
  const Bytes expected = StreamBuilder()
                             .Item(1, "A")
                             .Item(2, "T")
                             .Words(3, 4, {1})
                             .Item(4, "")
                             .Item(5, "")
                             .Item(6, "")
                             .bytes();
  EXPECT_EQ(Pack(ddf), expected);
  EXPECT_EQ(ddf.CalculateDDFStrBufLen(true), 62u);
  EXPECT_EQ(ddf.PackDDFFileFormat(nullptr), 0u);
}

TEST(DDFStream, WritesFieldsKeysAndReservedItemsAndReadsThemBack) {
  QzMem pool(4096, u"Test");
  DDFFmt ddf(&pool);
  ddf.SetRecID(u"帳本");
  ddf.SetTabID(u"LEDGER");
  ddf.SetVersion(3);
  ddf.SetRemark(u"備註");
  const uint8_t reserved[] = {9, 8, 7, 6, 5};
  ddf.AddReservBuf(99, reserved, sizeof reserved);
  const struct {
    const char16_t* name;
    uint32_t mode, act, stor, txt, back;
  } fields[] = {
      {u"ACCT", kModeText, 12, 12, 12, 0},
      {u"AMOUNT", kModeNumeric, 11, 11, 8, 2},
      {u"POSTED", kModeDate, 8, 8, 8, 0},
  };
  for (const auto& f : fields) {
    const uint32_t number = ddf.CreateField();
    ddf.SetFieldColID(number, f.name);
    ddf.SetFieldAttribute(number, f.mode, f.act, f.stor, f.txt, f.back);
  }
  const uint8_t description[] = {0xAA, 0x00, 0xBB};
  ddf.SetDataDesp(2, description, sizeof description);
  const uint32_t key = ddf.CreateKeySet();
  ddf.SetKeyColNum(key, 2);
  ddf.SetKeyInfo(key, 1, 3, 1, 1);
  ddf.SetKeyInfo(key, 2, 1, 1, 1);
  const Bytes stream = Pack(ddf);

  // The key entries item counts entries: three words each.
  platform::os::ByteReader tail(stream);
  tail.Seek(stream.size() - (8 + 24));
  EXPECT_EQ(tail.U32(), 12u);
  EXPECT_EQ(tail.U32(), 2u);
  EXPECT_EQ(tail.U32(), 3u);   // field 3 ...
  EXPECT_EQ(tail.U32(), 24u);  // ... at storage start 24 ...
  EXPECT_EQ(tail.U32(), 8u);   // ... of 8 places

  Bytes image = stream;
  image.resize(image.size() + 8);
  WriteEndSign(reinterpret_cast<uint8_t*>(image.data() + stream.size()));
  Collect sink;
  size_t end = 0;
  ASSERT_EQ(ReadDDFStream(image, &pool, &sink, &end), DDFStreamResult::kEndSign);
  EXPECT_EQ(end, image.size());
  ASSERT_EQ(sink.definitions.size(), 1u);
  EXPECT_EQ(sink.finished, 1);
  const DDFFmt& back = *sink.definitions[0];
  EXPECT_EQ(std::u16string(back.GetRecID()), u"帳本");
  EXPECT_EQ(std::u16string(back.GetRemark()), u"備註");
  EXPECT_EQ(std::u16string(back.GetBuild()), u"");
  EXPECT_EQ(back.GetDDFVersion(), 3u);
  EXPECT_EQ(back.GetTotalFieldNum(), 3u);
  EXPECT_EQ(back.GetDDFField(2)->ulDespLen, 3u);
  EXPECT_EQ(back.GetDDFField(3)->StartPos, ddf.GetDDFField(3)->StartPos);
  EXPECT_EQ(back.GetDDFKeySet(1)->ulKeyLen, 20u);
  EXPECT_EQ(back.GetDDFKeySet(1)->pSortKeyInfo[0].ulFieldNo, 1u);
  EXPECT_EQ(back.GetReservList()->DataID, 99u);
  EXPECT_EQ(Pack(back), stream);  // print and reread gives the same bytes
}

TEST(DDFStream, ReadsByTheReaderRules) {
  const Bytes image = StreamBuilder()
                          .Item(2, "before any class ID")
                          .Item(1, "C")
                          .Item(7, "first")
                          .Item(7, "second")  // replaces: field 1 has no column ID yet
                          .Item(9, "F1")
                          .Words(10, 12, {12, 5, 5})  // TxtLen and BackDec missing: 0
                          .Words(11, 4, {7})          // key number 7 is read as key set 1
                          .Words(12, 1, {1, 1, 1})
                          .bytes();
  QzMem pool(4096, u"Test");
  Collect sink;
  EXPECT_EQ(ReadDDFStream(image, &pool, &sink), DDFStreamResult::kNoEndSign);
  ASSERT_EQ(sink.definitions.size(), 1u);
  EXPECT_EQ(sink.finished, 0);
  const DDFFmt& ddf = *sink.definitions[0];
  EXPECT_EQ(ddf.GetTabID(), nullptr);
  ASSERT_EQ(ddf.GetTotalFieldNum(), 1u);
  const DDFFIELD* field = ddf.GetDDFField(1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(field->pDesp), field->ulDespLen), "second");
  EXPECT_EQ(field->StorLen, 5u);
  EXPECT_EQ(field->TxtLen, 0u);
  EXPECT_EQ(ddf.GetTotalKeyNum(), 1u);
  EXPECT_EQ(ddf.GetDDFKeySet(1)->ulKeyLen, 5u);
}

TEST(DDFStream, AnItemRunningPastTheImageIsDamage) {
  Bytes image = StreamBuilder().Item(1, "C").Item(2, "TABLE").bytes();
  image.resize(image.size() - 2);
  QzMem pool(4096, u"Test");
  Collect sink;
  size_t end = 0;
  EXPECT_EQ(ReadDDFStream(image, &pool, &sink, &end), DDFStreamResult::kDamaged);
  EXPECT_EQ(end, 9u);  // just past the class ID item
  EXPECT_EQ(sink.definitions[0]->GetTabID(), nullptr);
  // A key entries count whose entries would run past the end is refused before it is applied.
  const Bytes huge =
      StreamBuilder().Item(1, "C").Words(11, 4, {1}).Words(12, 0x40000000, {}).bytes();
  Collect other;
  EXPECT_EQ(ReadDDFStream(huge, &pool, &other), DDFStreamResult::kDamaged);
  EXPECT_EQ(other.definitions[0]->GetDDFKeySet(1)->ulFieldNum, 0u);
}

// Reads one definition from a stream of items (an end sign added) and writes it again.
Bytes ReadAndPack(const Bytes& items, QzMem* pool) {
  Bytes image = items;
  image.resize(image.size() + 8);
  WriteEndSign(reinterpret_cast<uint8_t*>(image.data() + items.size()));
  Collect sink;
  EXPECT_EQ(ReadDDFStream(image, pool, &sink), DDFStreamResult::kEndSign);
  return sink.definitions.size() == 1 ? Pack(*sink.definitions[0]) : Bytes();
}

TEST(DDFStream, KeyEntriesOfMissingOrEmptyFieldsSurviveTheFirstWriting) {
  const auto header = [] {
    return StreamBuilder().Item(1, "C").Item(2, "T").Words(3, 4, {1}).Item(4, "").Item(5, "");
  };
  const struct {
    const char* what;
    Bytes items;
  } cases[] = {
      {"an entry naming no field keeps its start and length",
       header().Item(6, "").Words(11, 4, {1}).Words(12, 1, {9, 4, 6}).bytes()},
      {"an entry over a field of no length keeps its field",
       header()
           .Item(6, "")
           .Item(7, "")
           .Item(9, "F")
           .Words(10, 20, {kModeText, 0, 0, 0, 0})
           .Words(11, 4, {1})
           .Words(12, 2, {1, 1, 0, 5, 2, 3})
           .bytes()},
  };
  QzMem pool(4096, u"Test");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes once = ReadAndPack(c.items, &pool);
    EXPECT_EQ(once, c.items);  // the first writing gives the bytes read
    EXPECT_EQ(ReadAndPack(once, &pool), once);
  }
}

// Attributes given again to the last field replace the first ones and keep its place, so the
// fields after it stand where a reading of the written stream puts them; an earlier field
// keeps its first attributes.
TEST(DDFStream, AttributesGivenTwiceKeepOnePlace) {
  const Bytes stream = StreamBuilder()
                           .Item(1, "C")
                           .Item(7, "")
                           .Item(9, "FIRST")
                           .Words(10, 20, {kModeDate, 19, 14, 8, 6})
                           .Item(9, "RENAMED")
                           .Words(10, 20, {kModePeriod, 7, 6, 6, 0})
                           .Item(7, "")
                           .Item(9, "NEXT")
                           .Words(10, 20, {kModeText, 4, 4, 4, 0})
                           .Words(11, 4, {1})
                           .Words(12, 1, {2, 1, 1})
                           .bytes();
  QzMem pool(4096, u"Test");
  Collect first;
  ASSERT_EQ(ReadDDFStream(stream, &pool, &first), DDFStreamResult::kNoEndSign);
  DDFFmt& ddf = *first.definitions[0];
  EXPECT_EQ(ddf.GetDDFField(1)->ModeType, kModePeriod);
  EXPECT_EQ(ddf.GetDDFField(2)->ulStorStart, 7u);
  EXPECT_EQ(ddf.GetRecSize(), 6u + 4u);
  EXPECT_EQ(ddf.GetHeaderFieldInfoLen(), 2 * 7 + 1 + 1 + 2 * 4 + 1 + 3);
  EXPECT_FALSE(ddf.SetFieldAttribute(1, kModeText, 9, 9, 9, 0));  // NEXT stands after it
  const Bytes written = Pack(ddf);
  Collect second;
  ASSERT_EQ(ReadDDFStream(written, &pool, &second), DDFStreamResult::kNoEndSign);
  EXPECT_EQ(Pack(*second.definitions[0]), written);
  EXPECT_EQ(second.definitions[0]->GetDDFKeySet(1)->pKeyInfo[0].ulStorStart, 7u);
}

// Key entries take the fields as the definition ends: attributes given again to the field a key
// set names, or the field coming after the key set, change what the entry writes.
TEST(DDFStream, KeyEntriesTakeTheirFieldsAsTheDefinitionEnds) {
  const auto field = [](StreamBuilder b, const char* name, uint32_t length) {
    return b.Item(7, "").Item(9, name).Words(10, 20, {kModeText, length, length, length, 0});
  };
  const struct {
    const char* what;
    Bytes items;
    uint32_t start, length;  // of the key entry, once read
  } cases[] = {
      {"attributes given again after the key set",
       field(field(StreamBuilder().Item(1, "C"), "A", 4), "B", 12)
           .Words(11, 4, {1})
           .Words(12, 1, {2, 1, 1})
           .Words(10, 20, {kModeText, 12, 9996, 12, 0})
           .Item(7, "")
           .Item(9, "C")
           .Words(10, 20, {kModeText, 3, 3, 3, 0})
           .bytes(),
       5, 9996},
      {"the field after the key set",
       field(StreamBuilder().Item(1, "C").Words(11, 4, {1}).Words(12, 1, {2, 7, 7}), "A", 4)
           .Item(7, "")
           .Item(9, "B")
           .Words(10, 20, {kModeText, 6, 6, 6, 0})
           .bytes(),
       5, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes image = c.items;
    image.resize(image.size() + 8);
    WriteEndSign(reinterpret_cast<uint8_t*>(image.data() + c.items.size()));
    QzMem pool(4096, u"Test");
    Collect sink;
    ASSERT_EQ(ReadDDFStream(image, &pool, &sink), DDFStreamResult::kEndSign);
    const DDFKEYSETINFO& entry = sink.definitions[0]->GetDDFKeySet(1)->pKeyInfo[0];
    EXPECT_EQ(entry.ulStorStart, c.start);
    EXPECT_EQ(entry.StorLen, c.length);
    const Bytes once = Pack(*sink.definitions[0]);
    EXPECT_EQ(ReadAndPack(once, &pool), once);
    // The reader of a single definition, in both its forms, takes them alike.
    for (const ContentOthers others : {ContentOthers::kKeepAsReserved, ContentOthers::kPassOver}) {
      DDFFmt single(&pool);
      ASSERT_EQ(ReadDDFContent(image, &single, others), ContentEnd::kEndSign);
      const DDFKEYSETINFO& read = single.GetDDFKeySet(1)->pKeyInfo[0];
      EXPECT_EQ(read.ulStorStart, c.start);
      EXPECT_EQ(read.StorLen, c.length);
      EXPECT_EQ(single.GetDDFKeySet(1)->ulKeyLen, c.length);
    }
  }
}

// A field that the stream leaves without a column ID or attributes is given an empty name and
// zero attributes when the reader leaves it, as a reading of the written stream would.
TEST(DDFStream, UnfinishedFieldsStandAsTheyWillWhenReadAgain) {
  const Bytes streams[] = {
      StreamBuilder().Item(1, "C").Item(7, "").Words(11, 4, {1}).Words(12, 1, {1, 1, 12}).bytes(),
      StreamBuilder().Item(1, "C").Item(7, "").Item(9, "A").Item(7, "").Item(9, "B").bytes(),
      StreamBuilder().Item(1, "C").Item(7, "x").Item(1, "D").Item(7, "").bytes(),
  };
  for (Bytes stream : streams) {
    stream.resize(stream.size() + 8);
    WriteEndSign(reinterpret_cast<uint8_t*>(stream.data() + stream.size() - 8));
    QzMem pool(4096, u"Test");
    Collect first;
    ASSERT_EQ(ReadDDFStream(stream, &pool, &first), DDFStreamResult::kEndSign);
    for (const auto& ddf : first.definitions) {
      ASSERT_GE(ddf->GetTotalFieldNum(), 1u);
      EXPECT_NE(ddf->GetDDFField(1)->ColID, nullptr);
      EXPECT_EQ(ddf->GetDDFField(1)->StartPos, 1u);
      const Bytes written = Pack(*ddf);
      Collect second;
      ASSERT_EQ(ReadDDFStream(written, &pool, &second), DDFStreamResult::kNoEndSign);
      EXPECT_EQ(Pack(*second.definitions[0]), written);
    }
  }
  // The reader of a single definition opens a field at its column ID; one left without
  // attributes stands as a reading of its written stream puts it, and so does a key entry
  // over it.
  const Bytes singles[] = {
      StreamBuilder().Item(1, "C").Item(9, "A").Words(11, 4, {1}).Words(12, 1, {1, 3, 3}).bytes(),
      StreamBuilder()
          .Item(1, "C")
          .Item(9, "A")
          .Item(9, "B")
          .Words(10, 20, {kModeText, 4, 4, 4, 0})
          .Words(11, 4, {1})
          .Words(12, 2, {1, 1, 1, 2, 1, 4})
          .bytes(),
  };
  for (const ContentOthers others : {ContentOthers::kKeepAsReserved, ContentOthers::kPassOver}) {
    for (Bytes stream : singles) {
      stream.resize(stream.size() + 8);
      WriteEndSign(reinterpret_cast<uint8_t*>(stream.data() + stream.size() - 8));
      QzMem pool(4096, u"Test");
      DDFFmt first(&pool);
      ASSERT_EQ(ReadDDFContent(stream, &first, others), ContentEnd::kEndSign);
      EXPECT_EQ(first.GetDDFField(1)->StartPos, 1u);
      EXPECT_EQ(first.GetDDFKeySet(1)->pKeyInfo[0].ulStorStart, 1u);
      Bytes written = Pack(first);
      written.resize(written.size() + 8);
      WriteEndSign(reinterpret_cast<uint8_t*>(written.data() + written.size() - 8));
      DDFFmt second(&pool);
      ASSERT_EQ(ReadDDFContent(written, &second, others), ContentEnd::kEndSign);
      EXPECT_EQ(second.GetDDFKeySet(1)->pKeyInfo[0].ulStorStart, 1u);
      // Kept as reserved items, the header texts come back as more of them.
      written.resize(written.size() - 8);
      if (others == ContentOthers::kPassOver) {
        EXPECT_EQ(Pack(second), written);
      }
    }
  }
}

TEST(DDFStream, TextsGivenAgainDoNotGrowThePool) {
  QzMem pool(4096, u"Test");
  StreamBuilder once;
  once.Item(1, "C");
  StreamBuilder many;
  many.Item(1, "C");
  for (int i = 0; i < 200; ++i) {
    for (const uint32_t tag : {2u, 4u, 5u, 6u}) many.Item(tag, "a text of some length");
  }
  for (const uint32_t tag : {2u, 4u, 5u, 6u}) once.Item(tag, "a text of some length");
  const auto usage = [&pool](const Bytes& image) {
    Collect sink;
    const int32_t before = pool.QzMemUsage();
    ReadDDFStream(image, &pool, &sink);
    return pool.QzMemUsage() - before;
  };
  EXPECT_EQ(usage(many.bytes()), usage(once.bytes()));
}

TEST(DDFStream, TextsThatLoseCharactersAreFound) {
  DDFFmt ddf;
  ddf.SetRecID(u"OK");
  ddf.SetTabID(u"表");
  EXPECT_TRUE(ddf.TextsFitCodePage());
  const uint32_t field = ddf.CreateField();
  ddf.SetFieldColID(field, u"\u00E9t\u00E9");  // no code page 950 form
  EXPECT_FALSE(ddf.TextsFitCodePage());
}

}  // namespace
}  // namespace merovane
