// The two form libraries through their exports, as a program loads them.

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/forms/form_library.h"
#include "platform/forms/loader.h"

namespace platform::forms {
namespace {

// Pointers travel through the exports as integers.
intptr_t P(const void* p) { return reinterpret_cast<intptr_t>(p); }

// Handles no message. It also serves as the wrong procedure for the host class.
intptr_t Procedure(ZkWindow, uint32_t, uintptr_t, intptr_t) { return 0; }

// Each test begins with a fresh TestWindow that holds a UIFORM child, into which form Main of
// source Sample is loaded. The exports are looked up by name, as a program would do it.
class FormLibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Qt reads its platform when the application object is made, so this must be set before the
    // first ZkStartUi.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("KESTRION_FORMS", KESTRION_TEST_DATA, 1);
  }

  void SetUp() override {
    const std::string lib = std::string(KESTRION_BINARY_DIR) + "/lib/";
    sources_ = Library::Load(lib + kFormSourceLibrary);
    forms_ = Library::Load(lib + kFormLibrary);
    ASSERT_TRUE(sources_.IsLoaded() && forms_.IsLoaded());
    char reason[256];
    // Runs before every test, so starting again on the same thread has to answer 1 as well.
    ASSERT_EQ(forms_.Bind<ZkStartUiFn>("ZkStartUi")(reason, sizeof reason), 1) << reason;
    forms_.Bind<RegisterTormelFn>("RegisterTormel")(nullptr);
    forms_.Bind<ZkRegisterClassFn>("ZkRegisterClass")("TestWindow", Procedure);
    window_ = forms_.Bind<ZkCreateWindowFn>("ZkCreateWindow")("TestWindow", "test", 0, 0);
    host_ = forms_.Bind<ZkCreateWindowFn>("ZkCreateWindow")("UIFORM", "", kStyleChild, window_);
    ASSERT_NE(host_, 0);
    // The source and form names go as pointers in the two message parameters; 1 means loaded.
    ASSERT_EQ(
        forms_.Bind<ZkSendMessageFn>("ZkSendMessage")(host_, kLoadForm, P("Sample"), P("Main")), 1);
    data_ = forms_.Bind<FormDataFn>("PutData");
  }

  void TearDown() override {
    // The window goes before its class.
    forms_.Bind<ZkDestroyWindowFn>("ZkDestroyWindow")(window_);
    forms_.Bind<ZkUnregisterClassFn>("ZkUnregisterClass")("TestWindow");
  }

  // Asks the source library for the number that the form library's PutData then takes, so the
  // tests that use it also check that both libraries count alike. The source is opened and closed
  // for each lookup, which is why KESTRION_FORMS must point at the test data whenever this is
  // called.
  int Index(const char* name) const {
    const intptr_t form = sources_.Bind<OpenSourceFileFn>("OpenSourceFile")("Sample", 6, "Main", 4);
    const int index = sources_.Bind<GetControlIndexFn>("GetControlIndex")(
        form, name, static_cast<int>(std::strlen(name)), 0, 0);
    sources_.Bind<CloseSourceFileFn>("CloseSourceFile")(form);
    return index;
  }

  int Data(const char* control, int code, intptr_t p1 = 0, int len1 = 0, intptr_t p2 = 0,
           int len2 = 0) const {
    return data_(host_, Index(control), code, p1, len1, p2, len2);
  }

  // `size` is what the library is told, and must not exceed the 64 bytes of the buffer. `ref`
  // picks an item and stays null for a control without items.
  std::string Text(const char* control, FormItemRef* ref = nullptr, int size = 64) const {
    char buffer[64] = {};
    Data(control, kGetText, P(buffer), size, P(ref));
    return buffer;
  }

  Library sources_, forms_;
  ZkWindow window_ = 0, host_ = 0;
  FormDataFn data_ = nullptr;
};

