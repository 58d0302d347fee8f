#include "setorix/config.h"

#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/forms/form_library.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/ini.h"
#include "platform/os/path.h"
#include "setorix/credentials.h"
#include "setorix/form.h"
#include "setorix/rules.h"
#include "setorix/strings.h"
#include "setorix/version.h"

namespace setorix {
namespace {

namespace forms = platform::forms;
namespace os = platform::os;

constexpr char kMain[] = "Main";
constexpr char kSqlInfo[] = "SQL Info";
constexpr char kChecking[] = "Checking";
constexpr char kReplication[] = "Replication";
constexpr char kDebug[] = "Debug";
constexpr char16_t kCredentialsFile[] = u"yelt.pwd";
constexpr size_t kLong = 4096, kShort = 1024;

enum class Load { kText, kUpper, kSelect, kTrimmed, kDefaultWhenEmpty, kDefaultWhenZero };
enum class Save { kText, kFixed, kItem, kEdit };

// A key whose load and save follow one of the common patterns.
struct Entry {
  const char* id;
  const char* section;
  const char* key;
  const char* control;
  Load load;
  Save save;
  const char* value = nullptr;  // the default shown, or the fixed value saved
  size_t size = kLong;          // the read buffer, on load and save
};

const Entry kEntries[] = {
    {"M1", kMain, "Version", "ed_ver", Load::kText, Save::kFixed, kVersion},
    {"M2", kMain, "Accept Port Number", "ed_acc_port", Load::kText, Save::kFixed, "6101"},
    {"M3", kMain, "Pipe Name", "Form1_EditBox16", Load::kText, Save::kText},
    {"M4", kMain, "External Local IP Address", "ed_ext_ip", Load::kText, Save::kText},
    {"M5", kMain, "External Port Number", "ed_user_port", Load::kText, Save::kText},
    {"M6", kMain, "Internal Local IP Address", "ed_in_ip", Load::kText, Save::kText},
    {"M7", kMain, "Internal Port Number", "ed_in_port", Load::kText, Save::kFixed, "6002"},
    {"M9", kMain, "Backup Type", "com_bp_typ", Load::kSelect, Save::kItem},
    {"M10", kMain, "WT Update TL", "com_tlwt", Load::kSelect, Save::kItem},
    {"M11", kMain, "Write Through Mode", "com_wri_through", Load::kSelect, Save::kFixed, "True"},
    {"M12", kMain, "Force Restart", "com_restart_mode", Load::kSelect, Save::kItem},
    {"M13", kMain, "Compress Cached Record", "Form1_ComboBox3", Load::kSelect, Save::kItem},
    {"M14", kMain, "TL Update Mode", "TLUpdate", Load::kSelect, Save::kItem},
    {"M15", kMain, "Total Zip File", "ed_num_zip", Load::kText, Save::kText},
    {"M16", kMain, "Log File Max Size", "ed_size_log", Load::kText, Save::kText},
    {"M17", kMain, "Compress Table List", "Form1_EditBox7", Load::kText, Save::kText, nullptr,
     kShort},
    {"M18", kMain, "Cached Table List", "Form1_EditBox5", Load::kText, Save::kText, nullptr,
     kShort},
    {"M19", kMain, "Specified Cached Table Max Size", "Form1_EditBox6", Load::kText, Save::kText,
     nullptr, kShort},
    {"M20", kMain, "Delay Startup", "Form1_EditBox12", Load::kText, Save::kText, nullptr, kShort},
    {"M21", kMain, "No Caching Class ID", "Form1_EditBox11", Load::kText, Save::kText, nullptr,
     kShort},
    {"M22", kMain, "Compress Min Size Per Record", "Form1_EditBox4", Load::kText, Save::kText},
    {"M23", kMain, "MS IP Address", "ed_ms", Load::kText, Save::kText},
    {"M24", kMain, "MBS IP Address", "ed_mbs", Load::kText, Save::kText},
    {"S4", kSqlInfo, "Query Hint", "Form1_ComboBox5", Load::kSelect, Save::kEdit},
    {"S6", kSqlInfo, "Optimizer Index Cost Adjust", "Form1_EditBox14", Load::kUpper, Save::kText},
    {"S7", kSqlInfo, "Optimizer Index Caching", "Form1_EditBox15", Load::kUpper, Save::kText},
    {"S8", kSqlInfo, "ServerName", "ed_ser_nam", Load::kText, Save::kText},
    {"S9", kSqlInfo, "ApplicationName", "ed_appname", Load::kDefaultWhenEmpty, Save::kText,
     "VornAccount"},
    {"S10", kSqlInfo, "Range Row Count", "ed_rang_row", Load::kDefaultWhenZero, Save::kText, "100"},
    {"S11", kSqlInfo, "Number Of Connection to DB", "Form1_EditBox17", Load::kDefaultWhenZero,
     Save::kText, "5"},
    {"S12", kSqlInfo, "Common Ledger Code", "ed_com_ledg", Load::kDefaultWhenEmpty, Save::kText,
     "COM"},
    {"C1", kChecking, "System Max Memory Allow", "ed_max_mem", Load::kText, Save::kText},
    {"C2", kChecking, "Table Max Memory Allow", "ed_max_cache", Load::kText, Save::kText},
    {"C3", kChecking, "Check Table Memory Time Interval", "ed_chk_mem_time", Load::kText,
     Save::kText},
    {"C4", kChecking, "Check System Memory Time Interval", "chk_sys_mem_time_int", Load::kText,
     Save::kText},
    {"C5", kChecking, "System Flush Period", "Form1_EditBox2", Load::kTrimmed, Save::kText,
     "000000"},
    {"C6", kChecking, "Shutdown Time", "ed_restart_time", Load::kDefaultWhenEmpty, Save::kText,
     "00:00:00"},
    {"C7", kChecking, "Startup Time", "Form1_EditBox3", Load::kDefaultWhenEmpty, Save::kText,
     "00:00:00"},
    {"C8", kChecking, "Reorganize Time", "ed_reo_time", Load::kText, Save::kText},
    {"C9", kChecking, "Max Table Handle", "ed_max_table_handle", Load::kText, Save::kText},
    {"R2", kReplication, "Unique ID", "Form1_EditBox8", Load::kText, Save::kText},
    {"R3", kReplication, "Log File Max Size", "Form1_EditBox9", Load::kText, Save::kText},
    {"R4", kReplication, "Log File Path", "Form1_EditBox10", Load::kText, Save::kText},
    {"R5", kReplication, "No Transaction Log Class ID", "Form1_EditBox13", Load::kText,
     Save::kText},
    {"D1", kDebug, "Log File Save Path", "Form1_EditBox1", Load::kText, Save::kText},
    {"D2", kDebug, "Max Size of Debug Error File", "ed_max_size_deb", Load::kText, Save::kText},
    {"D3", kDebug, "Run Debug Mode", "run_debug_mode", Load::kSelect, Save::kItem},
    {"D4", kDebug, "Show Debug Monitor", "Form1_ComboBox2", Load::kSelect, Save::kItem},
    {"D7", kDebug, "Debug IP", "Log_IP", Load::kText, Save::kText},
    {"D8", kDebug, "Connection Debug Port", "Log_Con_Port", Load::kText, Save::kText},
    {"D9", kDebug, "Connection Debug File Name", "Con_File_Name", Load::kText, Save::kText},
    {"D10", kDebug, "Step Debug Port", "Log_Step_Port", Load::kText, Save::kText},
    {"D11", kDebug, "Step Debug File Name", "Step_File_Name", Load::kText, Save::kText},
    {"D12", kDebug, "Debug File Access Mode", "Form1_ComboBox1", Load::kSelect, Save::kItem},
};

const Entry& E(std::string_view id) {
  for (const Entry& entry : kEntries)
    if (id == entry.id) return entry;
  std::abort();  // Every id used below is in the table.
}

// Cuts a text to at most `limit` bytes without splitting a double-byte character.
std::string Cut(std::string text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t fits = 0;
  while (fits < limit) {
    const size_t width = os::cp950::IsLeadByte(static_cast<unsigned char>(text[fits])) ? 2 : 1;
    if (fits + width > limit) break;
    fits += width;
  }
  text.resize(fits);
  return text;
}

std::string Upper(std::string text) {
  StrUpper(text.data());
  return text;
}

// The configuration file as the load reads it: a missing file or key reads as empty.
class Reader {
 public:
  explicit Reader(const std::string& path) { os::IniFile::Load(os::NativePath(path), &ini_); }

