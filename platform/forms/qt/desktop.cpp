#include "platform/forms/qt/desktop.h"

#include <xcb/xcb.h>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <cstdlib>
#include <vector>

#include "platform/forms/qt/form_host.h"
#include "platform/os/codepage.h"

namespace platform::forms {
namespace {

namespace os = platform::os;

// A window of a registered class: its events become messages to the class's procedure.
class ProcedureWidget : public QWidget {
 public:
  ProcedureWidget(ZkWindow handle, QWidget* parent) : QWidget(parent), handle_(handle) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();  // The procedure decides; the default one destroys the window.
    Desktop::Get().Send(handle_, kClose, 0, 0);
  }
  void resizeEvent(QResizeEvent*) override {
    Desktop::Get().Send(handle_, kSize, 0, width() | height() << 16);
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
      Desktop::Get().Send(handle_, kSetFocus, 0, 0);
    QWidget::changeEvent(event);
  }

 private:
  ZkWindow handle_;
};

bool DisplayReachable(QString* reason) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0' && std::string_view(platform).substr(0, 3) != "xcb")
    return true;  // offscreen, vnc...: nothing to reach
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    *reason = "no display: DISPLAY is not set";
    return false;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool failed = xcb_connection_has_error(connection) != 0;
  xcb_disconnect(connection);
  if (failed) {
    *reason = QString("cannot reach display %1").arg(display);
    return false;
  }
  if (platform == nullptr || *platform == '\0') qputenv("QT_QPA_PLATFORM", "xcb");
  return true;
}

}  // namespace

Desktop& Desktop::Get() {
  static Desktop desktop;
  return desktop;
}

bool Desktop::Start(QString* reason) {
  if (QCoreApplication::instance() != nullptr) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
      *reason = "the process runs an application object without widgets";
      return false;
    }
    // Qt serves widgets on its application object's thread alone.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
      *reason = "windows are shown on the thread that showed the first one, and this is another";
      return false;
    }
    return true;
  }
  if (!DisplayReachable(reason)) return false;
  // The application object lives as long as the process: Qt cannot start twice in one.
  static int argc = 1;
  static char name[] = "setorix";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return true;
}

bool Desktop::RegisterClass(const std::string& name, ZkWindowProc procedure) {
  if (name.empty() || procedure == nullptr || name == kFormHostClass) return false;
  return classes_.emplace(name, procedure).second;
}

bool Desktop::UnregisterClass(const std::string& name) { return classes_.erase(name) > 0; }

ZkWindow Desktop::Create(const std::string& class_name, const QString& title, uint32_t style,
                         ZkWindow parent) {
  QWidget* parent_widget = WidgetOf(parent);
  if (class_name == kFormHostClass) {
    if (!form_host_registered_ || parent_widget == nullptr) return 0;
    const ZkWindow handle = next_handle_++;
    auto* host = new FormHost(handle, parent_widget);
    if (parent_widget->layout() == nullptr) {
      auto* layout = new QVBoxLayout(parent_widget);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    parent_widget->layout()->addWidget(host);
    windows_[handle] = {host, class_name, nullptr, parent, style, host, false};
    return handle;
  }
  const auto found = classes_.find(class_name);
  if (found == classes_.end()) return 0;
  const ZkWindow handle = next_handle_++;
  auto* widget = new ProcedureWidget(handle, parent_widget);
  if (parent_widget == nullptr) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((style & kStyleSystemMenu) != 0)
      flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if ((style & kStyleMinimizeBox) != 0) flags |= Qt::WindowMinimizeButtonHint;
    widget->setWindowFlags(flags);
  }
  widget->setWindowTitle(title);
  windows_[handle] = {widget, class_name, found->second, parent, style, nullptr, false};
  const QByteArray title_text = title.toUtf8();
  if (Send(handle, kCreate, 0, reinterpret_cast<intptr_t>(title_text.constData())) == -1) {
    Destroy(handle);
    return 0;
  }
  return handle;
}

void Desktop::Show(ZkWindow window, int show_mode) {
  QWidget* widget = WidgetOf(window);
  if (widget == nullptr) return;
  if (show_mode == 0) {
    widget->hide();
    return;
  }
  if (show_mode == 2 || show_mode == 6 || show_mode == 7)
    widget->showMinimized();
  else
    widget->show();
  if (QGuiApplication::platformName() != u"offscreen") widget->raise();  // nothing to raise over
  widget->activateWindow();
}

void Desktop::Destroy(ZkWindow window) {
  auto found = windows_.find(window);
  if (found == windows_.end() || found->second.destroying) return;
  found->second.destroying = true;
  if (found->second.procedure != nullptr) found->second.procedure(window, kDestroy, 0, 0);
  std::vector<ZkWindow> children;
  for (const auto& [handle, child] : windows_)
    if (child.parent == window) children.push_back(handle);
  for (ZkWindow child : children) Destroy(child);
  found = windows_.find(window);
  if (found == windows_.end()) return;
  QPointer<QWidget> widget = found->second.widget;
  const bool is_host = found->second.host != nullptr;
  windows_.erase(found);
  // Controls' own handles go with their form.
  if (is_host) {
    for (auto it = windows_.begin(); it != windows_.end();)
      it = it->second.class_name.empty() && (it->second.widget == nullptr || widget == nullptr ||
                                             widget->isAncestorOf(it->second.widget))
               ? windows_.erase(it)
               : std::next(it);
  }
  if (widget != nullptr) {
    widget->hide();
    widget->deleteLater();  // It may be inside one of its own event handlers.
  }
}

