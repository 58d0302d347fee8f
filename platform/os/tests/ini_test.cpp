#include "platform/os/ini.h"

#include <gtest/gtest.h>

#include <string>

#include "test_dir.h"

namespace platform::os {
namespace {

TEST(IniFile, FindsSectionsAndKeysIgnoringCaseAndKeepsValueBytes) {
  const IniFile ini(
      "; settings\r\n"
      "[Main]\r\n"
      "Pipe Name = \\\\.\\pipe\\yelt \r\n"
      "Big5=\xA4\xA4\xA4\xE5\r\n"
      "Quoted=\"  padded  \"\r\n"
      "no equals sign\r\n"
      "[main]\r\n"
      "Pipe Name=second section is never read\r\n"
      "[Internal SS IP]\r\n"
      "1=10.0.0.1\r\n");
  const struct {
    const char *section, *key;
    std::optional<std::string> value;
  } cases[] = {
      {"MAIN", "pipe name", "\\\\.\\pipe\\yelt"}, {"Main", "BIG5", "\xA4\xA4\xA4\xE5"},
      {"Main", "Quoted", "  padded  "},           {"Main", "no equals sign", std::nullopt},
      {"internal ss ip", "1", "10.0.0.1"},        {"Missing", "1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.Get(c.section, c.key), c.value) << c.key;
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Main", "Internal SS IP"}));
  EXPECT_EQ(ini.KeyNames("main"), (std::vector<std::string>{"Pipe Name", "Big5", "Quoted"}));
  using Entries = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(ini.Entries("MAIN"), (Entries{{"Pipe Name", "\\\\.\\pipe\\yelt"},
                                          {"Big5", "\xA4\xA4\xA4\xE5"},
                                          {"Quoted", "  padded  "}}));
}

// Names are code page 950 text: the second byte of a two-byte character is no letter, so two
// characters whose second bytes differ only as letters do are two names, not one.
TEST(IniFile, NamesOfTwoByteCharactersDifferWhereTheirSecondBytesDo) {
  IniFile ini;
  EXPECT_TRUE(ini.Set("\xA4\x41", "\xA4\x41", "one"));
  EXPECT_TRUE(ini.Set("\xA4\x41", "\xA4\x61", "two"));
  EXPECT_TRUE(ini.Set("\xA4\x61", "K\xA4\x41", "three"));
  EXPECT_EQ(ini.Get("\xA4\x41", "\xA4\x41"), "one");
  EXPECT_EQ(ini.Get("\xA4\x41", "\xA4\x61"), "two");
  EXPECT_EQ(ini.Get("\xA4\x61", "k\xA4\x41"), "three");  // a letter of its own folds
  EXPECT_EQ(ini.Get("\xA4\x61", "K\xA4\x61"), std::nullopt);
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"\xA4\x41", "\xA4\x61"}));
  EXPECT_EQ(ini.KeyNames("\xA4\x41"), (std::vector<std::string>{"\xA4\x41", "\xA4\x61"}));
}

// The second byte of a two-byte character may be ']' (0x5D, as in \xA4\x5D): it does not close
// a section's name, and such a name can be written.
TEST(IniFile, ASectionNameEndsAtABracketOfItsOwn) {
  IniFile ini("[\xA4\x5D]\nk=v\n[x\xA4\x5D y]\nk=w\n");
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"\xA4\x5D", "x\xA4\x5D y"}));
  EXPECT_EQ(ini.Get("\xA4\x5D", "k"), "v");
  EXPECT_EQ(ini.Get("\xA4", "k"), std::nullopt);
  EXPECT_EQ(ini.Get("x\xA4\x5D y", "k"), "w");
  EXPECT_TRUE(ini.Set("\xA4\x5D\xA4\x5D", "k", "z"));
  EXPECT_EQ(IniFile(ini.Text()).Get("\xA4\x5D\xA4\x5D", "k"), "z");
  EXPECT_FALSE(ini.Set("a]b", "k", "z"));  // a bracket of its own is still refused
}