  std::string Value(const char* section, const char* key, size_t size = kLong) const {
    return Cut(ini_.Get(section, key).value_or(std::string()), size - 1);
  }
  std::string Value(const Entry& entry) const {
    return Value(entry.section, entry.key, entry.size);
  }
  size_t KeyCount(const char* section) const { return ini_.KeyNames(section).size(); }

 private:
  os::IniFile ini_;
};

void LoadEntry(const Reader& file, std::string_view id) {
  const Entry& entry = E(id);
  std::string value = file.Value(entry);
  switch (entry.load) {
    case Load::kText: break;
    case Load::kUpper: value = Upper(value); break;
    case Load::kSelect:
      value = Upper(value);
      // A value that the list lacks stays in an editable box rather than being replaced.
      if (!SelectText(entry.control, value) && entry.save == Save::kEdit && !value.empty())
        SetText(entry.control, value);
      return;
    case Load::kTrimmed:
      StrTrim(value.data());
      value = value.c_str();
      if (value.empty()) value = entry.value;
      break;
    case Load::kDefaultWhenEmpty:
      if (value.empty()) value = entry.value;
      break;
    case Load::kDefaultWhenZero:
      if (LeadingNumber(value) == 0) value = entry.value;
      break;
  }
  SetText(entry.control, value);
}

void LoadEntries(const Reader& file, std::initializer_list<const char*> ids) {
  for (const char* id : ids) LoadEntry(file, id);
}

// The number of keys "1" to "N" to read from a numbered section: no more than it holds.
int NumberedCount(const Reader& file, const char* count_key, const char* section) {
  const long count = LeadingNumber(file.Value(kMain, count_key));
  return static_cast<int>(std::min<long>(count, static_cast<long>(file.KeyCount(section))));
}

void LoadNumbered(const Reader& file, const char* count_key, const char* section,
                  const char* list) {
  const int count = NumberedCount(file, count_key, section);
  for (int k = 1; k <= count; ++k) AppendItem(list, file.Value(section, std::to_string(k).c_str()));
}

void LoadMachines(const Reader& file) {
  const std::string ms = file.Value(E("M23")), mbs = file.Value(E("M24"));
  const int count = NumberedCount(file, "Total Machine", "All Machine IP");
  for (int k = 1; k <= count; ++k) {
    const std::string machine = file.Value("All Machine IP", std::to_string(k).c_str());
    AppendItem("com_in_ip", machine);
    if (FindText("lst_bs", machine) < 0 && FindText("lst_ss", machine) < 0 && machine != ms &&
        machine != mbs)
      AppendItem("lst_all_mac_ip", machine);
  }
}

void LoadCredentials() {
  std::vector<char> area(kAreaSize, '\0');
  if (!ReadWriteUserFile(kCredentialsFile, area.data(), kReadUserFile))
    std::fill(area.begin(), area.end(), '\0');
  SetText("ed_user_nam", area.data());
  SetText("ed_pasword", area.data() + kAreaHalf);
}

void LoadServer(const Reader& file) {
  const std::string code = Upper(file.Value(kSqlInfo, "DB Server"));
  if (code == "FIREBIRD_REMOTE" || code == "FIREBIRD_EMBED") {
    Show("ed_FBPath", true);
    Show("lb_FBPath", true);
    SetText("ed_FBPath", file.Value(kSqlInfo, "FireBird Path", kShort));
  } else {
    Show("ed_FBPath", false);
    Show("lb_FBPath", false);
  }
  const std::string collation = Upper(file.Value(kSqlInfo, "Collate"));
  const int index = DbServerIndexFromCode(code, collation);
  ApplyDbServerType(index);
  SelectIndex("cb_dbserver", index);
  // A collation that the list does not offer is kept in the box as it was written.
  if (!SelectText("ed_collate", collation) && !collation.empty()) SetText("ed_collate", collation);
}

void LoadOptimizerMode(const Reader& file) {
  const std::string mode = Upper(file.Value(kSqlInfo, "Optimizer Mode"));
  if (SelectText("Form1_ComboBox6", mode)) return;
  InsertItem("Form1_ComboBox6", 0, mode);
  SelectIndex("Form1_ComboBox6", 0);
}

void LoadLogBox(const Reader& file, const char* key, const char* box, const char* frame) {
  const bool on = Upper(file.Value(kDebug, key)) == "TRUE";
  SetCheck(box, on);
  Enable(frame, on);
}

// The file being saved: each write sets a key in the order that the file will show.
class Writer {
 public:
  void Put(const char* section, const char* key, std::string value) {
    // A line break would start a line of its own in the file.
    for (char& c : value)
      if (c == '\r' || c == '\n') c = ' ';
    ini_.Set(section, key, value);
  }
  void Put(const char* section, const std::string& key, std::string value) {
    Put(section, key.c_str(), std::move(value));
  }
  bool Commit(const std::string& path) const { return ini_.Save(os::NativePath(path)) == os::kOk; }

