#include "setorix/config_keys.h"

#include <cstdlib>

#include "setorix/version.h"

namespace setorix {
namespace {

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

}  // namespace

const Entry& ConfigEntry(std::string_view id) {
  for (const Entry& entry : kEntries)
    if (id == entry.id) return entry;
  std::abort();  // Every id used is in the table.
}

}  // namespace setorix
