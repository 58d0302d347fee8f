// The key settings of the credentials file: section [Credentials] of the key file, keys
// PassPhrase, MachineKeySuffix and NameShift.
//
// The key file is $SETORIX_KEYS, else setorix/keys.ini in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config). When it does not exist, the first write of a credentials
// file creates it, mode 0600, with a random pass phrase, suffix and shift; to read files that
// another installation wrote, put that installation's values in it.
#pragma once

#include <cstdint>
#include <string>

namespace setorix {

struct Keys {
  std::string pass_phrase;         // 26 characters when made here
  std::string machine_key_suffix;  // 6 characters when made here
  uint8_t name_shift = 0;
};

std::string KeyFilePath();

// Reads the key file. When it is missing: with `create`, makes one with random values;
// without, fails. A file that lacks a key, or whose NameShift is not a number from 0 to 255,
// fails.
bool LoadKeys(bool create, Keys* keys);

// Random values of the usual lengths; false when the system has no random source.
bool MakeRandomKeys(Keys* keys);

}  // namespace setorix
