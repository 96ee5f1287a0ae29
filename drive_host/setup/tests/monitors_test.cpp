// The sensor-signal monitor and the position and status monitor against the
// simulated drive on the lockstep link: tokens and colours, Stop and close
// during a waiting poll, a mute drive; Renew in open and close loop, the
// X1/X2 window, error-code colours, homing results, a time-out mid-read, the
// warning reset with and without a persistent alarm, and the page switched
// with the main window.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "drivara2_host/plausibility.h"
#include "drive_setup/parameter_page.h"
#include "drive_setup/sensor_signal_monitor.h"
#include "drive_setup/status_monitor.h"
#include "host_on_lockstep.h"
#include "platform/testing/bounded_pump.h"
#include "kerv_sim/sim_control.h"

namespace drivara2::setup {
namespace {

using drivara2::testing::HostOnLockstep;
using Lines = std::vector<std::string>;

const std::string kComm = "stop:" + std::string(kCommunicationError);
const std::string kNotLoaded = "warn:" + std::string(kReloadMessage);

void Control(HostOnLockstep& h, const std::string& line) { kerv_sim::RunControlCommand(h.sim.Engine(), line); }

void ReplyWith(HostOnLockstep& h, const char* keyword, std::string answer) {
  h.sim.Engine().AddCommand(keyword, [answer](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) {
    e.Reply(answer);
  });
}

void MuteAt(HostOnLockstep& h, const char* keyword) {
  h.sim.Engine().AddCommand(keyword, [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) {
    e.Faults().mute = true;
  });
}

TEST(SignalTokens, OnlyBlankTerminatedTokensAreTaken) {
  const struct {
    const char* reply;
    std::size_t stored;
    SignalTokens after;
  } cases[] = {
      {"G 1 2 3 4 5 6 \r\n", 7, {"G", "1", "2", "3", "4", "5", "6"}},
      {"G 1 2 3 4 5 6\r\n", 6, {"G", "1", "2", "3", "4", "5", "old6"}},
      {"G  1   2 ", 3, {"G", "1", "2", "old3", "old4", "old5", "old6"}},
      {"G 1 2 3 4 5 6 7 8 ", 7, {"G", "1", "2", "3", "4", "5", "6"}},
      {"\r\nG 1 ", 2, {"\r\nG", "1", "old2", "old3", "old4", "old5", "old6"}},
      {"", 0, {"old0", "old1", "old2", "old3", "old4", "old5", "old6"}},
  };
  for (const auto& c : cases) {
    SignalTokens tokens = {"old0", "old1", "old2", "old3", "old4", "old5", "old6"};
    EXPECT_EQ(StoreBlankTerminatedTokens(c.reply, tokens), c.stored) << c.reply;
    EXPECT_EQ(tokens, c.after) << c.reply;
  }
}

struct SignalsOnLockstep {
  SignalsOnLockstep() {
    h.StartLoaded();
    monitor.Form_Load();
  }
  // The virtual clock jumps to the next due event whenever the program is
  // idle, even for the single pass between two polls; a fine ticker keeps
  // those jumps as short as the real pass is.
  void FineClock() {
    ticker = h.sim.MakeTickSource(10);
    ticker->Start();
  }
  // Polls until `stop_at` seconds, then presses Stop.
  void PollFor(std::uint32_t stop_at) {
    FineClock();
    h.At(stop_at, [this] { monitor.cmdSTOP_Click(); });
    monitor.cmdG_Click();
  }
  bool Idle() { return monitor.form().Enabled("cmdG") && !monitor.form().Enabled("cmdSTOP"); }

