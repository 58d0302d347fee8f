#pragma once

namespace setorix {

// The version that getversion reports and that the configuration file records.
inline constexpr char kVersion[] = "V_1006";

}  // namespace setorix
