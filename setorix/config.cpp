#include "setorix/config.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "platform/crypto/crypto.h"
#include "platform/forms/form_library.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/ini.h"
#include "platform/os/path.h"
#include "platform/os/process.h"
#include "setorix/config_keys.h"
#include "setorix/credentials.h"
#include "setorix/form.h"
#include "setorix/rules.h"
#include "setorix/strings.h"

namespace setorix {
namespace {

namespace forms = platform::forms;
namespace os = platform::os;

constexpr char16_t kCredentialsFile[] = u"yelt.pwd";

// Cuts a text to at most `limit` bytes without splitting a double-byte character.
std::string Cut(std::string text, size_t limit) {
  text.resize(os::cp950::FittingLength(text, limit));
  return text;
}

// Upper-cases the letters that are characters of their own: the second byte of a two-byte
// character may look like a small letter, and changing it would make another character.
std::string Upper(std::string text) {
  for (size_t i = 0; i < text.size(); i += os::cp950::CharacterLength(text, i)) {
    if (os::cp950::CharacterLength(text, i) == 1 && text[i] >= 'a' && text[i] <= 'z')
      text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
  return text;
}

// The configuration file as the load reads it: a missing file or key reads as empty.
class Reader {
 public:
  explicit Reader(const std::string& path) {
    os::IniFile::Load(os::NativePath(path), &ini_);
    const std::string text = ini_.Text();
    lines_ = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) +
             (text.empty() || text.back() == '\n' ? 0 : 1);
  }

  std::string Value(const char* section, const char* key, size_t size = kLong) const {
    return Cut(ini_.Get(section, key).value_or(std::string()), size - 1);
  }
  std::string Value(const Entry& entry) const {
    return Value(entry.section, entry.key, entry.size);
  }

  // Keys "1" to "N" of a numbered section, a missing one as an empty item. N is the count that
  // the file gives, but no more than the section's largest key, so that a wild count reads
  // nothing more; and no more than the file's lines: every list the editor writes fits that,
  // gaps in one written by hand do as well, and a load stays in proportion to the file.
  std::vector<std::string> Numbered(const char* count_key, const char* section) const {
    std::map<std::string, std::string, std::less<>> keys;
    long last = 0;
    for (auto& [key, value] : ini_.Entries(section)) {
      if (key.empty() || key.size() >= 10 || key.find_first_not_of("0123456789") != key.npos)
        continue;
      last = std::max(last, LeadingNumber(key));
      keys.emplace(std::move(key), std::move(value));  // the first of twins, as Get gives
    }
    const long count = std::min({LeadingNumber(Value(kMain, count_key)), last,
                                 static_cast<long>(std::min<size_t>(lines_, LONG_MAX))});
    std::vector<std::string> items;
    for (long k = 1; k <= count; ++k) {
      const auto found = keys.find(std::to_string(k));
      items.push_back(found == keys.end() ? std::string() : Cut(found->second, kLong - 1));
    }
    return items;
  }

 private:
  os::IniFile ini_;
  size_t lines_ = 0;
};

void LoadEntry(const Reader& file, std::string_view id) {
  const Entry& entry = ConfigEntry(id);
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

void LoadNumbered(const Reader& file, const char* count_key, const char* section,
                  const char* list) {
  for (const std::string& item : file.Numbered(count_key, section)) AppendItem(list, item);
}

void LoadMachines(const Reader& file) {
  const std::string ms = file.Value(ConfigEntry("M23")), mbs = file.Value(ConfigEntry("M24"));
  for (const std::string& machine : file.Numbered("Total Machine", "All Machine IP")) {
    AppendItem("com_in_ip", machine);
    if (FindText("lst_bs", machine) < 0 && FindText("lst_ss", machine) < 0 && machine != ms &&
        machine != mbs)
      AppendItem("lst_all_mac_ip", machine);
  }
}

void LoadCredentials() {
  std::vector<char> area(kAreaSize, '\0');
  const bool read = ReadWriteUserFile(kCredentialsFile, area.data(), kReadUserFile);
  if (!read) std::fill(area.begin(), area.end(), '\0');
  TheEditor().credentialsUnread = !read && os::Exists(os::NativePath(kCredentialsFile));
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
  std::string Text() const { return ini_.Text(); }

  // A control's text for a key that holds `size` bytes with the terminator. The text comes
  // through a buffer two bytes larger, so that one too long shows it even when a two-byte
  // character straddles the end; such a text is noted and cut.
  std::string Fitted(const char* key, std::string text, size_t size) {
    if (text.size() < size) return text;
    too_long_.push_back({key, size - 1});
    return Cut(std::move(text), size - 1);
  }
  const std::vector<TooLongText>& TooLong() const { return too_long_; }

 private:
  os::IniFile ini_;
  std::vector<TooLongText> too_long_;
};

std::string ControlText(Writer& file, const Entry& entry) {
  return file.Fitted(entry.key, Text(entry.control, entry.size + 2), entry.size);
}

std::string ControlEditText(Writer& file, const char* key, const char* control, size_t size) {
  return file.Fitted(key, EditText(control, size + 2), size);
}

void SaveEntry(Writer& file, std::string_view id) {
  const Entry& entry = ConfigEntry(id);
  std::string value;
  switch (entry.save) {
    case Save::kText:
      value = ControlText(file, entry);
      // The times of [Checking] are written with their defaults; the others' defaults are
      // only shown.
      if (value.empty() && entry.value != nullptr && entry.section == kChecking)
        value = entry.value;
      break;
    case Save::kFixed: value = entry.value; break;
    case Save::kItem: value = SelectedText(entry.control); break;
    case Save::kEdit: value = ControlEditText(file, entry.key, entry.control, entry.size); break;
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

// The machines: this one alone on the external address, or the lists of the editor.
void SaveMachines(Writer& file, bool single) {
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
}

}  // namespace

bool GetConfigPath(char* buffer, int size, const char* file_name) {
  if (buffer == nullptr || size <= 0 || file_name == nullptr) return false;
  std::string executable = TheEditor().executable;
  if (executable.empty()) executable = os::ExecutablePath();
  if (executable.empty()) return false;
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
  ApplyCompressRecord(Upper(file.Value(ConfigEntry("M13"))) == "TRUE");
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
  SelectText("com_in_ip", file.Value(ConfigEntry("M6")));
}

void LoadAgentConfig(const std::string& path) {
  const Reader file(path);
  SetText("ed_remon_ip", file.Value(kMain, "IP"));
  SetText("ed_remon_port", file.Value(kMain, "Port Number"));
}

bool WriteCredentials() {
  std::vector<char> area(kAreaSize, '\0');
  const std::string login = Text("ed_user_nam"), password = Text("ed_pasword");
  // Empty boxes over a file that could not be read say nothing about the stored login: writing
  // them would lose it.
  if (TheEditor().credentialsUnread && login.empty() && password.empty()) return true;
  std::memcpy(area.data(), login.data(), std::min(login.size(), kAreaHalf - 1));
  std::memcpy(area.data() + kAreaHalf, password.data(), std::min(password.size(), kAreaHalf - 1));
  if (!ReadWriteUserFile(kCredentialsFile, area.data(), kWriteUserFile)) return false;
  TheEditor().credentialsUnread = false;
  return true;
}

namespace {

// Lays the form out as the file that a save writes. With `warn`, the save's warnings are shown
// as their values are met; `credentials` runs where the save writes yelt.pwd, and a false from
// it stops the layout.
bool ComposeConfig(Writer& file, bool warn, bool (*credentials)()) {
  const bool single = TheEditor().singleMachine;
  SaveEntries(file, {"M1", "M2", "M3"});
  if (warn && Text("ed_ext_ip").empty())
    Warn(
        "External IP Address Can't be Empty!!\nIt will affact the VornZW Server's Connection "
        "status!!",
        "Tormel-Error");
  SaveEntry(file, "M4");
  if (warn && LeadingNumber(Text("ed_user_port")) == 0)
    Warn(
        "External Port Number Can't be Zero!!\nIt will affact the VornZW Server's Connection "
        "status!!",
        "Tormel-Error");
  SaveEntry(file, "M5");
  if (single) file.Put(kMain, "Internal Local IP Address", Text("ed_ext_ip"));
  SaveEntries(file, {"M7", "M17", "M18", "M19", "M20", "M21"});
  file.Put(kMain, "Compress Mode",
           Checked("Form1_RadioButton1") ? "ALL_TABLES" : "SPECIFIED_TABLES");
  SaveMachines(file, single);
  SaveEntries(file, {"M15", "M16"});
  file.Put(kMain, "Machine Name", "ALL");
  SaveEntries(file, {"M9", "M10", "M14"});
  file.Put(kMain, "Compress Type", "False");
  SaveEntries(file, {"M11", "M12", "M13"});

  if (!credentials()) return false;

  char code[32];
  file.Put(kSqlInfo, "DB Server",
           DbServerCodeFromIndex(SelectedIndex("cb_dbserver"), code, sizeof code)
               ? std::string(code)
               : SelectedText("cb_dbserver"));
  SaveEntry(file, "S8");
  file.Put(kSqlInfo, "Collate", ControlEditText(file, "Collate", "ed_collate", kLong));
  SaveEntry(file, "S4");
  file.Put(kSqlInfo, "Optimizer Mode",
           ControlEditText(file, "Optimizer Mode", "Form1_ComboBox6", kLong));
  SaveEntries(file, {"S6", "S7", "S9", "S12", "S10", "S11", "C1", "M22", "C2", "C3", "C4", "C5",
                     "C6", "C7", "C8", "C9"});
  file.Put(kReplication, "Save Transaction Log", SelectedText("Form1_ComboBox4"));
  SaveEntries(file, {"R2", "R3", "R4", "R5", "D2"});
  const std::string log_path = Text("Form1_EditBox1");
  if (warn && !os::Exists(os::NativePath(log_path))) Warn("Log File Path does not exist!", "Err");
  SaveEntries(file, {"D1", "D3"});
  file.Put(kDebug, "Enable Connection Log", Checked("Form1_CheckBox1") ? "TRUE" : "FALSE");
  SaveEntry(file, "D4");
  file.Put(kDebug, "Enable Step Log", Checked("Form1_CheckBox2") ? "TRUE" : "FALSE");
  SaveEntries(file, {"D7", "D8", "D9", "D10", "D11", "D12"});
  return true;
}

bool WriteCredentialsOrWarn() {
  if (WriteCredentials()) return true;
  Warn("Save User Login Name and Password Fail!\nPlease check the \"yelt.pwd\" file Properties!",
       "Tormel - Error");
  return false;
}

// What a save of the form would write (the file, then the login, each behind a zero byte), as
// its digest: the password is part of it, and what is kept lives as long as the process.
std::string Snapshot(const Writer& file) {
  std::string snapshot = file.Text();
  for (const char* box : {"ed_user_nam", "ed_pasword"}) snapshot += '\0' + Text(box);
  const platform::crypto::Md5Digest digest = platform::crypto::Md5(
      std::span(reinterpret_cast<const uint8_t*>(snapshot.data()), snapshot.size()));
  return std::string(digest.begin(), digest.end());
}

// yelt.pwd as it stood before a save, for a save that writes it and then fails to write
// yelt.cfg: putting it back leaves both files as they were. A file that cannot be read back
// whole, or one longer than the format, stays as the save made it.
class CredentialsBackup {
 public:
  CredentialsBackup() : unread_(TheEditor().credentialsUnread) {
    os::File file;
    const os::Error error = os::File::Open(path_, os::OpenMode::kRead, &file);
    uint64_t size = 0;
    if (error == ENOENT) {
      state_ = State::kAbsent;
    } else if (error == os::kOk && file.Size(&size) == os::kOk && size <= kFileSize) {
      bytes_.resize(static_cast<size_t>(size));
      if (file.ReadExactAt(0, bytes_) == os::kOk) state_ = State::kRead;
    }
  }

  void Restore() const {
    if (state_ == State::kUnknown) return;
    if (state_ == State::kRead)
      os::ReplaceFile(path_, bytes_, 0600);
    else
      os::Remove(path_);
    TheEditor().credentialsUnread = unread_;
  }

 private:
  enum class State { kUnknown, kAbsent, kRead };
  const std::string path_ = os::NativePath(std::u16string_view(kCredentialsFile));
  State state_ = State::kUnknown;
  std::vector<std::byte> bytes_;
  bool unread_;
};

}  // namespace

bool SaveConfig() {
  char path[4096];
  if (!GetConfigPath(path, sizeof path, "yelt.cfg")) return false;
  const CredentialsBackup credentials;
  Writer file;
  if (!ComposeConfig(file, true, WriteCredentialsOrWarn)) return false;
  if (!file.Commit(path)) {
    credentials.Restore();
    Warn("Save Configure File Fail!\nPlease check the \"yelt.cfg\" file Properties!",
         "Tormel - Error");
    return false;
  }
  TheEditor().savedForm = Snapshot(file);
  return true;
}

std::vector<TooLongText> TextsTooLong() {
  Writer file;
  ComposeConfig(file, false, [] { return true; });
  return file.TooLong();
}

bool FormChangedSinceSave() {
  Writer file;
  ComposeConfig(file, false, [] { return true; });
  return Snapshot(file) != TheEditor().savedForm;
}

}  // namespace setorix