// The form itself is 0 and the numbers run on through the pages: second, the widget after list, is
// 7. A name that has no number gives -1.
TEST_F(FormLibraryTest, NumbersControlsInTheFilesOrder) {
  const struct {
    const char* name;
    int index;
  } cases[] = {
      {"Main", 0}, {"pages", 1},  {"first", 2}, {"caption", 3}, {"name", 4},  {"choice", 5},
      {"list", 6}, {"second", 7}, {"flag", 8},  {"go", 9},      {"grid", -1}, {"absent", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(Index(c.name), c.index) << c.name;
  const auto open = sources_.Bind<OpenSourceFileFn>("OpenSourceFile");
  // Sample exists but its form is not called Other, and Missing has no file: both give the handle
  // 0.
  EXPECT_EQ(open("Sample", 6, "Other", 5), 0);
  EXPECT_EQ(open("Missing", 7, "Main", 4), 0);
}

TEST_F(FormLibraryTest, KeepsTextsAndItems) {
  // Two characters of two bytes each. With a size of 4, three bytes remain beside the terminator;
  // the third would be half a character, so only the first two come back.
  const char big5[] = "\xA4\xA4\xA4\xE5";
  Data("name", kInsertText, P(big5), 4);
  EXPECT_EQ(Text("name"), big5);
  EXPECT_EQ(Text("name", nullptr, 4), "\xA4\xA4");  // cut between characters
  EXPECT_EQ(Data("name", kGetText, P(nullptr), 0), 0);

  FormItemRef end{0, kItemAfterLast}, first{0, 0}, second{0, 1};
  // "b" goes to the end of an empty list, then "a" is put in at 0 and moves "b" to 1, where
  // `second` finds it.
  Data("list", kInsertText, P("b"), 1, P(&end));
  Data("list", kInsertText, P("a"), 1, P(&first));
  int count = 0, found = 0;
  EXPECT_EQ(Data("list", kItemCount, P(&count), 0, 0, 1), 2);
  EXPECT_EQ(Text("list", &second), "b");
  EXPECT_EQ(Data("list", kFindText, P(&found), 0, P("b"), 1), 1);
  EXPECT_EQ(Data("list", kFindText, P(&found), 0, P("z"), 1), -1);
  char selected[10];
  FormItemRef ref{0, -1};
  // Nothing is selected yet, so the answer is 0. Once "b" is selected the answer is 1 and `ref`
  // receives its index, 1.
  EXPECT_EQ(Data("list", kGetSelected, P(selected), 10, P(&ref)), 0);
  EXPECT_EQ(Data("list", kSelectText, P("b"), 1), 1);
  EXPECT_EQ(Data("list", kGetSelected, P(selected), 10, P(&ref)), 1);
  EXPECT_EQ(ref.index, 1);
  // Removing item 0 moves "b" down to 0, and "a" can no longer be selected.
  EXPECT_EQ(Data("list", kDeleteItem, 0, 0, P(&first)), 1);
  EXPECT_EQ(Text("list", &first), "b");
  EXPECT_EQ(Data("list", kSelectText, P("a"), 1), 0);
  Data("list", kClearItems);
  EXPECT_EQ(Data("list", kItemCount, P(&count), 0, 0, 1), 0);

  Data("choice", kInsertText, P("typed"), 5);
  char edit[16];
  EXPECT_EQ(Data("choice", kGetEditText, P(edit), sizeof edit, P(&first)), 5);
  EXPECT_STREQ(edit, "typed");
}

TEST_F(FormLibraryTest, SetsStatesAndPostsWhatTheUserDoes) {
  int state = -1;
  // The new state is passed as the value of p1, while kGetCheck takes a pointer there and also
  // returns the state.
  Data("flag", kSetCheck, 1);
  EXPECT_EQ(Data("flag", kGetCheck, P(&state)), 1);
  EXPECT_EQ(state, 1);

  const auto control_state = forms_.Bind<ZkControlStateFn>("ZkControlState");
  int visible = 0, enabled = 0;
  Data("go", kEnable, 0);
  Data("caption", kShow, 0);
  control_state(host_, Index("go"), nullptr, &enabled);
  control_state(host_, Index("caption"), &visible, nullptr);
  EXPECT_EQ(enabled, 0);
  EXPECT_EQ(visible, 0);

  Data("go", kEnable, 1);
  const auto peek = forms_.Bind<ZkPeekMessageFn>("ZkPeekMessage");
  ZkMessage message{};
  // Empties the queue, so that the next message found is the one from the press.
  while (peek(&message) != 0) {
  }
  ASSERT_EQ(forms_.Bind<ZkPressControlFn>("ZkPressControl")(host_, Index("go"), 0), 1);
  ASSERT_EQ(peek(&message), 1);
  EXPECT_EQ(message.window, host_);
  EXPECT_EQ(message.message, kNotifyCommand);
  // The control's index sits above the low 16 bits of wparam: for go, index 9, that part is 9 *
  // 65536 = 589824.
  EXPECT_EQ(message.wparam >> 16, static_cast<uintptr_t>(Index("go")));
}

TEST_F(FormLibraryTest, RegistersItsOwnControlClassesWithTheirProcedures) {
  const auto register_class = forms_.Bind<ZkRegisterClassFn>("ZkRegisterClass");
  const auto unregister_class = forms_.Bind<ZkUnregisterClassFn>("ZkUnregisterClass");
  const auto create = forms_.Bind<ZkCreateWindowFn>("ZkCreateWindow");
  const auto send = forms_.Bind<ZkSendMessageFn>("ZkSendMessage");
  const struct {
    const char *name, *procedure;
    intptr_t editable;  // what kComboEditable gets
  } classes[] = {
      {"VornTab", "QzTabProc", 0},       {"VornLabel", "QzLabel", 0},
      {"QzButton", "VornButtonProc", 0}, {"VornFrame", "QzFrameProc", 0},
      {"VornEdit", "EditProc", 0},       {"QzComboBox", "VornComboProc", 1},
  };
  for (const auto& c : classes) {
    const auto procedure = forms_.Bind<ZkWindowProc>(c.procedure);
    ASSERT_NE(procedure, nullptr) << c.procedure;
    EXPECT_EQ(register_class(c.name, procedure), 1) << c.name;
    const ZkWindow control = create(c.name, "Press me", kStyleChild, window_);
    EXPECT_NE(control, 0) << c.name;
    // Of these six classes only the combo box answers kComboEditable with 1.
    EXPECT_EQ(send(control, kComboEditable, 0, 1), c.editable) << c.name;
  }

  // A click of the button window is a command for its parent.
  QPushButton* button = nullptr;
  // The test and the library share one QApplication, so the library's widgets can be found here.
  // All six windows were created with this title; the cast picks out the button.
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* b = qobject_cast<QPushButton*>(widget); b != nullptr && b->text() == "Press me")
      button = b;
  }
  ASSERT_NE(button, nullptr);
  const auto peek = forms_.Bind<ZkPeekMessageFn>("ZkPeekMessage");
  ZkMessage message{};
  while (peek(&message) != 0) {
  }
  button->click();
  ASSERT_EQ(peek(&message), 1);
  // The message is addressed to the parent, not to the button's own window.
  EXPECT_EQ(message.window, window_);
  EXPECT_EQ(message.message, kNotifyCommand);
  EXPECT_NE(message.wparam >> 16, 0u);

  for (const auto& c : classes) {
    EXPECT_EQ(unregister_class(c.name), 1) << c.name;
    EXPECT_EQ(create(c.name, "", kStyleChild, window_), 0) << c.name;
  }

  // The host class takes only its own procedure, which loads forms as the host does.
  EXPECT_EQ(register_class("UIFORM", Procedure), 0);
  EXPECT_EQ(unregister_class("UIFORM"), 1);
  // The call before has already cleared the registration, so there is nothing left to remove.
  EXPECT_EQ(unregister_class("UIFORM"), 0);
  EXPECT_EQ(create("UIFORM", "", kStyleChild, window_), 0);
  const auto host_procedure = forms_.Bind<ZkWindowProc>("MDIChildProc");
  ASSERT_EQ(register_class("UIFORM", host_procedure), 1);
  const ZkWindow host = create("UIFORM", "", kStyleChild, window_);
  ASSERT_NE(host, 0);
  // Called directly, without ZkSendMessage, the procedure gives the same answers.
  EXPECT_EQ(host_procedure(host, kLoadForm, P("Sample"), P("Main")), 1);
  EXPECT_EQ(host_procedure(host, kLoadForm, P("Missing"), P("Main")), 0);
}

