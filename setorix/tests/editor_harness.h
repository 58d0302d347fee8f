// Runs the configuration window in the test's process on the offscreen display, with message
// boxes answered by the test, and drives its real widgets through the form library.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/forms/form_library.h"
#include "platform/forms/loader.h"
#include "setorix/editor.h"
#include "setorix/form.h"
#include "test_dir.h"

namespace setorix {

struct Box {
  std::string text, caption;
  uint32_t type;
  ZkWindow owner;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SETORIX_KEYS", (dir_ / "keys.ini").c_str(), 1);
    previous_folder_ = std::filesystem::current_path();
    // The credentials file lies in the current folder.
    std::filesystem::current_path(dir_.path());

    library_ = platform::forms::Library::Load(std::string(KESTRION_BINARY_DIR) + "/lib/" +
                                              platform::forms::kFormLibrary);
    ASSERT_TRUE(library_.IsLoaded());
    library_.Bind<ZkSetMessageBoxHookFn>("ZkSetMessageBoxHook")(&EditorTest::Answer, this);
    peek_ = library_.Bind<ZkPeekMessageFn>("ZkPeekMessage");
    press_ = library_.Bind<ZkPressControlFn>("ZkPressControl");
    state_ = library_.Bind<ZkControlStateFn>("ZkControlState");

    Editor& editor = TheEditor();
    editor.library_folder = std::string(KESTRION_BINARY_DIR) + "/lib";
    editor.executable = dir_ / "tormel";
    editor.configSaved = false;
    editor.singleMachine = true;
  }

  void TearDown() override {
    if (started_) Close();
    library_.Bind<ZkSetMessageBoxHookFn>("ZkSetMessageBoxHook")(nullptr, nullptr);
    std::filesystem::current_path(previous_folder_);
  }

  // Starts the window on a yelt.cfg with `config` (none when null).
  void Start(const char* config) {
    if (config != nullptr) WriteFile(dir_ / "yelt.cfg", config);
    ASSERT_TRUE(StartEditor(nullptr, 0));
    started_ = true;
    Pump();
  }
  void StartWithFixture(const char* name) {
    Start(ReadFile(std::string(KESTRION_TEST_DATA) + "/" + name).c_str());
  }

  // Closes the window if it is open and ends the editor; what WinMaindll would return.
  bool Close() {
    const Editor& editor = TheEditor();
    if (!closed_) editor.api.destroy_window(editor.main_window);
    Pump();
    started_ = false;
    return FinishEditor(nullptr);
  }

  // Handles what the form posted, as the message loop would.
  void Pump() {
    ZkMessage message{};
    while (peek_(&message) != 0) {
      FilterFormMessage(message);
      TheEditor().api.dispatch_message(&message);
      if (message.message == platform::forms::kNotifyCommand) closed_ = WindowClosed();
    }
    closed_ = WindowClosed();
  }

  bool WindowClosed() const {
    int visible = 0;
    return state_(TheEditor().host, 0, &visible, nullptr) == 0;
  }

  void Press(const char* control, int item = 0) {
    ASSERT_GE(Control(control), 0) << control;
    ASSERT_EQ(press_(TheEditor().host, Control(control), item), 1) << control;
    Pump();
  }
  void PressKey(const char* control, uint32_t key) {
    FilterFormMessage({TheEditor().host, platform::forms::kNotifyKey,
                       static_cast<uintptr_t>(Control(control)) << 16 | key, 0});
    Pump();
  }

  bool Visible(const char* control) const {
    int visible = -1;
    EXPECT_EQ(state_(TheEditor().host, Control(control), &visible, nullptr), 1) << control;
    return visible == 1;
  }
  bool Enabled(const char* control) const {
    int enabled = -1;
    EXPECT_EQ(state_(TheEditor().host, Control(control), nullptr, &enabled), 1) << control;
    return enabled == 1;
  }

  std::vector<std::string> Items(const char* control) const {
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(ItemCount(control)));
    for (int i = 0; i < ItemCount(control); ++i) items.push_back(ItemText(control, i));
    return items;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const Box& box : boxes_) texts.push_back(box.text);
    return texts;
  }

  static int Answer(void* context, ZkWindow owner, const char* text, const char* caption,
                    uint32_t type) {
    auto* test = static_cast<EditorTest*>(context);
    test->boxes_.push_back({text, caption, type, owner});
    if (test->answers_.empty()) return platform::forms::kAnswerOk;
    const int answer = test->answers_.front();
    test->answers_.pop_front();
    return answer;
  }

  TestDir dir_;
  std::vector<Box> boxes_;
  std::deque<int> answers_;

 private:
  std::filesystem::path previous_folder_;
  platform::forms::Library library_;
  ZkPeekMessageFn peek_ = nullptr;
  ZkPressControlFn press_ = nullptr;
  ZkControlStateFn state_ = nullptr;
  bool started_ = false;
  bool closed_ = false;
};

}  // namespace setorix
