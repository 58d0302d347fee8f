/*
 * Hosts one form in a window and translates between index-and-code requests and Qt widgets. Load
 * opens a source, builds its widgets and connects them; Data then looks up a control and hands the
 * request to a helper that acts by the widget's type. In the other direction clicks, combo box
 * choices and F1 go through Notify into the Desktop's queue, so they are handled when the message
 * is taken from it and not inside Qt's signal handler. Text passes in and out as code page 950
 * with lengths in bytes, and many integer parameters hold addresses.
 */
#include "platform/forms/qt/form_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>

#include "platform/forms/qt/desktop.h"
#include "platform/os/codepage.h"

namespace platform::forms {
namespace {

namespace cp950 = platform::os::cp950;

// The length counts bytes and no terminator is needed. A null address or a length of 0 or less
// gives an empty text.
QString FromNarrow(intptr_t text, int length) {
  if (text == 0 || length <= 0) return {};
  const std::string_view narrow(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
  return QString::fromStdU16String(cp950::ToWide(narrow));
}

// Copies `text` as terminated code page 950 text, cut at a character boundary to fit.
int CopyOut(const QString& text, intptr_t buffer, int size) {
  // `size` includes the terminator and the result does not. With size 5, a text of one single-byte
  // and two double-byte characters has 4 bytes of room; the second double-byte one would be split,
  // so 3 bytes are copied and 3 is returned.
  if (buffer == 0 || size <= 0) return 0;
  const std::string narrow = cp950::ToNarrow(text.toStdU16String());
  const size_t fits = cp950::FittingLength(narrow, static_cast<size_t>(size) - 1);
  auto* out = reinterpret_cast<char*>(buffer);
  std::memcpy(out, narrow.data(), fits);
  out[fits] = '\0';
  return static_cast<int>(fits);
}

// Callers test for 0 first, as 0 means that no item is named.
FormItemRef* Ref(intptr_t p) { return reinterpret_cast<FormItemRef*>(p); }

// Controls without items count 0, so every index check against it fails for them.
int ItemCount(QWidget* w) {
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->count();
  if (auto* list = qobject_cast<QListWidget*>(w)) return list->count();
  return 0;
}

// The index must already be checked against ItemCount: a list gives a null item beyond its end,
// and this dereferences it.
QString ItemText(QWidget* w, int index) {
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->itemText(index);
  if (auto* list = qobject_cast<QListWidget*>(w)) return list->item(index)->text();
  return {};
}

// Finds the first exact match, case included; a later duplicate is never reached.
int FindItem(QWidget* w, const QString& text) {
  for (int i = 0; i < ItemCount(w); ++i)
    if (ItemText(w, i) == text) return i;
  return -1;
}

// An index outside the items, including the -1 that FindItem gives, changes nothing. Selecting
// this way does not emit activated, so no change notification is posted.
bool SelectItem(QWidget* w, int index) {
  if (index < 0 || index >= ItemCount(w)) return false;
  if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setCurrentIndex(index);
  if (auto* list = qobject_cast<QListWidget*>(w)) list->setCurrentRow(index);
  return true;
}

// Push buttons, check boxes and radio buttons all answer through QAbstractButton. A control with
// no text of its own gives an empty one.
QString BoxText(QWidget* w) {
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return plain->toPlainText();
  return {};
}

void SetBoxText(QWidget* w, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(text);
    // Setting text leaves the cursor at the end, which would scroll a long text's beginning out of
    // view.
    edit->setCursorPosition(0);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // A combo box that is not editable can show only its own items: a text that is not among them
    // gives -1, which clears the selection.
    if (combo->isEditable())
      combo->setEditText(text);
    else
      combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    group->setTitle(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    plain->setPlainText(text);
  }
}

// Brings the tab pages that hold `w` to the front, so that focusing it shows it.
void RevealPages(QWidget* w) {
  for (QWidget* at = w; at != nullptr; at = at->parentWidget()) {
    // A tab widget keeps its pages in a stacked widget of its own, so a page is known by having a
    // stack as parent and a tab widget above that. The climb goes on to the top because tab
    // widgets may be nested.
    auto* stack = qobject_cast<QStackedWidget*>(at->parentWidget());
    if (stack != nullptr && qobject_cast<QTabWidget*>(stack->parentWidget()) != nullptr)
      stack->setCurrentWidget(at);
  }
}

// With no item named, sets the box's text; else inserts an item, at the end when the index
// lies beyond it.
int InsertText(QWidget* w, const QString& text, intptr_t ref) {
  if (ref == 0) {
    SetBoxText(w, text);
    return 1;
  }
  // In a box of 3 items index 99 becomes 3, the end, and -1 becomes 0, the front.
  const int at = std::clamp(Ref(ref)->index, 0, ItemCount(w));
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->insertItem(at, text);
    return 1;
  }
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    list->insertItem(at, text);
    return 1;
  }
  return 0;
}

// The box's text, or the named item's; an item that is not there gives an empty text and 0.
int GetText(QWidget* w, intptr_t ref, intptr_t buffer, int size) {
  if (ref == 0) return CopyOut(BoxText(w), buffer, size);
  const int index = Ref(ref)->index;
  if (index < 0 || index >= ItemCount(w)) {
    // Still writes the terminator, so the caller does not read what the buffer held before. An
    // item whose text is empty returns 0 as well.
    CopyOut(QString(), buffer, size);
    return 0;
  }
  return CopyOut(ItemText(w, index), buffer, size);
}

// With no item named, clears the box's text; else removes the item.
int DeleteItem(QWidget* w, intptr_t ref) {
  auto* combo = qobject_cast<QComboBox*>(w);
  if (ref == 0) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->clear();
    if (combo != nullptr && combo->isEditable()) combo->clearEditText();
    if (auto* label = qobject_cast<QLabel*>(w)) label->clear();
    return 1;
  }
  const int index = Ref(ref)->index;
  if (index < 0 || index >= ItemCount(w)) return 0;
  if (combo != nullptr) combo->removeItem(index);
  // takeItem only detaches the item and passes its ownership on, so it has to be deleted here.
  if (auto* list = qobject_cast<QListWidget*>(w)) delete list->takeItem(index);
  return 1;
}