TEST(IniFile, EditsInPlaceKeepingEverythingElse) {
  IniFile ini("; top\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  EXPECT_TRUE(ini.Set("a", "X", "one"));       // the file's spelling of the key stays
  EXPECT_TRUE(ini.Set("A", "z", " spaced "));  // added after the section's last key
  EXPECT_TRUE(ini.Set("C", "w", "\"quoted\""));
  EXPECT_EQ(ini.Text(),
            "; top\r\n[A]\r\nx=one\r\nz=\" spaced \"\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\n"
            "w=\"\"quoted\"\"\r\n");
  EXPECT_EQ(ini.Get("A", "z"), " spaced ");
  EXPECT_EQ(ini.Get("C", "w"), "\"quoted\"");
  ini.RemoveKey("a", "x");
  ini.RemoveSection("b");
  EXPECT_EQ(ini.Text(), "; top\r\n[A]\r\nz=\" spaced \"\r\n\r\n[C]\r\nw=\"\"quoted\"\"\r\n");

  // A last line without a line end keeps its carriage returns, however often it is written.
  const std::string ragged = "[A]\nx=1\nnote\r\r";
  EXPECT_EQ(IniFile(IniFile(ragged).Text()).Text(), ragged);

  // What would change the file's structure is refused.
  const struct {
    const char *section, *key, *value;
  } refused[] = {
      {"A", "k", "line\nbreak"},
      {"A", "k=v", "x"},
      {"A]", "k", "x"},
      {"", "k", "x"},
      {"A", "", "x"},
      {"A", "[k", "x"},
  };
  for (const auto& r : refused) EXPECT_FALSE(ini.Set(r.section, r.key, r.value)) << r.key;
}

TEST(PrivateProfile, ReadsWritesAndListsLikeTheWindowsCalls) {
  TestDir dir;
  const std::string path = dir / "yelt.cfg";
  char buffer[64];
  EXPECT_EQ(GetPrivateProfileString("Main", "Version", "none  ", buffer, sizeof buffer, path), 4u);
  EXPECT_STREQ(buffer, "none");

  EXPECT_TRUE(WritePrivateProfileString("Main", "Version", "V_1006", path));
  EXPECT_TRUE(WritePrivateProfileString("Main", "Total SS", "2", path));
  EXPECT_TRUE(WritePrivateProfileString("BS IP", "1", "10.1.1.1", path));
  EXPECT_EQ(GetPrivateProfileString("main", "version", "", buffer, sizeof buffer, path), 6u);
  EXPECT_STREQ(buffer, "V_1006");
  EXPECT_EQ(GetPrivateProfileString("Main", "Version", "", buffer, 4, path), 3u);
  EXPECT_STREQ(buffer, "V_1");

  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, path), 11u);
  EXPECT_EQ(std::string(buffer, 12), std::string("Main\0BS IP\0\0", 12));
  EXPECT_EQ(GetPrivateProfileString("Main", nullptr, "", buffer, sizeof buffer, path), 17u);
  EXPECT_EQ(std::string(buffer, 18), std::string("Version\0Total SS\0\0", 18));
  EXPECT_EQ(GetPrivateProfileString("Main", nullptr, "", buffer, 6, path), 4u);
  EXPECT_EQ(std::string(buffer, 6), std::string("Vers\0\0", 6));

  EXPECT_TRUE(WritePrivateProfileString("Main", "Total SS", nullptr, path));
  EXPECT_TRUE(WritePrivateProfileString("BS IP", nullptr, nullptr, path));
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", path));
  IniFile ini;
  ASSERT_EQ(IniFile::Load(path, &ini), kOk);
  EXPECT_EQ(ini.Text(), "[Main]\nVersion=V_1006\n");
}

// A text cut to fit the buffer ends before a two-byte character that the room left cannot hold
// whole, rather than with its first byte alone, which would read as another character.
TEST(PrivateProfile, ACutTextEndsBeforeATwoByteCharacterThatDoesNotFit) {
  TestDir dir;
  const std::string path = dir / "yelt.cfg";
  ASSERT_TRUE(WritePrivateProfileString("\xA4\xA4", "k", "a\xA4\xA4\xA4\xE5", path));
  char buffer[8];
  const struct {
    const char *section, *key, *fallback;
    size_t size, length;
    std::string text;
  } cases[] = {
      {"\xA4\xA4", "k", "", 3, 1, std::string("a\0", 2)},
      {"\xA4\xA4", "k", "", 4, 3, std::string("a\xA4\xA4\0", 4)},
      {"x", "y", "\xA4\xA4\xA4\xE5", 4, 2, std::string("\xA4\xA4\0", 3)},
      {nullptr, nullptr, "", 3, 0, std::string("\0\0", 2)},
      {"\xA4\xA4", nullptr, "", 3, 1, std::string("k\0\0", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.fallback, buffer, c.size, path), c.length)
        << c.size;
    EXPECT_EQ(std::string(buffer, c.text.size()), c.text) << c.size;
  }
}

}  // namespace
}  // namespace platform::os
