// The checks before a save and the controls that follow the chosen settings, on the real form.

#include "setorix/rules.h"
#include "editor_harness.h"

namespace setorix {
namespace {

// Gives only the address, port, server name and collation. The application name, ledger code and
// row count are not set here, yet the first case below changes no box and passes, so the form has
// values for them already.
constexpr char kValid[] =
    "[Main]\nExternal Local IP Address=10.0.0.1\nExternal Port Number=6200\n"
    "[SQL Info]\nServerName=S\nCollate=LATIN1_GENERAL_BIN\n";

// The collation matters only for SQL_OLEDB, which it splits over indexes 0 to 2, with an empty
// collation giving 2. A code that is not recognised gives 0, the same index as a real SQL_OLEDB
// entry, so the result alone cannot tell the two apart.
TEST(DbServer, MapsCodesAndIndexes) {
  const struct {
    const char *code, *collation;
    int index;
  } cases[] = {
      {"SQL_OLEDB", "CHINESE_TAIWAN_STROKE_BIN", 0},
      {"SQL_OLEDB", "SQL_LATIN1_GENERAL_CP850_BIN2", 1},
      {"SQL_OLEDB", "CHINESE_TAIWAN_STROKE_BIN2", 2},
      {"SQL_OLEDB", "", 2},
      {"ORACLE", "", 3},
      {"CODEBASE", "", 5},
      {"DB2_V8", "", 6},
      {"DB2_V9", "", 7},
      {"DIRECT_MSSQL2005", "", 8},
      {"FIREBIRD_REMOTE", "", 0},
      {"sql_oledb", "", 0},  // codes compare exactly: the caller upper-cases
  };
  for (const auto& c : cases)
    EXPECT_EQ(DbServerIndexFromCode(c.code, c.collation), c.index) << c.code << " " << c.collation;

  // The size is held against a fixed minimum of 31 and not against the text: "ORACLE" needs 7
  // bytes, yet 30 is refused.
  char code[31];
  EXPECT_FALSE(DbServerCodeFromIndex(4, code, 30));
  ASSERT_TRUE(DbServerCodeFromIndex(4, code, 31));
  EXPECT_STREQ(code, "ORACLE");  // Oracle 10g reads back as Oracle 9i
  // Valid indexes run from 0 to 8, so 9 and -1 are the nearest values outside on either side.
  EXPECT_FALSE(DbServerCodeFromIndex(9, code, 31));
  EXPECT_FALSE(DbServerCodeFromIndex(-1, code, 31));
  EXPECT_FALSE(DbServerCodeFromIndex(0, nullptr, 31));
}

// Reading stops at the first character that is not a digit, so "12ab" gives 12 and " 5" gives 0
// because the blank comes first. Text without a number and a real "0" both give 0, which is why
// the port "abc" is reported below as zero.
TEST(LeadingNumber, ReadsTheDigitsUpFront) {
  const struct {
    const char* text;
    long number;
  } cases[] = {
      {"6200", 6200}, {"12ab", 12}, {"abc", 0}, {"", 0}, {" 5", 0}, {"0", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.number) << c.text;
}

// Runs every case on one form without restarting it. Each case lays its texts over a form that
// passes and breaks at most one rule, so a failing case must show exactly one box. Limits are
// tried on both sides where it matters, such as port 65535 against 65536.
TEST_F(EditorTest, EachCheckReportsItsFault) {
  static const std::string kMode(100, 'M');
  // One string serves both sides of the length limit: the pointer itself gives 100 characters,
  // which is refused, and the pointer plus 1 skips the first and gives 99, which passes.
  const char* const kMode100 = kMode.c_str();
  const struct {
    std::vector<std::pair<const char*, const char*>> texts;
    int server;
    const char* message;  // "" when the form passes
  } cases[] = {
      {{}, 0, ""},
      {{{"ed_ext_ip", ""}},
       0,
       "External IP Address Can't be Empty!!\nIt will affact the VornZW Server's Connection "
       "status!!"},
      {{{"ed_user_port", "0"}},
       0,
       "External Port Number Can't be Zero!!\nIt will affact the VornZW Server's Connection "
       "status!!"},
      {{{"ed_user_port", "abc"}},
       0,
       "External Port Number Can't be Zero!!\nIt will affact the VornZW Server's Connection "
       "status!!"},
      // No port above TCP's highest.
      {{{"ed_user_port", "65535"}}, 0, ""},
      {{{"ed_user_port", "65536"}},
       0,
       "External Port Number range is 1 - 65535!!\nIt will affact the VornZW Server's "
       "Connection status!!"},
      {{{"ed_ser_nam", ""}}, 0, "Server Name cannot be empty!"},
      {{{"ed_collate", ""}}, 0, "Collate cannot be empty!"},
      {{{"ed_appname", ""}}, 0, "Application Name cannot be empty!"},
      {{{"ed_com_ledg", ""}}, 0, "Common Ledger Code cannot be empty!"},
      {{{"ed_rang_row", ""}}, 0, "Range Row Count cannot be empty!"},
      // Oracle: the collation may be empty, the optimizer settings are checked.
      {{{"Form1_EditBox14", "1"}, {"Form1_EditBox15", "100"}, {"Form1_ComboBox6", "RULE"}}, 3, ""},
      {{{"Form1_EditBox14", "0"}, {"Form1_EditBox15", "100"}, {"Form1_ComboBox6", "RULE"}},
       4,
       "Optimizer Index Cost Adjustment range is 1 - 10000!\nSystem Default : 100\nQG Suggest "
       "value : 1"},
      {{{"Form1_EditBox14", "1"}, {"Form1_EditBox15", "101"}, {"Form1_ComboBox6", "RULE"}},
       3,
       "Optimizer Index Caching is 0 - 100!\nSystem Default : 0\nQG Suggest value : 100"},
      // A minus sign makes a number below the range, not 0.
      {{{"Form1_EditBox14", "1"}, {"Form1_EditBox15", "-5"}, {"Form1_ComboBox6", "RULE"}},
       3,
       "Optimizer Index Caching is 0 - 100!\nSystem Default : 0\nQG Suggest value : 100"},
      {{{"Form1_EditBox14", "-1"}, {"Form1_EditBox15", "0"}, {"Form1_ComboBox6", "RULE"}},
       3,
       "Optimizer Index Cost Adjustment range is 1 - 10000!\nSystem Default : 100\nQG Suggest "
       "value : 1"},
      {{{"Form1_EditBox14", "1"}, {"Form1_EditBox15", "0"}, {"Form1_ComboBox6", ""}},
       3,
       "Optimizer mode length is 1 - 99!"},
      {{{"Form1_EditBox14", "1"}, {"Form1_EditBox15", "0"}, {"Form1_ComboBox6", kMode100}},
       3,
       "Optimizer mode length is 1 - 99!"},
      {{{"Form1_EditBox14", "1"}, {"Form1_EditBox15", "0"}, {"Form1_ComboBox6", kMode100 + 1}},
       3,
       ""},
      {{{"Form1_ComboBox6", ""}}, 6, ""},  // not tested for other servers
  };
  Start(kValid);
  for (const auto& c : cases) {
    // Rebuilds the controls for the server type; the next line then sets the list itself to the
    // same index, so that the two agree when CheckConfig runs.
    ApplyDbServerType(c.server);
    SelectIndex("cb_dbserver", c.server);
    // Has to come after the rebuild, which replaces the items of this list, and before the case's
    // own texts, since one case empties the collation again.
    SelectText("ed_collate", "CHINESE_PRC_STROKE_BIN");
    for (const auto& [control, text] : c.texts) SetText(control, text);
    boxes_.clear();
    const bool passed = CheckConfig();
    EXPECT_EQ(passed, std::string(c.message).empty()) << c.message;
    if (!std::string(c.message).empty()) {
      ASSERT_EQ(boxes_.size(), 1u) << c.message;
      EXPECT_EQ(boxes_[0].text, c.message);
    }
    // Put the form back.
    SetText("ed_ext_ip", "10.0.0.1");
    // The boxes that apply to every server are restored by hand. The collation is chosen anew each
    // round, and the optimizer boxes need no restoring because each Oracle case sets all three of
    // them.
    SetText("ed_user_port", "6200");
    // A single "X" will do, even for the row count, because these four are only tested for being
    // empty.
    for (const char* control : {"ed_ser_nam", "ed_appname", "ed_com_ledg", "ed_rang_row"})
      SetText(control, "X");
  }
}

// Shows that CheckConfig does not stop at the first fault: one call reports all three, in a fixed
// order.
TEST_F(EditorTest, TheTransactionLogIsCheckedOnlyWhenOn) {
  Start(kValid);
  SelectIndex("Form1_ComboBox4", 0);
  EXPECT_TRUE(CheckConfig());  // "Unique ID" may be empty while the log is off
  SelectIndex("Form1_ComboBox4", 1);
  // One byte below the least size allowed, 1048576.
  SetText("Form1_EditBox9", "1048575");
  boxes_.clear();
  EXPECT_FALSE(CheckConfig());
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Unique ID cannot be empty!",
                                      "Max Transaction Log File size must >= 1048576",
                                      "Transaction Log File Path size cannot be empty!"}));
  EXPECT_EQ(boxes_[0].caption, "Tormel - Error");
}

