// The field type codes of a data definition (ModeType), as the catalogue column Col_Type
// holds them.
#pragma once

#include <cstdint>

namespace merovane {

inline constexpr uint32_t kModeText = 12;
inline constexpr uint32_t kModePeriod = 15;
inline constexpr uint32_t kModeDate = 16;
inline constexpr uint32_t kModeNumeric17 = 17;
inline constexpr uint32_t kModeNumeric = 18;  // the numeric code that definitions are written with
inline constexpr uint32_t kModeNumeric19 = 19;
inline constexpr uint32_t kModeBinary = 27;
// Set on the type of an encrypted column; the low bits keep the plain type.
inline constexpr uint32_t kModeEncrypted = 0x80000000u;

// 17, 18 and 19 are one type.
constexpr bool IsNumericMode(uint32_t mode) { return mode >= 17 && mode <= 19; }

}  // namespace merovane