 private:
  os::IniFile ini_;
};

std::string ControlText(const Entry& entry) { return Cut(Text(entry.control), entry.size - 1); }

void SaveEntry(Writer& file, std::string_view id) {
  const Entry& entry = E(id);
  std::string value;
  switch (entry.save) {
    case Save::kText:
      value = ControlText(entry);
      // The times of [Checking] are written with their defaults; the others' defaults are
      // only shown.
      if (value.empty() && entry.value != nullptr && entry.section == kChecking)
        value = entry.value;
      break;
    case Save::kFixed: value = entry.value; break;
    case Save::kItem: value = SelectedText(entry.control); break;
    case Save::kEdit: value = EditText(entry.control); break;
  }
  file.Put(entry.section, entry.key, value);
}

void SaveEntries(Writer& file, std::initializer_list<const char*> ids) {
  for (const char* id : ids) SaveEntry(file, id);
}

void SaveList(Writer& file, const char* section, const char* list) {
  for (int k = 1; k <= ItemCount(list); ++k)
    file.Put(section, std::to_string(k), ItemText(list, k - 1));
}

void Warn(const char* text, const char* caption) { MessageBox(0, text, caption, forms::kBoxOk); }

}  // namespace

bool GetConfigPath(char* buffer, int size, const char* file_name) {
  if (buffer == nullptr || size <= 0 || file_name == nullptr) return false;
  std::string executable = TheEditor().executable;
  if (executable.empty()) {
    std::error_code error;
    executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) return false;
  }
  if (executable.size() >= static_cast<size_t>(size)) return false;
  const size_t slash = executable.find_last_of("/\\");
  if (slash == std::string::npos || slash == 0) {
    MessageBox(0, "GetFilePathFail", "Tormel - Error", forms::kBoxOk);
    return false;
  }
  const std::string path = executable.substr(0, slash + 1) + file_name;
  if (path.size() >= static_cast<size_t>(size)) return false;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return true;
}

