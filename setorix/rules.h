// The form's rules: the checks before a save, the controls that follow the chosen settings,
// and the map between the server list and the "DB Server" code of the configuration file.
#pragma once

#include <string_view>

namespace setorix {

// The leading decimal number of a text, 0 when it has none.
long LeadingNumber(std::string_view text);

// The server list's index for a code and collation, both upper-cased.
int DbServerIndexFromCode(std::string_view code, std::string_view collation);
// Copies the code of a list index; false for a null or small (30 bytes or less) buffer or an
// index outside the list.
bool DbServerCodeFromIndex(int index, char* buffer, int size);

void ApplyDbServerType(int index);
void ShowOracleOptions(bool shown);
void ApplyCompressRecord(bool on);
void ApplyTransactionLog(bool on);
void ApplyDebugMode();
// Enables the log frames, the step port and the file names that the two log check boxes call
// for.
void FollowLogBoxes();

// Runs every check, showing a message for each fault. True when everything passed. The
// credentials file is written by the save (SaveConfig), which can put it back when the rest
// of the save fails.
bool CheckConfig();

}  // namespace setorix
