// The check of a table beyond 4 GB through the public classes (big_table --connector).
#pragma once

#include <string>

namespace big_table {

// Takes one table in `folder` past `gigabytes`, reopens and checks it; throws on a fault.
int RunConnector(const std::string& folder, double gigabytes);

}  // namespace big_table
