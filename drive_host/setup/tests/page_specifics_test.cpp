// What single pages add to the common steps: the soft-limit refusals, the
// homing page's two groups, the pulse page's mode follow-up, the power-on
// default, the gains copied into the main window, the motor type and its
// procedure contract, short groups and the focus check on OK.
#include <gtest/gtest.h>

#include "kerv_sim/sim_control.h"
#include "page_fixture.h"

namespace drivara2::setup {
namespace {

using testing::kAdvOk;
using testing::kCommError;
using testing::kMainOk;
using testing::PageOnPty;

using Lines = std::vector<std::string>;

const std::string kXZero = "stop:Setting Error! X-axis software limit can't both be zero.";
const std::string kYZero = "stop:Setting Error! Y-axis software limit can't both be zero.";

// The X pair is tested before the Y pair and a refusal ends the check, so four zeros give the X
// message alone. A refused OK must leave three things as they were: no line on the wire, the old
// LMT group in the table, and the operator's entries still in the boxes.
TEST(SoftLimits, BothZeroIsRefusedAndTheTableKeepsTheLimitsBeforeOk) {
  const struct {
    const char* what;
    Lines entries;  // P1..P4
    std::string box;
  } cases[] = {
      {"X both zero", {"0", "0", "300", "-300"}, kXZero},
      {"both axes zero: the X message only", {"0", "0", "0", "0"}, kXZero},
      {"Y both zero", {"5", "-5", "0", "0"}, kYZero},
  };
  for (const auto& c : cases) {
    PageOnPty p("frmSettings_SoftLimit", {"LMT 1000 -1000 2000 -2000"});
    // Boxes are numbered from 1 and entries from 0, so txtLMT_P3 gets entries[2]. Type goes
    // through GotFocus and LostFocus, so the entry rules run on each value before OK looks at the
    // pairs.
    for (int i = 0; i < 4; ++i) p.Type("txtLMT_P" + std::to_string(i + 1), c.entries[static_cast<std::size_t>(i)]);
    // Set to true beforehand so that the later kFalse shows that OK clears the flag even when it
    // refuses to write.
    p.t.host.ParametersSaved = kTrue;
    p.page->Ok();
    EXPECT_EQ(p.t.NewBoxes(), Lines{c.box}) << c.what;
    EXPECT_TRUE(p.t.NewLines().empty()) << c.what;
    EXPECT_EQ(p.Group("LMT"), "LMT 1000 -1000 2000 -2000") << c.what;
    EXPECT_EQ(p.Shown("txtLMT_P1"), c.entries[0]) << c.what;  // kept for correction
    EXPECT_EQ(p.t.host.ParametersSaved, kFalse) << c.what;
    EXPECT_EQ(p.t.host.ParametersLoaded, kTrue) << c.what;
    EXPECT_FALSE(p.page->Busy()) << c.what;
  }
}

// The second box of an axis takes no positive value: 5 is thrown out and the old limit comes back,
// shown as -1000 although the table line held -1000.0. Zero passes here, because a single zero is
// allowed and only OK judges the pair.
TEST(SoftLimits, SignsAreHeldByTheEntryRules) {
  PageOnPty p("frmSettings_SoftLimit", {"LMT 1000 -1000.0 2000 -2000"});
  p.Type("txtLMT_P2", "5");
  EXPECT_EQ(p.Shown("txtLMT_P2"), "-1000");
  p.Type("txtLMT_P4", "0");
  EXPECT_EQ(p.Shown("txtLMT_P4"), "0");
}

// Each group is copied into the table just before its own line is sent. After the timeout GSS
// therefore already holds 0.75, while GP still starts with 1 although optX_N was selected on the
// page.
TEST(HomingAdvanced, ATimedOutGssSendsNoGpLine) {
  PageOnPty p("frmSettings_Homing_Adv", {"GSS 0.5 0.3 100 10 20 50 50", "GP 1 1 1 1 1 1 1 1 0 0"});
  p.page->SelectOption("optX_N");
  p.Type("txtGSS_P1", "0.75");
  // This replaces the simulator's own GSS handler. The line still reaches the command log, but the
  // drive goes silent while handling it, so OK sees a line sent and no answer.
  p.t.drive.engine.AddCommand("GSS", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) {
    e.Faults().mute = true;
  });
  p.page->Ok();
  EXPECT_EQ(p.t.NewLines(), Lines{"GSS 0.75 0.3 100 10 20 50 50"});
  EXPECT_EQ(p.t.NewBoxes(), Lines{kCommError});
  EXPECT_EQ(p.Group("GSS"), "GSS 0.75 0.3 100 10 20 50 50");
  EXPECT_EQ(p.Group("GP"), "GP 1 1 1 1 1 1 1 1 0 0");  // not copied
}

TEST(HomingAdvanced, StopForceAndDisplayOnlyBoxes) {
  PageOnPty p("frmSettings_Homing_Adv", {"GSS 0.5 0.3 100 10 20 50 50", "GP 1 1 1 1 1 1 1 1 07 0"});
  const struct {
    const char* box;
    const char* entry;
    const char* shown;
  } cases[] = {{"txtGSS_P1", "1.2", "0.5"}, {"txtGSS_P1", "0", "0"}, {"txtGSS_P1", "1", "1"},
               {"txtGP_P5", "-10", "1"},    {"txtGP_P9", "123", "07"}};
  // The rows share one page and run in order, so a refused entry falls back to what the row before
  // it left. 1.2 returns to 0.5, then 0 and 1 are accepted as the two ends of the range. For
  // txtGP_P9 the text returns exactly as the table had it, 07 and not 7.
  for (const auto& c : cases) {
    p.Type(c.box, c.entry);
    EXPECT_EQ(p.Shown(c.box), c.shown) << c.box << " " << c.entry;
  }
}

// SelectOption changes the option alone, while OptionMouseUp selects it and also sets cmdAdv to
// match. After a keyboard change the button therefore still reflects the mode of the last mouse
// click or of the load, which the third and fifth checks pin down in both directions.
TEST(Pulse, AdvancedFollowsTheModeByMouseOnly) {
  PageOnPty p("frmSettings_Pulse", {"SD 0 10 2 0.5 0.5"});
  EXPECT_EQ(p.Shown("optSD_P1_Stand"), "1");
  EXPECT_FALSE(p.page->form().Enabled("cmdAdv"));
  p.page->SelectOption("optSD_P1_Pulse");  // keyboard
  EXPECT_FALSE(p.page->form().Enabled("cmdAdv"));
  p.page->OptionMouseUp("optSD_P1_Pulse");
  EXPECT_TRUE(p.page->form().Enabled("cmdAdv"));
  p.page->SelectOption("optSD_P1_Stand");
  EXPECT_TRUE(p.page->form().Enabled("cmdAdv"));
  p.page->OptionMouseUp("optSD_P1_Stand");
  EXPECT_FALSE(p.page->form().Enabled("cmdAdv"));
}

TEST(Pulse, StandAloneWriteReadsTheFeedIntoTheMainWindow) {
  PageOnPty p("frmSettings_Pulse", {"SD 1 10 2 0.5 0.5"});
  // The values go straight into the simulated drive, so no line is logged and the table does not
  // learn them. The 250 and 3 checked below can only have come from the FA read that follows the
  // SD write.
  p.t.drive.engine.Parameters().Write("FA", {"250", "3"});
  // Disabled by hand first, so that finding the box enabled afterwards proves the write did it.
  p.t.host.Main()["txtFA_P1"].enabled = false;
  p.page->OptionMouseUp("optSD_P1_Stand");
  p.page->Ok();
  // The bare FA is a read request. It must come after the SD line, since the follow-up belongs to
  // a mode the drive has already accepted.
  EXPECT_EQ(p.t.NewLines(), (Lines{"SD 0 10 2 0.5 0.5", "FA"}));
  EXPECT_EQ(p.t.NewBoxes(), Lines{kMainOk});
  EXPECT_TRUE(p.t.host.Main().Enabled("txtFA_P1"));
  EXPECT_TRUE(p.t.host.Main().Enabled("txtFA_P2"));
  EXPECT_EQ(p.t.host.Main()["txtFA_P1"].text, "250");
  EXPECT_EQ(p.t.host.Main()["txtFA_P2"].text, "3");
  EXPECT_EQ(p.Group("FA"), "FA 250 3");
}

// The other branch of the follow-up: in pulse mode the main window's feed boxes are locked and no
// FA line goes out, so SD is the only line.
TEST(Pulse, PulseWriteDisablesTheFeedBoxesAndReadsNothing) {
  PageOnPty p("frmSettings_Pulse", {"SD 0 10 2 0.5 0.5"});
  p.page->OptionMouseUp("optSD_P1_Pulse");
  p.page->Ok();
  EXPECT_EQ(p.t.NewLines(), Lines{"SD 1 10 2 0.5 0.5"});
  EXPECT_FALSE(p.t.host.Main().Enabled("txtFA_P1"));
  EXPECT_FALSE(p.t.host.Main().Enabled("txtFA_P2"));
}

// FA has two elements and the drive answers with one, 7. The SD write has already succeeded and
// been reported, so two boxes appear in order: success, then the communication error. Nothing of
// the short reply is stored; table and main window keep 100, but the parameters count as no longer
// loaded.
TEST(Pulse, AShortFeedReplyIsAFailedRead) {
  PageOnPty p("frmSettings_Pulse", {"SD 0 10 2 0.5 0.5", "FA 100 1"});
  // Filled by hand so that the last check can tell a kept value from one overwritten by the reply.
  p.t.host.Main()["txtFA_P1"].text = "100";
  p.t.drive.engine.AddCommand("FA", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) { e.Reply(" 7"); });
  p.page->Ok();
  EXPECT_EQ(p.t.NewLines(), (Lines{"SD 0 10 2 0.5 0.5", "FA"}));
  EXPECT_EQ(p.t.NewBoxes(), (Lines{kMainOk, kCommError}));
  EXPECT_EQ(p.t.host.ParametersLoaded, kFalse);
  EXPECT_EQ(p.Group("FA"), "FA 100 1");
  EXPECT_EQ(p.t.host.Main()["txtFA_P1"].text, "100");
}

