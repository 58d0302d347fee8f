// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include "platform/os/temporary_folder.h"

using TestDir = platform::os::TemporaryFolder;
