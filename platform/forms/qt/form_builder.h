// The widgets of a form source, built under a parent, and its controls by index.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/forms/qt/ui_file.h"

namespace platform::forms {

class BuiltForm {
 public:
  // Builds `source`'s widgets as children of `parent`; the root widget is control 0.
  static std::unique_ptr<BuiltForm> Build(const UiForm& source, QWidget* parent);

  QWidget* root() const { return Control(0); }
  QWidget* Control(int index) const;
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  // The nearest control that is `widget` or holds it, -1 when none.
  int ControlOf(const QObject* widget) const;

 private:
  std::vector<QPointer<QWidget>> controls_;
};

}  // namespace platform::forms