  HostOnLockstep h;
  SensorSignalMonitor monitor{h.host};
  std::unique_ptr<platform::TickSource> ticker;
};

TEST(SensorMonitor, LabelsAndColoursFromTheReplies) {
  SignalsOnLockstep s;
  Control(s.h, "signals 2047 2048 -2048 -2049 0 x");
  s.h.sim.Engine().Faults().reply_delay_ms = 100;
  bool polling_seen = false;
  s.h.At(1, [&] { polling_seen = !s.monitor.form().Enabled("cmdG") && s.monitor.form().Enabled("cmdSTOP"); });
  s.PollFor(2);
  const struct {
    const char* label;
    const char* text;
    TextColour colour;
  } cells[] = {{"labG_P1", "2047", TextColour::kButtonText}, {"labG_P2", "2048", TextColour::kRed},
               {"labG_P3", "-2048", TextColour::kButtonText}, {"labG_P4", "-2049", TextColour::kRed},
               {"labG_P5", "0", TextColour::kButtonText},     {"labG_P6", "x", TextColour::kButtonText}};
  for (const auto& c : cells) {
    EXPECT_EQ(s.monitor.form()[c.label].text, c.text) << c.label;
    EXPECT_EQ(s.monitor.Colour(c.label), c.colour) << c.label;
  }
  EXPECT_TRUE(polling_seen);
  EXPECT_TRUE(s.Idle());
  EXPECT_TRUE(s.h.NewBoxes().empty());
  const Lines lines = s.h.NewLines();
  EXPECT_GE(lines.size(), 10u);  // back to back, one per reply delay
  EXPECT_EQ(lines.front(), "G");
}

TEST(SensorMonitor, ALastValueWithoutBlankKeepsItsLabel) {
  SignalsOnLockstep s;
  Control(s.h, "signals 1 2 3 4 5 6");
  s.h.sim.Engine().Faults().reply_delay_ms = 100;
  s.h.At(1, [&] { ReplyWith(s.h, "G", " 10 20 30 40 50 60"); });
  s.PollFor(2);
  Lines shown;
  for (int i = 1; i <= 6; ++i) shown.push_back(s.monitor.form()["labG_P" + std::to_string(i)].text);
  EXPECT_EQ(shown, (Lines{"10", "20", "30", "40", "50", "6"}));
}

// Stop and close end a waiting poll at once, with no box.
TEST(SensorMonitor, StopOrCloseDuringAWait) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "close" : "Stop");
    SignalsOnLockstep s;
    s.h.sim.Engine().Faults().mute = true;
    s.FineClock();
    std::uint64_t ended_at = 0;
    s.h.At(2, [&] { close ? (void)s.monitor.Form_Unload() : s.monitor.cmdSTOP_Click(); });
    const std::uint64_t start = s.h.sim.NowMs();
    s.monitor.cmdG_Click();
    ended_at = s.h.sim.NowMs() - start;
    // At once: within the next pass of the event loop (one step of the
    // fine clock), not at the poll's time-out.
    EXPECT_GE(ended_at, 2000u);
    EXPECT_LE(ended_at, 2010u);
    EXPECT_TRUE(s.h.NewBoxes().empty());
    EXPECT_TRUE(s.Idle());
    EXPECT_EQ(s.h.NewLines(), Lines{"G"});
    EXPECT_EQ(s.h.link.ReceiveMode(), receive_mode::kIdle);
    EXPECT_EQ(s.h.host.ParametersLoaded, kTrue);
    // The exchange's timer is off: later seconds count nothing.
    s.ticker->Stop();
    const std::int16_t ticks = s.h.link.Channel().TickCount;
    bool later = false;
    s.h.At(8, [&] { later = true; });
    ASSERT_TRUE(platform::testing::PumpUntil([&] { return later; }));
    EXPECT_EQ(s.h.link.Channel().TickCount, ticks);
    EXPECT_EQ(s.h.link.Channel().TimedOut, kFalse);
  }
}