// A tab control with a page number from 1 enables that page; any other control, itself.
void Enable(QWidget* w, bool on, intptr_t page) {
  // Pages count from 1 for the caller and from 0 for Qt: page 3 is tab 2. Page 0 means the tab
  // control as a whole.
  if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs != nullptr && page > 0)
    tabs->setTabEnabled(static_cast<int>(page) - 1, on);
  else
    w->setEnabled(on);
}

// Focuses the form's first control that takes the tab key, unless one of its controls has the
// focus already.
void FocusFirstControl(QWidget* form) {
  QWidget* focused = QApplication::focusWidget();
  if (focused != nullptr && form->isAncestorOf(focused)) return;
  // The focus chain is a ring through the whole window, so it can pass widgets outside the form;
  // the walk ends when it is back at the form.
  for (QWidget* next = form->nextInFocusChain(); next != form; next = next->nextInFocusChain()) {
    // Visibility is judged relative to the form, which works before the window itself is shown and
    // still passes over controls on hidden tab pages.
    if (form->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) != 0 &&
        next->isVisibleTo(form) && next->isEnabled()) {
      next->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

// The selected item's index into the ref; a list's current row counts only while selected.
int GetSelected(QWidget* w, intptr_t buffer, int size, intptr_t ref) {
  // The buffer is only cleared; the selection is reported through the ref's index and the result.
  // With nothing selected the ref stays as it was.
  if (buffer != 0 && size > 0) std::memset(reinterpret_cast<void*>(buffer), 0, size);
  int selected = -1;
  if (auto* combo = qobject_cast<QComboBox*>(w)) selected = combo->currentIndex();
  auto* list = qobject_cast<QListWidget*>(w);
  // A list can have a current item that is not selected, so both are checked.
  if (list != nullptr && list->currentItem() != nullptr && list->currentItem()->isSelected())
    selected = list->currentRow();
  if (selected < 0) return 0;
  if (ref != 0) Ref(ref)->index = selected;
  return 1;
}

// What an editable combo box's line holds; any other control's text.
QString EditText(QWidget* w) {
  auto* combo = qobject_cast<QComboBox*>(w);
  if (combo == nullptr) return BoxText(w);
  return combo->isEditable() ? combo->lineEdit()->text() : combo->currentText();
}

}  // namespace

// Without margins the form fills the window to its edges.
FormHost::FormHost(ZkWindow handle, QWidget* parent) : QWidget(parent), handle_(handle) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

// The filter sits on the application object, so it is taken off before the members that
// eventFilter reads are destroyed.
FormHost::~FormHost() { qApp->removeEventFilter(this); }

// A form that fails to open leaves the one shown before in place; one that opens replaces it.
bool FormHost::Load(std::string_view source, std::string_view form, QString* error) {
  // Opened before anything is touched, so that a failure can return with the old form intact.
  std::unique_ptr<UiForm> opened = OpenFormSource(source, form, error);
  if (opened == nullptr) return false;
  if (form_ != nullptr && form_->root() != nullptr) {
    form_->root()->hide();
    form_->root()->deleteLater();  // Its widgets may be inside one of their own handlers.
  }
  // Kept beside the widgets because ControlWindow looks up names in it.
  source_ = std::move(opened);
  form_ = BuiltForm::Build(*source_, this);
  layout()->addWidget(form_->root());
  Connect();
  // Key events go to the focused widget, not to this host, so the filter has to watch the
  // application. Installing it again on a later load does not make it run twice.
  qApp->installEventFilter(this);
  return true;
}

// Packs the control into the upper 16 bits and `low` into the lower 16: control 5 with low 1 gives
// 0x00050001. An index must therefore fit in 16 bits.
void FormHost::Notify(uint32_t message, int control, int low) const {
  const auto wparam = static_cast<uintptr_t>(static_cast<uint32_t>(control) << 16 |
                                             static_cast<uint32_t>(low & 0xFFFF));
  Desktop::Get().Post({handle_, message, wparam, 0});
}

// Starts at 1 because control 0 is the form itself.
void FormHost::Connect() {
  for (int i = 1; i < form_->ControlCount(); ++i) {
    QWidget* w = form_->Control(i);
    // clicked and activated report user actions, not setChecked or setCurrentIndex, so changes
    // made through Data post nothing. The index is captured by value, since the lambda runs long
    // after the loop.
    if (auto* button = qobject_cast<QAbstractButton*>(w))
      connect(button, &QAbstractButton::clicked, this, [this, i] { Notify(kNotifyCommand, i); });
    if (auto* combo = qobject_cast<QComboBox*>(w))
      connect(combo, &QComboBox::activated, this, [this, i] { Notify(kNotifyChange, i); });
  }
}

// Sees the events of the whole application, so the cheap tests come first and whatever is not F1
// inside this form passes on untouched.
bool FormHost::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || form_ == nullptr) return false;
  if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  QWidget* root = form_->root();
  if (widget == nullptr || root == nullptr || (widget != root && !root->isAncestorOf(widget)))
    return false;
  const int control = form_->ControlOf(widget);
  if (control < 0) return false;
  Notify(kNotifyKey, control, static_cast<int>(kKeyF1));
  // Consumes the key: otherwise it could travel on to parent widgets, pass this filter again and
  // be posted more than once.
  return true;
}

