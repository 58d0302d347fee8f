// Windows, their procedures, the thread's message queue and message boxes, over Qt Widgets.
//
// A window of a registered class is a QWidget whose close, resize and focus events become
// messages to its procedure. A window of class "UIFORM" hosts a form. Posted messages wait in
// one queue; GetMessage sleeps in Qt's event loop until one comes, so an idle editor uses no
// processor time.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/forms/form_library.h"

namespace platform::forms {

class FormHost;

inline constexpr char kFormHostClass[] = "UIFORM";

class Desktop {
 public:
  static Desktop& Get();

  // Starts Qt's application object when there is none; false, with the reason, when no display
  // can be reached or when the object runs on another thread.
  bool Start(QString* reason);

  bool RegisterClass(const std::string& name, ZkWindowProc procedure);
  bool UnregisterClass(const std::string& name);
  void SetFormHostClass(bool registered) { form_host_registered_ = registered; }
  bool FormHostClass() const { return form_host_registered_; }

  ZkWindow Create(const std::string& class_name, const QString& title, uint32_t style,
                  ZkWindow parent);
  void Show(ZkWindow window, int show_mode);
  void Destroy(ZkWindow window);
  intptr_t Send(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam);
  intptr_t DefaultProcedure(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam);

  void Post(const ZkMessage& message);
  void PostQuit() { quit_ = true; }
  bool Get(ZkMessage* message);   // false for quit
  bool Peek(ZkMessage* message);  // false when the queue is empty
  void Dispatch(const ZkMessage& message);

  // Shows a box, or asks the hook when one is set. Texts are code page 950.
  int MessageBox(ZkWindow owner, const char* text, const char* caption, uint32_t type);
  void SetMessageBoxHook(ZkMessageBoxHook hook, void* context);

  QWidget* WidgetOf(ZkWindow window) const;
  FormHost* HostOf(ZkWindow window) const;
  ZkWindow HandleOf(const QWidget* widget) const;
  // Gives a control's own widget a handle of its own, for messages sent to it.
  ZkWindow HandleForControl(QWidget* widget);

 private:
  struct Window {
    QPointer<QWidget> widget;
    std::string class_name;
    ZkWindowProc procedure = nullptr;
    ZkWindow parent = 0;
    uint32_t style = 0;
    FormHost* host = nullptr;  // owned by the widget tree
    bool destroying = false;
  };

  void PumpEvents(bool wait);

  std::map<std::string, ZkWindowProc> classes_;
  std::map<ZkWindow, Window> windows_;
  std::deque<ZkMessage> queue_;
  bool quit_ = false;
  bool form_host_registered_ = false;
  ZkWindow next_handle_ = 1;
  ZkMessageBoxHook box_hook_ = nullptr;
  void* box_context_ = nullptr;
};

}  // namespace platform::forms
