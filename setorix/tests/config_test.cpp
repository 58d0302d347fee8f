// Loading and saving yelt.cfg through the real form.

#include "editor_harness.h"
#include "platform/os/utf.h"
#include "setorix.h"

namespace setorix {
namespace {

namespace forms = platform::forms;

std::string Fixture(const char* name) {
  return ReadFile(std::string(KESTRION_TEST_DATA) + "/" + name);
}

TEST_F(EditorTest, LoadsEveryKeyIntoItsControl) {
  StartWithFixture("full.cfg");
  const struct {
    const char *control, *text;
  } texts[] = {
      {"ed_ver", "V_0999"},           {"ed_acc_port", "7000"},
      {"Form1_EditBox16", "QGPipe"},  {"ed_ext_ip", "10.1.2.3"},
      {"ed_in_port", "7002"},         {"ed_ser_nam", "\xA5\x78\xA5\x5F"},
      {"ed_appname", "VornAccount"},  {"ed_rang_row", "100"},
      {"Form1_EditBox17", "5"},       {"ed_com_ledg", "COM"},
      {"Form1_EditBox2", "000000"},   {"ed_restart_time", "00:00:00"},
      {"Form1_EditBox3", "03:30:00"}, {"Form1_EditBox7", "GL_A,GL_B"},
      {"ed_FBPath", "/srv/fb"},       {"Form1_EditBox14", "1"},
  };
  for (const auto& t : texts) EXPECT_EQ(Text(t.control), t.text) << t.control;
  const struct {
    const char *control, *item;
  } items[] = {
      {"com_bp_typ", "FILE"},
      {"com_tlwt", "TRUE"},
      {"com_wri_through", "TRUE"},
      {"cb_dbserver", "MS SQL 2000"},
      {"Form1_ComboBox4", "TRUE"},
      {"run_debug_mode", "FALSE"},
      {"Form1_ComboBox1", "WRITE THROUHG"},
      {"Form1_ComboBox6", "RULE"},
  };
  for (const auto& i : items) EXPECT_EQ(SelectedText(i.control), i.item) << i.control;
  EXPECT_EQ(EditText("ed_collate"), "LATIN1_GENERAL_BIN");
  EXPECT_FALSE(Checked("Form1_RadioButton1"));
  EXPECT_TRUE(Checked("Form1_RadioButton2"));
  EXPECT_TRUE(Checked("Form1_CheckBox1"));
  EXPECT_FALSE(Checked("Form1_CheckBox2"));
  EXPECT_TRUE(Visible("ed_FBPath"));  // a FireBird server shows its path
  EXPECT_TRUE(Enabled("Form1_EditBox8"));
  EXPECT_FALSE(Enabled("Con_File_Name"));  // debug mode off
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(EditorTest, SavingAFullFileWritesTheExpectedBytes) {
  StartWithFixture("full.cfg");
  Press("save");
  EXPECT_EQ(ReadFile(dir_ / "yelt.cfg"), Fixture("full_saved.cfg"));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Save Configuration File Completed"});
  EXPECT_EQ(boxes_[0].caption, "VornQG - Configuration Setting");
  EXPECT_TRUE(TheEditor().configSaved);
  // Saving what was saved changes nothing.
  Press("save");
  EXPECT_EQ(ReadFile(dir_ / "yelt.cfg"), Fixture("full_saved.cfg"));
}

TEST_F(EditorTest, KeepsMachineListsAndSavesThemForSeveralMachines) {
  StartWithFixture("machines.cfg");
  EXPECT_EQ(Items("lst_all_mac_ip"), (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
  EXPECT_EQ(Items("lst_ss"), (std::vector<std::string>{"10.0.0.5", "10.0.0.9"}));
  EXPECT_EQ(Items("lst_bs"), (std::vector<std::string>{"10.0.0.6"}));
  EXPECT_EQ(Items("com_in_ip").size(), 6u);
  EXPECT_EQ(SelectedText("com_in_ip"), "10.0.0.2");
  EXPECT_EQ(Text("ed_ms"), "10.0.0.3");

  TheEditor().singleMachine = false;
  Press("save");
  const std::string saved = ReadFile(dir_ / "yelt.cfg");
  const char* const kAllMachines =
      "[All Machine IP]\n1=10.0.0.1\n2=10.0.0.2\n3=10.0.0.3\n4=10.0.0.4\n5=10.0.0.5\n6=10.0.0.6\n";
  for (const char* line :
       {"Internal Local IP Address=10.0.0.2\n", "MS IP Address=10.0.0.3\n",
        "MBS IP Address=10.0.0.4\n", "Machine ID=2\n", "Total Machine=6\n", "Total SS=2\n",
        "Total BS=1\n",
        "[Internal SS IP]\n1=10.0.0.5\n2=10.0.0.9\n\n[External SS IP]\n1=10.0.0.5\n2=10.0.0.9\n",
        "[BS IP]\n1=10.0.0.6\n", kAllMachines})
    EXPECT_NE(saved.find(line), std::string::npos) << line;
}

// A numbered section with a gap keeps its later keys; a count far past its last key reads no
// more than the section holds, and a last key far past the others no more items than the file
// has lines (here 13).
TEST_F(EditorTest, NumberedSectionsReadUpToTheirCountOrLastKey) {
  Start(
      "[Main]\nTotal SS=3\nTotal BS=1000000000\nTotal Machine=1000000000\n"
      "[Internal SS IP]\n1=10.0.0.5\n3=10.0.0.7\n"
      "[BS IP]\n1=10.0.0.6\n2=10.0.0.8\n"
      "[All Machine IP]\n1=10.0.0.1\n999999999=10.0.0.9\n");
  EXPECT_EQ(Items("lst_ss"), (std::vector<std::string>{"10.0.0.5", "", "10.0.0.7"}));
  EXPECT_EQ(Items("lst_bs"), (std::vector<std::string>{"10.0.0.6", "10.0.0.8"}));
  std::vector<std::string> machines(13);
  machines[0] = "10.0.0.1";
  EXPECT_EQ(Items("com_in_ip"), machines);
}

TEST_F(EditorTest, OneMachineWritesNoMachineLists) {
  StartWithFixture("machines.cfg");
  Press("save");
  const std::string saved = ReadFile(dir_ / "yelt.cfg");
  for (const char* absent :
       {"SS IP", "BS IP]", "MS IP Address", "MBS IP Address", "Total SS", "Total BS"})
    EXPECT_EQ(saved.find(absent), std::string::npos) << absent;
  EXPECT_NE(saved.find("Internal Local IP Address=10.0.0.1\n"), std::string::npos);
  EXPECT_NE(saved.find("[All Machine IP]\n1=10.0.0.1\n\n"), std::string::npos);
}

TEST_F(EditorTest, StoresTheLoginAndLoadsItBack) {
  StartWithFixture("full.cfg");
  SetText("ed_user_nam", "sa");
  SetText("ed_pasword", "\xA4\xA4 secret");
  Press("save");
  char password[4096], login[4096];
  ASSERT_EQ(GetUserInfo(platform::os::Utf8ToUtf16(dir_ / "yelt.pwd").c_str(), password, login), 1);
  EXPECT_STREQ(login, "sa");
  EXPECT_STREQ(password, "\xA4\xA4 secret");
  EXPECT_TRUE(Close());

  Start(nullptr);
  EXPECT_EQ(Text("ed_user_nam"), "sa");
  EXPECT_EQ(Text("ed_pasword"), "\xA4\xA4 secret");
}

// What the editor keeps of a save, to tell later whether the form changed, does not hold the
// password: it outlives the window, for as long as the process runs.
TEST_F(EditorTest, ThePasswordDoesNotOutliveTheWindow) {
  StartWithFixture("full.cfg");
  SetText("ed_user_nam", "sa");
  SetText("ed_pasword", "Pa55-w0rd-kept-apart");
  Press("save");
  EXPECT_TRUE(Close());
  EXPECT_EQ(TheEditor().savedForm.find("Pa55-w0rd-kept-apart"), std::string::npos);
  // It still tells an unchanged form from a changed one.
  Start(nullptr);
  boxes_.clear();
  Press("exit");
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(Close());
}

// A stored login that the load cannot read (its key file gone) is not replaced by the empty boxes;
// one typed in replaces it.
TEST_F(EditorTest, AStoredLoginThatCannotBeReadIsKeptUntilOneIsTyped) {
  StartWithFixture("full.cfg");
  SetText("ed_user_nam", "sa");
  SetText("ed_pasword", "secret");
  Press("save");
  const std::string stored = ReadFile(dir_ / "yelt.pwd");
  ASSERT_TRUE(Close());

  setenv("SETORIX_KEYS", (dir_ / "elsewhere.ini").c_str(), 1);
  Start(nullptr);
  EXPECT_EQ(Text("ed_user_nam"), "");
  Press("save");
  EXPECT_TRUE(TheEditor().configSaved);
  EXPECT_TRUE(ReadFile(dir_ / "yelt.pwd") == stored);  // compared whole, not printed

  SetText("ed_user_nam", "admin");
  Press("save");
  char password[4096], login[4096];
  ASSERT_EQ(GetUserInfo(platform::os::Utf8ToUtf16(dir_ / "yelt.pwd").c_str(), password, login), 1);
  EXPECT_STREQ(login, "admin");
  EXPECT_STREQ(password, "");
}

TEST_F(EditorTest, AConfigurationFileThatCannotBeWrittenIsReportedAndKept) {
  StartWithFixture("full.cfg");
  // A folder in the file's place cannot be replaced, whoever runs the test.
  std::remove((dir_ / "yelt.cfg").c_str());
  ASSERT_EQ(mkdir((dir_ / "yelt.cfg").c_str(), 0755), 0);
  Press("save");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "Save Configure File Fail!\nPlease check the \"yelt.cfg\" file "
                            "Properties!"});
  EXPECT_FALSE(TheEditor().configSaved);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "yelt.cfg"));

