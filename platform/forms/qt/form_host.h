// A host window's form: its widgets, the data operations on its controls and the
// notifications that its controls post.
#pragma once

#include <QWidget>

#include <memory>
#include <string_view>

#include "platform/forms/form_library.h"
#include "platform/forms/qt/form_builder.h"
#include "platform/forms/qt/ui_file.h"

namespace platform::forms {

class FormHost : public QWidget {
 public:
  FormHost(ZkWindow handle, QWidget* parent);
  ~FormHost() override;

  bool Load(std::string_view source, std::string_view form, QString* error);
  // PutData and GetData: one set of codes serves both.
  int Data(int control, int code, intptr_t p1, int len1, intptr_t p2, int len2);
  // Acts as the user would on the control, so that it posts its notification.
  bool Press(int control, int item);

  const BuiltForm* form() const { return form_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Connect();
  void Notify(uint32_t message, int control, int low = 0) const;
  // Writes the window of the control named by `name`, or of `control` when none is named.
  int ControlWindow(int control, intptr_t out, intptr_t name, int length) const;

  ZkWindow handle_;
  std::unique_ptr<UiForm> source_;
  std::unique_ptr<BuiltForm> form_;
};

}  // namespace platform::forms
