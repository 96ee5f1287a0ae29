// The quick motor initialisation against the simulated drive on the lockstep
// link: the operator's answers at its prompts, the drive's sensors mounted
// either way, its alignment data within or beyond the tolerance, faults and
// the close loop's Cancel, on a virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "drivara2_host/quick_initialization.h"
#include "host_on_lockstep.h"

namespace drivara2 {
namespace {

using platform::ui::MessageAnswer;
using testing::HostOnLockstep;

// The boxes by the letters the operator's guide gives them.
const std::map<char, std::string> kBoxes = {
    {'A', "info:VOLQ motor is free now.\r\nPlease move the forcer to align with the grid of VOLQ stator."},
    {'B', "info:VOLQ motor is in open loop mode now.\r\nPlease check the forcer is alignment or not.\r\n"
          "Select Yes button to continue, No button to remove the forcer, or Cancel button to exit this "
          "procedure."},
    {'C', "info:Please select OK button if the VOLQ motor has stopped moving, or Cancel button to exit this "
          "procedure."},
    {'D', "stop:VOLQ initial procedure is failure!"},
    {'E', "info:VOLQ initial procedure is failure!\r\nPlease select OK button to retry this procedure, or "
          "Cancel button to exit this procedure."},
    {'F', "stop:Not correct position sensor signals !"},
    {'G', "plain:The VOLQ is initialized successfully!\r\nThe motor is in close loop mode now."},
    {'X', "stop:Communication Error! Please check the KERV power and RS232 transfer line."},
    {'L', "stop:Close loop procedure is failure!"},
    {'M', "stop:Close loop procedure is failure!\r\nPlease check the KERV power and RS232 transfer line."},
    {'P', "warn:This function must be executed in the stand-alone mode."},
};

// Turns a row's letters into full box texts in the order shown, so "ABD" gives three texts. at()
// throws on a letter kBoxes lacks, so a mistyped letter fails the test instead of comparing with
// an empty text.
std::vector<std::string> BoxesOf(const std::string& letters) {
  std::vector<std::string> out;
  for (char c : letters) out.push_back(kBoxes.at(c));
  return out;
}

// The two DR readings bracket the test move PR. The second is read only after box C is confirmed,
// so Cancel at C leaves the list one DR short.
const std::vector<std::string> kToCheck = {"FX 0", "FX 2", "DR", "PR 1000 1000", "DR"};
// "PX 1 1 1" holds for rows whose sensors are not reversed: a reversed one would change a sign
// here. The group's fourth element is not sent.
const std::vector<std::string> kToAlign = {"PX 1 1 1", "WE", "SL"};
const std::vector<std::string> kToCompare = {"FF", "NPS"};

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The handler set in the constructor captures this, so a run must stay where it was built and not
// be copied.
struct QuickInitRun : HostOnLockstep {
  QuickInitRun() : quick(host, servo) {
    host.on_changed = [this] {
      const std::string& caption = host.Main().caption;
      // on_changed also fires for changes other than the caption, so a caption is stored only when
      // it differs from the last one.
      if (captions.empty() || captions.back() != caption) captions.push_back(caption);
      if (servo.SvonDialog().Form().visible) caption_behind_dialog = caption;
    };
  }
  void Script(const std::vector<MessageAnswer>& answers) {
    for (MessageAnswer a : answers) messages.Script(a);
  }
  // Reads the host's table, not the drive's. Element 0 is the group's name, so the value sits at
  // 1.
  std::string Fx() const { return GroupElement(table.Find("FX"), 1); }
  // The order follows the FX values 0, 1 and 2: motor free, close loop, open loop.
  std::array<int, 3> Checked() {
    FormState& main = host.Main();
    return {main["chkMotorFree"].value, main["chkSVON"].value, main["chkOpenLoop"].value};
  }

