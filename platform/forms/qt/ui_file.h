// A form source: a Designer .ui file, read into a tree of widgets, layouts and spacers.
//
// Only what a form of fixed controls needs is read: widgets with their properties and tab-page
// attributes, the four standard layouts with their item positions and stretches, spacers and
// the tab stops. Everything else in the file is skipped.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>
#include <vector>

namespace platform::forms {

struct UiProperty {
  QString name;
  QString type;  // string, bool, number, enum, set, size, cstring, ...
  QString text;
  int width = 0, height = 0;
};

struct UiNode {
  enum Kind { kWidget, kLayout, kSpacer };
  Kind kind = kWidget;
  QString class_name;
  QString name;
  std::vector<UiProperty> properties;
  std::vector<UiProperty> attributes;                        // a tab page's title
  QString stretch, row_stretch, column_stretch;              // a layout's
  int row = -1, column = -1, row_span = 1, column_span = 1;  // its place in the parent layout
  QString alignment;                                         // and its alignment there
  std::vector<std::unique_ptr<UiNode>> children;

  const UiProperty* Property(QStringView property) const;
  const UiProperty* Attribute(QStringView attribute) const;
};

struct UiForm {
  std::unique_ptr<UiNode> root;
  // The form first, then each named widget in the file's order: a control's index.
  std::vector<const UiNode*> controls;
  QStringList tab_stops;

  int IndexOf(QStringView name) const;  // -1 when absent
};

bool ReadUiFile(const QString& path, UiForm* form, QString* error);

// The file of form source `source`: <source>.ui in $KESTRION_FORMS, else in the folder
// "forms" beside the form libraries. "" when there is none.
QString FindFormSource(std::string_view source);

// Opens source `source` and checks that its form is called `form`.
std::unique_ptr<UiForm> OpenFormSource(std::string_view source, std::string_view form,
                                       QString* error);

}  // namespace platform::forms
