// The motion panel: mode options, distance boxes and the jog arrows against
// the simulated drive.
#include <gtest/gtest.h>

#include "drivara2_host/jog_controls.h"
#include "host_on_lockstep.h"

namespace drivara2 {
namespace {

using testing::HostOnLockstep;

// Clears all three options before setting one, so that exactly one is selected when
// Motion_Mode_Display reads them. That call is needed to update MotionMode and the arrows.
void ChooseMode(Drivara2Host& host, const char* option) {
  for (const char* o : {"optMotion_Step", "optMotion_PR", "optMotion_PA"}) host.Main()[o].value = 0;
  host.Main()[option].value = 1;
  Motion_Mode_Display(host);
}

// In step mode both axes take their distance from the X box; the 9 in the Y box is there to show
// it is ignored. Left and down negate, so -5 to the left becomes "PR 5". In PR mode left negates
// both values: 100 and -20 give "PR -100 20".
TEST(Jog, LinesOfEachModeAndArrow) {
  HostOnLockstep h;
  h.StartLoaded();
  const struct {
    const char* option;
    const char* x;
    const char* y;
    JogArrow arrow;
    const char* line;  // "" : the arrow is disabled and sends nothing
  } cases[] = {
      {"optMotion_Step", "250", "9", JogArrow::kRight, "PR 250"},
      {"optMotion_Step", "250", "9", JogArrow::kLeft, "PR -250"},
      {"optMotion_Step", "250", "9", JogArrow::kUp, "PR 0 250"},
      {"optMotion_Step", "250", "9", JogArrow::kDown, "PR 0 -250"},
      {"optMotion_Step", "-5", "9", JogArrow::kLeft, "PR 5"},
      {"optMotion_PR", "100", "-20", JogArrow::kRight, "PR 100 -20"},
      {"optMotion_PR", "100", "-20", JogArrow::kLeft, "PR -100 20"},
      {"optMotion_PR", "100", "-20", JogArrow::kUp, ""},
      {"optMotion_PA", "1000", "2000", JogArrow::kRight, "PA 1000 2000"},
      {"optMotion_PA", "1000", "2000", JogArrow::kLeft, ""},
      // Typed text never reaches the drive unchecked.
      {"optMotion_Step", "12;FX 0", "0", JogArrow::kRight, "PR 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.x + " " + c.line);
    ChooseMode(h.host, c.option);
    h.host.Main()["txtDistance_X"].text = c.x;
    h.host.Main()["txtDistance_Y"].text = c.y;
    // Moves the mark to the end of the log for each case, so NewLines returns this click's line
    // alone.
    h.lines_before = h.sim.Engine().CommandLog().size();
    cmdMove_Click(h.host, c.arrow);
    const std::vector<std::string> expected =
        *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{};
    EXPECT_EQ(h.NewLines(), expected);
    EXPECT_TRUE(h.host.Main().enabled);
    EXPECT_EQ(h.host.Main()["txtDistance_X"].text, c.x);  // the box is left as it stands
  }
  // The box mark is not moved in the loop, so this covers all the cases at once.
  EXPECT_EQ(h.NewBoxes(), std::vector<std::string>{});
}

// Nothing is loaded here: the panel follows the option buttons alone.
TEST(Jog, ModePanel) {
  HostOnLockstep h;
  const struct {
    const char* option;
    const char* mode;
    const char* title_x;
    bool y_shown, up, down, left, right;
  } cases[] = {
      {"optMotion_Step", "STEP", "Distance", false, true, true, true, true},
      {"optMotion_PR", "PR", "Distance X", true, false, false, true, true},
      {"optMotion_PA", "PA", "Distance X", true, false, false, false, true},
  };
  for (const auto& c : cases) {
    ChooseMode(h.host, c.option);
    FormState& m = h.host.Main();
    EXPECT_EQ(h.host.MotionMode, c.mode);
    EXPECT_EQ(m["labTitle_X"].text, c.title_x);
    for (const char* y : {"labTitle_Y", "txtDistance_Y", "labY_Tani"}) EXPECT_EQ(m[y].visible, c.y_shown) << y;
    EXPECT_TRUE(m["txtDistance_X"].visible);
    EXPECT_EQ(m["cmdMove_UP"].enabled, c.up);
    EXPECT_EQ(m["cmdMove_Down"].enabled, c.down);
    EXPECT_EQ(m["cmdMove_Left"].enabled, c.left);
    EXPECT_EQ(m["cmdMove_Right"].enabled, c.right);
  }
  // None selected: the mode stays.
  for (const char* o : {"optMotion_Step", "optMotion_PR", "optMotion_PA"}) h.host.Main()[o].value = 0;
  Motion_Mode_Display(h.host);
  // "PA" is left over from the last case; with no option selected the mode must not be emptied.
  EXPECT_EQ(h.host.MotionMode, "PA");
}

TEST(Jog, DistanceRewrite) {
  HostOnLockstep h;
  // The leading number counts and blanks inside it are skipped, so " 7 5" becomes 75. Empty text
  // and a number too large for a double both give 0, and the sign of -0 is dropped.
  const std::pair<const char*, const char*> cases[] = {
      {"12abc", "12"}, {"1e3", "1000"}, {"", "0"}, {" 7 5", "75"}, {"1e999", "0"}, {"-0", "0"}};
  for (const auto& [typed, shown] : cases) {
    h.host.Main()["txtDistance_Y"].text = typed;
    DistanceLostFocus(h.host, "txtDistance_Y");
    EXPECT_EQ(h.host.Main()["txtDistance_Y"].text, shown) << typed;
  }
}

// A move counts as good once the drive answers, even if it answers that the command is unknown;
// only silence is a failure. With no channels the countdown is 0 and the plot is still enabled.
TEST(Jog, GoodMovesArmTheCountdownFailuresDoNot) {
  const struct {
    const char* name;
    std::int32_t bytes;
    std::int16_t channels;
    double period;
    bool rejected, mute;
    std::int16_t countdown;
  } cases[] = {
      {"start-up capture", 32000, 3, 0.001, false, false, 2},
      {"one channel", 8000, 1, 0.0005, false, false, 1},
      {"no channels", 8000, 0, 0.0005, false, false, 0},
      {"rejected move", 32000, 3, 0.001, true, false, 2},
      {"mute drive", 32000, 3, 0.001, false, true, -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostOnLockstep h;
    h.StartLoaded();
    ChooseMode(h.host, "optMotion_Step");
    h.host.Main()["txtDistance_X"].text = "10";
    if (c.rejected)
      h.sim.Engine().AddCommand("PR", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) { e.ReplyUnknown(); });
    h.capture.setup.ByteCount = c.bytes;
    h.capture.setup.ChannelCount = c.channels;
    h.capture.setup.SamplingPeriod = c.period;
    // -7 is a value none of the answered moves produces, so finding it again proves the countdown
    // was not touched.
    h.capture.setup.Countdown = -7;
    // Set after StartLoaded, or the parameters would not load and the move would be refused before
    // anything was sent.
    h.sim.Engine().Faults().mute = c.mute;
    cmdMove_Click(h.host, JogArrow::kRight);
    EXPECT_EQ(h.capture.setup.Countdown, c.countdown);
    EXPECT_EQ(h.host.Main().Enabled("cmdPlot"), !c.mute);
    EXPECT_EQ(h.host.Timer1().IsActive(), !c.mute);
    EXPECT_EQ(h.host.ParametersLoaded == kTrue, !c.mute);
    EXPECT_EQ(h.NewBoxes().size(), c.mute ? 1u : 0u);
  }
}

TEST(Jog, RefusedWithoutParametersOrInPulseMode) {
  HostOnLockstep h;
  h.StartLoaded();
  h.host.ParametersLoaded = kFalse;
  cmdMove_Click(h.host, JogArrow::kRight);
  // The flag is put back so that the second refusal can come only from the SD mode. That mode is
  // changed in the host's table alone, which shows the check reads the table and asks the drive
  // nothing.
  h.host.ParametersLoaded = kTrue;
  (*h.table.Find("SD"))[1] = "1";
  cmdMove_Click(h.host, JogArrow::kRight);
  EXPECT_EQ(h.NewBoxes(), (std::vector<std::string>{"warn:All parameters must be downloaded from KERV once.",
                                                    "warn:This function must be executed in stand alone mode."}));
  EXPECT_TRUE(h.NewLines().empty());
}

}  // namespace
}  // namespace drivara2