TEST_F(FormLibraryTest, AFailedLoadKeepsTheFormThatWasLoaded) {
  const auto send = forms_.Bind<ZkSendMessageFn>("ZkSendMessage");
  EXPECT_EQ(send(host_, kLoadForm, P("Missing"), P("Main")), 0);
  ZkWindow window = 0;
  // The control's window comes back through p1. That it is still found shows that the failed load
  // left the old form in place.
  EXPECT_EQ(Data("name", kControlWindow, P(&window), 2, P("name"), 4), 1);
  EXPECT_NE(window, 0);
  Data("name", kInsertText, P("kept"), 4);
  EXPECT_EQ(Text("name"), "kept");

  // Loading again replaces the form: its controls are there once.
  ASSERT_EQ(send(host_, kLoadForm, P("Sample"), P("Main")), 1);
  ZkMessage message{};
  while (forms_.Bind<ZkPeekMessageFn>("ZkPeekMessage")(&message) != 0) {
  }
  int named = 0;
  // allWidgets lists every widget alive in the process, so an old form left behind by the reload,
  // or by an earlier test, would raise the count above 1.
  for (QWidget* widget : QApplication::allWidgets()) named += widget->objectName() == "name";
  EXPECT_EQ(named, 1);
  EXPECT_EQ(Text("name"), "");
}

