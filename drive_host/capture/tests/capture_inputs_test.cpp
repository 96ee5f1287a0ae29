// The capture's shared data, its countdown, and the feed and gain boxes'
// input routines against the simulated drive.
#include <gtest/gtest.h>

#include "drivara2_host/capture_data.h"
#include "drivara2_host/textbox_input_process.h"
#include "host_on_pty.h"

namespace drivara2 {
namespace {

using testing::HostOnPty;

// Checks the data shared by the capture routines, the countdown that estimates how long a
// recording lasts, and the routines behind the feed and gain boxes. The pure calculations run on
// plain structures; the rest use a HostOnPty, whose simulated drive logs the lines it receives. An
// entry passes from the box text to a command line, and the drive's answer decides what the box,
// the table and the ParametersLoaded and ParametersSaved flags hold afterwards. StartLoaded has to
// come before a drive is muted or made to refuse, so that there are loaded values to fall back on.
const std::string kCommError = "stop:" + std::string(kCommunicationError);

// Signals 0 to 23 have a text and entry 24 is empty; 22 and 23 share the same wording, so only the
// number tells them apart. The Multiplier is changed first to show that SetStartupValues puts it
// back to 1.
TEST(CaptureData, SignalListAndStartupValues) {
  EXPECT_EQ(CaptureSignalList()[0], "0: None");
  EXPECT_EQ(CaptureSignalList()[22], "22: Y Feed Forward");
  EXPECT_EQ(CaptureSignalList()[23], "23: Y Feed Forward");
  EXPECT_TRUE(CaptureSignalList()[24].empty());
  CaptureData data;
  data.channels[2].Multiplier = 3;
  data.SetStartupValues();
  EXPECT_EQ(data.setup.ByteCount, 32000);
  EXPECT_EQ(data.setup.ChannelCount, 3);
  EXPECT_EQ(data.channels[2].SignalNumber, 2);
  EXPECT_EQ(data.channels[2].Multiplier, 1.0f);
  EXPECT_EQ(data.samples.at(23, 2, 8000), 0.0);
}

TEST(CaptureCountdown, SecondsOfACapture) {
  struct Row {
    std::int32_t bytes;
    std::int16_t channels;
    double period;
    std::int16_t seconds;
  };
  // The time is bytes / 4 / channels * period, with the fraction dropped: 32000 bytes on 3
  // channels at 1 ms last 2.67 s and give 2. No channels give 0 instead of a division by zero, and
  // 800000 s is held at 32767, the largest 16-bit value. A negative byte count passes through as a
  // negative time.
  const Row rows[] = {
      {32000, 2, 0.001, 4},  {32000, 3, 0.001, 2},   {32000, 1, 0.00025, 2}, {400, 1, 0.001, 0},
      {32000, 0, 0.001, 0},  {32000, 1, 100.0, 32767}, {-8, 1, 1.0, -2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.bytes);
    CaptureSetup setup;
    setup.ByteCount = r.bytes;
    setup.ChannelCount = r.channels;
    setup.SamplingPeriod = r.period;
    EXPECT_EQ(CaptureCountdownSeconds(setup), r.seconds);
  }
}

TEST(CaptureCountdown, TheTimerRunsTheCountdownOutAndStops) {
  HostOnPty t;
  t.StartLoaded();
  t.capture.setup.ByteCount = 8000;  // 2000 values on 2 channels at 1 ms: 1 s
  t.capture.setup.ChannelCount = 2;
  t.capture.setup.SamplingPeriod = 0.001;
  t.host.Start_Capture_Countdown();
  EXPECT_EQ(t.capture.setup.Countdown, 1);
  EXPECT_TRUE(t.host.Timer1().IsActive());
  EXPECT_TRUE(t.host.Main().Enabled("cmdPlot"));
  // Stopped so that no tick of its own can come between the ones called by hand here.
  t.host.Timer1().Stop();
  t.host.Timer1_Timer();  // 1 -> 0, keeps running
  // Started again so that the check below can see the next tick stop it.
  t.host.Timer1().Start();
  t.host.Timer1_Timer();  // at 0: stops, and still counts down
  EXPECT_FALSE(t.host.Timer1().IsActive());
  EXPECT_EQ(t.capture.setup.Countdown, -1);
  // Starting the countdown enabled "Plot"; refreshing the window once it has run out takes that
  // away again.
  t.host.Drivara2_Object(kTrue);
  EXPECT_FALSE(t.host.Main().Enabled("cmdPlot"));
}

TEST(DataSelectInitial, FillsTheListsAndBoxesButNotTheSetup) {
  HostOnPty t;
  // An odd value, to show that filling the boxes leaves the setup as it was.
  t.capture.setup.ByteCount = 5;
  t.host.DataSelect_Initial();
  FormState& main = t.host.Main();
  for (const char* list : {"NSDataCombo1", "NSDataCombo2", "NSDataCombo3"}) {
    ASSERT_EQ(main[list].items.size(), 24u);
    EXPECT_EQ(main[list].items[9], "9: Y Feedback Position");
    EXPECT_EQ(main[list].list_index, 0);
  }
  EXPECT_EQ(main["txtTotalDataNumber"].text, "8000");
  EXPECT_EQ(main["txtSamplingTime"].text, "0.00025");
  EXPECT_EQ(t.capture.setup.ByteCount, 5);
}

TEST(WindowState, SignalsOutsideTheListsReadAsNoneAndHugeCountsAreHeld) {
  HostOnPty t;
  t.StartLoaded();
  // The line only fills the table; Drivara2_Object then carries it to the setup and the window.
  // Signals 24 and -1 lie outside 0 to 23 and become 0, which leaves one channel in use, and the
  // byte count that follows from 1e300 is held at the largest 32-bit value.
  t.table.AllCommand_String_Analysis("NS 24 -1 2.5 1e300 4");
  t.host.Drivara2_Object(kTrue);
  EXPECT_EQ(t.capture.channels[1].SignalNumber, 0);
  EXPECT_EQ(t.capture.channels[2].SignalNumber, 0);
  EXPECT_EQ(t.capture.channels[3].SignalNumber, 2);  // halves to even
  EXPECT_EQ(t.host.Main()["NSDataCombo3"].list_index, 2);
  EXPECT_EQ(t.capture.setup.ChannelCount, 1);
  EXPECT_EQ(t.capture.setup.ByteCount, 2147483647);

  // A reset keeps the texts and disables the drive-dependent controls.
  t.host.Reset_Object_State();
  EXPECT_EQ(t.host.Main()["txtMain_X_P"].text, "10");
  EXPECT_FALSE(t.host.Main().Enabled("cmdNSSetup"));
  EXPECT_FALSE(t.host.Main().Enabled("mnuParameter_TKX"));
  EXPECT_EQ(t.host.ParametersLoaded, kFalse);
}

TEST(FeedInput, BothElementsGoToTheDriveWithoutTouchingTheTable) {
  HostOnPty t;
  t.StartLoaded();
  t.host.ParametersSaved = kTrue;
  TextBox_Input_Process input(t.host);
  // A negative first element is replaced by 10, not by the 100 in the table. The second entry
  // keeps its leading number, 2.5, and its line repeats the first element, because the drive takes
  // the elements by position. Element 3 does not exist and sends nothing.
  input.FA_Input_Process("-5", 1);
  input.FA_Input_Process("2.50 m/s", 2);
  input.FA_Input_Process("7", 3);
  EXPECT_EQ(t.NewLines(), (std::vector<std::string>{"FA 10", "FA 10 2.5"}));
  EXPECT_EQ(t.host.Main()["txtFA_P1"].text, "10");
  EXPECT_EQ(t.host.Main()["txtFA_P2"].text, "2.5");
  // The feed goes to the drive and the box alone. The table keeps 100 and 1, so there is nothing
  // new to save and ParametersSaved stays set.
  EXPECT_EQ(*t.table.Find("FA"), (ParameterGroup{"FA", "100", "1"}));
  EXPECT_EQ(t.drive.engine.Parameters().Values("FA")[0], "10");
  EXPECT_EQ(t.host.ParametersSaved, kTrue);

  // The replacement for the second element is 1, although the box still showed 2.5.
  input.FA_Input_Process("-1", 2);
  EXPECT_EQ(t.NewLines().back(), "FA 10 1");
  EXPECT_TRUE(t.NewBoxes().empty());

  t.drive.engine.Faults().mute = true;
  input.FA_Input_Process("3", 1);
  EXPECT_EQ(t.NewBoxes(), (std::vector<std::string>{kCommError}));
  EXPECT_EQ(t.host.ParametersLoaded, kFalse);
}

TEST(GainInput, TableOfEntries) {
  struct Row {
    const char* text;
    std::int16_t axis, element;
    std::string box;   // the box afterwards
    std::string line;  // sent; empty: nothing
  };
  // Loaded KX 10 2 0, KF 8 1 0.
  const Row rows[] = {
      {"12", 1, 1, "12", "KX 12"},
      {"7.50", 1, 2, "7.5", "KX 10 7.5"},
      {"12abc", 1, 1, "10", "KX 10"},  // no number: the table's value
      {"-3", 3, 3, "0", "KF 8 1 0"},   // negative: the table's value
      {"&H10", 2, 1, "16", "KY 16"},
      {"", 1, 3, "0", "KX 10 2 0"},
      {"1e999", 1, 1, "10", "KX 10"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    // A new host for each row, so that every fallback comes from the loaded values and not from an
    // earlier entry.
    HostOnPty t;
    t.StartLoaded();
    t.host.ParametersSaved = kTrue;
    TextBox_Input_Process(t.host).Gain_Input_Process(r.text, r.axis, r.element);
    EXPECT_EQ(t.host.Main()[kGainBoxes[r.axis - 1][r.element - 1]].text, r.box);
    // A line is sent even when the entry fell back to the value already held, and ParametersSaved
    // is cleared in that case too.
    EXPECT_EQ(t.NewLines(), std::vector<std::string>{r.line});
    EXPECT_EQ(t.host.ParametersSaved, kFalse);
  }
}

// The drive refuses the line: said in a box naming it; the box and the table
// go back to what the drive holds, and the parameters stay loaded (no
// communication box, no reset).
TEST(GainInput, ALineTheDriveRefusesIsNamedAndTheLoadedStateKept) {
  HostOnPty t;
  t.StartLoaded();
  t.host.ParametersSaved = kTrue;
  const auto refuse = [](kerv_sim::DriveEngine& drive, const kerv_sim::CommandLine&) { drive.ReplyUnknown(); };
  t.drive.engine.AddCommand("KY", refuse);
  t.drive.engine.AddCommand("FA", refuse);
  // Index 0 of a group is its name, so [2] is the second element, the one edited below.
  const std::string held = (*t.table.Find("KY"))[2];
  const std::string sent = "KY " + (*t.table.Find("KY"))[1] + " 4";
  t.host.Main()["txtMain_Y_I"].text = held;
  TextBox_Input_Process input(t.host);
  input.Gain_Input_Process("4", 2, 2);
  EXPECT_EQ(t.NewBoxes(), (std::vector<std::string>{"stop:KERV refused the command \"" + sent + "\"!!"}));
  EXPECT_EQ((*t.table.Find("KY"))[2], held);
  EXPECT_EQ(t.host.Main()["txtMain_Y_I"].text, held);
  EXPECT_EQ(t.host.ParametersLoaded, kTrue);
  // A refused entry changes nothing in the table, so the parameters still count as saved.
  EXPECT_EQ(t.host.ParametersSaved, kTrue);
  EXPECT_TRUE(t.host.Main().Enabled("mnuSaveParameters"));

  // Gives the box a known text; after the refusal it must show this 10, neither the 25 entered nor
  // the table's 100.
  t.host.Main()["txtFA_P1"].text = "10";
  input.FA_Input_Process("25", 1);
  EXPECT_EQ(t.NewBoxes().back(), "stop:KERV refused the command \"FA 25\"!!");
  EXPECT_EQ(t.host.Main()["txtFA_P1"].text, "10");
  EXPECT_EQ(t.host.ParametersLoaded, kTrue);
}

TEST(GainInput, WithoutParametersOnlyTheBoxIsRewrittenAndOtherAxesDoNothing) {
  HostOnPty t;
  t.StartLoaded();
  t.host.ParametersLoaded = kFalse;
  TextBox_Input_Process input(t.host);
  input.Gain_Input_Process("7.50", 1, 1);
  // Axis 4 and element 0 are outside the 1-based ranges and must be ignored before they are used
  // to pick a box.
  input.Gain_Input_Process("5", 4, 1);
  input.Gain_Input_Process("5", 1, 0);
  EXPECT_EQ(t.host.Main()["txtMain_X_P"].text, "7.5");
  EXPECT_TRUE(t.NewLines().empty());

  // A line that brings no answer: the drive never took the entry, so the
  // table and the box keep what the drive holds.
  t.host.ParametersLoaded = kTrue;
  const std::string held = (*t.table.Find("KY"))[2];
  // If the table already held 4, the checks below could not tell a kept value from an accepted
  // one.
  ASSERT_NE(held, "4");
  t.drive.engine.Faults().mute = true;
  input.Gain_Input_Process("4", 2, 2);
  EXPECT_EQ(t.NewBoxes(), (std::vector<std::string>{kCommError}));
  EXPECT_EQ((*t.table.Find("KY"))[2], held);
  EXPECT_EQ(t.host.Main()["txtMain_Y_I"].text, held);
  EXPECT_EQ(t.host.ParametersLoaded, kFalse);
  EXPECT_EQ(t.host.ParametersSaved, kFalse);
}

}  // namespace
}  // namespace drivara2
