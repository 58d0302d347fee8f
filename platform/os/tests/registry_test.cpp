/*
 * Drives the registry reader against an ini file on disk. Before a test runs, the fixture writes
 * the file into its own folder and points KESTRION_REGISTRY at it, which is how FilePath,
 * ReadValue and KeyExists find it. A test may overwrite the file or redirect the variable before
 * its first lookup. The variable belongs to the whole process, so TearDown clears it.
 */
#include "platform/os/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "test_dir.h"

namespace platform::os::registry {
namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a lookup reads it.
    std::ofstream(dir_ / "registry.ini") << "[Software\\Kestrion\\DataTable]\n"
                                            "Log Path=/var/log/kestrion\n"
                                            "Level=dword:0000001A\n"
                                            "Key=hex:01,ff,7e\n"
                                            "Odd=dword:12\n"
                                            "@=default\n";
    setenv("KESTRION_REGISTRY", (dir_ / "registry.ini").c_str(), 1);
  }
  void TearDown() override { unsetenv("KESTRION_REGISTRY"); }
  TestDir dir_;
};

TEST_F(RegistryTest, ReadsTypedValuesUnderKeyPaths) {
  EXPECT_EQ(FilePath(), dir_ / "registry.ini");
  // Level's 0000001A is expected as four bytes, lowest first: 1A 00 00 00. Odd has two digits
  // instead of eight, so it comes back as the plain text "dword:12". The "@" entry answers to the
  // empty name.
  const struct {
    const char *key, *name;
    Lookup lookup;
    ValueType type;
    std::string data;
  } cases[] = {
      {"SOFTWARE/kestrion/datatable", "log path", Lookup::kFound, ValueType::kString,
       "/var/log/kestrion"},
      {"Software\\Kestrion\\DataTable\\", "Level", Lookup::kFound, ValueType::kDword,
       std::string("\x1A\0\0\0", 4)},
      {"Software\\Kestrion\\DataTable", "Key", Lookup::kFound, ValueType::kBinary, "\x01\xFF\x7E"},
      {"Software\\Kestrion\\DataTable", "Odd", Lookup::kFound, ValueType::kString, "dword:12"},
      {"Software\\Kestrion\\DataTable", "", Lookup::kFound, ValueType::kString, "default"},
      {"Software\\Kestrion\\DataTable", "Missing", Lookup::kNoValue, ValueType::kString, ""},
      {"Software\\Kestrion", "Log Path", Lookup::kNoValue, ValueType::kString, ""},
      {"Software\\Kestrel", "Log Path", Lookup::kNoKey, ValueType::kString, ""},
  };
  for (const auto& c : cases) {
    // Fresh for each case: the failed lookups expect kString and no data, which a value left from
    // the case before would upset.
    Value value;
    EXPECT_EQ(ReadValue(c.key, c.name, &value), c.lookup) << c.key << " " << c.name;
    EXPECT_EQ(value.type, c.type) << c.name;
    EXPECT_EQ(value.data, c.data) << c.name;
  }
  EXPECT_TRUE(KeyExists("software"));
  // No section has this name, but it is the parent of one. A match must end at a separator, so
  // "Kestrio" below is no key.
  EXPECT_TRUE(KeyExists("Software\\Kestrion"));
  EXPECT_FALSE(KeyExists("Software\\Kestrio"));
}

// Key paths are code page 950 text: the second byte of a two-byte character is neither a letter
// nor a separator, though it may look like 'A' or '\\'.
TEST_F(RegistryTest, KeyPathsAreReadCharacterByCharacter) {
  std::ofstream(dir_ / "registry.ini") << "[K\xA4\x41]\nv=first\n"
                                          "[K\xA4\x61]\nv=second\n"
                                          "[A\\\xB3\x5C]\nv=third\n";
  const struct {
    const char* key;
    Lookup lookup;
    std::string data;
  } cases[] = {
      {"K\xA4\x41", Lookup::kFound, "first"},
      {"k\xA4\x61", Lookup::kFound, "second"},
      {"A/\xB3\x5C", Lookup::kFound, "third"},
      {"A\\\xB3", Lookup::kNoKey, ""},
  };
  for (const auto& c : cases) {
    Value value;
    EXPECT_EQ(ReadValue(c.key, "v", &value), c.lookup) << c.data;
    EXPECT_EQ(value.data, c.data);
  }
  // Splitting at the 0x5C inside \xB3\x5C would turn this path into a parent key.
  EXPECT_FALSE(KeyExists("A\\\xB3"));
  EXPECT_FALSE(KeyExists("K\xA4\x62"));
}

TEST_F(RegistryTest, NoFileIsAnEmptyRegistry) {
  setenv("KESTRION_REGISTRY", (dir_ / "none.ini").c_str(), 1);
  Value value;
  EXPECT_EQ(ReadValue("Software", "x", &value), Lookup::kNoKey);
  EXPECT_FALSE(KeyExists("Software"));
  unsetenv("KESTRION_REGISTRY");
  EXPECT_EQ(FilePath(), "/etc/kestrion/registry.ini");
}

}  // namespace
}  // namespace platform::os::registry
