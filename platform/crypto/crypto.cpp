/*
 * Puts Nettle's MD5 and RC4 and two system calls behind functions that keep no state between
 * calls.
 */
#include "platform/crypto/crypto.h"

#include <nettle/arcfour.h>
#include <nettle/md5.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform::crypto {

Md5Digest Md5(std::span<const uint8_t> data) {
  md5_ctx context;
  md5_init(&context);
  md5_update(&context, data.size(), data.data());
  Md5Digest digest{};
  md5_digest(&context, digest.size(), digest.data());
  return digest;
}

Rc4Key DeriveRc4Key(std::string_view pass_phrase) {
  // Only the characters are hashed, no terminator: "abc" gives 90 01 50 98 3c, then eleven zero
  // bytes.
  const Md5Digest digest =
      Md5(std::span(reinterpret_cast<const uint8_t*>(pass_phrase.data()), pass_phrase.size()));
  Rc4Key key{};  // 40 bits of the hash, the rest zero.
  for (size_t i = 0; i < 5; ++i) key[i] = digest[i];
  return key;
}

void Rc4(const Rc4Key& key, std::span<uint8_t> data) {
  arcfour_ctx context;
  // The keystream restarts with each call, so one message must go through in a single call.
  arcfour_set_key(&context, key.size(), key.data());
  arcfour_crypt(&context, data.size(), data.data(), data.data());
}

bool RandomBytes(std::span<uint8_t> out) {
  size_t filled = 0;
  while (filled < out.size()) {
    // getrandom may give fewer bytes than asked, so each round continues at `filled`.
    const ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<size_t>(got);
  }
  return true;
}

std::string ComputerName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The byte held back stays zero and ends even the longest name.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace platform::crypto
