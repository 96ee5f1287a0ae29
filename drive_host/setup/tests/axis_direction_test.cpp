// The axis-direction procedure against the simulated drive on the lockstep
// link: full runs in their order with and without the switch to open loop,
// and one table of the branches that end it early, each checked for its
// boxes, the servo boxes, ProcedureMode and ParametersSaved.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "drivara2_host/plausibility.h"
#include "drive_setup/axis_direction_page.h"
#include "drive_setup/parameter_page.h"
#include "host_on_lockstep.h"

namespace drivara2::setup {
namespace {

using platform::ui::MessageAnswer;
using Lines = std::vector<std::string>;

const std::string kAskOpenLoop =
    "plain:This function must be executed in open loop mode.\r\nDo you want to change to open loop mode now?";
const std::string kRFDone = "plain:Saving the motor fundamental parameters to KERV has finished successfully!";
const std::string kASDone =
    "plain:Saving the coordinate parameters to KERV has finished successfully!\r\n"
    "Please push OK button and reload parameters from KERV automatically.";
const std::string kLoaded = "plain:The parameters are loaded from KERV successfully!!";
const std::string kStartCloseLoop = "info:Please select OK button and start close loop procedure automatically.";
const std::string kDone =
    "plain:The VOLQ is in close loop mode now!\r\n"
    "The procedure of setting up coordinate parameters has finished successfully!";
const std::string kFailed = "stop:The procedure of setting up coordinate parameters is failure!";
const std::string kComm = "stop:" + std::string(kCommunicationError);
const std::string kLoadFailed = "stop:The procedure of loading parameters is failure!";
const std::string kReloadFailed = "stop:Loading parameters from KERV is failure!";
const std::string kCloseLoopFailed = "stop:Close loop procedure is failure!";

enum class MotorDialog { kOk, kCancel };

struct AxisOnLockstep {
  explicit AxisOnLockstep(const std::string& fx, const std::string& as = "1 1") {
    h.sim.Engine().Parameters().Values("FX").at(0) = fx;
    h.sim.Engine().Parameters().Write("AS", drivara2::SplitAtBlanks(as));
    h.StartLoaded();
    page = std::make_unique<AxisDirectionPage>(h.host, h.servo, [this] { MotorTypeDialog(); });
    page->Form_Load();
  }
  void MotorTypeDialog() {
    procedure_mode_in_dialog = h.host.ProcedureMode;
    if (motor_dialog == MotorDialog::kCancel) return;
    ParameterPage dialog(*FindPage("frmMotor_Parameters"), h.host);
    dialog.Form_Load();
    dialog.form()["cboMotor_Type"].list_index = 0;
    dialog.Ok();
    dialog_closed_itself = dialog.Unloaded();
  }
  // The close-loop dialog's Cancel, once it is up.
  void CancelCloseLoopWhenShown() {
    watch = h.sim.MakeTickSource(1000);
    watch->SetOnTick([this] {
      if (!h.servo.SvonDialog().Loaded() || cancelled) return;
      cancelled = true;
      h.servo.SvonDialog().cmdCancel_Click();
    });
    watch->Start();
  }
  std::array<int, 3> ServoBoxes() {
    FormState& m = h.host.Main();
    return {m["chkMotorFree"].value, m["chkSVON"].value, m["chkOpenLoop"].value};
  }
  // The log with the reload's group reads folded into one entry.
  Lines FoldedLog() {
    Lines out;
    const Lines lines = h.NewLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      out.push_back(lines[i]);
      if (lines[i] != "SD") continue;
      out.back() = "SD + reload";
      i += h.host.GroupList.size();  // the bulk read writes each group of the list
    }
    return out;
  }