  boxes_.clear();
  answers_ = {forms::kAnswerYes};
  Press("exit");  // Yes, and the save fails again: the window stays
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_FALSE(WindowClosed());
}

// A save that cannot write yelt.cfg changes no login either: yelt.pwd is as it was, or still
// absent.
TEST_F(EditorTest, AFailedSaveKeepsTheStoredCredentials) {
  StartWithFixture("full.cfg");
  const std::string config = dir_ / "yelt.cfg", credentials = dir_ / "yelt.pwd";
  SetText("ed_user_nam", "sa");
  SetText("ed_pasword", "old");
  std::remove(config.c_str());
  ASSERT_EQ(mkdir(config.c_str(), 0755), 0);  // a folder in its place cannot be replaced
  Press("save");
  EXPECT_FALSE(TheEditor().configSaved);
  EXPECT_FALSE(std::filesystem::exists(credentials));

  ASSERT_TRUE(std::filesystem::remove(config));
  Press("save");
  ASSERT_TRUE(TheEditor().configSaved);
  const std::string stored = ReadFile(credentials);
  TheEditor().configSaved = false;
  SetText("ed_pasword", "new");
  std::remove(config.c_str());
  ASSERT_EQ(mkdir(config.c_str(), 0755), 0);
  boxes_.clear();
  Press("save");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "Save Configure File Fail!\nPlease check the \"yelt.cfg\" file "
                            "Properties!"});
  EXPECT_FALSE(TheEditor().configSaved);
  EXPECT_TRUE(ReadFile(credentials) == stored);  // compared whole, not printed
}

