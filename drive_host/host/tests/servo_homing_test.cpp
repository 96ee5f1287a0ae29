// The servo boxes and the homing button against the simulated drive on the
// lockstep link: the hour-long close loop and the ten-minute homing, their
// busy dialogs and Cancel, on a virtual clock.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "host_on_lockstep.h"
#include "platform/testing/bounded_pump.h"

namespace drivara2 {
namespace {

using testing::HostOnLockstep;

// The expected texts are compared whole, including the part before the colon, so a box of the
// wrong kind fails a row just as wrong wording does.
constexpr const char* kComm =
    "stop:Communication Error! Please check the KERV power and RS232 transfer line.";
constexpr const char* kCloseFail = "stop:Close loop procedure is failure!";
// Shown when Cancel of a close loop gets no answer. Its start equals kCloseFail, so only the text
// after the line break tells a silent drive from a failed procedure.
constexpr const char* kCloseCancelledMute =
    "stop:Close loop procedure is failure!\r\nPlease check the KERV power and RS232 transfer line.";
constexpr const char* kHomeFail = "stop:Homing procedure is failure!";

enum class Control { kMotorFree, kOpenLoop, kSVON, kGoHome };
// kDriveMute silences the drive at the moment of Cancel, after it has accepted the command;
// Row::mute silences it before the click.
enum class Cancel { kNone, kDriveAnswers, kDriveMute };

// One click and everything it must leave behind. An unset answer keeps the simulator's default for
// a good outcome, while an empty string is a real answer without text: "homing, no text" expects
// no box at all.
struct Row {
  const char* name;
  Control control;
  std::string start_state;  // FX of the drive (and table) before the click
  bool mute = false;        // the drive answers nothing at all
  std::optional<std::string> answer;        // the procedure's answer text
  std::optional<std::string> abort_answer;  // its answer after Cancel
  std::uint32_t duration_s = 20;            // the procedure's length
  Cancel cancel = Cancel::kNone;            // Cancel at second 5
  std::vector<std::string> boxes;
  std::string fx;                           // FX element 1 after
  std::array<int, 3> checked;               // chkMotorFree, chkSVON, chkOpenLoop
  bool still_loaded;
  // Exact list of lines the drive received. An empty entry is the bare line that Cancel sends.
  std::vector<std::string> lines;
};

// The handlers run on mouse up, when a real check box has already changed, so the value is flipped
// first: an unchecked box reaches its handler as 1, a checked one as 0.
void Click(HostOnLockstep& h, Control c) {
  FormState& main = h.host.Main();
  const auto toggle = [&](const char* box) { main[box].value = main[box].value ? 0 : 1; };
  switch (c) {
    case Control::kMotorFree: toggle("chkMotorFree"); return h.servo.chkMotorFree_MouseUp();
    case Control::kOpenLoop: toggle("chkOpenLoop"); return h.servo.chkOpenLoop_MouseUp();
    case Control::kSVON: toggle("chkSVON"); return h.servo.chkSVON_MouseUp();
    case Control::kGoHome: return h.servo.cmdGoHome_Click();
  }
}

TEST(ServoAndHoming, OneTableOfOutcomes) {
  // In "motor free, mute" the start state 2 has chkOpenLoop checked and the click checks
  // chkMotorFree. Without an answer neither is taken back, hence {1, 0, 1} with FX still 2. A
  // failed close loop, by contrast, ends in open loop, FX 2.
  const std::vector<Row> rows = {
      {"motor free", Control::kMotorFree, "2", false, {}, {}, 20, Cancel::kNone,
       {"plain:The VOLQ motor is free now."}, "0", {1, 0, 0}, true, {"FX 0"}},
      {"motor free, mute", Control::kMotorFree, "2", true, {}, {}, 20, Cancel::kNone,
       {kComm}, "2", {1, 0, 1}, false, {"FX 0"}},
      {"open loop", Control::kOpenLoop, "0", false, {}, {}, 20, Cancel::kNone,
       {"plain:The VOLQ motor is open loop now."}, "2", {0, 0, 1}, true, {"FX 2"}},
      {"open loop, mute", Control::kOpenLoop, "0", true, {}, {}, 20, Cancel::kNone,
       {kComm}, "0", {1, 0, 1}, false, {"FX 2"}},
      {"close loop", Control::kSVON, "0", false, {}, {}, 20, Cancel::kNone,
       {"plain:The VOLQ motor is in close loop mode now."}, "1", {0, 1, 0}, true, {"FX 1"}},
      {"close loop bad", Control::kSVON, "0", false, std::string(" bad"), {}, 20, Cancel::kNone,
       {kCloseFail}, "2", {0, 0, 1}, true, {"FX 1"}},
      {"close loop ?", Control::kSVON, "0", false, std::string("?"), {}, 20, Cancel::kNone,
       {kCloseFail}, "2", {0, 0, 1}, true, {"FX 1"}},
      {"close loop time-out", Control::kSVON, "0", false, {}, {}, 3601, Cancel::kNone,
       {kCloseFail}, "2", {0, 0, 1}, true, {"FX 1"}},
      {"close loop cancel, abort text without bad", Control::kSVON, "0", false, {}, std::string(" stopped"), 20,
       Cancel::kDriveAnswers, {kCloseFail}, "2", {0, 0, 1}, true, {"FX 1", ""}},
      {"close loop cancel, drive mute", Control::kSVON, "0", false, {}, {}, 20, Cancel::kDriveMute,
       {kCloseCancelledMute}, "2", {0, 0, 1}, false, {"FX 1", ""}},
      {"homing OK", Control::kGoHome, "1", false, {}, {}, 20, Cancel::kNone,
       {"plain:The VOLQ has finished homing procedure successfully!"}, "1", {0, 1, 0}, true, {"GS", "FX"}},
      {"homing Err", Control::kGoHome, "1", false, std::string(" Err"), {}, 20, Cancel::kNone,
       {kHomeFail}, "1", {0, 1, 0}, true, {"GS", "FX"}},
      {"homing ?", Control::kGoHome, "1", false, std::string(" ?"), {}, 20, Cancel::kNone,
       {kHomeFail}, "1", {0, 1, 0}, true, {"GS", "FX"}},
      {"homing, no text", Control::kGoHome, "1", false, std::string(""), {}, 20, Cancel::kNone,
       {}, "1", {0, 1, 0}, true, {"GS", "FX"}},
      {"homing cancel, drive mute", Control::kGoHome, "1", false, {}, {}, 20, Cancel::kDriveMute,
       {kComm}, "1", {0, 1, 0}, false, {"GS", ""}},
      {"homing cancel, abort text holding OK", Control::kGoHome, "1", false, {}, std::string(" OK, aborted"), 20,
       Cancel::kDriveAnswers, {kHomeFail}, "1", {0, 1, 0}, true, {"GS", "", "FX"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HostOnLockstep h;
    // Set before loading, so that the table and the check boxes start out from this state too.
    h.sim.Engine().Parameters().Values("FX").at(0) = r.start_state;
    h.StartLoaded();
    ASSERT_EQ(h.host.ParametersLoaded, kTrue);
    const std::string procedure = r.control == Control::kGoHome ? "GS" : "FX1";
    // Seconds to milliseconds: 20 becomes 20000. The time-out row's 3601 s lies one second beyond
    // the host's limit, so its good answer would come too late.
    kerv_sim::ProcedureSetting setting{r.duration_s * 1000, kerv_sim::Outcome::kOk};
    if (r.answer) setting.answer = kerv_sim::AnswerText::Of(*r.answer);
    if (r.abort_answer) setting.abort_answer = kerv_sim::AnswerText::Of(*r.abort_answer);
    h.sim.Engine().SetProcedure(procedure, setting);
    // Only after loading, which itself needs the drive's answers.
    h.sim.Engine().Faults().mute = r.mute;
    BusyDialog& dialog = r.control == Control::kGoHome ? h.servo.HomeDialog() : h.servo.SvonDialog();
    bool shown_during = false;
    if (r.cancel != Cancel::kNone) {
      // Scheduled before the click because Click returns only when the procedure is over; the
      // lambda runs inside that wait.
      h.At(5, [&] {
        shown_during = dialog.Form().visible && !h.host.Main().enabled;
        // Must precede the Cancel click, or the drive could still answer the abort.
        if (r.cancel == Cancel::kDriveMute) h.sim.Engine().Faults().mute = true;
        dialog.cmdCancel_Click();
        // The second press must add nothing: the expected lines hold a single empty entry.
        dialog.cmdCancel_Click();  // pressed once only
      });
    }
    const std::uint64_t start = h.sim.NowMs();
    Click(h, r.control);
    EXPECT_EQ(h.NewBoxes(), r.boxes);
    EXPECT_EQ(GroupElement(h.table.Find("FX"), 1), r.fx);
    FormState& main = h.host.Main();
    EXPECT_EQ((std::array<int, 3>{main["chkMotorFree"].value, main["chkSVON"].value, main["chkOpenLoop"].value}),
              r.checked);
    // A bad answer or a time-out keeps the parameters loaded; silence after a plain command or
    // after Cancel drops them, and both controls below are disabled with them.
    EXPECT_EQ(h.host.ParametersLoaded == kTrue, r.still_loaded);
    EXPECT_EQ(main.Enabled("chkSVON"), r.still_loaded);
    EXPECT_EQ(main.Enabled("cmdGoHome"), r.still_loaded);
    EXPECT_TRUE(main.enabled);
    EXPECT_FALSE(dialog.Form().visible);
    EXPECT_EQ(h.NewLines(), r.lines);
    if (r.cancel != Cancel::kNone) {
      EXPECT_TRUE(shown_during);
      EXPECT_FALSE(dialog.Form().Enabled("cmdCancel"));
      // The mute drive is given up ten ticks after Cancel.
      if (r.cancel == Cancel::kDriveMute) {
        // Cancel at second 5 plus ten ticks of one second gives 15 s, exact because the clock is
        // virtual.
        EXPECT_EQ(h.sim.NowMs() - start, 15u * 1000u);
      }
    }
    // name is a plain pointer, so one side must be a std::string for the texts to be compared.
    if (r.name == std::string("close loop time-out")) {
      EXPECT_EQ(h.sim.NowMs() - start, 3600u * 1000u);
    }
    EXPECT_EQ(h.link.ServoCancelTicks(), 0);
    // A homing given up after an unanswered Cancel leaves its counter at -1; the close loop's
    // counter is back at 0 even then.
    EXPECT_EQ(h.link.HomeCancelTicks(), r.control == Control::kGoHome && r.cancel == Cancel::kDriveMute ? -1 : 0);
  }
}

TEST(ServoAndHoming, ClickingACheckedBoxSendsNothing) {
  HostOnLockstep h;
  h.sim.Engine().Parameters().Values("FX").at(0) = "1";
  h.StartLoaded();
  FormState& main = h.host.Main();
  // The order matters: chkSVON has to be clicked while it is still the checked one, before FX 0
  // and FX 2 change the state.
  for (Control c : {Control::kSVON, Control::kMotorFree, Control::kOpenLoop}) {
    Click(h, c);  // each: the box was checked or unchecked; checked boxes stay
  }
  // SVON checked: clicked off, checked again and re-synced; the two others
  // were unchecked, so clicking them sends their commands.
  EXPECT_EQ(h.NewLines(), (std::vector<std::string>{"FX 0", "FX 2"}));
  const std::size_t before = h.sim.Engine().CommandLog().size();
  Click(h, Control::kOpenLoop);  // now checked: stays checked, nothing sent
  EXPECT_EQ(main["chkOpenLoop"].value, 1);
  EXPECT_EQ(h.sim.Engine().CommandLog().size(), before);
}

TEST(ServoAndHoming, HomingWithoutParametersSendsNothing) {
  HostOnLockstep h;
  h.StartLoaded();
  // Cleared after a complete load, so the refusal can come from this flag alone.
  h.host.ParametersLoaded = kFalse;
  h.servo.cmdGoHome_Click();
  EXPECT_EQ(h.NewBoxes(), (std::vector<std::string>{"warn:Please download the parameters from KERV once."}));
  EXPECT_TRUE(h.NewLines().empty());
}

TEST(BusyDialogs, SevenCaptionsOnePerSecond) {
  HostOnLockstep h;
  h.StartLoaded();
  for (BusyDialog* d : {&h.servo.SvonDialog(), &h.servo.HomeDialog()}) {
    const std::string base = d == &h.servo.SvonDialog() ? "Start close loop procedure" : "Homing";
    d->Form_Load();
    std::vector<std::string> captions{d->Form()["labMessage"].text};
    // Sampled half-way between the dialog's ticks.
    int samples = 0;
    auto watch = h.sim.MakeTickSource(500);
    watch->SetOnTick([&] {
      // Odd samples fall at 0.5, 1.5, up to 8.5 s, clear of the ticks on whole seconds. Seventeen
      // samples give nine captions, ten with the one taken at load; the eighth tick wraps from six
      // dots back to none.
      if (++samples % 2 == 1) captions.push_back(d->Form()["labMessage"].text);
    });
    watch->Start();
    ASSERT_TRUE(platform::testing::PumpUntil([&] { return samples >= 17; }));
    watch->Stop();
    d->Form_Unload();
    const std::vector<std::string> expected = {
        base, base, base, base + " . ", base + " . . ", base + " . . . ", base + " . . . . ",
        base + " . . . . . ", base + " . . . . . . ", base};
    EXPECT_EQ(captions, expected);
    EXPECT_TRUE(h.NewLines().empty());  // not ProcedureMode 33: sends nothing
  }
}

TEST(BusyDialogs, ShownModallyWithoutProcedureMode33ItSendsNothingAndGoes) {
  HostOnLockstep h;
  h.StartLoaded();
  h.host.ProcedureMode = 0;
  h.servo.ShowCloseLoopDialogModal();
  EXPECT_FALSE(h.servo.SvonDialog().Loaded());
  EXPECT_TRUE(h.NewLines().empty());
}

TEST(BusyDialogs, ProcedureMode33SendsTheCloseLoopItself) {
  for (const bool mute : {false, true}) {
    HostOnLockstep h;
    h.StartLoaded();
    h.sim.Engine().Faults().mute = mute;
    h.host.ProcedureMode = 33;
    h.servo.ShowCloseLoopDialogModal();
    EXPECT_FALSE(h.servo.SvonDialog().Loaded());
    EXPECT_EQ(h.NewLines(), std::vector<std::string>{"FX 1"});
    EXPECT_EQ(h.servo.CloseLoopFailed, mute ? kTrue : kFalse);
    EXPECT_EQ(GroupElement(h.table.Find("FX"), 1), mute ? "2" : "1");
    // Success is silent on this path, unlike a click on chkSVON, which reports close loop mode in
    // a box.
    EXPECT_EQ(h.NewBoxes(), mute ? std::vector<std::string>{kCloseFail} : std::vector<std::string>{});
    if (mute) {
      // 3600 s leaves no remainder, so the 100 ms are those before the command went out.
      EXPECT_EQ(h.sim.NowMs() % 1000, 100u);  // 100 ms after loading, then 3600 s
    }
  }
}

// A close loop that never starts behind the dialog (its 100 ms timer lost)
// still ends the dialog's wait: by the operator's Cancel once it has run out,
// or by the dialog's own clock.
TEST(BusyDialogs, TheModalWaitEndsByCancelOrByItsOwnTimeOut) {
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "own time-out");
    HostOnLockstep h;
    h.StartLoaded();
    // Replaces the callback that would start the close loop, so FX 1 is never sent and only the
    // dialog can end the wait.
    h.servo.SvonDialog().on_timer_as = [] {};
    if (cancel) h.At(5, [&] { h.servo.SvonDialog().cmdCancel_Click(); });
    h.host.ProcedureMode = 33;
    const std::uint64_t start = h.sim.NowMs();
    h.servo.ShowCloseLoopDialogModal();
    EXPECT_FALSE(h.servo.SvonDialog().Loaded());
    EXPECT_EQ(h.servo.CloseLoopFailed, kTrue);
    EXPECT_EQ(GroupElement(h.table.Find("FX"), 1), "2");
    const std::uint64_t took_s = (h.sim.NowMs() - start) / 1000;
    if (cancel) {
      EXPECT_EQ(took_s, 15u);
      ASSERT_FALSE(h.NewBoxes().empty());
      // The first 38 characters take in the carriage return, which kCloseFail lacks, so this
      // accepts only the longer text.
      EXPECT_EQ(h.NewBoxes().back().substr(0, 38), "stop:Close loop procedure is failure!\r");
      EXPECT_EQ(h.host.ParametersLoaded, kFalse);
    } else {
      // Twelve seconds beyond the procedure's own 3600 s limit, so a close loop that did start
      // times out first.
      EXPECT_EQ(took_s, 3612u);
      EXPECT_EQ(h.NewBoxes(), std::vector<std::string>{kCloseFail});
    }
    // Cancel sends its empty line even though no procedure was started; the dialog's own time-out
    // sends nothing.
    EXPECT_EQ(h.NewLines(), cancel ? std::vector<std::string>{""} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace drivara2
