#include "setorix/form.h"

#include <vector>

namespace setorix {
namespace {

namespace forms = platform::forms;

// The controls that the editor uses most, looked up once at start.
constexpr const char* kKnownControls[] = {
    "save",
    "exit",
    "add",
    "del",
    "ed_ip_adr1",
    "ed_ip_adr2",
    "ed_ip_adr3",
    "ed_ip_adr4",
    "Form1_Tab1",
    "ed_in_ip",
    "ed_in_port",
    "lst_all_mac_ip",
    "com_in_ip",
    "but_ms_add",
    "ed_ms",
    "but_mbs_add",
    "ed_mbs",
    "but_ss_add",
    "but_ss_del",
    "but_ms_del",
    "but_mbs_del",
    "lst_ss",
    "Des_edit",
    "but_bs_add",
    "but_bs_del",
    "lst_bs",
    "com_mc_typ",
    "cb_dbserver",
    "com_bp_typ",
    "com_tlwt",
    "com_com_typ",
    "com_wri_through",
    "com_restart_mode",
    "run_debug_mode",
    "Form1_ComboBox2",
    "TLUpdate",
    "ed_acc_port",
    "ed_restart_time",
    "Log_IP",
    "Form1_CheckBox1",
    "Form1_CheckBox2",
    "Log_Con_Port",
    "Log_Step_Port",
    "Con_File_Name",
    "Step_File_Name",
    "ed_max_size_deb",
    "ed_max_table_handle",
    "ed_user_nam",
    "ed_pasword",
    "Form1_ComboBox1",
    "Form1_Frame5",
    "Form1_Frame2",
    "ed_ext_ip",
    "ed_user_port",
    "ed_FBPath",
    "lb_FBPath",
};

int Call(FormDataFn function, std::string_view control, int code, intptr_t p1, int len1,
         intptr_t p2, int len2) {
  const Editor& editor = TheEditor();
  const int index = Control(control);
  if (function == nullptr || index < 0) return 0;
  return function(editor.host, index, code, p1, len1, p2, len2);
}

int Put(std::string_view control, int code, intptr_t p1 = 0, int len1 = 0, intptr_t p2 = 0,
        int len2 = 0) {
  return Call(TheEditor().api.put_data, control, code, p1, len1, p2, len2);
}

int Get(std::string_view control, int code, intptr_t p1 = 0, int len1 = 0, intptr_t p2 = 0,
        int len2 = 0) {
  return Call(TheEditor().api.get_data, control, code, p1, len1, p2, len2);
}

intptr_t Pointer(const void* p) { return reinterpret_cast<intptr_t>(p); }

std::string ReadText(std::string_view control, int code, FormItemRef* ref,
                     size_t size = kTextBuffer) {
  std::vector<char> buffer(size, '\0');
  const int length =
      Get(control, code, Pointer(buffer.data()), static_cast<int>(size), Pointer(ref));
  return length <= 0 ? std::string() : std::string(buffer.data());
}

template <typename Function>
bool Bind(const forms::Library& library, const char* name, Function* out, std::string* reason) {
  *out = library.Bind<Function>(name);
  if (*out == nullptr) *reason = std::string("the form library lacks ") + name;
  return *out != nullptr;
}

}  // namespace

Editor& TheEditor() {
  static Editor editor;
  return editor;
}

bool BindFormLibraries(std::string* reason) {
  Editor& editor = TheEditor();
  std::string folder = editor.library_folder;
  if (folder.empty()) folder = forms::FolderOf(reinterpret_cast<const void*>(&TheEditor));
  FormApi& api = editor.api;
  std::string why;
  editor.form_sources = forms::Library::Load(folder + "/" + forms::kFormSourceLibrary, &why);
  if (!editor.form_sources.IsLoaded()) {
    *reason = "Can't Load Kormast.dll: " + why;
    return false;
  }
  api.get_control_index = editor.form_sources.Bind<GetControlIndexFn>("GetControlIndex");
  if (api.get_control_index == nullptr) {
    *reason = "Can't Load GetControlIndex.dll";
    return false;
  }
  editor.form_library = forms::Library::Load(folder + "/" + forms::kFormLibrary, &why);
  if (!editor.form_library.IsLoaded()) {
    *reason = "Can't Load ZkWin.dll: " + why;
    return false;
  }
  const forms::Library& sources = editor.form_sources;
  const forms::Library& library = editor.form_library;
  return Bind(sources, "OpenSourceFile", &api.open_source_file, reason) &&
         Bind(sources, "CloseSourceFile", &api.close_source_file, reason) &&
         Bind(library, "RegisterTormel", &api.register_tormel, reason) &&
         Bind(library, "UnRegisterTormel", &api.unregister_tormel, reason) &&
         Bind(library, "PutData", &api.put_data, reason) &&
         Bind(library, "GetData", &api.get_data, reason) &&
         Bind(library, "ZkStartUi", &api.start_ui, reason) &&
         Bind(library, "ZkRegisterClass", &api.register_class, reason) &&
         Bind(library, "ZkUnregisterClass", &api.unregister_class, reason) &&
         Bind(library, "ZkCreateWindow", &api.create_window, reason) &&
         Bind(library, "ZkShowWindow", &api.show_window, reason) &&
         Bind(library, "ZkDestroyWindow", &api.destroy_window, reason) &&
         Bind(library, "ZkSendMessage", &api.send_message, reason) &&
         Bind(library, "ZkDefWindowProc", &api.default_procedure, reason) &&
         Bind(library, "ZkPostQuitMessage", &api.post_quit, reason) &&
         Bind(library, "ZkGetMessage", &api.get_message, reason) &&
         Bind(library, "ZkDispatchMessage", &api.dispatch_message, reason) &&
         Bind(library, "ZkMessageBox", &api.message_box, reason);
}

void LookUpControls() {
  Editor& editor = TheEditor();
  editor.controls.clear();
  for (const char* name : kKnownControls) {
    const std::string_view view(name);
    editor.controls[name] =
        editor.api.get_control_index(editor.form, name, static_cast<int>(view.size()), 0, 0);
  }
}

void ReleaseFormLibraries() {
  Editor& editor = TheEditor();
  editor.api = FormApi();
  editor.controls.clear();
  editor.form_sources.Free();
  editor.form_library.Free();
}

int Control(std::string_view name) {
  const Editor& editor = TheEditor();
  if (editor.api.get_control_index == nullptr) return -1;
  const auto known = editor.controls.find(std::string(name));
  if (known != editor.controls.end()) return known->second;
  return editor.api.get_control_index(editor.form, name.data(), static_cast<int>(name.size()), 0,
                                      0);
}

std::string Text(std::string_view control, size_t size) {
  return ReadText(control, forms::kGetText, nullptr, size);
}

void SetText(std::string_view control, std::string_view text) {
  Put(control, forms::kInsertText, Pointer(text.data()), static_cast<int>(text.size()));
}

void EmptyBox(std::string_view control) { Put(control, forms::kDeleteItem); }

int ItemCount(std::string_view control) {
  int count = 0;
  Get(control, forms::kItemCount, Pointer(&count), 0, 0, 1);
  return count;
}

std::string ItemText(std::string_view control, int index) {
  FormItemRef ref{0, index};
  return ReadText(control, forms::kGetText, &ref);
}

void InsertItem(std::string_view control, int index, std::string_view text) {
  FormItemRef ref{0, index};
  Put(control, forms::kInsertText, Pointer(text.data()), static_cast<int>(text.size()),
      Pointer(&ref));
}

void AppendItem(std::string_view control, std::string_view text) {
  InsertItem(control, forms::kItemAfterLast, text);
}

void DeleteItem(std::string_view control, int index) {
  FormItemRef ref{0, index};
  Put(control, forms::kDeleteItem, 0, 0, Pointer(&ref));
}

void ClearItems(std::string_view control) { Put(control, forms::kClearItems); }

int SelectedIndex(std::string_view control) {
  char buffer[10] = {};
  FormItemRef ref{0, 0};
  return Get(control, forms::kGetSelected, Pointer(buffer), sizeof buffer, Pointer(&ref)) > 0
             ? ref.index
             : -1;
}

std::string SelectedText(std::string_view control) {
  const int index = SelectedIndex(control);
  return index < 0 ? std::string() : ItemText(control, index);
}

void SelectIndex(std::string_view control, int index) {
  FormItemRef ref{0, index};
  Put(control, forms::kSelectItem, 0, 0, Pointer(&ref));
}

bool SelectText(std::string_view control, std::string_view text) {
  return Put(control, forms::kSelectText, Pointer(text.data()), static_cast<int>(text.size())) != 0;
}

int FindText(std::string_view control, std::string_view text) {
  int index = -1;
  if (Control(control) < 0) return -1;
  Get(control, forms::kFindText, Pointer(&index), 0, Pointer(text.data()),
      static_cast<int>(text.size()));
  return index;
}

std::string EditText(std::string_view control, size_t size) {
  FormItemRef ref{0, 0};
  return ReadText(control, forms::kGetEditText, &ref, size);
}

void Enable(std::string_view control, bool enabled) { Put(control, forms::kEnable, enabled); }

void EnablePage(std::string_view control, int page, bool enabled) {
  Put(control, forms::kEnable, enabled, 0, page);
}

void Show(std::string_view control, bool shown) { Put(control, forms::kShow, shown); }

void Focus(std::string_view control) { Put(control, forms::kFocus, 0); }

void FocusForm() {
  const Editor& editor = TheEditor();
  if (editor.api.put_data != nullptr)
    editor.api.put_data(editor.host, 0, forms::kFocus, 1, 0, 0, 0);
}

void SetCheck(std::string_view control, bool on) { Put(control, forms::kSetCheck, on ? 1 : 0); }

bool Checked(std::string_view control) {
  int state = 0;
  Get(control, forms::kGetCheck, Pointer(&state));
  return state == 1;
}

void SendToControlWindow(std::string_view control, uint32_t message, intptr_t lparam) {
  const Editor& editor = TheEditor();
  ZkWindow window = 0;
  Get(control, forms::kControlWindow, Pointer(&window), 2, Pointer(control.data()),
      static_cast<int>(control.size()));
  if (window != 0 && editor.api.send_message != nullptr)
    editor.api.send_message(window, message, 0, lparam);
}

int MessageBox(ZkWindow owner, const char* text, const char* caption, uint32_t type) {
  const Editor& editor = TheEditor();
  if (editor.api.message_box == nullptr) return forms::kAnswerOk;
  return editor.api.message_box(owner, text, caption, type);
}

}  // namespace setorix