TEST_F(EditorTest, TheServerTypeRebuildsItsControls) {
  Start(kValid);
  // The rows depend on their order. Row 6 expects "Data file path" only because row 5 ran just
  // before it and DB2 does not change the label; after row 3 it would find Oracle's label instead.
  const struct {
    int index;
    const char* label;
    bool collate, oracle, connections;
    std::vector<std::string> collations;
  } cases[] = {
      {1, "SQL Server Instance Name", true, false, true, {"SQL_LATIN1_GENERAL_CP850_BIN2"}},
      {3, "Client listener connection name", false, true, true, {}},
      {5, "Data file path", false, false, false, {}},
      {6, "Data file path", false, false, true, {}},  // DB2 leaves the label as it was
      {8,
       "SQL Server Instance Name",
       true,
       false,
       true,
       {"CHINESE_TAIWAN_STROKE_BIN2", "CHINESE_PRC_STROKE_BIN2", "LATIN1_GENERAL_BIN2"}},
  };
  for (const auto& c : cases) {
    // Presses the list with an index, so the window's own handler runs, where the checks above
    // called ApplyDbServerType directly.
    Press("cb_dbserver", c.index);
    EXPECT_EQ(Text("Form1_Label7"), c.label) << c.index;
    EXPECT_EQ(Visible("ed_collate"), c.collate) << c.index;
    EXPECT_EQ(Visible("Form1_Label33"), c.collate) << c.index;
    EXPECT_EQ(Visible("Form1_ComboBox6"), c.oracle) << c.index;
    EXPECT_EQ(Visible("Form1_Label61"), c.oracle) << c.index;
    EXPECT_EQ(Visible("Form1_EditBox17"), c.connections) << c.index;
    // Compares the whole list, so items left over from an earlier server type would show. Row 8
    // expects its three collations without the one that row 1 put there.
    EXPECT_EQ(Items("ed_collate"), c.collations) << c.index;
    EXPECT_FALSE(Visible("ed_FBPath"));
  }
  // The table has chosen Oracle once already. Finding a single entry after the second time shows
  // that the list is refilled and not added to.
  Press("cb_dbserver", 3);
  EXPECT_EQ(Items("Form1_ComboBox5"), std::vector<std::string>{"FIRST_ROWS N"});
}

