#include "setorix/credentials.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/crypto/crypto.h"
#include "platform/crypto/tests/reference_rc4.h"
#include "platform/os/utf.h"
#include "setorix.h"
#include "setorix/keys.h"
#include "test_dir.h"

namespace setorix {
namespace {

using platform::crypto::testing::ReferenceRc4;

constexpr char kPhrase[] = "TestPassPhrase0123456789ab";
// The first five bytes of MD5("TestPassPhrase0123456789ab"), 6fd0709e2d141d2a...
constexpr uint8_t kPhraseKey[5] = {0x6f, 0xd0, 0x70, 0x9e, 0x2d};
constexpr uint8_t kShift = 7;

// Read and write for the owner alone.
bool OwnerOnly(const std::string& path) {
  namespace fs = std::filesystem;
  return (fs::status(path).permissions() & fs::perms::all) ==
         (fs::perms::owner_read | fs::perms::owner_write);
}

// The file as the format defines it, built here byte by byte.
std::vector<uint8_t> ExpectedFile(uint32_t marker, const std::vector<uint8_t>& key,
                                  const std::string& login, const std::string& password) {
  std::vector<uint8_t> plain;
  const auto add_text = [&](const std::string& text) {
    plain.push_back(static_cast<uint8_t>(text.size() & 0xFF));
    plain.push_back(static_cast<uint8_t>(text.size() >> 8));
    for (char c : text) plain.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) + kShift));
  };
  add_text(login);
  add_text(password);
  std::vector<uint8_t> file = {static_cast<uint8_t>(marker & 0xFF),
                               static_cast<uint8_t>(marker >> 8), 0, 0};
  const std::vector<uint8_t> cipher = ReferenceRc4(key, plain);
  file.insert(file.end(), cipher.begin(), cipher.end());
  file.resize(kFileSize, 0);
  return file;
}

std::vector<uint8_t> PhraseKey() {
  std::vector<uint8_t> key(std::begin(kPhraseKey), std::end(kPhraseKey));
  key.resize(16, 0);
  return key;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

class CredentialsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_path_ = dir_ / "keys.ini";
    setenv("SETORIX_KEYS", keys_path_.c_str(), 1);
    std::ofstream(keys_path_) << "[Credentials]\nPassPhrase=" << kPhrase
                              << "\nMachineKeySuffix=Sfx123\nNameShift=" << int{kShift} << "\n";
  }
  std::u16string Path(const std::string& name) const {
    return platform::os::Utf8ToUtf16(dir_ / name);
  }

  TestDir dir_;
  std::string keys_path_;
};