TEST_F(EditorTest, ACredentialsFileThatCannotBeWrittenStopsTheSave) {
  StartWithFixture("full.cfg");
  ASSERT_EQ(mkdir((dir_ / "yelt.pwd").c_str(), 0755), 0);
  Press("save");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Save User Login Name and Password Fail!\n"
                                                 "Please check the \"yelt.pwd\" file Properties!"});
  EXPECT_FALSE(TheEditor().configSaved);
  EXPECT_EQ(ReadFile(dir_ / "yelt.cfg"), Fixture("full.cfg"));
}

TEST_F(EditorTest, ARefusedSaveKeepsTheStoredCredentials) {
  StartWithFixture("full.cfg");
  SetText("ed_user_nam", "sa");
  SetText("ed_pasword", "old");
  Press("save");
  const std::string stored = ReadFile(dir_ / "yelt.pwd");
  SetText("ed_pasword", "new");
  SetText("ed_ext_ip", "");
  boxes_.clear();
  Press("save");
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(ReadFile(dir_ / "yelt.pwd"), stored);
}

TEST_F(EditorTest, AValueCannotAddLines) {
  StartWithFixture("full.cfg");
  SetText("ed_ser_nam", "LEDGER\n[Main]\nVersion=X");
  Press("save");
  const std::string saved = ReadFile(dir_ / "yelt.cfg");
  EXPECT_NE(saved.find("ServerName=LEDGER [Main] Version=X\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("\nVersion=X"), std::string::npos);
}

// The values that the load upper-cases keep their two-byte characters: a second byte that
// looks like a small letter (\xA5\x61) is part of its character, and only letters of their
// own change.
TEST_F(EditorTest, UpperCasingKeepsTwoByteCharacters) {
  Start(
      "[Main]\nExternal Local IP Address=10.0.0.1\nExternal Port Number=6200\n[SQL Info]\n"
      "ServerName=S\nCollate=\xA5\x61x\nQuery Hint=\xA5\x61 hint\nOptimizer Mode=\xA5\x61\n"
      "Optimizer Index Cost Adjust=1\xA5\x61z\n[Debug]\nLog File Save Path=/tmp\n");
  EXPECT_EQ(EditText("ed_collate"), "\xA5\x61X");
  EXPECT_EQ(EditText("Form1_ComboBox5"), "\xA5\x61 HINT");
  EXPECT_EQ(EditText("Form1_ComboBox6"), "\xA5\x61");
  EXPECT_EQ(Text("Form1_EditBox14"), "1\xA5\x61Z");
  Press("save");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Save Configuration File Completed"});
  const std::string saved = ReadFile(dir_ / "yelt.cfg");
  for (const char* line : {"Collate=\xA5\x61X\n", "Query Hint=\xA5\x61 HINT\n",
                           "Optimizer Mode=\xA5\x61\n", "Optimizer Index Cost Adjust=1\xA5\x61Z\n"})
    EXPECT_NE(saved.find(line), std::string::npos) << line;
}

// A text longer than its key holds is refused with a message instead of being saved cut; one
// that just fits is saved whole. A two-byte character at the limit counts with both its bytes.
TEST_F(EditorTest, ATextLongerThanItsKeyHoldsIsRefusedNotCut) {
  StartWithFixture("full.cfg");
  const struct {
    const char* control;
    std::string text;
    const char* message;  // "" when it fits
  } cases[] = {
      {"Form1_EditBox5", std::string(1023, 'T'), ""},
      {"Form1_EditBox5", std::string(1024, 'T'), "Cached Table List is longer than 1023 bytes!"},
      {"Form1_EditBox5", std::string(1022, 'T') + "\xA4\xA4",
       "Cached Table List is longer than 1023 bytes!"},
      {"ed_ser_nam", std::string(4095, 'S'), ""},
      {"ed_ser_nam", std::string(5000, 'S'), "ServerName is longer than 4095 bytes!"},
      {"Form1_ComboBox5", std::string(4096, 'Q'), "Query Hint is longer than 4095 bytes!"},
  };
  for (const auto& c : cases) {
    const std::string before = ReadFile(dir_ / "yelt.cfg");
    SetText(c.control, c.text);
    boxes_.clear();
    Press("save");
    const std::string saved = ReadFile(dir_ / "yelt.cfg");
    if (*c.message == '\0') {
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Save Configuration File Completed"});
      EXPECT_NE(saved.find("=" + c.text + "\n"), std::string::npos) << c.control;
    } else {
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message}) << c.control;
      EXPECT_TRUE(saved == before) << c.control;  // compared whole, not printed
    }
    SetText(c.control, "X");
  }
}

TEST_F(EditorTest, EmptyFolderLoadsDefaults) {
  Start(nullptr);
  EXPECT_TRUE(Checked("Form1_RadioButton1"));
  EXPECT_EQ(Text("ed_appname"), "VornAccount");
  EXPECT_EQ(Text("ed_rang_row"), "100");
  EXPECT_EQ(SelectedText("cb_dbserver"), "MS SQL 2000");
  EXPECT_EQ(Items("ed_collate"),
            (std::vector<std::string>{"CHINESE_PRC_STROKE_BIN", "CHINESE_TAIWAN_STROKE_BIN",
                                      "LATIN1_GENERAL_BIN"}));
}

TEST_F(EditorTest, ReadsTheAgentFile) {
  WriteFile(dir_ / "VornZWAgent.cfg", "[Main]\nIP=10.9.9.9\nPort Number=6500\n");
  Start(nullptr);
  EXPECT_EQ(Text("ed_remon_ip"), "10.9.9.9");
  EXPECT_EQ(Text("ed_remon_port"), "6500");
}

}  // namespace
}  // namespace setorix
