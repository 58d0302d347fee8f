#include "setorix/rules.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/forms/form_library.h"
#include "setorix/config.h"
#include "setorix/credentials.h"
#include "setorix/form.h"

namespace setorix {
namespace {

namespace forms = platform::forms;

constexpr int kServerCount = 9;
constexpr int kOracle9 = 3, kOracle10 = 4, kCodebase = 5, kDb2V8 = 6, kDb2V9 = 7;

const char* const kServerCodes[kServerCount] = {
    "SQL_OLEDB", "SQL_OLEDB", "SQL_OLEDB", "ORACLE",           "ORACLE",
    "CODEBASE",  "DB2_V8",    "DB2_V9",    "DIRECT_MSSQL2005",
};

const std::vector<const char*>& CollationsOf(int index) {
  static const std::vector<const char*> kSql2000 = {
      "CHINESE_PRC_STROKE_BIN", "CHINESE_TAIWAN_STROKE_BIN", "LATIN1_GENERAL_BIN"};
  static const std::vector<const char*> kSql2000Sp4 = {"SQL_LATIN1_GENERAL_CP850_BIN2"};
  static const std::vector<const char*> kSql2005 = {
      "CHINESE_TAIWAN_STROKE_BIN2", "CHINESE_PRC_STROKE_BIN2", "LATIN1_GENERAL_BIN2"};
  static const std::vector<const char*> kNone;
  switch (index) {
    case 0: return kSql2000;
    case 1: return kSql2000Sp4;
    case 2:
    case 8: return kSql2005;
    default: return kNone;
  }
}

constexpr const char* kOracleOptions[] = {
    "Form1_Label58",   "Form1_Label59",   "Form1_Label60",   "Form1_Label61",
    "Form1_ComboBox6", "Form1_ComboBox5", "Form1_EditBox14", "Form1_EditBox15",
};

constexpr char kCaption[] = "Tormel - Error";

// The highest port number that TCP has.
constexpr long kHighestPort = 65535;

// The leading decimal number of a text, negative after a '-': the range checks must see a
// "-5" as the value that the server would read, not as 0.
long SignedLeadingNumber(std::string_view text) {
  if (text.size() > 1 && text[0] == '-') return -LeadingNumber(text.substr(1));
  return LeadingNumber(text);
}

struct CheckRun {
  bool passed = true;
  void Fail(const char* text, const char* caption = kCaption) {
    MessageBox(0, text, caption, forms::kBoxOk);
    passed = false;
  }
};

}  // namespace

long LeadingNumber(std::string_view text) {
  long number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    if (number < 1000000000000L) number = number * 10 + (c - '0');
  }
  return number;
}

int DbServerIndexFromCode(std::string_view code, std::string_view collation) {
  if (code == "SQL_OLEDB") {
    if (collation == "CHINESE_PRC_STROKE_BIN" || collation == "CHINESE_TAIWAN_STROKE_BIN" ||
        collation == "LATIN1_GENERAL_BIN")
      return 0;
    if (collation == "SQL_LATIN1_GENERAL_CP850_BIN2") return 1;
    return 2;
  }
  if (code == "ORACLE") return kOracle9;
  if (code == "CODEBASE") return kCodebase;
  if (code == "DB2_V8") return kDb2V8;
  if (code == "DB2_V9") return kDb2V9;
  if (code == "DIRECT_MSSQL2005") return 8;
  return 0;
}

bool DbServerCodeFromIndex(int index, char* buffer, int size) {
  if (buffer == nullptr || size <= 30 || index < 0 || index >= kServerCount) return false;
  std::strcpy(buffer, kServerCodes[index]);
  return true;
}

void ShowOracleOptions(bool shown) {
  for (const char* control : kOracleOptions) Show(control, shown);
  InsertItem("Form1_ComboBox5", 0, "FIRST_ROWS N");
  SelectIndex("Form1_ComboBox5", 0);
}

void ApplyDbServerType(int index) {
  if (index < 0 || index >= kServerCount) return;
  ShowOracleOptions(false);
  ClearItems("Form1_ComboBox5");
  ClearItems("ed_collate");
  for (const char* control : {"Form1_Label11", "Form1_EditBox17", "Form1_Label33", "ed_collate"})
    Show(control, true);
  switch (index) {
    case 0:
    case 1:
    case 2:
    case 8:
      SendToControlWindow("ed_collate", forms::kComboEditable, 1);
      for (const char* collation : CollationsOf(index)) AppendItem("ed_collate", collation);
      SetText("Form1_Label7", "SQL Server Instance Name");
      break;
    case kOracle9:
    case kOracle10:
      SendToControlWindow("ed_collate", forms::kComboEditable, 0);
      ShowOracleOptions(true);
      SetText("Form1_Label7", "Client listener connection name");
      Show("Form1_Label33", false);
      Show("ed_collate", false);
      break;
    case kCodebase:
      SendToControlWindow("ed_collate", forms::kComboEditable, 0);
      SetText("Form1_Label7", "Data file path");
      for (const char* control :
           {"Form1_Label11", "Form1_EditBox17", "Form1_Label33", "ed_collate"})
        Show(control, false);
      break;
    default:  // the two DB2 versions
      Show("Form1_Label33", false);
      Show("ed_collate", false);
      break;
  }
  SelectIndex("ed_collate", 0);
}