  drivara2::testing::HostOnLockstep h;
  std::unique_ptr<AxisDirectionPage> page;
  std::unique_ptr<platform::TickSource> watch;
  MotorDialog motor_dialog = MotorDialog::kOk;
  std::int16_t procedure_mode_in_dialog = -7;
  bool dialog_closed_itself = false;
  bool cancelled = false;
};

TEST(AxisDirections, FullRunsInTheirOrder) {
  const struct {
    const char* name;
    std::string fx;
    std::string as;
    std::vector<const char*> select;
    Lines log;
    Lines boxes;
  } runs[] = {
      {"from motor free, X made negative", "0", "1 1", {"optX_N"},
       {"FX 2", "RF 1 1 0.9646 0 113", "AS -1 1", "SL", "SD + reload", "FX 1"},
       {kAskOpenLoop, kRFDone, kASDone, kLoaded, kStartCloseLoop, kDone}},
      {"already open loop, X neither option", "2", "0 1", {"optY_N"},
       {"RF 1 1 0.9646 0 113", "AS 0 -1", "SL", "SD + reload", "FX 1"},
       {kRFDone, kASDone, kLoaded, kStartCloseLoop, kDone}},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.name);
    AxisOnLockstep a(r.fx, r.as);
    EXPECT_EQ(a.page->form()["optX_P"].value + a.page->form()["optX_N"].value, r.as[0] == '0' ? 0 : 1);
    for (const char* option : r.select) {
      const std::string other = std::string(option).back() == 'N' ? std::string(option, 5) + "P" : "";
      a.page->form()[option].value = 1;
      if (!other.empty()) a.page->form()[other].value = 0;
    }
    a.h.host.ParametersSaved = kTrue;
    a.page->cmdAS_Click();
    EXPECT_EQ(a.FoldedLog(), r.log);
    EXPECT_EQ(a.h.NewBoxes(), r.boxes);
    EXPECT_EQ(a.procedure_mode_in_dialog, 1);
    EXPECT_TRUE(a.dialog_closed_itself);
    EXPECT_EQ(a.h.host.ProcedureMode, 0);
    EXPECT_EQ(GroupElement(a.h.table.Find("FX"), 1), "1");
    EXPECT_EQ(a.ServoBoxes(), (std::array<int, 3>{0, 1, 0}));
    EXPECT_EQ(a.h.host.ParametersLoaded, kTrue);
    EXPECT_EQ(a.h.host.ParametersSaved, kFalse);
    EXPECT_EQ(a.page->form().caption, "Axis directions settings");
    EXPECT_TRUE(a.page->form().enabled);
    EXPECT_FALSE(a.page->form()["prbAS"].visible);
    EXPECT_EQ(a.h.sim.Engine().Parameters().Values("AS"),
              drivara2::SplitAtBlanks(r.log[r.fx == "2" ? 1 : 2].substr(3)));
  }
}

