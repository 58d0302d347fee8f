// QzAccess: the status that nearly every operation of the connector returns.
#pragma once

#include <cstdint>

#include "kestrion/export.h"

namespace Kestrion {

enum class QzAccess : int32_t {
  OpenFailed = -1,  // the open attempt failed
  Success = 0,
  ErrorCaught = 1,  // an error was raised and caught
  Failed = 2,       // failed or not done
  NotFound = 4,
  Duplicate = 6,
  Locked = 7,  // locked by another user
  AlreadyClosed = 8,
  WrongArgument = 10,    // wrong argument count, value type or column type
  NoSessionData = 11,    // empty session key or incomplete session data
  OutOfRange = 12,       // key or column index out of range
  QueryViewFailed = 15,  // opening the query view failed
  NotAllowed = 19,       // not allowed in the current state, or unsupported field type
  ValueTooLong = 20,     // value too long for its column
  NotSupported = 21,
  NotConnected = 23,
  ConversionFailed = 25,  // the stored record could not be read into the value buffer
};

// The status's name as it appears in log lines, "Success", "NotFound"...; "Unknown" for a
// number outside the list.
KESTRION_EXPORT const char* QzAccessName(QzAccess status);

}  // namespace Kestrion