// A caller reads texts in code page 950: a character that it lacks cannot be typed or pasted into
// a box, where it would read back as '?', while one that it has can. A combo box made editable
// again keeps the rule.
TEST_F(FormLibraryTest, BoxesTakeOnlyWhatCodePage950Holds) {
  ZkMessage message{};
  while (forms_.Bind<ZkPeekMessageFn>("ZkPeekMessage")(&message) != 0) {
  }
  ZkWindow choice = 0;
  ASSERT_EQ(Data("choice", kControlWindow, P(&choice), 2, P("choice"), 6), 1);
  const auto send = forms_.Bind<ZkSendMessageFn>("ZkSendMessage");
  // Qt drops a combo box's line edit when the box stops being editable and makes a new one when it
  // is editable again. A rule put only on the first line edit would be lost here.
  send(choice, kComboEditable, 0, 0);
  send(choice, kComboEditable, 0, 1);
  for (const char* control : {"name", "choice"}) {
    QLineEdit* line = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
      if (widget->objectName() != control) continue;
      if (auto* edit = qobject_cast<QLineEdit*>(widget)) line = edit;
      // For choice the text is typed into the line edit inside the combo box.
      if (auto* combo = qobject_cast<QComboBox*>(widget)) line = combo->lineEdit();
    }
    ASSERT_NE(line, nullptr) << control;
    const auto type = [line](const char* text) {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(text));
      QApplication::sendEvent(line, &key);
    };
    type("\u00E9");                                    // e acute: not in code page 950
    // The paste is refused whole, though "a" and U+4E2D would fit: if only the last character were
    // dropped, the text read below would begin with "a".
    line->insert(QString::fromUtf8("a\u4E2D\u00E9"));  // as a paste does
    type("\u4E2D");                                    // a Big5 character
    EXPECT_EQ(Text(control), "\xA4\xA4") << control;
  }
}

