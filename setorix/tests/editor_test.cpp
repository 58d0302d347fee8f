// The window's answers to its buttons, keys and lists.

#include "editor_harness.h"

namespace setorix {
namespace {

namespace forms = platform::forms;
using Items_ = std::vector<std::string>;

// Holds enough settings for a save to go through, so the tests that press save start from it.
// ServerName=S is also the value that must still be in yelt.cfg when an edit is turned down.
constexpr char kValid[] =
    "[Main]\nExternal Local IP Address=10.0.0.1\nExternal Port Number=6200\n"
    "[SQL Info]\nServerName=S\nCollate=LATIN1_GENERAL_BIN\n[Debug]\nLog File Save Path=/tmp\n";

// Takes the four parts as text, not numbers, so that a test can type an empty, too large or
// non-numeric part. It only fills the boxes; the caller still has to press "add".
void TypeAddress(const char* a, const char* b, const char* c, const char* d) {
  SetText("ed_ip_adr1", a);
  SetText("ed_ip_adr2", b);
  SetText("ed_ip_adr3", c);
  SetText("ed_ip_adr4", d);
}

// Two refused addresses come first, one with a part above 255 and one with an empty part, and the
// lists must still be empty after them. Then the same valid address is added twice and must show
// up once, both in the pool and in the list of all machines.
TEST_F(EditorTest, AddPutsAValidAddressInThePoolOnce) {
  Start(nullptr);
  TypeAddress("10", "0", "0", "300");
  Press("add");
  EXPECT_EQ(Items("com_in_ip"), Items_{});
  TypeAddress("10", "", "0", "1");
  Press("add");
  EXPECT_EQ(Items("lst_all_mac_ip"), Items_{});

  TypeAddress("1", "2", "3", "4");
  Press("add");
  Press("add");
  EXPECT_EQ(Items("lst_all_mac_ip"), Items_{"1.2.3.4"});
  EXPECT_EQ(Items("com_in_ip"), Items_{"1.2.3.4"});
  EXPECT_EQ(SelectedText("com_in_ip"), "1.2.3.4");  // the first machine is this one
  TypeAddress("1", "2", "3", "x");                  // only the range is checked
  Press("add");
  EXPECT_EQ(Items("com_in_ip"), (Items_{"1.2.3.4", "1.2.3.x"}));
  // Adding a second machine leaves the selection on the first one.
  EXPECT_EQ(SelectedText("com_in_ip"), "1.2.3.4");
}

TEST_F(EditorTest, MachinesMoveBetweenThePoolAndTheirRoles) {
  Start(nullptr);
  for (const char* last : {"1", "2", "3", "4", "5"}) {
    TypeAddress("10", "0", "0", last);
    Press("add");
  }
  // Each entry is an index into the pool as it stands at that moment, since every take shortens
  // it. From .1 .2 .3 .4 .5, index 1 takes .2, index 0 takes .1, index 1 of .3 .4 .5 takes .4, and
  // index 1 of .3 .5 takes .5, which leaves .3. Reordering the rows changes every expectation
  // below.
  const struct {
    int entry;
    const char* button;
  } takes[] = {
      {1, "but_ss_add"},
      {0, "but_bs_add"},
      {1, "but_ms_add"},
      {1, "but_mbs_add"},
  };
  for (const auto& take : takes) {
    SelectIndex("lst_all_mac_ip", take.entry);
    Press(take.button);
  }
  // The two lists can hold several machines, while "ed_ms" and "ed_mbs" are boxes with room for
  // one.
  EXPECT_EQ(Items("lst_ss"), Items_{"10.0.0.2"});
  EXPECT_EQ(Items("lst_bs"), Items_{"10.0.0.1"});
  EXPECT_EQ(Text("ed_ms"), "10.0.0.4");
  EXPECT_EQ(Text("ed_mbs"), "10.0.0.5");
  EXPECT_EQ(Items("lst_all_mac_ip"), Items_{"10.0.0.3"});

  SelectIndex("lst_all_mac_ip", 0);
  Press("but_ms_add");  // the box's machine goes back to the pool
  EXPECT_EQ(Text("ed_ms"), "10.0.0.3");
  EXPECT_EQ(Items("lst_all_mac_ip"), Items_{"10.0.0.4"});
  // Machines given back go to the end of the pool: .4 is there already, then .3 and .2 follow in
  // the order of the presses.
  Press("but_ms_del");
  Press("but_ss_del");
  Press("but_ss_del");  // an empty list adds nothing
  EXPECT_EQ(Text("ed_ms"), "");
  EXPECT_EQ(Items("lst_ss"), Items_{});
  EXPECT_EQ(Items("lst_all_mac_ip"), (Items_{"10.0.0.4", "10.0.0.3", "10.0.0.2"}));
  // Every machine stays in the list of all machines.
  EXPECT_EQ(Items("com_in_ip").size(), 5u);

  // Index 1 is now .3. Unlike a move to a role, "del" also takes the machine out of the list of
  // all machines.
  SelectIndex("lst_all_mac_ip", 1);
  Press("del");
  EXPECT_EQ(Items("lst_all_mac_ip"), (Items_{"10.0.0.4", "10.0.0.2"}));
  EXPECT_EQ(Items("com_in_ip"), (Items_{"10.0.0.1", "10.0.0.2", "10.0.0.4", "10.0.0.5"}));
}

TEST_F(EditorTest, ExitRightAfterASaveAsksNothing) {
  Start(kValid);
  Press("save");
  // Saving shows a box of its own, so the record is emptied to leave only what "exit" shows.
  boxes_.clear();
  Press("exit");
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(WindowClosed());
  EXPECT_TRUE(Close());
}

// The saved flag is lowered by the machine buttons and not by typing. Close() follows that flag,
// which is why it returns false at the end here although a save was made earlier.
TEST_F(EditorTest, AMachineButtonAfterASaveMakesExitAsk) {
  Start(kValid);
  Press("save");
  SetText("ed_ser_nam", "edited");  // editing a box leaves the flag alone
  EXPECT_TRUE(TheEditor().configSaved);
  Press("del");
  EXPECT_FALSE(TheEditor().configSaved);
  boxes_.clear();
  // The answer has to be queued before the press, because the question is put and answered while
  // the press is being handled.
  answers_ = {forms::kAnswerNo};
  Press("exit");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Save changes for existing window?");
  EXPECT_EQ(boxes_[0].caption, "Message");
  EXPECT_EQ(boxes_[0].type, forms::kBoxYesNo | forms::kIconQuestion);
  EXPECT_NE(boxes_[0].owner, 0);
  EXPECT_TRUE(WindowClosed());
  EXPECT_FALSE(Close());
}

// A save made earlier does not cover what was changed after it.
TEST_F(EditorTest, ExitAfterASaveAsksWhenTheFormChangedSince) {
  const struct {
    const char* box;
    int answer;
    const char* saved;  // in yelt.cfg afterwards
  } cases[] = {
      {"ed_ser_nam", forms::kAnswerYes, "ServerName=edited\n"},
      {"ed_ser_nam", forms::kAnswerNo, "ServerName=S\n"},
      {"Form1_EditBox1", forms::kAnswerYes, "Log File Save Path=edited\n"},
  };
  for (const auto& c : cases) {
    Start(kValid);
    // This first save puts ServerName=S in the file, which is what the row answered with No
    // expects to find there afterwards.
    Press("save");
    SetText(c.box, "edited");
    boxes_.clear();
    answers_ = {c.answer};
    Press("exit");
    ASSERT_FALSE(boxes_.empty()) << c.saved;
    EXPECT_EQ(boxes_[0].text, "Save changes for existing window?");
    EXPECT_TRUE(WindowClosed());
    EXPECT_NE(ReadFile(dir_ / "yelt.cfg").find(c.saved), std::string::npos) << c.saved;
    EXPECT_TRUE(Close());  // a save was made either way
    boxes_.clear();
  }
}

// Yes runs the same checks as a save. With an empty server name the question is followed by the
// check's message and the window stays open; once the name is filled in, the second exit writes
// the file and closes.
TEST_F(EditorTest, ExitWithYesSavesOrStaysOpen) {
  Start(kValid);
  SetText("ed_ser_nam", "");
  answers_ = {forms::kAnswerYes};
  Press("exit");
  EXPECT_EQ(BoxTexts(),
            (Items_{"Save changes for existing window?", "Server Name cannot be empty!"}));
  EXPECT_FALSE(WindowClosed());

  SetText("ed_ser_nam", "LEDGER");
  boxes_.clear();
  answers_ = {forms::kAnswerYes};
  Press("exit");
  EXPECT_EQ(BoxTexts(), Items_{"Save changes for existing window?"});  // no "Completed"
  EXPECT_TRUE(WindowClosed());
  EXPECT_NE(ReadFile(dir_ / "yelt.cfg").find("ServerName=LEDGER\n"), std::string::npos);
  EXPECT_TRUE(Close());
}

// F2 shows no box, so four key presses leave three texts. A control without a help text of its
// own, such as "save", gets "No suggestion".
TEST_F(EditorTest, F1ShowsTheControlsHelp) {
  Start(nullptr);
  PressKey("ed_acc_port", forms::kKeyF1);
  PressKey("ed_ver", forms::kKeyF1);
  PressKey("save", forms::kKeyF1);
  PressKey("ed_acc_port", 0x71);  // F2
  EXPECT_EQ(BoxTexts(), (Items_{"QG accept port for client connect to", "VornQG version number.",
                                "No suggestion"}));
  EXPECT_EQ(boxes_[0].caption, "VornQG Configuration Setting Help");
  EXPECT_EQ(boxes_[0].type, forms::kIconInformation);
}

TEST_F(EditorTest, MachineTypeAllInAnyCaseMeansOneMachine) {
  Start(nullptr);
  // Set to false first, so that the true expected below can only come from choosing "all".
  TheEditor().singleMachine = false;
  InsertItem("com_mc_typ", 0, "all");
  Press("com_mc_typ", 0);
  EXPECT_TRUE(TheEditor().singleMachine);
  EXPECT_TRUE(Enabled("ed_in_ip"));
  // Inserting at 0 pushes "all" down to index 1, so the press on index 0 picks "PART".
  InsertItem("com_mc_typ", 0, "PART");
  Press("com_mc_typ", 0);
  EXPECT_FALSE(TheEditor().singleMachine);
  EXPECT_FALSE(Enabled("ed_in_ip"));
}

TEST_F(EditorTest, RegistersTheFormLibrarysControlClasses) {
  Start(nullptr);
  // The last of the seven is the form host class with the library's own procedure.
  EXPECT_EQ(RegisterControlClasses(TheEditor().form_library, nullptr), 1);
  // Without this the classes from the first call would still be registered when the second call
  // runs.
  UnregisterControlClasses(nullptr);
  EXPECT_EQ(RegisterControlClasses(forms::Library(), nullptr), 0);  // no procedures to find
}

TEST_F(EditorTest, RunsAgainInTheSameProcess) {
  Start(kValid);
  Press("save");
  EXPECT_TRUE(Close());
  // The flags live on: the second window starts saved.
  Start(nullptr);
  // Start(nullptr) brings no settings, so the S shown here was read from what the first window
  // saved.
  EXPECT_EQ(Text("ed_ser_nam"), "S");
  Press("exit");
  EXPECT_TRUE(WindowClosed());
  EXPECT_TRUE(Close());
}

}  // namespace
}  // namespace setorix
