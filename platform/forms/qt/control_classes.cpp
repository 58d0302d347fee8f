// The form library's own control classes: each window procedure makes its control when its
// window is created and leaves everything else to the default procedure.

#include "platform/forms/qt/control_classes.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/forms/qt/desktop.h"
#include "platform/forms/qt/form_builder.h"

namespace platform::forms {
namespace {

enum class Kind { kTab, kLabel, kButton, kFrame, kEdit, kComboBox };

// The control made for a window of `kind`, inside `frame`, which it fills.
QWidget* MakeControl(Kind kind, const QString& title, QWidget* frame, ZkWindow window) {
  switch (kind) {
    case Kind::kTab: return new QTabWidget(frame);
    case Kind::kLabel: return new QLabel(title, frame);
    case Kind::kFrame: return new QGroupBox(title, frame);
    case Kind::kEdit: {
      auto* edit = new QLineEdit(frame);
      KeepToCodePage950(edit);
      return edit;
    }
    case Kind::kComboBox: return new QComboBox(frame);
    case Kind::kButton: {
      auto* button = new QPushButton(title, frame);
      QObject::connect(button, &QPushButton::clicked, [window] {
        Desktop& desktop = Desktop::Get();
        const QWidget* own = desktop.WidgetOf(window);
        const ZkWindow parent = own == nullptr ? 0 : desktop.HandleOf(own->parentWidget());
        if (parent != 0)
          desktop.Post({parent, kNotifyCommand, static_cast<uintptr_t>(window) << 16, 0});
      });
      return button;
    }
  }
  return nullptr;
}

template <Kind kind>
intptr_t ControlProcedure(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  Desktop& desktop = Desktop::Get();
  QWidget* frame = desktop.WidgetOf(window);
  if (message == kCreate) {
    if (frame == nullptr) return -1;
    const QString title =
        QString::fromUtf8(lparam == 0 ? "" : reinterpret_cast<const char*>(lparam));
    QWidget* control = MakeControl(kind, title, frame, window);
    control->setObjectName("control");
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    return 0;
  }
  if (kind == Kind::kComboBox && message == kComboEditable && frame != nullptr) {
    auto* combo = frame->findChild<QComboBox*>("control", Qt::FindDirectChildrenOnly);
    if (combo == nullptr) return 0;
    combo->setEditable(lparam != 0);
    KeepToCodePage950(combo);
    return 1;
  }
  return desktop.DefaultProcedure(window, message, wparam, lparam);
}

}  // namespace
}  // namespace platform::forms

using platform::forms::ControlProcedure;
using platform::forms::Desktop;
using Kind = platform::forms::Kind;

#define ZK_EXPORT extern "C" __attribute__((visibility("default")))

ZK_EXPORT intptr_t QzTabProc(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return ControlProcedure<Kind::kTab>(window, message, wparam, lparam);
}
ZK_EXPORT intptr_t QzLabel(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return ControlProcedure<Kind::kLabel>(window, message, wparam, lparam);
}
ZK_EXPORT intptr_t VornButtonProc(ZkWindow window, uint32_t message, uintptr_t wparam,
                                  intptr_t lparam) {
  return ControlProcedure<Kind::kButton>(window, message, wparam, lparam);
}
ZK_EXPORT intptr_t QzFrameProc(ZkWindow window, uint32_t message, uintptr_t wparam,
                               intptr_t lparam) {
  return ControlProcedure<Kind::kFrame>(window, message, wparam, lparam);
}
ZK_EXPORT intptr_t EditProc(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return ControlProcedure<Kind::kEdit>(window, message, wparam, lparam);
}
ZK_EXPORT intptr_t VornComboProc(ZkWindow window, uint32_t message, uintptr_t wparam,
                                 intptr_t lparam) {
  return ControlProcedure<Kind::kComboBox>(window, message, wparam, lparam);
}

// A host window's messages are the library's own (loading a form); any other window gets the
// default procedure.
ZK_EXPORT intptr_t MDIChildProc(ZkWindow window, uint32_t message, uintptr_t wparam,
                                intptr_t lparam) {
  Desktop& desktop = Desktop::Get();
  if (desktop.HostOf(window) != nullptr) return desktop.Send(window, message, wparam, lparam);
  return desktop.DefaultProcedure(window, message, wparam, lparam);
}