void ApplyCompressRecord(bool on) {
  Enable("Form1_EditBox4", on);
  Enable("Form1_Frame1", on);
}

void ApplyTransactionLog(bool on) {
  for (const char* control :
       {"Form1_EditBox8", "Form1_EditBox9", "Form1_EditBox10", "Form1_EditBox13"})
    Enable(control, on);
}

void ApplyDebugMode() {
  constexpr const char* kLogControls[] = {"Form1_CheckBox1", "Form1_CheckBox2", "Form1_Frame5",
                                          "Form1_Label15",   "Form1_Label19",   "Con_File_Name",
                                          "Step_File_Name"};
  if (SelectedIndex("run_debug_mode") != 0) {
    for (const char* control : kLogControls) Enable(control, false);
    return;
  }
  Enable("Form1_CheckBox1", true);
  Enable("Form1_CheckBox2", true);
  FollowLogBoxes();
}

void FollowLogBoxes() {
  const bool connection = Checked("Form1_CheckBox1"), step = Checked("Form1_CheckBox2");
  Enable("Form1_Frame5", connection || step);
  Enable("Form1_Label15", connection);
  Enable("Con_File_Name", connection);
  Enable("Form1_Label19", step);
  Enable("Step_File_Name", step);
  // The frame of the step log's port: the load sets it from the stored setting, and the box
  // must be able to open it again.
  Enable("Form1_Frame2", step);
}

bool CheckConfig() {
  char path[4096];
  if (!GetConfigPath(path, sizeof path, "yelt.cfg")) return false;
  CheckRun run;
  if (Text("ed_ext_ip").empty())
    run.Fail(
        "External IP Address Can't be Empty!!\nIt will affact the VornZW Server's Connection "
        "status!!",
        "Tormel-Error");
  const long port = LeadingNumber(Text("ed_user_port"));
  if (port == 0)
    run.Fail(
        "External Port Number Can't be Zero!!\nIt will affact the VornZW Server's Connection "
        "status!!",
        "Tormel-Error");
  else if (port > kHighestPort)
    run.Fail(
        "External Port Number range is 1 - 65535!!\nIt will affact the VornZW Server's "
        "Connection status!!",
        "Tormel-Error");
  const int server = SelectedIndex("cb_dbserver");
  if (server == kOracle9 || server == kOracle10) {
    const long cost = SignedLeadingNumber(Text("Form1_EditBox14"));
    if (cost < 1 || cost > 10000)
      run.Fail(
          "Optimizer Index Cost Adjustment range is 1 - 10000!\nSystem Default : 100\nQG "
          "Suggest value : 1");
    const long caching = SignedLeadingNumber(Text("Form1_EditBox15"));
    if (caching < 0 || caching > 100)
      run.Fail("Optimizer Index Caching is 0 - 100!\nSystem Default : 0\nQG Suggest value : 100");
    const size_t mode = EditText("Form1_ComboBox6").size();
    if (mode == 0 || mode > 99) run.Fail("Optimizer mode length is 1 - 99!");
  }
  if (Text("ed_ser_nam").empty()) run.Fail("Server Name cannot be empty!");
  if (EditText("ed_collate").empty() && (server < kOracle9 || server > kDb2V9))
    run.Fail("Collate cannot be empty!");
  if (Text("ed_appname").empty()) run.Fail("Application Name cannot be empty!");
  if (Text("ed_com_ledg").empty()) run.Fail("Common Ledger Code cannot be empty!");
  if (Text("ed_rang_row").empty()) run.Fail("Range Row Count cannot be empty!");
  if (SelectedText("Form1_ComboBox4") == "TRUE") {
    if (Text("Form1_EditBox8").empty()) run.Fail("Unique ID cannot be empty!");
    if (LeadingNumber(Text("Form1_EditBox9")) < 1048576)
      run.Fail("Max Transaction Log File size must >= 1048576");
    if (Text("Form1_EditBox10").empty())
      run.Fail("Transaction Log File Path size cannot be empty!");
  }
  // The save would cut these: the file would keep less than the form shows.
  for (const TooLongText& text : TextsTooLong())
    run.Fail((text.key + " is longer than " + std::to_string(text.limit) + " bytes!").c_str());
  // The credentials are stored by the save that follows a form that passed, so that a refused
  // or failed save keeps the ones stored before.
  return run.passed;
}

}  // namespace setorix