// The option picked on the parent page lives in that page's form until its OK. The advanced page
// shares only the host and its table, so it sends mode 1 from the table, not the 0 selected next
// door. It also sends just the first three of the five SD elements.
TEST(PulseAdvanced, SendsTheTablesModeNotTheParentsOption) {
  PageOnPty parent("frmSettings_Pulse", {"SD 1 10 2 0.5 0.5"});
  parent.page->OptionMouseUp("optSD_P1_Stand");  // not written
  ParameterPage advanced(*FindPage("frmSettings_Pulse_Adv"), parent.t.host);
  advanced.Form_Load();
  advanced.Ok();
  EXPECT_EQ(parent.t.NewLines(), Lines{"SD 1 10 2"});
  EXPECT_EQ(parent.t.NewBoxes(), Lines{kAdvOk});
}

// The three groups are written in the order KX, KY, KF, and the first failure ends the run. KX has
// reached the drive by then, yet the main window's gain boxes are filled only after all three
// succeed, so even the X box keeps "old".
TEST(Pid, AFailingKyStopsTheWriteAndLeavesTheGainBoxes) {
  PageOnPty p("frmSettings_PID", {"KX 10 2 0 7 0.5 0", "KY 11 3 1 7 0.25 0", "KF 8 1 0 7 1 0"});
  p.t.host.Main()["txtMain_X_P"].text = "old";
  p.Type("txtK_X_P1", "12");
  p.Type("txtK_Y_P1", "13");
  p.Type("txtK_R_P1", "14");
  p.t.drive.engine.AddCommand("KY", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) {
    e.Faults().mute = true;
  });
  p.page->Ok();
  // Only the first three of the six elements are sent, as in "KX 12 2 0"; the table check on KY
  // shows that the other three stay in the group.
  EXPECT_EQ(p.t.NewLines(), (Lines{"KX 12 2 0", "KY 13 3 1"}));
  EXPECT_EQ(p.t.NewBoxes(), Lines{kCommError});
  EXPECT_EQ(p.Group("KY"), "KY 13 3 1 7 0.25 0");
  EXPECT_EQ(p.Group("KF"), "KF 8 1 0 7 1 0");  // not copied
  EXPECT_EQ(p.t.host.Main()["txtMain_X_P"].text, "old");
}