TEST(SensorMonitor, AMuteDriveIsGivenUpAfterFiveTicks) {
  SignalsOnLockstep s;
  s.h.link.Exchange("TI\r", 3600);  // a long limit left behind
  s.h.sim.Engine().Faults().mute = true;
  const std::uint64_t start = s.h.sim.NowMs();
  s.monitor.cmdG_Click();
  EXPECT_EQ(s.h.sim.NowMs() - start, 5000u);
  EXPECT_EQ(s.h.NewBoxes(), Lines{kComm});
  EXPECT_EQ(s.h.host.ParametersLoaded, kFalse);
  EXPECT_TRUE(s.Idle());
  EXPECT_EQ(s.h.link.ReceiveMode(), receive_mode::kIdle);
  EXPECT_EQ(s.monitor.form()["labG_P1"].text, "0");

  s.monitor.cmdG_Click();  // not loaded now: only the box
  EXPECT_EQ(s.h.NewBoxes(), (Lines{kComm, kNotLoaded}));
  EXPECT_EQ(s.h.NewLines(), (Lines{"TI", "G"}));
}

struct StatusOnLockstep {
  explicit StatusOnLockstep(const std::string& fx) {
    h.sim.Engine().Parameters().Values("FX").at(0) = fx;
    h.StartLoaded();
    monitor.show_x1x2 = [this] {
      LoadStatusX1X2(h.host);
      x1x2 = {h.host.Form(kStatusMonitorX1X2)["labX1RealPos"].text,
              h.host.Form(kStatusMonitorX1X2)["labX2RealPos"].text};
    };
    monitor.Form_Load();
    monitor.form().visible = true;
  }
  std::string Shown(const char* label) { return monitor.form()[label].text; }
  bool On(const char* button) { return monitor.form().Enabled(button); }

  HostOnLockstep h;
  StatusMonitor monitor{h.host};
  Lines x1x2;
};

TEST(StatusMonitor, RenewInOpenAndCloseLoop) {
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "close loop" : "open loop");
    StatusOnLockstep s(closed ? "1" : "2");
    ReplyWith(s.h, "DD", " 7 8");
    ReplyWith(s.h, "DR", " 100 101 5");
    Control(s.h, "homing 1 0");
    Control(s.h, "codes 0000 0012 0000");
    s.monitor.form()["cmdDisplay"].enabled = false;
    s.monitor.form()["cmdErrorReset"].enabled = false;
    s.monitor.cmdDataRead_Click();
    EXPECT_EQ(s.h.NewLines(), (Lines{"DD", "DR", "FR", "DE"}));
    EXPECT_TRUE(s.h.NewBoxes().empty());
    EXPECT_EQ(s.h.table.DR, (Lines{"DR", "100", "101", "5"}));
    const Lines positions = {s.Shown("labXCommand"), s.Shown("labYCommand"), s.Shown("labXRealPos"),
                             s.Shown("labYRealPos"), s.Shown("labFR_P1"),    s.Shown("labFR_P2")};
    const Lines expected = closed ? Lines{"7", "8", "100.5", "5", "Success", "Fail"}
                                  : Lines{"0", "0", "0", "0", "False", "False"};
    EXPECT_EQ(positions, expected);
    EXPECT_EQ(s.Shown("labErrorCode_Y"), "0012");
    EXPECT_EQ(s.monitor.Colour("labErrorCode_X"), TextColour::kBlack);
    EXPECT_EQ(s.monitor.Colour("labErrorCode_Y"), TextColour::kRed);
    EXPECT_EQ(s.monitor.Colour("labErrorCode_R"), TextColour::kBlack);
    EXPECT_TRUE(s.On("cmdErrorReset"));
    EXPECT_EQ(s.On("cmdDisplay"), closed);
    EXPECT_TRUE(s.monitor.form().enabled);
    EXPECT_TRUE(s.h.host.Main().enabled);
    if (closed) {
      s.monitor.cmdDisplay_Click();
      EXPECT_EQ(s.x1x2, (Lines{"100", "101"}));
    }
  }
}

