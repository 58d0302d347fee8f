/*
 * Checks digests against known values, the cipher against a separate implementation, and the
 * system calls for plausible results.
 */
#include "platform/crypto/crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crypto/tests/reference_rc4.h"

namespace platform::crypto {
namespace {

std::string Hex(std::span<const uint8_t> bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) text += {kDigits[b >> 4], kDigits[b & 15]};
  return text;
}

// The span borrows the text, which must outlive it; the literals used here do.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

using testing::ReferenceRc4;

TEST(Md5, KnownDigests) {
  const struct {
    const char *text, *digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(Md5(Bytes(c.text))), c.digest) << c.text;
}

TEST(DeriveRc4Key, KeepsFortyBitsOfTheHash) {
  // Five hash bytes make ten digits; the other 22 are the zero bytes that pad the key to 16.
  EXPECT_EQ(Hex(DeriveRc4Key("abc")),
            "90015098"
            "3c"
            "0000000000000000000000");
}

TEST(Rc4, MatchesTheTextbookStreamAndUndoesItself) {
  const Rc4Key key = DeriveRc4Key("a pass phrase");
  // 300 bytes take the cipher's 8-bit counter past its wrap at 256.
  std::vector<uint8_t> data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  // Rc4 works in place, so the input is kept for both comparisons.
  const std::vector<uint8_t> original = data;
  Rc4(key, data);
  EXPECT_EQ(data, ReferenceRc4(key, original));
  Rc4(key, data);
  EXPECT_EQ(data, original);
}

TEST(RandomBytes, FillsTheBuffer) {
  std::array<uint8_t, 64> a{}, b{};
  ASSERT_TRUE(RandomBytes(a));
  ASSERT_TRUE(RandomBytes(b));
  // Two random 64-byte buffers are equal with a chance of 1 in 2^512.
  EXPECT_NE(a, b);
}

TEST(ComputerName, IsNotEmpty) { EXPECT_FALSE(ComputerName().empty()); }

}  // namespace
}  // namespace platform::crypto
