// The form-source library: opens form sources and names their controls' indexes.

#include <QString>

#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/forms/form_library.h"
#include "platform/forms/qt/ui_file.h"

using platform::forms::UiForm;

namespace {

// The text need not be terminated. Null or a length of 0 or less gives an empty view.
std::string_view View(const char* text, int length) {
  if (text == nullptr || length <= 0) return {};
  return {text, static_cast<size_t>(length)};
}

}  // namespace

extern "C" {

// The handle is the form's address, and the caller owns it until CloseSourceFile. A failure prints
// its reason to stderr and gives 0.
__attribute__((visibility("default"))) intptr_t OpenSourceFile(const char* source,
                                                               int source_length, const char* form,
                                                               int form_length) {
  QString error;
  std::unique_ptr<UiForm> opened =
      platform::forms::OpenFormSource(View(source, source_length), View(form, form_length), &error);
  if (opened == nullptr) {
    std::fprintf(stderr, "forms: %s\n", error.toLocal8Bit().constData());
    return 0;
  }
  return reinterpret_cast<intptr_t>(opened.release());
}

// A handle of 0 is allowed and does nothing. Any other may be closed once and not used afterwards.
__attribute__((visibility("default"))) void CloseSourceFile(intptr_t form) {
  delete reinterpret_cast<UiForm*>(form);
}

// Gives the position in the form's control list, where 0 is the root, and -1 for a null handle, an
// empty name or an unknown one. The last two arguments are ignored.
__attribute__((visibility("default"))) int GetControlIndex(intptr_t form, const char* name,
                                                           int name_length, int, int) {
  if (form == 0 || name == nullptr || name_length <= 0) return -1;
  return reinterpret_cast<const UiForm*>(form)->IndexOf(QString::fromLatin1(name, name_length));
}

}  // extern "C"
