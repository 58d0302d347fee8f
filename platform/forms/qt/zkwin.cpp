// The form library: host windows that show forms, their controls' data, and the windows,
// message queue and message boxes of the program that drives them.

#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstring>

#include "platform/forms/form_library.h"
#include "platform/forms/qt/control_classes.h"
#include "platform/forms/qt/desktop.h"
#include "platform/forms/qt/form_host.h"

using platform::forms::Desktop;

// Exported names stay unmangled and visible, so that a program which loads the library can look
// each one up by its plain name.
#define ZK_EXPORT extern "C" __attribute__((visibility("default")))

// Returns 1 when the desktop starts, else 0 with the cause in `reason`, in the local 8-bit
// encoding. A null or empty buffer only loses the text.
ZK_EXPORT int ZkStartUi(char* reason, int reason_size) {
  QString why;
  if (Desktop::Get().Start(&why)) return 1;
  if (reason != nullptr && reason_size > 0) {
    const QByteArray text = why.toLocal8Bit();
    // One byte is kept for the terminator: a buffer of 256 takes at most 255 bytes of text. The
    // check above keeps reason_size - 1 from going negative, which would turn into a huge size_t.
    const size_t fits = std::min<size_t>(static_cast<size_t>(text.size()), reason_size - 1);
    std::memcpy(reason, text.constData(), fits);
    reason[fits] = '\0';
  }
  return 0;
}

// The argument is ignored. This sets the same flag as ZkRegisterClass does for the host class.
ZK_EXPORT void RegisterTormel(void*) { Desktop::Get().SetFormHostClass(true); }
ZK_EXPORT void UnRegisterTormel(void*) { Desktop::Get().SetFormHostClass(false); }

ZK_EXPORT int PutData(ZkWindow host, int control, int code, intptr_t p1, int len1, intptr_t p2,
                      int len2) {
  platform::forms::FormHost* form = Desktop::Get().HostOf(host);
  return form == nullptr ? 0 : form->Data(control, code, p1, len1, p2, len2);
}

// The same call as PutData: `code` decides whether data is read or written, not the export that
// was used.
ZK_EXPORT int GetData(ZkWindow host, int control, int code, intptr_t p1, int len1, intptr_t p2,
                      int len2) {
  return PutData(host, control, code, p1, len1, p2, len2);
}

// The form host class is the library's own: it can be registered only with its procedure.
ZK_EXPORT int ZkRegisterClass(const char* name, ZkWindowProc procedure) {
  if (name == nullptr) return 0;
  if (std::strcmp(name, platform::forms::kFormHostClass) == 0) {
    if (procedure != MDIChildProc) return 0;
    Desktop::Get().SetFormHostClass(true);
    return 1;
  }
  return Desktop::Get().RegisterClass(name, procedure) ? 1 : 0;
}

ZK_EXPORT int ZkUnregisterClass(const char* name) {
  if (name == nullptr) return 0;
  if (std::strcmp(name, platform::forms::kFormHostClass) == 0) {
    // Read before it is cleared, so that a second call in a row answers 0.
    const bool registered = Desktop::Get().FormHostClass();
    Desktop::Get().SetFormHostClass(false);
    return registered ? 1 : 0;
  }
  return Desktop::Get().UnregisterClass(name) ? 1 : 0;
}

ZK_EXPORT ZkWindow ZkCreateWindow(const char* class_name, const char* title, uint32_t style,
                                  ZkWindow parent) {
  if (class_name == nullptr) return 0;
  return Desktop::Get().Create(class_name, QString::fromUtf8(title == nullptr ? "" : title), style,
                               parent);
}

ZK_EXPORT void ZkShowWindow(ZkWindow window, int show_mode) {
  Desktop::Get().Show(window, show_mode);
}

ZK_EXPORT void ZkDestroyWindow(ZkWindow window) { Desktop::Get().Destroy(window); }

ZK_EXPORT intptr_t ZkSendMessage(ZkWindow window, uint32_t message, uintptr_t wparam,
                                 intptr_t lparam) {
  return Desktop::Get().Send(window, message, wparam, lparam);
}

ZK_EXPORT intptr_t ZkDefWindowProc(ZkWindow window, uint32_t message, uintptr_t wparam,
                                   intptr_t lparam) {
  return Desktop::Get().DefaultProcedure(window, message, wparam, lparam);
}

// The exit code is dropped.
ZK_EXPORT void ZkPostQuitMessage(int) { Desktop::Get().PostQuit(); }

// A null message gives 0, the same answer as when Get returns false, so a loop on the result ends
// either way.
ZK_EXPORT int ZkGetMessage(ZkMessage* message) {
  return message != nullptr && Desktop::Get().Get(message) ? 1 : 0;
}

ZK_EXPORT int ZkPeekMessage(ZkMessage* message) {
  return message != nullptr && Desktop::Get().Peek(message) ? 1 : 0;
}

ZK_EXPORT void ZkDispatchMessage(const ZkMessage* message) {
  if (message != nullptr) Desktop::Get().Dispatch(*message);
}

ZK_EXPORT int ZkMessageBox(ZkWindow owner, const char* text, const char* caption, uint32_t type) {
  return Desktop::Get().MessageBox(owner, text, caption, type);
}

ZK_EXPORT void ZkSetMessageBoxHook(ZkMessageBoxHook hook, void* context) {
  Desktop::Get().SetMessageBoxHook(hook, context);
}

ZK_EXPORT int ZkPressControl(ZkWindow host, int control, int item) {
  platform::forms::FormHost* form = Desktop::Get().HostOf(host);
  return form != nullptr && form->Press(control, item) ? 1 : 0;
}

// Answers 0 and leaves both results untouched when the window hosts no form or the form has no
// such control. Either result pointer may be null.
ZK_EXPORT int ZkControlState(ZkWindow host, int control, int* visible, int* enabled) {
  platform::forms::FormHost* form = Desktop::Get().HostOf(host);
  QWidget* widget =
      form == nullptr || form->form() == nullptr ? nullptr : form->form()->Control(control);
  if (widget == nullptr) return 0;
  // isHidden tells the control's own state. isVisible would also be false while a parent is
  // hidden, as on a tab page that is not in front. isEnabled does take disabled parents into
  // account.
  if (visible != nullptr) *visible = widget->isHidden() ? 0 : 1;
  if (enabled != nullptr) *enabled = widget->isEnabled() ? 1 : 0;
  return 1;
}