TEST(AxisDirections, EveryBranchThatEndsEarly) {
  enum class Fault { kNone, kRFMute, kASMute, kSLMute, kReloadFails, kCloseLoopBad, kCloseLoopCancel };
  const struct {
    const char* name;
    std::string fx;
    MessageAnswer open_loop_answer;
    MotorDialog dialog;
    Fault fault;
    Lines log;
    Lines boxes;
    std::string fx_after;
    std::array<int, 3> servo_boxes;  // free, close, open
    bool loaded_after;
  } rows[] = {
      {"No to open loop", "0", MessageAnswer::No, MotorDialog::kOk, Fault::kNone, {}, {kAskOpenLoop}, "0",
       {1, 0, 0}, true},
      {"motor type cancelled", "2", MessageAnswer::Yes, MotorDialog::kCancel, Fault::kNone, {}, {}, "2",
       {0, 0, 1}, true},
      {"RF mute", "0", MessageAnswer::Yes, MotorDialog::kOk, Fault::kRFMute, {"FX 2", "RF 1 1 0.9646 0 113"},
       {kAskOpenLoop, kComm}, "2", {0, 0, 1}, false},
      {"AS mute", "2", MessageAnswer::Yes, MotorDialog::kOk, Fault::kASMute, {"RF 1 1 0.9646 0 113", "AS 1 1"},
       {kRFDone, kComm}, "2", {0, 0, 1}, false},
      {"SL mute", "2", MessageAnswer::Yes, MotorDialog::kOk, Fault::kSLMute,
       {"RF 1 1 0.9646 0 113", "AS 1 1", "SL"}, {kRFDone, kASDone, kComm}, "2", {0, 0, 1}, false},
      {"reload failing", "2", MessageAnswer::Yes, MotorDialog::kOk, Fault::kReloadFails,
       {"RF 1 1 0.9646 0 113", "AS 1 1", "SL", "SD + reload"}, {kRFDone, kASDone, kLoadFailed, kReloadFailed}, "2",
       {0, 0, 1}, false},
      {"close loop bad", "2", MessageAnswer::Yes, MotorDialog::kOk, Fault::kCloseLoopBad,
       {"RF 1 1 0.9646 0 113", "AS 1 1", "SL", "SD + reload", "FX 1"},
       {kRFDone, kASDone, kLoaded, kStartCloseLoop, kCloseLoopFailed, kFailed}, "2", {0, 0, 1}, true},
      {"close loop cancelled", "2", MessageAnswer::Yes, MotorDialog::kOk, Fault::kCloseLoopCancel,
       {"RF 1 1 0.9646 0 113", "AS 1 1", "SL", "SD + reload", "FX 1", ""},
       {kRFDone, kASDone, kLoaded, kStartCloseLoop, kCloseLoopFailed, kFailed}, "2", {0, 0, 1}, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    AxisOnLockstep a(r.fx);
    kerv_sim::DriveEngine& drive = a.h.sim.Engine();
    a.motor_dialog = r.dialog;
    if (r.fx != "2") a.h.messages.Script(r.open_loop_answer);
    const auto mute_at = [&drive](const char* keyword) {
      drive.AddCommand(keyword, [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) { e.Faults().mute = true; });
    };
    std::uint64_t sl_started = 0, sl_ended = 0;
    switch (r.fault) {
      case Fault::kNone: break;
      case Fault::kRFMute: mute_at("RF"); break;
      case Fault::kASMute: mute_at("AS"); break;
      case Fault::kSLMute:
        drive.AddCommand("SL", [&](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) {
          sl_started = e.Now();
          e.Faults().mute = true;
        });
        break;
      case Fault::kReloadFails: mute_at("NS"); break;
      case Fault::kCloseLoopBad: drive.SetProcedure("FX1", {2000, kerv_sim::Outcome::kBad}); break;
      case Fault::kCloseLoopCancel:
        drive.SetProcedure("FX1", {600000, kerv_sim::Outcome::kOk});
        a.CancelCloseLoopWhenShown();
        break;
    }
    a.h.host.ParametersSaved = kTrue;
    a.page->cmdAS_Click();
    sl_ended = a.h.sim.NowMs();
    EXPECT_EQ(a.FoldedLog(), r.log);
    EXPECT_EQ(a.h.NewBoxes(), r.boxes);
    EXPECT_EQ(GroupElement(a.h.table.Find("FX"), 1), r.fx_after);
    EXPECT_EQ(a.ServoBoxes(), r.servo_boxes);
    EXPECT_EQ(a.h.host.ProcedureMode, 0);
    EXPECT_EQ(a.h.host.ParametersSaved, kFalse);
    EXPECT_EQ(a.h.host.ParametersLoaded == kTrue, r.loaded_after);
    EXPECT_TRUE(a.page->form().enabled);
    EXPECT_EQ(a.page->form().caption, "Axis directions settings");
    if (r.fault == Fault::kSLMute) {
      EXPECT_EQ(sl_ended - sl_started, 20000u);
    }
  }
}

// The drive hangs up between two steps and is back at once: the procedure
// ends at the next step with the communication box, nothing more reaches
// the drive that came back, and the next action of the operator does.
TEST(AxisDirections, ALineLostBetweenTwoStepsEndsTheProcedure) {
  const struct {
    const char* after;  // the step the drive answered before it hung up
    std::string fx;
    Lines log;
    Lines boxes;
  } rows[] = {
      {"FX 2", "0", {"FX 2"}, {kAskOpenLoop, kComm}},
      {"RF", "2", {"RF 1 1 0.9646 0 113"}, {kRFDone, kComm}},
      {"AS", "2", {"RF 1 1 0.9646 0 113", "AS 1 1"}, {kRFDone, kASDone, kComm}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.after);
    AxisOnLockstep a(r.fx);
    if (r.fx != "2") a.h.messages.Script(MessageAnswer::Yes);
    a.h.HangUpAfterAnswerTo(r.after);
    a.page->cmdAS_Click();
    EXPECT_EQ(a.FoldedLog(), r.log);
    EXPECT_EQ(a.h.NewBoxes(), r.boxes);
    EXPECT_EQ(a.h.host.ParametersLoaded, kFalse);
    EXPECT_EQ(a.h.host.ProcedureMode, 0);
    EXPECT_TRUE(a.page->form().enabled);

    a.h.host.mnuLoadParameters_Click();
    EXPECT_EQ(a.h.NewBoxes().back(), kLoaded);
    EXPECT_EQ(a.h.host.ParametersLoaded, kTrue);
  }
}

TEST(AxisDirections, NotLoadedOnlyTheReloadBoxAndTheCloseRefusedWhileRunning) {
  AxisOnLockstep a("2");
  a.h.host.ParametersLoaded = kFalse;
  a.h.host.ParametersSaved = kTrue;
  a.page->cmdAS_Click();
  EXPECT_EQ(a.h.NewBoxes(), Lines{"warn:" + std::string(kReloadMessage)});
  EXPECT_TRUE(a.h.NewLines().empty());
  EXPECT_EQ(a.h.host.ParametersSaved, kTrue);  // the closing steps do not run

  AxisOnLockstep b("2");
  std::optional<bool> refused;
  b.h.At(1, [&] { refused = b.page->Form_Unload(); });
  b.page->cmdAS_Click();
  EXPECT_EQ(refused, std::optional<bool>(true));
  EXPECT_FALSE(b.page->Form_Unload());
}

}  // namespace
}  // namespace drivara2::setup