TEST(StatusMonitor, ATimeOutAtFRStopsTheReadAndTurnsBothButtonsOff) {
  StatusOnLockstep s("1");
  ReplyWith(s.h, "DR", " 100 101 5");
  MuteAt(s.h, "FR");
  s.monitor.cmdDataRead_Click();
  EXPECT_EQ(s.h.NewLines(), (Lines{"DD", "DR", "FR"}));
  EXPECT_EQ(s.h.NewBoxes(), Lines{kComm});
  EXPECT_EQ(s.Shown("labXRealPos"), "100.5");
  EXPECT_EQ(s.Shown("labFR_P1"), "False");
  EXPECT_FALSE(s.On("cmdErrorReset"));
  EXPECT_FALSE(s.On("cmdDisplay"));
  EXPECT_EQ(s.h.host.ParametersLoaded, kFalse);
  EXPECT_TRUE(s.monitor.form().enabled);
}

TEST(StatusMonitor, ResetOfTheWarningCodes) {
  const struct {
    const char* name;
    std::vector<std::string> controls;
    std::string box;
    std::string code_x;
  } cases[] = {
      {"codes cleared", {"codes 0100 0000 0000"}, "plain:Reset warning code successfully!", "0000"},
      {"ALARM on the second CR",
       {"codes 0100 0000 0000", "persist-alarm X over current", "alarm-from-cr 2"},
       "warn:Reset warning code failure!", "0100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StatusOnLockstep s("1");
    for (const std::string& line : c.controls) Control(s.h, line);
    s.monitor.cmdErrorReset_Click();
    EXPECT_EQ(s.h.NewLines(), (Lines{"BF 0", "", "", "", "DE"}));
    EXPECT_EQ(s.h.NewBoxes(), Lines{c.box});
    EXPECT_EQ(s.Shown("labErrorCode_X"), c.code_x);
    EXPECT_TRUE(s.monitor.form().enabled);
    EXPECT_TRUE(s.h.host.Main().enabled);
  }
}

TEST(StatusMonitor, SwitchedWithTheMainWindowAndRefusingTheCloseDuringItsOwnRead) {
  StatusOnLockstep s("2");
  s.h.sim.Engine().Faults().reply_delay_ms = 2500;
  std::optional<bool> monitor_on_during_other, main_on_during_own, close_refused;
  s.h.At(1, [&] { monitor_on_during_other = s.monitor.form().enabled; });
  FormState& main = s.h.host.Main();
  main["chkMotorFree"].value = 1;
  s.h.servo.chkMotorFree_MouseUp();  // another window's exchange
  EXPECT_EQ(monitor_on_during_other, std::optional<bool>(false));
  EXPECT_TRUE(s.monitor.form().enabled);

  s.h.At(1, [&] {
    main_on_during_own = main.enabled;
    close_refused = s.monitor.Form_Unload();
  });
  s.monitor.cmdDataRead_Click();
  EXPECT_EQ(main_on_during_own, std::optional<bool>(false));
  EXPECT_EQ(close_refused, std::optional<bool>(true));
  EXPECT_FALSE(s.monitor.Form_Unload());
  EXPECT_TRUE(main.enabled);
}

// A reply without even its CR LF reads as the empty text: no element.
TEST(StatusMonitor, AReplyShorterThanItsLineEnd) {
  StatusOnLockstep s("1");
  s.h.sim.Engine().Faults().mute = true;
  s.h.At(1, [&] { s.h.sim.Port().InjectInput(">"); });
  EXPECT_EQ(s.monitor.DE_Read(), 0);
  EXPECT_EQ(s.Shown("labErrorCode_X"), "");
  EXPECT_EQ(s.monitor.Colour("labErrorCode_X"), TextColour::kRed);
  EXPECT_TRUE(s.h.NewBoxes().empty());
}

TEST(StatusMonitor, NotLoadedOnlyTheReloadBox) {
  StatusOnLockstep s("1");
  s.h.host.ParametersLoaded = kFalse;
  s.monitor.cmdDataRead_Click();
  s.monitor.cmdErrorReset_Click();
  EXPECT_EQ(s.h.NewBoxes(), (Lines{kNotLoaded, kNotLoaded}));
  EXPECT_TRUE(s.h.NewLines().empty());
}

}  // namespace
}  // namespace drivara2::setup
