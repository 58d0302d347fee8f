// The common dialogs. The desktop has no one to ask: a handler that the host installs answers
// for the user, and without one every dialog counts as cancelled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/desktop/types.h"

namespace platform::desktop {

struct FileDialog {
  HWND owner = nullptr;
  bool save = false;  // else open
  std::string title;
  uint32_t flags = 0;
  std::string filter;  // pairs of terminated texts, closed by a second terminator
  std::string default_extension;
  std::string file_name;  // in: the name proposed; out: the one chosen
};

struct FontDialog {
  HWND owner = nullptr;
  uint32_t flags = 0;
  LOGFONTW font{};  // in: the font proposed; out: the one chosen
};

// A handler returns true when the user confirmed, having filled in the answer.
using FileDialogHandler = std::function<bool(FileDialog&)>;
using FontDialogHandler = std::function<bool(FontDialog&)>;

// Installs a handler (an empty one removes it) and returns the one before.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
FontDialogHandler SetFontDialogHandler(FontDialogHandler handler);

bool ShowFileDialog(FileDialog& dialog);
bool ShowFontDialog(FontDialog& dialog);

}  // namespace platform::desktop
