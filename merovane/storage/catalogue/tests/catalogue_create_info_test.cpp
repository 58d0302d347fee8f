// The engine field and tag descriptions that the catalogue builds from a definition.
#include "catalogue_fixture.h"
#include "platform/xbase/context_setup.h"
#include "storage/definition/tests/ddf_builder.h"

namespace merovane {
namespace {

using namespace testing;
using platform::xbase::FIELD4INFO;
using platform::xbase::TAG4INFO;

// Checks the FIELD4INFO and TAG4INFO arrays that the catalogue derives from a definition. The
// field array comes first, because CreateTag4Info takes it along with the definition, and d4create
// then takes both to make a real table. Each array ends in an entry with a null name and goes back
// through its Destroy call with the number of entries before that one. The later tests cover
// definitions that are refused with a null pointer, and catalogues that have no table open.
TEST_F(CatalogueTest, DescriptionsOfADefinitionMakeItsTable) {
  auto ddf = MakeDDF({{u"ACCT", 12, 10, 10, 10, 0},
                      {u"net amount", 18, 11, 9, 7, 2},
                      {u"DAY", 16, 12, 12, 8, 4},
                      {u"PER", 15, 6, 6, 6, 0},
                      {u"BLOB", 27, 7, 4, 7, 0}},
                     {{1}, {3, 2}});
  FIELD4INFO* fields = db().CreateField4Info(ddf.get());
  ASSERT_NE(fields, nullptr);
  // Text widths double: ACCT's 10 and PER's 6 become 20 and 12, and BLOB's 4 becomes 8. The number
  // keeps its 11 with 2 decimals and the date its 12.
  const struct {
    const char* name;
    int16_t type;
    uint16_t len, dec;
  } expected[] = {{"ACCT", 'Z', 20, 0},
                  {"net amount", 'N', 11, 2},
                  {"DAY", 'C', 12, 0},
                  {"PER", 'Z', 12, 0},
                  {"BLOB", 'Z', 8, 0}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_STREQ(fields[i].name, expected[i].name);
    EXPECT_EQ(fields[i].type, expected[i].type);
    EXPECT_EQ(fields[i].len, expected[i].len);
    EXPECT_EQ(fields[i].dec, expected[i].dec);
  }
  EXPECT_EQ(fields[5].name, nullptr);

  TAG4INFO* tags = db().CreateTag4Info(ddf.get(), fields);
  ASSERT_NE(tags, nullptr);
  EXPECT_STREQ(tags[0].name, "TAG      1");
  EXPECT_STREQ(tags[0].expression, "ACCT");
  EXPECT_STREQ(tags[1].name, "TAG      2");
  // The key {3, 2} sets the order, so DAY comes before the lower-numbered column. STRZERO turns
  // the number into text of fixed width, here 11 with 2 decimals, that can be joined to DAY.
  EXPECT_STREQ(tags[1].expression, "DAY+STRZERO([net amount],11,2)");
  EXPECT_EQ(tags[0].filter, nullptr);
  EXPECT_EQ(tags[0].unique, platform::xbase::e4unique);
  EXPECT_EQ(tags[2].name, nullptr);

  // The engine takes them as they are.
  platform::xbase::CODE4* code = platform::xbase::InitTBCode4(false, true, 0);
  platform::xbase::DATA4* data =
      platform::xbase::d4create(code, (dir_ / "made").c_str(), fields, tags);
  EXPECT_NE(data, nullptr);
  platform::xbase::UnInitCode4(code);
  db().DestroyTag4Info(tags, 2);
  db().DestroyField4Info(fields, 5);
}

TEST_F(CatalogueTest, DescriptionsRefuseWhatNoTableCanHold) {
  const std::u16string name(256, u'n');
  auto long_name = MakeDDF({{name.c_str(), 12, 1, 1, 1, 0}}, {});
  EXPECT_EQ(db().CreateField4Info(long_name.get()), nullptr);
  // One column of a mode that has no engine type refuses the whole definition, though A alone
  // would pass.
  auto no_kind = MakeDDF({{u"A", 12, 1, 1, 1, 0}, {u"B", 20, 1, 1, 1, 0}}, {});
  EXPECT_EQ(db().CreateField4Info(no_kind.get()), nullptr);
  // The width passes as a field and fails only as a key, so the two calls have different limits.
  auto long_key = MakeDDF({{u"A", 12, 512, 512, 512, 0}}, {{1}});
  FIELD4INFO* fields = db().CreateField4Info(long_key.get());
  ASSERT_NE(fields, nullptr);
  EXPECT_EQ(db().CreateTag4Info(long_key.get(), fields), nullptr);
  TAG4INFO tag{};
  // A missing key set is no failure: the call succeeds and leaves the expression null.
  EXPECT_TRUE(db().GetTagExpression(nullptr, &tag, fields));
  EXPECT_EQ(tag.expression, nullptr);
  db().DestroyField4Info(fields, 1);
}

TEST(CatalogueWithoutDirectory, OpensNothing) {
  CodeBaseDB db(u"");
  for (const CatalogueTable table : kCatalogueTables) EXPECT_FALSE(db.HasTable(table));
  EXPECT_EQ(db.GetDDFFmt(u"YELT", false, false), nullptr);
  EXPECT_EQ(db.SetSysDatabase(kRegisterAdd, u"db"), kDbFail);
  EXPECT_EQ(db.GetFirstClassID(), nullptr);
  EXPECT_EQ(db.UnlockClassID(), kDbFail);
  CodeBaseDB none(nullptr);
  EXPECT_FALSE(none.HasTable(CatalogueTable::kYelt));
}

}  // namespace
}  // namespace merovane
