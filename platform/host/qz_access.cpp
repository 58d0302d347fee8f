#include "kestrion/qz_access.h"

namespace Kestrion {

const char* QzAccessName(QzAccess status) {
  switch (status) {
    case QzAccess::OpenFailed: return "OpenFailed";
    case QzAccess::Success: return "Success";
    case QzAccess::ErrorCaught: return "ErrorCaught";
    case QzAccess::Failed: return "Failed";
    case QzAccess::NotFound: return "NotFound";
    case QzAccess::Duplicate: return "Duplicate";
    case QzAccess::Locked: return "Locked";
    case QzAccess::AlreadyClosed: return "AlreadyClosed";
    case QzAccess::WrongArgument: return "WrongArgument";
    case QzAccess::NoSessionData: return "NoSessionData";
    case QzAccess::OutOfRange: return "OutOfRange";
    case QzAccess::QueryViewFailed: return "QueryViewFailed";
    case QzAccess::NotAllowed: return "NotAllowed";
    case QzAccess::ValueTooLong: return "ValueTooLong";
    case QzAccess::NotSupported: return "NotSupported";
    case QzAccess::NotConnected: return "NotConnected";
    case QzAccess::ConversionFailed: return "ConversionFailed";
  }
  return "Unknown";
}

}  // namespace Kestrion