void LoadConfig(const std::string& path) {
  const Reader file(path);
  LoadEntries(file, {"M1", "M2", "M3", "M4", "M5", "M6", "M7"});
  const std::string mode = file.Value(kMain, "Compress Mode");
  SetCheck(mode.empty() || mode == "ALL_TABLES" ? "Form1_RadioButton1" : "Form1_RadioButton2",
           true);
  LoadEntries(file, {"M9", "M10", "M11", "M12", "M13"});
  ApplyCompressRecord(Upper(file.Value(E("M13"))) == "TRUE");
  LoadEntries(file, {"M14", "M15", "M16", "M17", "M18", "M19", "M20", "M21"});
  LoadCredentials();
  LoadServer(file);
  LoadEntry(file, "S4");
  LoadOptimizerMode(file);
  LoadEntries(file, {"S6", "S7", "S8", "S9", "S10", "S11", "S12", "C1", "M22", "C2", "C3", "C4",
                     "C5", "C6", "C7", "C8", "C9"});
  const bool log = Upper(file.Value(kReplication, "Save Transaction Log")) == "TRUE";
  if (log) SelectIndex("Form1_ComboBox4", 1);
  ApplyTransactionLog(log);
  LoadEntries(file, {"R2", "R3", "R4", "R5", "D1", "D2", "D3", "D4"});
  LoadLogBox(file, "Enable Connection Log", "Form1_CheckBox1", "Form1_Frame5");
  LoadLogBox(file, "Enable Step Log", "Form1_CheckBox2", "Form1_Frame2");
  LoadEntries(file, {"D7", "D8", "D9", "D10", "D11", "D12", "M23", "M24"});
  LoadNumbered(file, "Total SS", "Internal SS IP", "lst_ss");
  LoadNumbered(file, "Total BS", "BS IP", "lst_bs");
  LoadMachines(file);
  SelectText("com_in_ip", file.Value(E("M6")));
}

void LoadAgentConfig(const std::string& path) {
  const Reader file(path);
  SetText("ed_remon_ip", file.Value(kMain, "IP"));
  SetText("ed_remon_port", file.Value(kMain, "Port Number"));
}

bool WriteCredentials() {
  std::vector<char> area(kAreaSize, '\0');
  const std::string login = Text("ed_user_nam"), password = Text("ed_pasword");
  std::memcpy(area.data(), login.data(), std::min(login.size(), kAreaHalf - 1));
  std::memcpy(area.data() + kAreaHalf, password.data(), std::min(password.size(), kAreaHalf - 1));
  return ReadWriteUserFile(kCredentialsFile, area.data(), kWriteUserFile);
}