TEST_F(CredentialsTest, WritesTheFileThatTheFormatDefines) {
  const struct {
    const char *login, *password;
  } cases[] = {
      {"sa", "secret"},
      {"", ""},
      {"\xA4\xA4\xA4\xE5", "p\xFF\x01"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(SetUserInfo(Path("yelt.pwd").c_str(), c.password, c.login), 1) << c.login;
    EXPECT_EQ(ReadBytes(dir_ / "yelt.pwd"),
              ExpectedFile(kMarkerPassPhrase, PhraseKey(), c.login, c.password))
        << c.login;
    char password[4096] = "x", login[4096] = "x";
    ASSERT_EQ(GetUserInfo(Path("yelt.pwd").c_str(), password, login), 1);
    EXPECT_STREQ(login, c.login);
    EXPECT_STREQ(password, c.password);
  }
  EXPECT_TRUE(OwnerOnly(dir_ / "yelt.pwd"));
}

TEST_F(CredentialsTest, ReadsAFileKeyedByTheMachine) {
  const std::string machine_key = platform::crypto::ComputerName() + "Sfx123";
  const auto digest = platform::crypto::Md5(
      std::span(reinterpret_cast<const uint8_t*>(machine_key.data()), machine_key.size()));
  std::vector<uint8_t> key(digest.begin(), digest.begin() + 5);
  key.resize(16, 0);
  WriteBytes(dir_ / "machine.pwd", ExpectedFile(kMarkerMachineKey, key, "admin", "pw"));
  char password[4096], login[4096];
  ASSERT_EQ(GetUserInfo(Path("machine.pwd").c_str(), password, login), 1);
  EXPECT_STREQ(login, "admin");
  EXPECT_STREQ(password, "pw");
}

TEST_F(CredentialsTest, RefusesFilesThatBreakTheLayoutAndTouchesNothing) {
  std::vector<uint8_t> good = ExpectedFile(kMarkerPassPhrase, PhraseKey(), "sa", "pw");
  std::vector<uint8_t> other_marker = good;
  other_marker[0] = 0xEB;  // 1003
  std::vector<uint8_t> is_short(good.begin(), good.end() - 1);
  // L1 = 4093: the login name would run past the block.
  std::vector<uint8_t> long_login = good;
  const std::vector<uint8_t> stream = ReferenceRc4(PhraseKey(), std::vector<uint8_t>(2, 0));
  long_login[4] = static_cast<uint8_t>(0xFD ^ stream[0]);
  long_login[5] = static_cast<uint8_t>(0x0F ^ stream[1]);
  for (const auto* bytes : {&other_marker, &is_short, &long_login}) {
    WriteBytes(dir_ / "bad.pwd", *bytes);
    char password[4096] = "untouched", login[4096] = "untouched";
    EXPECT_EQ(GetUserInfo(Path("bad.pwd").c_str(), password, login), 0);
    EXPECT_STREQ(password, "untouched");
    EXPECT_STREQ(login, "untouched");
  }
  EXPECT_EQ(GetUserInfo(Path("missing.pwd").c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(GetUserInfo(nullptr, nullptr, nullptr), 0);
}

// Only the file's first 4100 bytes are its content: what follows them is never read, however
// long it is.
TEST_F(CredentialsTest, ReadsNoMoreThanTheLayoutOfALongFile) {
  WriteBytes(dir_ / "long.pwd", ExpectedFile(kMarkerPassPhrase, PhraseKey(), "sa", "pw"));
  // A terabyte, all of it a hole, so that the test takes no room on the disk.
  std::filesystem::resize_file(dir_ / "long.pwd", uint64_t{1} << 40);
  char password[4096] = {}, login[4096] = {};
  ASSERT_EQ(GetUserInfo(Path("long.pwd").c_str(), password, login), 1);
  EXPECT_STREQ(login, "sa");
  EXPECT_STREQ(password, "pw");
}

TEST_F(CredentialsTest, RefusesTextsThatDoNotFitAndKeepsTheOldFile) {
  ASSERT_EQ(SetUserInfo(Path("yelt.pwd").c_str(), "old", "sa"), 1);
  const std::vector<uint8_t> before = ReadBytes(dir_ / "yelt.pwd");
  const std::string half(2046, 'a');
  EXPECT_EQ(SetUserInfo(Path("yelt.pwd").c_str(), half.c_str(), (half + "b").c_str()), 0);
  EXPECT_EQ(SetUserInfo(Path("yelt.pwd").c_str(), std::string(4096, 'p').c_str(), ""), 0);
  EXPECT_EQ(SetUserInfo(Path("yelt.pwd").c_str(), nullptr, "sa"), 0);
  EXPECT_EQ(ReadBytes(dir_ / "yelt.pwd"), before);
  // 4092 bytes together is the most that fits.
  EXPECT_EQ(SetUserInfo(Path("yelt.pwd").c_str(), half.c_str(), half.c_str()), 1);
}

TEST_F(CredentialsTest, FirstWriteMakesTheKeyFile) {
  std::remove(keys_path_.c_str());
  const std::string nested = dir_ / "config/setorix/keys.ini";
  setenv("SETORIX_KEYS", nested.c_str(), 1);
  ASSERT_EQ(SetUserInfo(Path("yelt.pwd").c_str(), "pw", "sa"), 1);
  Keys keys;
  ASSERT_TRUE(LoadKeys(false, &keys));
  EXPECT_EQ(keys.pass_phrase.size(), 26u);
  EXPECT_EQ(keys.machine_key_suffix.size(), 6u);
  EXPECT_TRUE(OwnerOnly(nested));
  char password[4096], login[4096];
  ASSERT_EQ(GetUserInfo(Path("yelt.pwd").c_str(), password, login), 1);
  EXPECT_STREQ(password, "pw");
  // Without its key file a credentials file cannot be read, and reading makes none.
  std::remove(nested.c_str());
  EXPECT_EQ(GetUserInfo(Path("yelt.pwd").c_str(), password, login), 0);
  EXPECT_FALSE(LoadKeys(false, &keys));
}

// Writers that find no key file at the same moment agree on one: every file that they wrote
// reads back.
TEST_F(CredentialsTest, FirstWritesAtOnceShareOneKeyFile) {
  constexpr int kWriters = 6;
  for (int round = 0; round < 10; ++round) {
    const std::string keys = dir_ / ("keys-" + std::to_string(round) + ".ini");
    setenv("SETORIX_KEYS", keys.c_str(), 1);
    std::vector<std::thread> threads;
    threads.reserve(kWriters);
    std::vector<int> written(kWriters, 0);
    for (int w = 0; w < kWriters; ++w) {
      threads.emplace_back([&, w] {
        const std::string login = "login" + std::to_string(w);
        written[w] = SetUserInfo(Path("pwd-" + std::to_string(w)).c_str(), "pw", login.c_str());
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (int w = 0; w < kWriters; ++w) {
      ASSERT_EQ(written[w], 1) << round << "/" << w;
      char password[4096] = {}, login[4096] = {};
      ASSERT_EQ(GetUserInfo(Path("pwd-" + std::to_string(w)).c_str(), password, login), 1)
          << round << "/" << w;
      EXPECT_EQ(std::string(login), "login" + std::to_string(w));
    }
  }
}

TEST_F(CredentialsTest, RefusesAKeyFileWithoutAUsableShift) {
  for (const char* shift : {"", "256", "-1", "7x"}) {
    std::ofstream(keys_path_, std::ios::trunc)
        << "[Credentials]\nPassPhrase=p\nMachineKeySuffix=s\nNameShift=" << shift << "\n";
    Keys keys;
    EXPECT_FALSE(LoadKeys(true, &keys)) << shift;
  }
}

TEST(Cipher, EncryptsAndDecryptsInPlace) {
  uint8_t data[] = "some bytes to hide";
  CryptParam param{data, sizeof data, sizeof data, "phrase"};
  ASSERT_EQ(Encrypt(&param), 1);
  EXPECT_NE(std::memcmp(data, "some bytes to hide", sizeof data), 0);
  ASSERT_EQ(Decrypt(&param), 1);
  EXPECT_EQ(param.length, sizeof data);
  EXPECT_STREQ(reinterpret_cast<char*>(data), "some bytes to hide");
  CryptParam small{data, sizeof data, 4, "phrase"};
  EXPECT_EQ(Encrypt(&small), 0);
  EXPECT_EQ(Encrypt(nullptr), 0);
  CryptParam no_phrase{data, 4, 4, nullptr};
  EXPECT_EQ(Decrypt(&no_phrase), 0);
}

TEST(Version, IsTheFileFormatsVersion) {
  char out[7];
  EXPECT_EQ(getversion(out), out);
  EXPECT_STREQ(out, "V_1006");
}

}  // namespace
}  // namespace setorix
