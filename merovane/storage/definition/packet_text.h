// The texts and length prefixes of packets, shared by the definition's codecs and the
// definition file's packets. A length prefix is one byte below 255, else FF and a u16; a text
// is UTF-16 little-endian in the wide form and code page 950 in the 8-bit form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/os/bytes.h"

namespace merovane {

// The length a prefix holds; a prefix cut short clears in->ok().
uint32_t ReadByteLen(platform::os::ByteReader* in);

// A packet's text bytes as UTF-16 (in the wide form an odd last byte is no character).
std::u16string PacketBytesToText(std::span<const std::byte> bytes, bool wide);

// A text as a packet's bytes. In the 8-bit form *lost, when given, tells that code page 950
// could not hold every character.
std::string PacketTextBytes(std::u16string_view text, bool wide, bool* lost = nullptr);

}  // namespace merovane
