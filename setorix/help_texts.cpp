// What F1 shows for each control.

#include "setorix/editor.h"
#include "setorix/form.h"

namespace setorix {
namespace {

struct Help {
  const char* control;
  const char* text;
};

constexpr Help kHelp[] = {
    {"ed_acc_port", "QG accept port for client connect to"},
    {"com_restart_mode",
     "This mode cooperates with the daily shutdown time to forcibly \nshutdown the system even "
     "when there are connecting users. \nWhen the mode is fasle, the a normal shutdown may not "
     "compete if there are clients still connected."},
    {"ed_restart_time",
     "A 24 clock to schedule a system shutdown.\nTime 00:00:00 will disable the function. \nIt "
     "is highly recommanded to shutdown once per day to clean up resources!"},
    {"Form1_EditBox3",
     "A 24 clock to restart QG.\nIf the time is 00:00:00 or equal to ther shutdown time, then 5 "
     "minutes  will be automatically added to delay the restart. \nRestart time should be at "
     "lease 30 minutes lapse behide the shutdown time!"},
    {"Log_IP", "QG Log Window IP, it must be local IP of this machine, not allow 127.0.0.1"},
    {"run_debug_mode",
     "Allow QG write debug log, the log include two part, one is Connection log, another one "
     "is Step log"},
    {"Form1_EditBox17",
     "Number of reconnection to database, if will increase the performace when this setting > "
     "0.\n(Recommand is 5 connection)"},
    {"Form1_EditBox16",
     "The name of pipe for QG Client connect.\nIf this field is empty, it will disable this "
     "feature.\n\n(Pipe connection is faster than TCP/IP connection about 10%, but QG and "
     "QG-client must in the same PC.)"},
    {"Form1_ComboBox2", "Show the screen of debug monitor or not"},
    {"Form1_CheckBox1",
     "Enable the Connection log, it will save all connection information form client"},
    {"Form1_CheckBox2",
     "Enable the Step log, it will save all internal thread information for QG debug \nThis "
     "log will let QG speed down"},
    {"Log_Con_Port", "The port for QG Log Window receive connection information"},
    {"Log_Step_Port", "The port for QG Log Window receive step information"},
    {"Con_File_Name", "Connection log file name, save all connection information"},
    {"Step_File_Name", "Step log file name, save all step information"},
    {"ed_max_size_deb",
     "The maximun size of the log file, when the log file size over the setting value, it will "
     "create a new log file"},
    {"ed_max_table_handle",
     "Indicate the number of tables allowed to be cached or reused; \nthis helps speed up the "
     "table opening and initialization process. \nShould within the range 50 (default) ~ 200 "
     "(max) or refer to configuration guide for detail."},
    {"Form1_EditBox1", "QG log file saving path, default is the same path with QG"},
    {"ed_user_nam", "SQL server authentication name"},
    {"ed_pasword", "SQL server authentication password."},
    {"Form1_ComboBox1",
     "The log saving speed \nNORMAL : The file has no other attributes set \nWRITE THROUGH : "
     "Instructs the system to write through any intermediate cache and go directly to disk"},
    {"ed_ext_ip", "Machine IP where VornQG will run."},
    {"ed_user_port",
     "The port number to connect to VornQG (port 6002 and 6101 have been reserved for system "
     "use!)"},
    {"Form1_EditBox2",
     "Mandatory table flush is to force to flush all cached tables \nindiscriminately of their "
     "sizes. \nThe time is a 24 hour clock; use a zero time to disable this function. \nNote: "
     "if daily shutdown cannot apply, then the mandatory table flush should be used once per "
     "day. \n Otherwise, system performance may degrade gradually!"},
    {"ed_chk_mem_time",
     "The time to elapse before tables' memory check. \n90s is a general interval; \n0s to "
     "disable the check. \n(refer to configuration guide for detail.)"},
    {"chk_sys_mem_time_int",
     "The time to elapse to have a system memory check. \n90s is a general interval; \n0s to "
     "disable the check. \n(refer to configuration guide for detail.)"},
    {"ed_max_cache",
     "The maximum memory per table to be used; whenever the limit has reached, \nthe table "
     "will be flushed until below the bound. (Refer to configuration guide for detail.)"},
    {"ed_max_mem",
     "The overall maximum memory limit (in bytes) to be used by VornZW; \n whenever the "
     "maximum has reached, a system flush will be performed to keep the memory consumption "
     "within the limitation. \nRefer to configuration guide for detail."},
    {"ed_ver", "VornQG version number."},
    {"cb_dbserver",
     "Select the target database server type:\na) MSSQL: VornQG only supports SQL2000 (SP4) "
     "and SQL2005. \nb) Oracle 10g, 9i . \nc) Connectivity to Firebird and Sybase ASE are beta "
     "version only."},
    {"ed_ser_nam",
     "Enter the database name: \na) MSSQL: the database instance's name; \nb) Oracle: the "
     "client's service name."},
    {"ed_appname",
     "The application name to identify the client session to database; \nthe name should be "
     "distincted from other applications."},
    {"ed_com_ledg", "The default ledger name or database name in database."},
    {"ed_rang_row",
     "Then return row count size for SQL queries \n ( 100 is recommanded in general; may refer "
     "to Tormel-guide for detail. )"},
    {"ed_collate",
     "System collation setting. \nCaution: this MUST be consistent to database definition, "
     "otherwise data retrival may become incorrect!\n\na) SQL2000: SQL_LATIN1_GENERAL_CP850_BIN2 "
     "only;\nb) SQL2005: Chinese_Taiwan_Stroke_BIN2, Chinese_PRC_Stroke_BINE2 and "
     "Latine1_General_BIN2;\nc)Oracle 9i/10g: NOT required as the default MUST be UTF8 or "
     "ALUTF16;\nd) Sybase ASE: not required (UTF8 by default); \ne) FireBird: UNICODE_FSS."},
    {"Form1_ComboBox6",
     "Oracle Settings: select either \"RULE\" or \"CHOOSE\" for the OPTIMIZER_MODE for each "
     "connection session. \na)\"CHOOSE\": this optimizer mode will apply \"FIRST_ROWS\" hint "
     "into SQL query (such that the cost-based optimizer will optimize SQL with the goal of the "
     "best response time). \nb)\"RULE\": indicate to use rule-based optimization. "},
    {"Form1_ComboBox3",
     "Compress all cached record when the record length >= the Min Compress Size"},
    {"Form1_EditBox4", "The Minimize Size Pre Record for compression\n400 is recommanded"},
    {"Form1_EditBox12", "The Delay time for QGAgent to startup the VornQG"},
    {"Form1_EditBox11", "Specified the class id which don't cache"},
    {"Form1_ComboBox5", "Not available in this version."},
    {"Form1_EditBox14",
     "To set the value of OPTIMIZER_INDEX_COST_CACHING: \n--\tValue range 0 ~ 10000;\n--\tValue "
     "1 (default) is recommended to pro index scan."},
    {"Form1_EditBox15",
     "To set the value of OPTIMIZER_INDEX_CACHING: \n--\tValue range 0 ~ 100;\n--\tValue 100 "
     "(default) is recommended to pro index scan."},
};

}  // namespace

const char* HelpTextOf(int control) {
  if (control >= 0)
    for (const Help& help : kHelp)
      if (Control(help.control) == control) return help.text;
  return "No suggestion";
}

}  // namespace setorix