// Two edits show both paths: -4 is refused and 10 returns, while 2.5 is taken. The main window
// then gets the first three elements of KX, KY and KF, with the KF values in the R boxes, so KF 8
// 1 0 becomes 8, 1, 2.5.
TEST(Pid, AGoodWriteFillsTheNineGainBoxes) {
  PageOnPty p("frmSettings_PID", {"KX 10 2 0 7 0.5 0", "KY 11 3 1 7 0.25 0", "KF 8 1 0 7 1 0"});
  p.Type("txtK_X_P1", "-4");
  EXPECT_EQ(p.Shown("txtK_X_P1"), "10");
  p.Type("txtK_R_P3", "2.5");
  p.page->Ok();
  const char* boxes[] = {"txtMain_X_P", "txtMain_X_I", "txtMain_X_D", "txtMain_Y_P", "txtMain_Y_I",
                         "txtMain_Y_D", "txtMain_R_P", "txtMain_R_I", "txtMain_R_D"};
  const char* shown[] = {"10", "2", "0", "11", "3", "1", "8", "1", "2.5"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(p.t.host.Main()[boxes[i]].text, shown[i]) << boxes[i];
}

// A type is recognised when the third and fifth elements match a known pair as text and the second
// element has the sign of the third. 0.964600 is the same number as 0.9646 but other text, so it
// gives 3, the unknown entry. -2 with -0.29 agree in sign and give 1; 0 with 1.1336 do not agree,
// and text that is no number gives 3 as well.
TEST(MotorType, RecognitionByExactTextAndSigns) {
  const struct {
    const char* rf;
    int index;
  } cases[] = {
      {"RF 1 1 0.9646 0 113", 0},   {"RF 1 -2 -0.29 0 248", 1}, {"RF 1 0 1.1336 0 247", 3},
      {"RF 1 1 1.1336 0 247", 2},   {"RF 1 1 0.964600 0 113", 3}, {"RF 1 1 0.9646 0 248", 3},
      {"RF 1 -1 0.9646 0 113", 3},  {"RF 1 abc 0.9646 0 113", 3}, {"RF 1 0 abc 0 113", 3},
  };
  for (const auto& c : cases) {
    PageOnPty p("frmMotor_Parameters", {c.rf});
    EXPECT_EQ(p.page->form()["cboMotor_Type"].list_index, c.index) << c.rf;
    EXPECT_EQ(p.page->form()["cboMotor_Type"].items.size(), 4u);
  }
}

// Writing and recognising treat a zero second element differently. On writing it counts as
// positive, so type 0 sends 0.9646. On loading it has no sign to match, so the line just written
// is shown as unknown.
TEST(MotorType, ConstantSignFollowsElementTwoAndUnknownSendsNothing) {
  PageOnPty p("frmMotor_Parameters", {"RF 1 0 0 0 0"});
  p.page->form()["cboMotor_Type"].list_index = 0;
  p.page->Ok();
  EXPECT_EQ(p.t.NewLines(), Lines{"RF 1 0 0.9646 0 113"});
  p.page->Form_Load();
  EXPECT_EQ(p.page->form()["cboMotor_Type"].list_index, 3);  // signs of 0 and 0.9646 differ

  p.t.host.ParametersSaved = kTrue;
  p.page->Ok();  // "Unknown Type"
  // The lines are counted from the start of the test, so the one line is the RF of the first OK
  // and the second OK added none.
  EXPECT_EQ(p.t.NewLines().size(), 1u);
  EXPECT_EQ(p.t.NewBoxes().back(), "warn:The motor type is not selected.");
  EXPECT_EQ(p.t.host.ParametersSaved, kFalse);
  EXPECT_FALSE(p.page->Busy());
}

// The axis-direction procedure opens the dialog with ProcedureMode 1 and
// reads 2 after it closed exactly when an RF write succeeded.
TEST(MotorType, ProcedureModeContract) {
  // Mode 2 tells the caller that the drive took an RF line; every other way out must leave the 1.
  // Choice 3 is the unknown type, which cannot be written.
  const struct {
    const char* what;
    bool mute;
    int choice;
    bool cancel;
    int mode_after;
  } cases[] = {
      {"good write", false, 2, false, 2},
      {"failed write", true, 2, false, 1},
      {"cancel", false, 2, true, 1},
      {"unknown type, then cancel", false, 3, true, 1},
  };
  for (const auto& c : cases) {
    PageOnPty p("frmMotor_Parameters", {"RF 1 1 0 0 0"});
    p.t.host.ProcedureMode = 1;  // the stand-in caller
    bool closed = false;
    // In procedure mode the page closes itself after OK, whether the write worked or failed. In
    // the cancel rows this callback is not needed, because the close is asked for directly.
    p.page->on_unload = [&] { closed = true; };
    p.page->form()["cboMotor_Type"].list_index = c.choice;
    p.t.drive.engine.Faults().mute = c.mute;
    if (c.cancel) {
      // Form_Unload returns true when it refuses to close, hence the negation.
      closed = !p.page->Form_Unload();
    } else {
      p.page->Ok();
    }
    EXPECT_TRUE(closed) << c.what;
    EXPECT_EQ(p.t.host.ProcedureMode, c.mode_after) << c.what;
  }
}

TEST(ShortGroups, MissingElementsAreEmptyDisabledAndNeverSent) {
  PageOnPty p("frmSettings_Homing_Adv");
  // The simulated drive's GP is cut to four elements to go with the four-element table line below,
  // so that the GP write is still answered.
  kerv_sim::RunControlCommand(p.t.drive.engine, "short GP 4");
  p.t.table.AllCommand_String_Analysis("GSS 0.5 0.3 100 10 20");
  p.t.table.AllCommand_String_Analysis("GP 1 -1 10 20");
  // The constructor has already loaded the page once, so it must load again to see the short
  // groups.
  p.page->Form_Load();
  EXPECT_EQ(p.Shown("txtGSS_P6"), "");
  EXPECT_FALSE(p.page->form().Enabled("txtGSS_P6"));
  EXPECT_FALSE(p.page->form().Enabled("optX_OriginMode_L"));
  EXPECT_TRUE(p.page->form().Enabled("txtGP_P4"));
  // Typing into the disabled sixth box puts text on the form, but the GSS line still ends at the
  // fifth element. The fourth GP box is the last one present and behaves normally, so 30 is sent.
  p.Type("txtGSS_P6", "5");
  p.Type("txtGP_P4", "30");
  p.page->Ok();
  EXPECT_EQ(p.t.NewLines(), (Lines{"GSS 0.5 0.3 100 10 20", "GP 1 -1 10 30"}));
  EXPECT_EQ(p.Group("GP"), "GP 1 -1 10 30");
}

TEST(FocusCheck, OkChecksTheBoxHoldingTheFocusFirst) {
  PageOnPty p("frmSettings_InPosition", {"INP 10 100"});
  // The text is set without LostFocus, so -7 has passed no entry rule when OK starts. OK must run
  // the check itself, which puts back the 100 remembered at GotFocus; otherwise -7 would be sent.
  p.page->GotFocus("txtINP_P2");
  p.page->form()["txtINP_P2"].text = "-7";  // Enter pressed without leaving the box
  p.page->Ok();
  EXPECT_EQ(p.t.NewLines(), Lines{"INP 10 100"});
  EXPECT_EQ(p.Shown("txtINP_P2"), "100");
}

// The first value may not exceed the second, so 250 against 200 is refused. The fifth box takes
// zero but no negative number and no text, and falls back to the 30 it held when it got the focus.
TEST(FieldWeakening, FocusValueSharedByThePair) {
  PageOnPty p("frmSettings_LT", {"LT 100 200 1 0.5 30"});
  p.Type("txtLT_P1", "250");
  EXPECT_EQ(p.Shown("txtLT_P1"), "100");
  p.Type("txtLT_P5", "abc");
  EXPECT_EQ(p.Shown("txtLT_P5"), "30");
  p.Type("txtLT_P5", "-3");
  EXPECT_EQ(p.Shown("txtLT_P5"), "30");
  p.Type("txtLT_P5", "0");
  EXPECT_EQ(p.Shown("txtLT_P5"), "0");
}

}  // namespace
}  // namespace drivara2::setup
