/*
 * Turns a parsed form source into live Qt widgets that are then reached by index. Build runs a
 * Builder twice over the same nodes: BuildWidget and BuildLayout call each other down the tree,
 * creating widgets and noting which node each came from, and Finish then lists the controls and
 * links those that refer to one another by name. The notes are keyed by node address, so the
 * UiForm must stay alive and unchanged during a build. The widgets belong to their Qt parents; the
 * BuiltForm only watches them, and a control deleted meanwhile reads as null.
 */
#include "platform/forms/qt/form_builder.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QValidator>

#include <functional>

#include "platform/os/codepage.h"

namespace platform::forms {
namespace {

// Answers Invalid, not Intermediate, so that a line edit rejects the keystroke or paste as a
// whole. Qt does not hold text set by setText to the validator, so only the user's input is
// refused this way.
class CodePage950Validator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    bool lost = false;
    os::cp950::ToNarrow(input.toStdU16String(), &lost);
    return lost ? Invalid : Acceptable;
  }
};

// A class that the table lacks becomes a plain QWidget instead of a failure, so its children and
// layout still get a parent and its control index stays valid.
QWidget* CreateWidget(const QString& class_name, QWidget* parent) {
  static const QHash<QString, std::function<QWidget*(QWidget*)>> kFactories = {
      {"QWidget", [](QWidget* p) { return new QWidget(p); }},
      {"QTabWidget", [](QWidget* p) { return new QTabWidget(p); }},
      {"QGroupBox", [](QWidget* p) { return new QGroupBox(p); }},
      {"QFrame", [](QWidget* p) { return new QFrame(p); }},
      {"QLabel", [](QWidget* p) { return new QLabel(p); }},
      {"QLineEdit", [](QWidget* p) { return new QLineEdit(p); }},
      {"QPlainTextEdit", [](QWidget* p) { return new QPlainTextEdit(p); }},
      {"QComboBox", [](QWidget* p) { return new QComboBox(p); }},
      {"QCheckBox", [](QWidget* p) { return new QCheckBox(p); }},
      {"QRadioButton", [](QWidget* p) { return new QRadioButton(p); }},
      {"QPushButton", [](QWidget* p) { return new QPushButton(p); }},
      {"QListWidget", [](QWidget* p) { return new QListWidget(p); }},
  };
  const auto factory = kFactories.find(class_name);
  return factory == kFactories.end() ? new QWidget(parent) : (*factory)(parent);
}

// "Qt::AlignRight|Qt::AlignVCenter" as the meta-enum wants it: "AlignRight|AlignVCenter".
QByteArray EnumKeys(const QString& text) {
  QStringList keys = text.split('|');
  // Without a scope lastIndexOf gives -1, so mid(0) keeps the whole key; for "Qt::AlignRight" it
  // gives 3, and mid(4) is "AlignRight".
  for (QString& key : keys) key = key.mid(key.lastIndexOf(':') + 1).trimmed();
  return keys.join('|').toLatin1();
}

// Sets a property by name through Qt's meta-object. A property that the class lacks, a type not
// handled here or an unknown enum key is passed over, leaving the widget's default.
void ApplyProperty(QObject* object, const UiProperty& property) {
  // Geometry is left to the layouts. A buddy names another widget that may not be built yet, so
  // Finish links it.
  if (property.name == u"geometry" || property.name == u"buddy") return;
  const QMetaObject* meta = object->metaObject();
  const int index = meta->indexOfProperty(property.name.toLatin1().constData());
  if (index < 0) return;
  const QMetaProperty target = meta->property(index);
  QVariant value;
  if (property.type == u"string" || property.type == u"cstring") {
    value = property.text;
  } else if (property.type == u"bool") {
    value = property.text == u"true";
  } else if (property.type == u"number") {
    value = property.text.toInt();
  } else if (property.type == u"size") {
    value = QSize(property.width, property.height);
  } else if ((property.type == u"enum" || property.type == u"set") && target.isEnumType()) {
    bool ok = false;
    const QByteArray keys = EnumKeys(property.text);
    // A flag type may combine keys: "AlignRight|AlignVCenter" gives 0x02 | 0x80 = 0x82. A plain
    // enum takes exactly one key.
    const int number = target.isFlagType() ? target.enumerator().keysToValue(keys, &ok)
                                           : target.enumerator().keyToValue(keys, &ok);
    if (!ok) return;
    value = number;
  } else {
    return;
  }
  target.write(object, value);
}

// No alignment, the result for an empty or unknown text, lets an item fill its cell.
Qt::Alignment Alignment(const QString& text) {
  if (text.isEmpty()) return {};
  bool ok = false;
  const int value = QMetaEnum::fromType<Qt::Alignment>().keysToValue(EnumKeys(text), &ok);
  return ok ? Qt::Alignment(value) : Qt::Alignment();
}

// "1,0,2" gives 1, 0 and 2. An empty text gives an empty list, and a part that is no number counts
// as 0.
QList<int> Numbers(const QString& list) {
  QList<int> numbers;
  for (const QString& part : list.split(',', Qt::SkipEmptyParts)) numbers << part.toInt();
  return numbers;
}

