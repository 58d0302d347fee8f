// MD5, RC4 and the key that the credentials format derives from a pass phrase, over Nettle;
// random bytes and the computer's name, for the secrets that are made on first use.
//
// The derived RC4 key is 128 bits: the first 5 bytes of the MD5 hash of the pass phrase, then
// 11 zero bytes. That is a 40-bit cipher: it hides a file from a casual look and no more.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform::crypto {

using Md5Digest = std::array<uint8_t, 16>;
using Rc4Key = std::array<uint8_t, 16>;

Md5Digest Md5(std::span<const uint8_t> data);
Rc4Key DeriveRc4Key(std::string_view pass_phrase);

// RC4 is its own inverse: the same call encrypts and decrypts, in place.
void Rc4(const Rc4Key& key, std::span<uint8_t> data);

// Fills `out` from the system's random source; false when it cannot.
bool RandomBytes(std::span<uint8_t> out);

// The computer's network name as the system reports it; "" when it cannot.
std::string ComputerName();

}  // namespace platform::crypto