  QuickInitialization quick;
  std::vector<std::string> captions;
  std::string caption_behind_dialog;
};

using A = MessageAnswer;

struct Row {
  const char* name;
  // May be left empty, as in the rows that need no change to the drive or table.
  std::function<void(QuickInitRun&)> setup;
  std::vector<MessageAnswer> answers;
  std::string boxes;
  std::vector<std::string> lines;
  std::string fx;
  bool still_loaded = true;
};

TEST(QuickInitialization, OneTableOfPaths) {
  // The offsets are the differences the run must find, whatever their sign: 4 and 5 pass, 6 and -6
  // lead to box E. The lambda copies both arguments because it is called long after sub_periods
  // has returned.
  const auto sub_periods = [](std::vector<std::string> nps, std::array<double, 3> offsets) {
    return [nps, offsets](QuickInitRun& r) {
      r.sim.Engine().Parameters().Write("NPS", nps);
      r.sim.Engine().SetSubPeriodOffsets(offsets);
    };
  };
  // Answers are used up in box order. In "ABCEABD", Ok, Yes, Ok pass A, B and C, Ok at E returns
  // to A, Ok passes A again and Cancel at B ends in D; the second pass therefore sends only FX 0
  // and FX 2.
  const std::vector<Row> rows = {
      {"straight through", {}, {}, "ABCG", Concat({kToCheck, kToAlign, kToCompare, {"FX 1"}}), "1"},
      {"differences 4, 5 and 0 pass", sub_periods({"104", "195", "300"}, {-4, 5, 0}), {}, "ABCG",
       Concat({kToCheck, kToAlign, kToCompare, {"FX 1"}}), "1"},
      {"194 stops at element 2, Cancel at E", sub_periods({"104", "194", "300"}, {-4, 6, 0}),
       {A::Ok, A::Yes, A::Ok, A::Cancel}, "ABCE", Concat({kToCheck, kToAlign, kToCompare}), "2"},
      {"OK at E goes back to the hand alignment", sub_periods({"100", "200", "300"}, {0, 0, -6}),
       {A::Ok, A::Yes, A::Ok, A::Ok, A::Ok, A::Cancel}, "ABCEABD",
       Concat({kToCheck, kToAlign, kToCompare, {"FX 0", "FX 2"}}), "2"},
      {"sensor fault", [](QuickInitRun& r) { r.sim.Engine().SetProcedure("SL", {3000, kerv_sim::Outcome::kSensorFault}); },
       {}, "ABCF", Concat({kToCheck, kToAlign}), "2"},
      {"No at B twice", {}, {A::Ok, A::No, A::Ok, A::No, A::Ok, A::Cancel}, "ABABABD",
       {"FX 0", "FX 2", "FX 0", "FX 2", "FX 0", "FX 2"}, "2"},
      {"Cancel at B", {}, {A::Ok, A::Cancel}, "ABD", {"FX 0", "FX 2"}, "2"},
      {"Cancel at C", {}, {A::Ok, A::Yes, A::Cancel}, "ABCD", {"FX 0", "FX 2", "DR", "PR 1000 1000"}, "2"},
      {"close loop bad", [](QuickInitRun& r) {
         // A bad outcome is still an answer: box L appears and FX falls to 2, but the parameters
         // stay loaded, unlike with a mute drive.
         kerv_sim::ProcedureSetting s{2000, kerv_sim::Outcome::kBad};
         r.sim.Engine().SetProcedure("FX1", s);
       },
       {}, "ABCL", Concat({kToCheck, kToAlign, kToCompare, {"FX 1"}}), "2"},
      {"mute drive", [](QuickInitRun& r) { r.sim.Engine().Faults().mute = true; }, {}, "X", {"FX 0"}, "1",
       false},
      {"pulse mode", [](QuickInitRun& r) { (*r.table.Find("SD"))[1] = "1"; },
       {}, "P", {}, "1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QuickInitRun r;
    // Set before the load, so that the host's table starts at 1. The mute and pulse mode rows then
    // show that FX is left alone when nothing took effect.
    r.sim.Engine().Parameters().Values("FX").at(0) = "1";
    r.StartLoaded();
    ASSERT_EQ(r.host.ParametersLoaded, kTrue);
    // Comes after the load: a mute drive could not be loaded from, and a load would replace the SD
    // value written into the table.
    if (row.setup) row.setup(r);
    r.Script(row.answers);
    r.captions.clear();
    r.quick.mnuInitinalize_Motor_Single_Click();
    EXPECT_EQ(r.NewBoxes(), BoxesOf(row.boxes));
    EXPECT_EQ(r.NewLines(), row.lines);
    EXPECT_EQ(r.Fx(), row.fx);
    EXPECT_EQ(r.host.ParametersLoaded == kTrue, row.still_loaded);
    EXPECT_EQ(r.messages.Unanswered(), 0u);
    EXPECT_EQ(r.host.Main().caption, "Drivara 2");
    EXPECT_TRUE(r.host.Main().enabled);
    EXPECT_FALSE(r.host.Busy());
    if (row.fx == "0" || row.fx == "1" || row.fx == "2") {
      // FX "2" gives {0, 0, 1}: exactly one box is checked, and it agrees with the table.
      std::array<int, 3> expected{row.fx == "0", row.fx == "1", row.fx == "2"};
      EXPECT_EQ(r.Checked(), expected);
    }
    // Every other row must end unsaved, even those that sent WE. Box P comes before any line is
    // sent, so the flag is not checked there.
    if (row.boxes != "P") {
      EXPECT_EQ(r.host.ParametersSaved, kFalse);
    }
  }
}

// X1 and Y mounted reversed: the test move flips their signs, which go to
// the drive and its store; a second run finds every reading rising and keeps
// them. The caption tells each stage and comes back.
TEST(QuickInitialization, LearnsTheSignsOnceAndKeepsThemOnASecondRun) {
  QuickInitRun r;
  r.sim.Engine().SetSensorDirections({-1, 1, -1});
  r.StartLoaded();
  r.quick.mnuInitinalize_Motor_Single_Click();
  EXPECT_EQ(r.NewBoxes(), BoxesOf("ABCG"));
  EXPECT_EQ(r.NewLines(), (std::vector<std::string>{"FX 0", "FX 2", "DR", "PR 1000 1000", "DR", "PX -1 1 -1", "WE",
                                                    "SL", "FF", "NPS", "FX 1"}));
  EXPECT_EQ(*r.table.Find("PX"), (ParameterGroup{"PX", "-1", "1", "-1", "640"}));
  // The drive's list has no group name in front, so its values sit one place lower than in the
  // host's table. The 640 survives although PX sent only the signs.
  EXPECT_EQ(r.sim.Engine().Parameters().Values("PX"), (std::vector<std::string>{"-1", "1", "-1", "640"}));
  // Captions are collected from construction on, the load included, which is why the plain title
  // stands first.
  EXPECT_EQ(r.captions, (std::vector<std::string>{"Drivara 2", "Setting the parameters of sensors.",
                                                  "Saving the parameters to KERV.",
                                                  "Moving the VOLQ forcer to be alignment......",
                                                  "Getting data from KERV....", "Drivara 2"}));
  EXPECT_EQ(r.caption_behind_dialog, "Getting data from KERV....");
  EXPECT_EQ(r.table.FF, (ParameterGroup{"FF", "100", "200", "300"}));
  EXPECT_EQ(r.Checked(), (std::array<int, 3>{0, 1, 0}));

  r.StartLoaded();
  r.quick.mnuInitinalize_Motor_Single_Click();
  EXPECT_EQ(r.NewBoxes(), BoxesOf("ABCG"));
  const std::vector<std::string> second = r.NewLines();
  ASSERT_GE(second.size(), 6u);
  // Index 5 follows FX 0, FX 2, DR, PR and DR. A second flip would show here as "PX 1 1 1".
  EXPECT_EQ(second[5], "PX -1 1 -1");
}

// Signs other than "1" and "-1" go out unchanged; a reading that did not
// change keeps its sign; the flipped signs stay in the table when their
// write finds the drive mute.
TEST(QuickInitialization, OddSignsStayAndFlipsSurviveAFailedWrite) {
  QuickInitRun r;
  r.sim.Engine().SetSensorDirections({-1, -1, 1});
  // The signs are replaced after the load, which would overwrite them. The first is "1" and its
  // reading falls, so it becomes "-1"; the second falls too, but "+1" is left as it is.
  r.StartLoaded();
  *r.table.Find("PX") = {"PX", "1", "+1", "-1", "640"};
  // The Y reading follows the drive's own sign, which stays 1: it rises.
  bool muted = false;
  // The drive goes mute on receiving PX, so the line counts as sent while its answer never comes.
  r.sim.Engine().AddCommand("PX", [&](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) {
    muted = true;
    e.Faults().mute = true;
  });
  r.quick.mnuInitinalize_Motor_Single_Click();
  EXPECT_TRUE(muted);
  EXPECT_EQ(r.NewBoxes(), BoxesOf("ABCX"));
  EXPECT_EQ(r.NewLines().back(), "PX -1 +1 -1");
  EXPECT_EQ(*r.table.Find("PX"), (ParameterGroup{"PX", "-1", "+1", "-1", "640"}));
  EXPECT_EQ(r.host.ParametersLoaded, kFalse);
  EXPECT_EQ(r.Checked(), (std::array<int, 3>{0, 0, 1}));  // the state set before the failing write
  EXPECT_EQ(r.host.Main().caption, "Drivara 2");
}

// Cancel in the close-loop dialog with the drive falling mute: the two-line
// box ten seconds later, the loaded state reset, open loop.
TEST(QuickInitialization, CancelInTheCloseLoopDialogWithTheDriveMute) {
  QuickInitRun r;
  // Long enough that the close loop is still running when Cancel is pressed.
  r.sim.Engine().SetProcedure("FX1", {60000, kerv_sim::Outcome::kOk});
  r.StartLoaded();
  BusyDialog& dialog = r.servo.SvonDialog();
  std::uint64_t cancelled_at = 0;
  // The fixture's own handler is kept and called first, so captions go on being recorded.
  const auto on_changed = r.host.on_changed;
  r.host.on_changed = [&] {
    on_changed();
    // The handler runs many times while the dialog is up. Setting cancelled_at to 1 schedules a
    // single press; the press then replaces it with the real time.
    if (dialog.Form().visible && cancelled_at == 0) {
      cancelled_at = 1;
      r.At(5, [&] {
        r.sim.Engine().Faults().mute = true;
        cancelled_at = r.sim.NowMs();
        dialog.cmdCancel_Click();
      });
    }
  };
  r.quick.mnuInitinalize_Motor_Single_Click();
  EXPECT_EQ(r.NewBoxes(), BoxesOf("ABCM"));
  // The clock is virtual, so the ten seconds can be compared exactly.
  EXPECT_EQ(r.sim.NowMs() - cancelled_at, 10u * 1000u);
  EXPECT_EQ(r.host.ParametersLoaded, kFalse);
  EXPECT_EQ(r.Fx(), "2");
  EXPECT_EQ(r.Checked(), (std::array<int, 3>{0, 0, 1}));
  EXPECT_EQ(r.link.ServoCancelTicks(), 0);
  EXPECT_FALSE(dialog.Form().visible);
  EXPECT_EQ(r.host.Main().caption, "Drivara 2");
}

}  // namespace
}  // namespace drivara2