// click() emits clicked, which Connect has tied to Notify. A disabled button ignores the click,
// though the result is still true.
bool FormHost::Press(int control, int item) {
  QWidget* w = form_ == nullptr ? nullptr : form_->Control(control);
  if (w == nullptr) return false;
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->click();
    return true;
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    if (item < 0 || item >= combo->count()) return false;
    combo->setCurrentIndex(item);
    // setCurrentIndex alone does not emit activated, so it is emitted here to post the change
    // notification.
    emit combo->activated(item);
    return true;
  }
  return false;
}

// The meaning of p1 and p2 depends on the code: a flag, a text, an output address or an item ref.
// Before a form is loaded, or for a control that does not exist, the result is 0 and no output is
// written.
int FormHost::Data(int control, int code, intptr_t p1, int len1, intptr_t p2, int len2) {
  QWidget* w = form_ == nullptr ? nullptr : form_->Control(control);
  if (w == nullptr) return 0;
  switch (code) {
    case kInsertText: return InsertText(w, FromNarrow(p1, len1), p2);
    case kGetText: return GetText(w, p2, p1, len1);
    case kDeleteItem: return DeleteItem(w, p2);
    case kClearItems:
      if (auto* combo = qobject_cast<QComboBox*>(w)) combo->clear();
      if (auto* list = qobject_cast<QListWidget*>(w)) list->clear();
      return 1;
    case kEnable: Enable(w, p1 != 0, p2); return 1;
    case kShow: w->setVisible(p1 != 0); return 1;
    case kFocus:
      if (control == 0) {
        FocusFirstControl(w);
      } else {
        // The pages come first, because a widget on a hidden page cannot take the focus at once.
        RevealPages(w);
        w->setFocus(Qt::OtherFocusReason);
      }
      w->window()->activateWindow();
      return 1;
    case kGetSelected: return GetSelected(w, p1, len1, p2);
    case kItemCount:
      if (p1 != 0) *reinterpret_cast<int*>(p1) = ItemCount(w);
      return ItemCount(w);
    case kSelectItem: return p2 != 0 && SelectItem(w, Ref(p2)->index) ? 1 : 0;
    // A text that no item has gives -1, which SelectItem refuses, so the old selection stays.
    case kSelectText: return SelectItem(w, FindItem(w, FromNarrow(p1, len1))) ? 1 : 0;
    case kFindText: {
      // Here the text comes in p2 and the index goes out through p1, unlike kSelectText, which
      // takes its text in p1. Not found is -1, as 0 is the first item.
      const int index = FindItem(w, FromNarrow(p2, len2));
      if (p1 != 0) *reinterpret_cast<int*>(p1) = index;
      return index;
    }
    case kSetCheck:
      if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // Only 1 checks the button; any other value unchecks it.
        button->setChecked(p1 == 1);
        return 1;
      }
      return 0;
    case kGetCheck: {
      auto* button = qobject_cast<QAbstractButton*>(w);
      const int state = button != nullptr && button->isChecked() ? 1 : 0;
      if (p1 != 0) *reinterpret_cast<int*>(p1) = state;
      return state;
    }
    case kGetEditText: return CopyOut(EditText(w), p1, len1);
    case kControlWindow: return ControlWindow(control, p1, p2, len2);
    default: return 0;
  }
}

int FormHost::ControlWindow(int control, intptr_t out, intptr_t name, int length) const {
  // A given name takes precedence over `control`. An unknown name gives -1, for which Control
  // returns null, so the result is 0 and `out` is not written. Data has made sure that a form is
  // loaded.
  const int index =
      name == 0 || length <= 0
          ? control
          : source_->IndexOf(QString::fromLatin1(reinterpret_cast<const char*>(name), length));
  QWidget* target = form_->Control(index);
  if (target == nullptr || out == 0) return 0;
  *reinterpret_cast<ZkWindow*>(out) = Desktop::Get().HandleForControl(target);
  return 1;
}

}  // namespace platform::forms