// Form1_CheckBox1 stands for the connection log and Form1_CheckBox2 for the step log. Each press
// flips a box, so the expectations depend on the whole run of presses before them. The frame is
// enabled while at least one of the two is ticked.
TEST_F(EditorTest, DebugModeAndLogBoxesEnableTheLogControls) {
  Start("[Debug]\nRun Debug Mode=TRUE\nEnable Connection Log=TRUE\nEnable Step Log=FALSE\n");
  EXPECT_TRUE(Enabled("Form1_Frame5"));
  EXPECT_TRUE(Enabled("Con_File_Name"));
  EXPECT_FALSE(Enabled("Step_File_Name"));
  EXPECT_FALSE(Enabled("Log_Step_Port"));
  Press("Form1_CheckBox1");  // now both off
  EXPECT_FALSE(Enabled("Form1_Frame5"));
  Press("Form1_CheckBox2");
  EXPECT_TRUE(Enabled("Form1_Frame5"));
  EXPECT_TRUE(Enabled("Step_File_Name"));
  EXPECT_FALSE(Enabled("Con_File_Name"));
  // The step log's port follows its box as its file name does.
  EXPECT_TRUE(Enabled("Log_Step_Port"));
  Press("Form1_CheckBox2");
  EXPECT_FALSE(Enabled("Log_Step_Port"));
  // Ticks the step log again, so that there is a ticked box to come back to when debug mode is
  // switched off and on below.
  Press("Form1_CheckBox2");
  // Index 1 is debug mode off. It disables the check boxes and all that hangs on them, but the
  // ticks are kept: back at index 0 the step log's file name is enabled again without another
  // press.
  Press("run_debug_mode", 1);
  for (const char* control :
       {"Form1_CheckBox1", "Form1_CheckBox2", "Form1_Frame5", "Con_File_Name", "Step_File_Name"})
    EXPECT_FALSE(Enabled(control)) << control;
  Press("run_debug_mode", 0);
  EXPECT_TRUE(Enabled("Form1_CheckBox1"));
  EXPECT_TRUE(Enabled("Step_File_Name"));
}

// In both lists index 1 means on and index 0 off. The settings given say nothing of the
// transaction log, and its boxes start out disabled.
TEST_F(EditorTest, CompressionAndTransactionLogFollowTheirLists) {
  Start("[Main]\nCompress Cached Record=FALSE\n");
  EXPECT_FALSE(Enabled("Form1_EditBox4"));
  EXPECT_FALSE(Enabled("Form1_EditBox8"));
  // Uses a press, not a bare selection, because the enabling is done by the handler that answers
  // the list.
  Press("Form1_ComboBox3", 1);
  EXPECT_TRUE(Enabled("Form1_EditBox4"));
  EXPECT_TRUE(Enabled("Form1_Frame1"));
  Press("Form1_ComboBox4", 1);
  for (const char* control :
       {"Form1_EditBox8", "Form1_EditBox9", "Form1_EditBox10", "Form1_EditBox13"})
    EXPECT_TRUE(Enabled(control)) << control;
  Press("Form1_ComboBox4", 0);
  EXPECT_FALSE(Enabled("Form1_EditBox13"));
}

}  // namespace
}  // namespace setorix
