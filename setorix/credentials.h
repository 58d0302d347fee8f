// The credentials file: the server's database login name and password, apart from its
// configuration file.
//
// Layout, little-endian: a 32-bit marker, then a 4096-byte block. Marker 1002 (the only one
// written) means the block is keyed by the pass phrase, 1001 by the machine key (the
// computer's name followed by the machine key suffix). The block holds a 16-bit length and the
// login name, a 16-bit length and the password, each byte raised by the name shift, then zeros;
// its first 4 + both lengths bytes are one RC4 stream under the key derived from the MD5 hash.
//
// The cipher has 40 bits of key. It keeps the password from a casual look at the file, not from
// anyone who can read the file and the key settings: the file's mode (0600) is what protects it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "setorix/keys.h"

namespace setorix {

inline constexpr uint32_t kMarkerMachineKey = 1001;
inline constexpr uint32_t kMarkerPassPhrase = 1002;
inline constexpr size_t kBlockSize = 4096;
inline constexpr size_t kFileSize = 4 + kBlockSize;

// The credentials area: the login name as a terminated text at offset 0, the password at
// kAreaHalf.
inline constexpr size_t kAreaHalf = 4096;
inline constexpr size_t kAreaSize = 2 * kAreaHalf;

enum UserFileMode { kReadUserFile = 0, kWriteUserFile = 1 };

// RC4 under the key derived from `pass_phrase`, in place. *length is the number of bytes in and
// out; EncryptBuffer fails when it exceeds buffer_size.
bool EncryptBuffer(uint8_t* data, uint32_t* length, uint32_t buffer_size, const char* pass_phrase);
bool DecryptBuffer(uint8_t* data, uint32_t* length, const char* pass_phrase);

// Writes the file at `path` from `area` (kWriteUserFile) or reads it into `area`. A write whose
// texts do not fit the block, or a read of a short or inconsistent file, fails and changes
// nothing. The file is replaced in one step, with mode 0600. The key settings come from
// LoadKeys(); a first write creates them.
bool ReadWriteUserFile(const char16_t* path, char* area, int mode);

// The same with the key settings given.
bool WriteUserFile(const char16_t* path, const char* area, const Keys& keys);
bool ReadUserFile(const char16_t* path, char* area, const Keys& keys);

}  // namespace setorix
