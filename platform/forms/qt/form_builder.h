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

// Keeps a line edit, or an editable combo box's line, to text that code page 950 holds, the only
// text that a caller reads: a character that it lacks is refused as it is typed or pasted, rather
// than read back as '?'. Call it again when a combo box is made editable, which gives it a new
// line.
void KeepToCodePage950(QWidget* widget);

}  // namespace platform::forms
