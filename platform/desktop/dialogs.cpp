/*
 * Keeps one installed handler per dialog kind behind a shared mutex, and answers each dialog by
 * calling a copy of it.
 */
#include "platform/desktop/dialogs.h"

#include <mutex>
#include <utility>

namespace platform::desktop {
namespace {

// Built on first call, so a handler can be installed even while other static objects are being
// initialised.
std::mutex& HandlerMutex() {
  static std::mutex mutex;
  return mutex;
}

FileDialogHandler& FileHandler() {
  static FileDialogHandler handler;
  return handler;
}

FontDialogHandler& FontHandler() {
  static FontDialogHandler handler;
  return handler;
}

// Takes a copy of the handler, so that it runs without the lock and may install another.
template <typename Handler, typename Dialog>
bool Ask(Handler& installed, Dialog& dialog) {
  Handler handler;
  {
    const std::lock_guard lock(HandlerMutex());
    handler = installed;
  }
  // Calling an empty std::function would throw, so it is tested first.
  return handler ? handler(dialog) : false;
}

}  // namespace

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
  const std::lock_guard lock(HandlerMutex());
  // Reading the old handler and storing the new one is one step under the lock.
  return std::exchange(FileHandler(), std::move(handler));
}

FontDialogHandler SetFontDialogHandler(FontDialogHandler handler) {
  const std::lock_guard lock(HandlerMutex());
  return std::exchange(FontHandler(), std::move(handler));
}

bool ShowFileDialog(FileDialog& dialog) { return Ask(FileHandler(), dialog); }
bool ShowFontDialog(FontDialog& dialog) { return Ask(FontHandler(), dialog); }

}  // namespace platform::desktop