// A spacer stretches along its orientation and stays at its hint across it. It is horizontal when
// no orientation is given, and 0 by 0 without a hint.
QSpacerItem* CreateSpacer(const UiNode& node) {
  const UiProperty* orientation = node.Property(u"orientation");
  const UiProperty* hint = node.Property(u"sizeHint");
  const bool vertical = orientation != nullptr && orientation->text.endsWith("Vertical");
  const int width = hint != nullptr ? hint->width : 0, height = hint != nullptr ? hint->height : 0;
  return vertical ? new QSpacerItem(width, height, QSizePolicy::Minimum, QSizePolicy::Expanding)
                  : new QSpacerItem(width, height, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

class Builder {
 public:
  explicit Builder(const UiForm& source) : source_(source) {}

  // Builds the node's widget and, recursively, everything below it. Each widget is entered in
  // built_, which Finish needs to find it again.
  QWidget* BuildWidget(const UiNode& node, QWidget* parent) {
    QWidget* widget = CreateWidget(node.class_name, parent);
    widget->setObjectName(node.name);
    built_.insert(&node, widget);
    auto* tabs = qobject_cast<QTabWidget*>(widget);
    for (const auto& child : node.children) {
      if (child->kind == UiNode::kLayout) {
        widget->setLayout(BuildLayout(*child, widget));
      } else if (child->kind == UiNode::kWidget) {
        QWidget* built = BuildWidget(*child, widget);
        if (tabs != nullptr) {
          // The tab's caption is an attribute of the page, not of the tab widget; a page without
          // one shows its object name.
          const UiProperty* title = child->Attribute(u"title");
          tabs->addTab(built, title != nullptr ? title->text : child->name);
        }
      }
    }
    // Properties come after the children because some depend on them: a tab widget's currentIndex
    // of 1 would have no effect before its second page is added.
    for (const auto& property : node.properties) ApplyProperty(widget, property);
    // This has to follow the properties: a combo box has no line edit to guard until its editable
    // property is set.
    KeepToCodePage950(widget);
    return widget;
  }

  // Widgets found inside the layout are created as children of `owner`, since a layout cannot be a
  // widget's parent; inner layouts pass the same owner on.
  QLayout* BuildLayout(const UiNode& node, QWidget* owner) {
    QLayout* layout = nullptr;
    auto* grid = node.class_name == u"QGridLayout" ? new QGridLayout : nullptr;
    auto* form = node.class_name == u"QFormLayout" ? new QFormLayout : nullptr;
    // Exactly one of grid, form and box ends up set. Any class other than the grid, form and
    // horizontal layouts becomes a vertical box.
    auto* box = node.class_name == u"QHBoxLayout"   ? new QHBoxLayout
                : grid == nullptr&& form == nullptr ? static_cast<QBoxLayout*>(new QVBoxLayout)
                                                    : nullptr;
    layout = grid != nullptr   ? static_cast<QLayout*>(grid)
             : form != nullptr ? static_cast<QLayout*>(form)
                               : box;
    layout->setObjectName(node.name);
    for (const auto& child : node.children) {
      QWidget* widget = nullptr;
      QLayout* inner = nullptr;
      QSpacerItem* spacer = nullptr;
      if (child->kind == UiNode::kWidget) widget = BuildWidget(*child, owner);
      if (child->kind == UiNode::kLayout) inner = BuildLayout(*child, owner);
      if (child->kind == UiNode::kSpacer) spacer = CreateSpacer(*child);
      // An item without a position carries -1, which becomes row 0 or column 0 here.
      const int row = std::max(child->row, 0), column = std::max(child->column, 0);
      const Qt::Alignment alignment = Alignment(child->alignment);
      if (grid != nullptr) {
        if (widget != nullptr)
          grid->addWidget(widget, row, column, child->row_span, child->column_span, alignment);
        if (inner != nullptr)
          grid->addLayout(inner, row, column, child->row_span, child->column_span);
        if (spacer != nullptr)
          grid->addItem(spacer, row, column, child->row_span, child->column_span);
      } else if (form != nullptr) {
        // A form layout has two columns: a span above 1 covers both, column 0 is the label and any
        // other column the field. An item at row 2, column 1, span 1 is thus the field of row 2.
        const auto role = child->column_span > 1 ? QFormLayout::SpanningRole
                          : column == 0          ? QFormLayout::LabelRole
                                                 : QFormLayout::FieldRole;
        if (widget != nullptr) form->setWidget(row, role, widget);
        if (inner != nullptr) form->setLayout(row, role, inner);
        if (spacer != nullptr) form->setItem(row, role, spacer);
      } else {
        if (widget != nullptr) box->addWidget(widget, 0, alignment);
        if (inner != nullptr) box->addLayout(inner);
        if (spacer != nullptr) box->addItem(spacer);
      }
    }
    ApplyLayoutProperties(node, layout);
    if (box != nullptr) {
      const QList<int> stretches = Numbers(node.stretch);
      // Stretches are matched to items by position, so they can be set only once the items are in;
      // surplus numbers are ignored.
      for (int i = 0; i < stretches.size() && i < box->count(); ++i)
        box->setStretch(i, stretches[i]);
    }
    if (grid != nullptr) {
      const QList<int> rows = Numbers(node.row_stretch), columns = Numbers(node.column_stretch);
      for (int i = 0; i < rows.size(); ++i) grid->setRowStretch(i, rows[i]);
      for (int i = 0; i < columns.size(); ++i) grid->setColumnStretch(i, columns[i]);
    }
    return layout;
  }

  // Runs after BuildWidget has returned for the root, when built_ is complete.
  void Finish(const UiNode& root, std::vector<QPointer<QWidget>>* controls) {
    // Keeps the order of the source's controls, so that an index from UiForm::IndexOf names the
    // same widget in Control.
    for (const UiNode* node : source_.controls) controls->emplace_back(built_.value(node));
    // Buddies and tab stops name other widgets, so they wait until every widget exists.
    for (auto it = built_.begin(); it != built_.end(); ++it) {
      const UiProperty* buddy = it.key()->Property(u"buddy");
      auto* label = qobject_cast<QLabel*>(it.value());
      if (buddy != nullptr && label != nullptr) label->setBuddy(Named(buddy->text));
    }
    QWidget* previous = nullptr;
    // Each call puts one widget right after the one before it, so the pairs must be chained in
    // list order. An unknown name is left out and its neighbours are joined: a, x, c with no x
    // links a to c.
    for (const QString& name : source_.tab_stops) {
      QWidget* next = Named(name);
      if (next == nullptr) continue;
      if (previous != nullptr) QWidget::setTabOrder(previous, next);
      previous = next;
    }
    (void)root;
  }

 private:
  // Handles layout properties by name, as the separate margins are not Qt properties that
  // ApplyProperty could write.
  static void ApplyLayoutProperties(const UiNode& node, QLayout* layout) {
    QMargins margins = layout->contentsMargins();
    bool margins_given = false;
    for (const auto& p : node.properties) {
      if (p.name.endsWith(u"Margin")) margins_given = true;
      const int value = p.text.toInt();
      if (p.name == u"spacing") layout->setSpacing(value);
      if (p.name == u"leftMargin") margins.setLeft(value);
      if (p.name == u"topMargin") margins.setTop(value);
      if (p.name == u"rightMargin") margins.setRight(value);
      if (p.name == u"bottomMargin") margins.setBottom(value);
      if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        if (p.name == u"horizontalSpacing") grid->setHorizontalSpacing(value);
        if (p.name == u"verticalSpacing") grid->setVerticalSpacing(value);
      }
      if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        if (p.name == u"horizontalSpacing") form->setHorizontalSpacing(value);
        if (p.name == u"verticalSpacing") form->setVerticalSpacing(value);
        if (p.name == u"labelAlignment") {
          form->setLabelAlignment(Alignment(p.text));
        }
      }
    }
    // Setting margins overrides Qt's defaults on all four sides at once, so a layout that gives
    // none is left alone.
    if (margins_given) layout->setContentsMargins(margins);
  }

  // Gives the first control of that name, the root included, or null when there is none.
  QWidget* Named(const QString& name) const {
    const int index = source_.IndexOf(name);
    return index < 0 ? nullptr : built_.value(source_.controls[static_cast<size_t>(index)]);
  }

  const UiForm& source_;
  QHash<const UiNode*, QWidget*> built_;
};

}  // namespace

