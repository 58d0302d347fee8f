#include "setorix/editor.h"

#include <cstdio>
#include <string>
#include <vector>

#include "setorix/config.h"
#include "setorix/form.h"
#include "setorix/rules.h"
#include "setorix/strings.h"

namespace setorix {
namespace {

namespace forms = platform::forms;

constexpr char kMainClass[] = "MyWin";
constexpr char kSource[] = "TormelV204";
constexpr char kFormName[] = "Form1";
constexpr int kPathBuffer = 4096;

struct FixedList {
  const char* control;
  std::vector<const char*> items;
  bool select_first = true;
};

const std::vector<FixedList>& FixedLists() {
  static const std::vector<FixedList> lists = {
      {"com_mc_typ", {"ALL"}},
      {"cb_dbserver",
       {"MS SQL 2000", "MS SQL 2000 (SP4)", "MS SQL 2005", "Oracle 9i", "Oracle 10g", "Codebase",
        "IBM DB2 V8", "IBM DB2 V9", "Direct MS SQL 2005"}},
      {"com_bp_typ", {"FILE"}},
      {"com_tlwt", {"FALSE", "TRUE"}},
      {"Form1_ComboBox6", {"CHOOSE", "RULE"}, false},
      {"Form1_ComboBox4", {"FALSE", "TRUE"}},
      {"com_com_typ", {"FALSE"}},
      {"com_wri_through", {"TRUE"}},
      {"com_restart_mode", {"FALSE", "TRUE"}},
      {"Form1_ComboBox3", {"FALSE", "TRUE"}},
      {"run_debug_mode", {"TRUE", "FALSE"}},
      {"Form1_ComboBox2", {"TRUE", "FALSE"}},
      {"TLUpdate", {"TRUE", "FALSE"}},
      {"Form1_ComboBox1", {"NORMAL", "WRITE THROUHG"}},
  };
  return lists;
}

void FillFixedLists() {
  for (const FixedList& list : FixedLists()) {
    for (size_t k = 0; k < list.items.size(); ++k)
      InsertItem(list.control, static_cast<int>(k), list.items[k]);
    if (list.select_first) SelectIndex(list.control, 0);
  }
}

void OnCreate(ZkWindow window) {
  Editor& editor = TheEditor();
  editor.main_window = window;
  editor.host = editor.api.create_window(forms::kFormHostClassName, "", forms::kStyleChild, window);
  editor.api.send_message(editor.host, forms::kLoadForm, reinterpret_cast<uintptr_t>(kSource),
                          reinterpret_cast<intptr_t>(kFormName));
  FillFixedLists();
  SelectIndex("ed_collate", 0);
  char config[kPathBuffer], agent[kPathBuffer];
  if (GetConfigPath(config, sizeof config, "yelt.cfg") &&
      GetConfigPath(agent, sizeof agent, "VornZWAgent.cfg")) {
    SetCheck("Form1_RadioButton1", true);
    LoadConfig(config);
    LoadAgentConfig(agent);
    ApplyDebugMode();
  }
}

int ControlOf(const ZkMessage& message) { return static_cast<int>(message.wparam >> 16 & 0xFFFF); }

bool Is(int control, const char* name) { return control >= 0 && control == Control(name); }

void DestroyMainWindow() {
  const Editor& editor = TheEditor();
  editor.api.destroy_window(editor.main_window);
}

// Reads the four address boxes; the first one that is empty or above 255 takes the focus.
bool ReadAddress(std::string* address) {
  static const char* const kBoxes[] = {"ed_ip_adr1", "ed_ip_adr2", "ed_ip_adr3", "ed_ip_adr4"};
  std::string joined;
  for (const char* box : kBoxes) {
    const std::string part = Text(box);
    if (part.empty() || LeadingNumber(part) > 255) {
      Focus(box);
      return false;
    }
    if (!joined.empty()) joined += '.';
    joined += part;
  }
  *address = joined;
  return true;
}

void AddMachine() {
  std::string address;
  if (!ReadAddress(&address)) return;
  if (FindText("com_in_ip", address) >= 0) return;
  AppendItem("lst_all_mac_ip", address);
  AppendItem("com_in_ip", address);
  if (ItemCount("com_in_ip") == 1) SelectIndex("com_in_ip", 0);
}

// The entry that a list reports as selected, or its first when it reports none.
int SelectedOrFirst(const char* list) { return std::max(SelectedIndex(list), 0); }

void RemoveMachine() {
  const int selected = SelectedIndex("lst_all_mac_ip");
  if (selected < 0) return;
  const int index = FindText("com_in_ip", ItemText("lst_all_mac_ip", selected));
  if (index >= 0) DeleteItem("com_in_ip", index);
  DeleteItem("lst_all_mac_ip", selected);
}

void ReturnFromList(const char* list) {
  const int entry = SelectedOrFirst(list);
  const std::string text = ItemText(list, entry);
  if (!text.empty()) AppendItem("lst_all_mac_ip", text);
  DeleteItem(list, entry);
}

void ReturnFromBox(const char* box) {
  const std::string text = Text(box);
  if (!text.empty()) AppendItem("lst_all_mac_ip", text);
  EmptyBox(box);
}

void TakeIntoList(const char* list) {
  const int entry = SelectedOrFirst("lst_all_mac_ip");
  const std::string text = ItemText("lst_all_mac_ip", entry);
  if (text.empty()) return;
  DeleteItem("lst_all_mac_ip", entry);
  AppendItem(list, text);
}

void TakeIntoBox(const char* box) {
  const int entry = SelectedOrFirst("lst_all_mac_ip");
  const std::string text = ItemText("lst_all_mac_ip", entry);
  if (text.empty()) return;
  DeleteItem("lst_all_mac_ip", entry);
  const std::string held = Text(box);
  if (!held.empty()) AppendItem("lst_all_mac_ip", held);
  SetText(box, text);
}

void ChooseMachineType() {
  std::string type = SelectedText("com_mc_typ").substr(0, 19);  // a 20-byte buffer
  StrUpper(type.data());
  if (type.compare(0, 3, "ALL") == 0) {
    Enable("ed_in_ip", true);
    TheEditor().singleMachine = true;
  } else {
    EnablePage("Form1_Tab1", 2, true);
    Enable("ed_in_ip", false);
    TheEditor().singleMachine = false;
  }
}

void OnKey(const ZkMessage& message) {
  if ((message.wparam & 0xFFFF) != forms::kKeyF1) return;
  const int control = ControlOf(message);
  MessageBox(message.window, HelpTextOf(control), "VornQG Configuration Setting Help",
             forms::kIconInformation);
  const Editor& editor = TheEditor();
  editor.api.put_data(editor.host, control, forms::kFocus, 0, 0, 0, 0);
}

void OnCommand(const ZkMessage& message) {
  Editor& editor = TheEditor();
  const int c = ControlOf(message);
  if (Is(c, "cb_dbserver")) {
    ApplyDbServerType(SelectedIndex("cb_dbserver"));
    Show("ed_FBPath", false);
    Show("lb_FBPath", false);
  } else if (Is(c, "run_debug_mode")) {
    ApplyDebugMode();
  } else if (Is(c, "Form1_ComboBox3")) {
    ApplyCompressRecord(SelectedIndex("Form1_ComboBox3") > 0);
  } else if (Is(c, "exit")) {
    // A save made before the last changes does not cover them.
    if (editor.configSaved && !FormChangedSinceSave()) {
      DestroyMainWindow();
      return;
    }
    const int answer = MessageBox(message.window, "Save changes for existing window?", "Message",
                                  forms::kBoxYesNo | forms::kIconQuestion);
    if (answer == forms::kAnswerNo) {
      DestroyMainWindow();
    } else if (answer == forms::kAnswerYes && CheckConfig() && SaveConfig()) {
      editor.configSaved = true;
      DestroyMainWindow();
    }
  } else if (Is(c, "Form1_ComboBox4")) {
    ApplyTransactionLog(SelectedIndex("Form1_ComboBox4") > 0);
  } else if (Is(c, "Form1_CheckBox1") || Is(c, "Form1_CheckBox2")) {
    FollowLogBoxes();
  } else if (Is(c, "save")) {
    if (CheckConfig() && SaveConfig()) {
      editor.configSaved = true;
      MessageBox(0, "Save Configuration File Completed", "VornQG - Configuration Setting",
                 forms::kIconInformation);
    }
  } else if (Is(c, "com_mc_typ")) {
    ChooseMachineType();
  } else if (Is(c, "add")) {
    editor.configSaved = false;
    AddMachine();
  } else if (Is(c, "del") || Is(c, "but_ss_del") || Is(c, "but_bs_del") || Is(c, "but_ms_del") ||
             Is(c, "but_mbs_del")) {
    editor.configSaved = false;
    if (Is(c, "del")) RemoveMachine();
    if (Is(c, "but_ss_del")) ReturnFromList("lst_ss");
    if (Is(c, "but_bs_del")) ReturnFromList("lst_bs");
    if (Is(c, "but_ms_del")) ReturnFromBox("ed_ms");
    if (Is(c, "but_mbs_del")) ReturnFromBox("ed_mbs");
  } else if (Is(c, "but_ms_add") || Is(c, "but_ss_add") || Is(c, "but_bs_add") ||
             Is(c, "but_mbs_add")) {
    editor.configSaved = false;
    if (Is(c, "but_ss_add")) TakeIntoList("lst_ss");
    if (Is(c, "but_bs_add")) TakeIntoList("lst_bs");
    if (Is(c, "but_ms_add")) TakeIntoBox("ed_ms");
    if (Is(c, "but_mbs_add")) TakeIntoBox("ed_mbs");
  }
}

}  // namespace

intptr_t MainWndProc(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  const Editor& editor = TheEditor();
  switch (message) {
    case forms::kCreate: OnCreate(window); return 0;
    case forms::kDestroy:
      editor.api.destroy_window(editor.host);
      editor.api.post_quit(0);
      return 0;
    case forms::kSize:
    case forms::kSetFocus: FocusForm(); return 0;
    default: return editor.api.default_procedure(window, message, wparam, lparam);
  }
}

void FilterFormMessage(const ZkMessage& message) {
  if (message.message == forms::kNotifyKey) OnKey(message);
  if (message.message == forms::kNotifyCommand || message.message == forms::kNotifyChange)
    OnCommand(message);
}

bool StartEditor(void* module, int show_mode) {
  Editor& editor = TheEditor();
  std::string reason;
  if (!BindFormLibraries(&reason)) {
    std::fprintf(stderr, "Tormel: %s\n", reason.c_str());
    ReleaseFormLibraries();
    return false;
  }
  char why[512] = {};
  if (editor.api.start_ui(why, sizeof why) == 0) {
    std::fprintf(stderr, "Tormel: %s\n", why);
    ReleaseFormLibraries();
    return false;
  }
  if (editor.api.register_class(kMainClass, MainWndProc) == 0) {
    std::fprintf(stderr, "Tormel: cannot register the window class %s\n", kMainClass);
    ReleaseFormLibraries();
    return false;
  }
  editor.api.register_tormel(module);
  editor.form = editor.api.open_source_file(kSource, 10, kFormName, 5);
  if (editor.form == 0) MessageBox(0, "Configure File Open Fail!!", "Error", forms::kBoxOk);
  LookUpControls();
  editor.main_window = editor.api.create_window(
      kMainClass, "Tormel", forms::kStyleSystemMenu | forms::kStyleMinimizeBox, 0);
  editor.api.show_window(editor.main_window, show_mode);
  return true;
}

void RunMessageLoop() {
  const Editor& editor = TheEditor();
  ZkMessage message{};
  while (editor.api.get_message(&message) != 0) {
    FilterFormMessage(message);
    editor.api.dispatch_message(&message);
  }
}

bool FinishEditor(void* module) {
  Editor& editor = TheEditor();
  editor.api.close_source_file(editor.form);
  editor.form = 0;
  editor.api.unregister_tormel(module);
  editor.api.unregister_class(kMainClass);
  editor.main_window = editor.host = 0;
  ReleaseFormLibraries();
  return editor.configSaved;
}

bool RunEditor(void* module, int show_mode) {
  if (!StartEditor(module, show_mode)) return false;
  RunMessageLoop();
  return FinishEditor(module);
}

int RegisterControlClasses(const platform::forms::Library& library, void* instance) {
  static const struct {
    const char *name, *procedure;
  } kClasses[] = {
      {"VornTab", "QzTabProc"},     {"VornLabel", "QzLabel"}, {"QzButton", "VornButtonProc"},
      {"VornFrame", "QzFrameProc"}, {"VornEdit", "EditProc"}, {"QzComboBox", "VornComboProc"},
      {"UIFORM", "MDIChildProc"},
  };
  const Editor& editor = TheEditor();
  if (editor.api.register_class == nullptr) return 0;
  int result = 0;
  for (const auto& c : kClasses)
    result = editor.api.register_class(c.name, library.Bind<ZkWindowProc>(c.procedure));
  return result;
}

void UnregisterControlClasses(void* instance) {
  static const char* const kNames[] = {"VornTab",  "VornLabel",  "QzButton", "VornFrame",
                                       "VornEdit", "QzComboBox", "UIFORM"};
  const Editor& editor = TheEditor();
  if (editor.api.unregister_class == nullptr) return;
  for (const char* name : kNames) editor.api.unregister_class(name);
}

bool RunEditorDefault(void*, void*, void*, void*) { return RunEditor(nullptr, 1); }

}  // namespace setorix
