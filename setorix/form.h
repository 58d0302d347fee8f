// The editor's hold on the form libraries, and the control operations it builds on them.
//
// One editor runs at a time in a process; its state lives as long as the process, so that a
// later window starts with the flags that the previous one left. Controls are named by their
// object names; a name that the form lacks reads as empty and ignores what it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/forms/form_library.h"
#include "platform/forms/loader.h"

namespace setorix {

struct FormApi {
  GetControlIndexFn get_control_index = nullptr;
  OpenSourceFileFn open_source_file = nullptr;
  CloseSourceFileFn close_source_file = nullptr;
  RegisterTormelFn register_tormel = nullptr;
  UnRegisterTormelFn unregister_tormel = nullptr;
  FormDataFn put_data = nullptr;
  FormDataFn get_data = nullptr;
  ZkStartUiFn start_ui = nullptr;
  ZkRegisterClassFn register_class = nullptr;
  ZkUnregisterClassFn unregister_class = nullptr;
  ZkCreateWindowFn create_window = nullptr;
  ZkShowWindowFn show_window = nullptr;
  ZkDestroyWindowFn destroy_window = nullptr;
  ZkSendMessageFn send_message = nullptr;
  ZkDefWindowProcFn default_procedure = nullptr;
  ZkPostQuitMessageFn post_quit = nullptr;
  ZkGetMessageFn get_message = nullptr;
  ZkDispatchMessageFn dispatch_message = nullptr;
  ZkMessageBoxFn message_box = nullptr;
};

struct Editor {
  platform::forms::Library form_sources;
  platform::forms::Library form_library;
  FormApi api;
  intptr_t form = 0;
  ZkWindow main_window = 0;
  ZkWindow host = 0;
  std::unordered_map<std::string, int> controls;  // looked up once at start

  bool configSaved = false;  // set by a completed save; what the window returns
  // The digest of what the last completed save wrote (the file and the login), so that leaving
  // can tell whether the form was changed since; never the texts, which hold the password.
  std::string savedForm;
  bool singleMachine = true;  // machine type "ALL"
  // yelt.pwd was there when the form was loaded but could not be read (its key file missing,
  // say): the login boxes opened empty, and a save that leaves them so keeps the file.
  bool credentialsUnread = false;

  // Where the form libraries are; "" for beside this library.
  std::string library_folder;
  // The executable whose folder holds the configuration files; "" for this process's.
  std::string executable;
};

Editor& TheEditor();

// Loads and binds both form libraries; false with the reason when one is missing.
bool BindFormLibraries(std::string* reason);
void LookUpControls();
void ReleaseFormLibraries();

int Control(std::string_view name);

// Texts are read through a buffer of `size` bytes: a longer one comes back cut at a character
// boundary.
inline constexpr size_t kTextBuffer = 4096;

// Its text, or a combo box's current one.
std::string Text(std::string_view control, size_t size = kTextBuffer);
void SetText(std::string_view control, std::string_view text);
void EmptyBox(std::string_view control);

int ItemCount(std::string_view control);
std::string ItemText(std::string_view control, int index);
void InsertItem(std::string_view control, int index, std::string_view text);
void AppendItem(std::string_view control, std::string_view text);
void DeleteItem(std::string_view control, int index);
void ClearItems(std::string_view control);
int SelectedIndex(std::string_view control);         // -1 when none
std::string SelectedText(std::string_view control);  // "" when none
void SelectIndex(std::string_view control, int index);
bool SelectText(std::string_view control, std::string_view text);
int FindText(std::string_view control, std::string_view text);  // -1 when absent
std::string EditText(std::string_view control, size_t size = kTextBuffer);

void Enable(std::string_view control, bool enabled);
void EnablePage(std::string_view control, int page, bool enabled);
void Show(std::string_view control, bool shown);
void Focus(std::string_view control);
void FocusForm();
void SetCheck(std::string_view control, bool on);
bool Checked(std::string_view control);
void SendToControlWindow(std::string_view control, uint32_t message, intptr_t lparam);

int MessageBox(ZkWindow owner, const char* text, const char* caption, uint32_t type);

}  // namespace setorix