// The source must have a root, which is dereferenced unchecked. Destroying the result does not
// destroy the widgets: they live on under `parent` until deleted by their own means.
std::unique_ptr<BuiltForm> BuiltForm::Build(const UiForm& source, QWidget* parent) {
  auto form = std::make_unique<BuiltForm>();
  Builder builder(source);
  builder.BuildWidget(*source.root, parent);
  builder.Finish(*source.root, &form->controls_);
  return form;
}

// For a combo box that is not editable the line is null and nothing happens. A line that has a
// validator keeps it, so repeated calls add no second one; the line edit owns the validator.
void KeepToCodePage950(QWidget* widget) {
  auto* line = qobject_cast<QLineEdit*>(widget);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) line = combo->lineEdit();
  if (line != nullptr && line->validator() == nullptr)
    line->setValidator(new CodePage950Validator(line));
}

// Null means either an index outside 0 to ControlCount() - 1 or a control that has been deleted
// since the build.
QWidget* BuiltForm::Control(int index) const {
  if (index < 0 || index >= ControlCount()) return nullptr;
  return controls_[static_cast<size_t>(index)].data();
}

// Climbs from the widget through its parents, so an inner part, such as a text edit's viewport,
// resolves to the control around it. Anything else inside the form ends at the root, 0; a deleted
// control is null and matches nothing.
int BuiltForm::ControlOf(const QObject* widget) const {
  for (const QObject* at = widget; at != nullptr; at = at->parent()) {
    for (size_t i = 0; i < controls_.size(); ++i)
      if (controls_[i] == at) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace platform::forms