intptr_t Desktop::Send(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  const auto found = windows_.find(window);
  if (found == windows_.end()) return 0;
  Window& target = found->second;
  if (target.host != nullptr && message == kLoadForm) {
    if (wparam == 0 || lparam == 0) return 0;
    QString error;
    const char* source = reinterpret_cast<const char*>(wparam);
    const char* form = reinterpret_cast<const char*>(lparam);
    if (!target.host->Load(source, form, &error)) {
      std::fprintf(stderr, "forms: %s\n", error.toLocal8Bit().constData());
      return 0;
    }
    QWidget* top = target.host->window();
    const auto parent = windows_.find(target.parent);
    top->adjustSize();
    if (parent != windows_.end() && (parent->second.style & kStyleThickFrame) == 0)
      top->setFixedSize(top->sizeHint());
    return 1;
  }
  if (target.procedure != nullptr) return target.procedure(window, message, wparam, lparam);
  if (message == kComboEditable) {
    auto* combo = qobject_cast<QComboBox*>(target.widget.data());
    if (combo == nullptr) return 0;
    combo->setEditable(lparam != 0);
    KeepToCodePage950(combo);
    return 1;
  }
  return DefaultProcedure(window, message, wparam, lparam);
}

intptr_t Desktop::DefaultProcedure(ZkWindow window, uint32_t message, uintptr_t, intptr_t) {
  if (message == kClose) Destroy(window);
  return 0;
}

void Desktop::Post(const ZkMessage& message) { queue_.push_back(message); }

void Desktop::PumpEvents(bool wait) {
  QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool Desktop::Get(ZkMessage* message) {
  for (;;) {
    if (!queue_.empty()) {
      *message = queue_.front();
      queue_.pop_front();
      return true;
    }
    if (quit_) {
      quit_ = false;
      *message = {0, kQuit, 0, 0};
      return false;
    }
    PumpEvents(true);
  }
}

bool Desktop::Peek(ZkMessage* message) {
  PumpEvents(false);
  if (queue_.empty()) return false;
  *message = queue_.front();
  queue_.pop_front();
  return true;
}

void Desktop::Dispatch(const ZkMessage& message) {
  const auto found = windows_.find(message.window);
  if (found != windows_.end() && found->second.procedure != nullptr)
    found->second.procedure(message.window, message.message, message.wparam, message.lparam);
}

int Desktop::MessageBox(ZkWindow owner, const char* text, const char* caption, uint32_t type) {
  if (box_hook_ != nullptr) return box_hook_(box_context_, owner, text, caption, type);
  const auto wide = [](const char* narrow) {
    return QString::fromStdU16String(os::cp950::ToWide(narrow == nullptr ? "" : narrow));
  };
  QWidget* parent = WidgetOf(owner);
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (type & 0xF0) {
    case kIconError: icon = QMessageBox::Critical; break;
    case kIconQuestion: icon = QMessageBox::Question; break;
    case kIconWarning: icon = QMessageBox::Warning; break;
    case kIconInformation: icon = QMessageBox::Information; break;
    default: break;
  }
  const bool yes_no = (type & 0x0F) == kBoxYesNo;
  QMessageBox box(icon, wide(caption), wide(text), yes_no ? QMessageBox::NoButton : QMessageBox::Ok,
                  parent != nullptr ? parent->window() : nullptr);
  // A question is answered by its buttons alone. A No of the usual role would also be what
  // Escape and closing the box press, and a No may throw changes away.
  QPushButton* yes =
      yes_no ? box.addButton(QMessageBox::tr("&Yes"), QMessageBox::YesRole) : nullptr;
  if (yes_no) {
    box.addButton(QMessageBox::tr("&No"), QMessageBox::ActionRole);
    box.setDefaultButton(yes);  // Enter answers Yes, as the first button does
  }
  const QPointer<QWidget> active = QApplication::activeWindow();
  box.exec();
  // Without a window manager nobody hands the focus back when the box goes.
  if (active != nullptr) active->activateWindow();
  if (!yes_no) return kAnswerOk;
  return box.clickedButton() == yes ? kAnswerYes : kAnswerNo;
}

void Desktop::SetMessageBoxHook(ZkMessageBoxHook hook, void* context) {
  box_hook_ = hook;
  box_context_ = context;
}

QWidget* Desktop::WidgetOf(ZkWindow window) const {
  const auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : found->second.widget.data();
}

FormHost* Desktop::HostOf(ZkWindow window) const {
  const auto found = windows_.find(window);
  return found == windows_.end() || found->second.widget == nullptr ? nullptr : found->second.host;
}

ZkWindow Desktop::HandleOf(const QWidget* widget) const {
  for (const auto& [handle, window] : windows_)
    if (window.widget == widget) return handle;
  return 0;
}

ZkWindow Desktop::HandleForControl(QWidget* widget) {
  if (const ZkWindow known = HandleOf(widget); known != 0) return known;
  const ZkWindow handle = next_handle_++;
  windows_[handle] = {widget, std::string(), nullptr, 0, 0, nullptr, false};
  return handle;
}

}  // namespace platform::forms