bool SaveConfig() {
  char path[4096];
  if (!GetConfigPath(path, sizeof path, "yelt.cfg")) return false;
  const bool single = TheEditor().singleMachine;
  Writer file;
  SaveEntries(file, {"M1", "M2", "M3"});
  if (Text("ed_ext_ip").empty())
    Warn(
        "External IP Address Can't be Empty!!\nIt will affact the VornZW Server's Connection "
        "status!!",
        "Tormel-Error");
  SaveEntry(file, "M4");
  if (LeadingNumber(Text("ed_user_port")) == 0)
    Warn(
        "External Port Number Can't be Zero!!\nIt will affact the VornZW Server's Connection "
        "status!!",
        "Tormel-Error");
  SaveEntry(file, "M5");
  if (single) file.Put(kMain, "Internal Local IP Address", Text("ed_ext_ip"));
  SaveEntries(file, {"M7", "M17", "M18", "M19", "M20", "M21"});
  file.Put(kMain, "Compress Mode",
           Checked("Form1_RadioButton1") ? "ALL_TABLES" : "SPECIFIED_TABLES");
  if (single) {
    file.Put(kMain, "Machine ID", "1");
    file.Put(kMain, "Total Machine", "1");
    file.Put("All Machine IP", "1", Text("ed_ext_ip"));
  } else {
    file.Put(kMain, "Internal Local IP Address", SelectedText("com_in_ip"));
    SaveEntries(file, {"M23", "M24"});
    file.Put(kMain, "Machine ID", std::to_string(SelectedIndex("com_in_ip") + 1));
    file.Put(kMain, "Total Machine", std::to_string(ItemCount("com_in_ip")));
    SaveList(file, "All Machine IP", "com_in_ip");
    file.Put(kMain, "Total SS", std::to_string(ItemCount("lst_ss")));
    for (int k = 1; k <= ItemCount("lst_ss"); ++k) {
      const std::string machine = ItemText("lst_ss", k - 1);
      file.Put("Internal SS IP", std::to_string(k), machine);
      file.Put("External SS IP", std::to_string(k), machine);
    }
    file.Put(kMain, "Total BS", std::to_string(ItemCount("lst_bs")));
    SaveList(file, "BS IP", "lst_bs");
  }
  SaveEntries(file, {"M15", "M16"});
  file.Put(kMain, "Machine Name", "ALL");
  SaveEntries(file, {"M9", "M10", "M14"});
  file.Put(kMain, "Compress Type", "False");
  SaveEntries(file, {"M11", "M12", "M13"});

  if (!WriteCredentials()) {
    Warn(
        "Save User Login Name and Password Fail!\nPlease check the \"yelt.pwd\" file "
        "Properties!",
        "Tormel - Error");
    return false;
  }

  char code[32];
  file.Put(kSqlInfo, "DB Server",
           DbServerCodeFromIndex(SelectedIndex("cb_dbserver"), code, sizeof code)
               ? std::string(code)
               : SelectedText("cb_dbserver"));
  SaveEntry(file, "S8");
  file.Put(kSqlInfo, "Collate", EditText("ed_collate"));
  SaveEntry(file, "S4");
  file.Put(kSqlInfo, "Optimizer Mode", EditText("Form1_ComboBox6"));
  SaveEntries(file, {"S6", "S7", "S9", "S12", "S10", "S11", "C1", "M22", "C2", "C3", "C4", "C5",
                     "C6", "C7", "C8", "C9"});
  file.Put(kReplication, "Save Transaction Log", SelectedText("Form1_ComboBox4"));
  SaveEntries(file, {"R2", "R3", "R4", "R5", "D2"});
  const std::string log_path = Text("Form1_EditBox1");
  if (!os::Exists(os::NativePath(log_path))) Warn("Log File Path does not exist!", "Err");
  SaveEntries(file, {"D1", "D3"});
  file.Put(kDebug, "Enable Connection Log", Checked("Form1_CheckBox1") ? "TRUE" : "FALSE");
  SaveEntry(file, "D4");
  file.Put(kDebug, "Enable Step Log", Checked("Form1_CheckBox2") ? "TRUE" : "FALSE");
  SaveEntries(file, {"D7", "D8", "D9", "D10", "D11", "D12"});

  if (!file.Commit(path)) {
    Warn("Save Configure File Fail!\nPlease check the \"yelt.cfg\" file Properties!",
         "Tormel - Error");
    return false;
  }
  return true;
}

}  // namespace setorix