// A damaged or hostile form source is refused; it neither crashes nor exhausts the loader.
TEST_F(FormLibraryTest, RefusesDamagedFormSources) {
  // The text is well formed, about 6.6 million bytes at a depth of 200000, so only the depth can
  // be the cause of the refusal.
  const auto nested = [](int depth) {
    std::string text = "<ui><widget class=\"QWidget\" name=\"Bad\">";
    for (int i = 0; i < depth; ++i) text += "<widget class=\"QWidget\">";
    for (int i = 0; i < depth; ++i) text += "</widget>";
    return text + "</widget></ui>";
  };
  const auto placed = [](const char* where) {
    return std::string(
               "<ui><widget class=\"QWidget\" name=\"Bad\"><layout class=\"QGridLayout\">"
               "<item ") +
           where + "><widget class=\"QLabel\" name=\"at\"/></item></layout></widget></ui>";
  };
  // 2147483647 is the largest 32-bit int, so adding even a span of 1 to that column overflows.
  // 2000000000 still fits an int, but no grid can be built that large.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"nested too deep", nested(200000)},
      {"row far away", placed("row=\"2000000000\" column=\"0\"")},
      {"column far away", placed("row=\"0\" column=\"2147483647\"")},
      {"span far away", placed("row=\"0\" column=\"0\" rowspan=\"2000000000\"")},
      {"not closed", "<ui><widget class=\"QWidget\" name=\"Bad\">"},
      {"no form", "<ui></ui>"},
  };
  // mkdtemp writes the final name into this array, so it cannot be a literal.
  char folder[] = "/tmp/forms-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/Bad.ui";
  setenv("KESTRION_FORMS", folder, 1);
  const auto open = sources_.Bind<OpenSourceFileFn>("OpenSourceFile");
  const auto send = forms_.Bind<ZkSendMessageFn>("ZkSendMessage");
  for (const auto& c : cases) {
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is opened below.
    std::ofstream(path, std::ios::trunc) << c.text;
    EXPECT_EQ(open("Bad", 3, "Bad", 3), 0) << c.what;
    EXPECT_EQ(send(host_, kLoadForm, P("Bad"), P("Bad")), 0) << c.what;
  }
  // The same form with a small row and column opens, which shows that the numbers alone caused the
  // refusals above.
  std::ofstream(path, std::ios::trunc) << placed("row=\"1\" column=\"2\"");
  const intptr_t form = open("Bad", 3, "Bad", 3);
  EXPECT_NE(form, 0);
  sources_.Bind<CloseSourceFileFn>("CloseSourceFile")(form);
  // The variable belongs to the whole process and SetUpTestSuite runs only once: left as it is,
  // later tests would not find Sample.
  setenv("KESTRION_FORMS", KESTRION_TEST_DATA, 1);
  std::remove(path.c_str());
  rmdir(folder);
}

TEST_F(FormLibraryTest, AnswersBoxesThroughTheHook) {
  // Static, because a hook is a plain function pointer and its lambda can capture nothing.
  static std::string seen;
  const auto hook = [](void*, ZkWindow, const char* text, const char*, uint32_t) {
    seen = text;
    return kAnswerNo;
  };
  forms_.Bind<ZkSetMessageBoxHookFn>("ZkSetMessageBoxHook")(hook, nullptr);
  EXPECT_EQ(forms_.Bind<ZkMessageBoxFn>("ZkMessageBox")(0, "Sure?", "Q", kBoxYesNo), kAnswerNo);
  EXPECT_EQ(seen, "Sure?");
  // A hook left in place would answer the box of the next test instead of its buttons.
  forms_.Bind<ZkSetMessageBoxHookFn>("ZkSetMessageBoxHook")(nullptr, nullptr);
}

// A question is answered only by its buttons: Escape and closing the box leave it open, where
// they would have answered No.
TEST_F(FormLibraryTest, AQuestionWaitsForOneOfItsAnswers) {
  for (const int answer : {kAnswerYes, kAnswerNo}) {
    bool stayed_open = false;
    // ZkMessageBox returns only when the box is answered, so the user's part is queued first and
    // runs in the box's own event loop.
    QTimer::singleShot(0, [&stayed_open, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(box, &escape);
      box->close();
      // Noted before a button is clicked, since the click closes the box.
      stayed_open = box->isVisible();
      // Clicks the one button whose role agrees with `answer`: for kAnswerNo both sides of the
      // comparison are false at the No button.
      for (QAbstractButton* button : box->buttons())
        if ((box->buttonRole(button) == QMessageBox::YesRole) == (answer == kAnswerYes))
          button->click();
    });
    EXPECT_EQ(forms_.Bind<ZkMessageBoxFn>("ZkMessageBox")(0, "Sure?", "Q", kBoxYesNo), answer);
    EXPECT_TRUE(stayed_open) << answer;
  }
}

// Widgets live on the thread that started the library: another thread is refused rather than
// let build windows that Qt cannot serve from there.
TEST_F(FormLibraryTest, StartsOnlyOnTheThreadThatStartedIt) {
  const auto start = forms_.Bind<ZkStartUiFn>("ZkStartUi");
  char reason[256] = {};
  int started = -1;
  // Joined before `started` and `reason` are read, so the two threads never use them at once.
  std::thread([&] { started = start(reason, sizeof reason); }).join();
  EXPECT_EQ(started, 0);
  EXPECT_NE(reason[0], '\0');
  // The refusal changes nothing for the first thread, which can still start.
  EXPECT_EQ(start(reason, sizeof reason), 1);
}

}  // namespace
}  // namespace platform::forms
