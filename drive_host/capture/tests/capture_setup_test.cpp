// "Confirm", "Receive" and the "Notice" dialog against the simulated drive on
// the lockstep link.
#include <gtest/gtest.h>

#include "drive_capture/capture_controls.h"
#include "drivara2_host/textbox_input_process.h"
#include "host_on_lockstep.h"

namespace drivara2 {
namespace {

using testing::HostOnLockstep;

// Boxes are compared as a kind, a colon and the text, so the expected entry carries the "stop:"
// prefix in front of the message itself.
const std::string kCommError = "stop:" + std::string(kCommunicationError);

// Each instance brings its own host and simulated drive. The base class is built before the member
// `controls`, so both already exist when the constructor hands them over.
struct Capture : HostOnLockstep {
  Capture() : controls(host, sim.MakeTickSource(), sim.MakeTickSource()) {}
  // Writes straight into the controls, so no LostFocus handler tidies the entries first. That is
  // how "100.5" or an empty first list can reach Confirm unchanged.
  void Choose(int c1, int c2, int c3, const std::string& total, const std::string& time) {
    host.Main()["NSDataCombo1"].list_index = c1;
    host.Main()["NSDataCombo2"].list_index = c2;
    host.Main()["NSDataCombo3"].list_index = c3;
    host.Main()["txtTotalDataNumber"].text = total;
    host.Main()["txtSamplingTime"].text = time;
  }
  CaptureControls controls;
};

TEST(Confirm, TableOfSetups) {
  struct Row {
    const char* name;
    int c1, c2, c3;
    const char* total;
    const char* time;
    std::string line;  // sent, without CR
    const char* total_box;
    const char* time_box;
    std::int16_t channels;
    std::int32_t bytes;
    double period;
  };
  // In each row the box shows the total, held to 7996 and rounded down to a multiple of the
  // channel count. The line carries 4 more, and the byte count is 4 times the box: 8000 on three
  // channels gives 7996, then 7995, sent as 7999, with 31980 bytes. The last number sent is the
  // time in whole base periods of 0.00025, cut down and held to 1..32767, so 20 s ends at 32767 x
  // 0.00025 = 8.19175. List 1 counts as a channel even at 0.
  const Row rows[] = {
      {"three channels 8000", 1, 2, 3, "8000", "0.001", "NS 1 2 3 7999 4", "7995", "0.001", 3, 31980, 0.001},
      {"two channels 8000", 1, 2, 0, "8000", "0.001", "NS 1 2 0 8000 4", "7996", "0.001", 2, 31984, 0.001},
      {"one channel 8000", 1, 0, 0, "8000", "0.00025", "NS 1 0 0 8000 1", "7996", "0.00025", 1, 31984, 0.00025},
      {"three channels 7000", 4, 5, 6, "7000", "0.001", "NS 4 5 6 7003 4", "6999", "0.001", 3, 27996, 0.001},
      {"two channels 7001", 4, 5, 0, "7001", "0.001", "NS 4 5 0 7004 4", "7000", "0.001", 2, 28000, 0.001},
      {"one channel fractional", 2, 0, 0, "100.5", "0.001", "NS 2 0 0 104.5 4", "100.5", "0.001", 1, 402, 0.001},
      {"channel 3 moves up", 7, 0, 9, "8000", "0.001", "NS 7 9 0 8000 4", "7996", "0.001", 2, 31984, 0.001},
      {"channel 1 at none counts", 0, 5, 0, "100", "0.001", "NS 0 5 0 104 4", "100", "0.001", 2, 400, 0.001},
      {"just below 9 periods", 1, 0, 0, "100", "0.00225", "NS 1 0 0 104 8", "100", "0.002", 1, 400, 0.002},
      {"shorter than a period", 1, 0, 0, "100", "0.0001", "NS 1 0 0 104 1", "100", "0.00025", 1, 400, 0.00025},
      {"no number", 1, 0, 0, "100", "abc", "NS 1 0 0 104 1", "100", "0.00025", 1, 400, 0.00025},
      {"negative time", 1, 0, 0, "100", "-0.5", "NS 1 0 0 104 1", "100", "0.00025", 1, 400, 0.00025},
      {"longer than the drive counts", 1, 0, 0, "100", "20", "NS 1 0 0 104 32767", "100", "8.19175", 1, 400,
       8.19175},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Capture t;
    t.StartLoaded();
    // Set to true beforehand so that the check for false below proves that Confirm itself cleared
    // it.
    t.host.ParametersSaved = kTrue;
    t.Choose(r.c1, r.c2, r.c3, r.total, r.time);
    t.controls.cmdNSSetup_Click();
    EXPECT_EQ(t.NewLines(), std::vector<std::string>{r.line});
    EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{"plain:Data capturing parameters are set up successfully!"});
    EXPECT_EQ(t.host.Main()["txtTotalDataNumber"].text, r.total_box);
    EXPECT_EQ(t.host.Main()["txtSamplingTime"].text, r.time_box);
    EXPECT_EQ(t.capture.setup.ChannelCount, r.channels);
    EXPECT_EQ(t.capture.setup.ByteCount, r.bytes);
    // An exact comparison of doubles: the period has to be the count of base periods multiplied
    // out, not the typed number passed through.
    EXPECT_EQ(t.capture.setup.SamplingPeriod, r.period);
    // The host's group holds the keyword in front of its five values, hence 6 here against 5 on
    // the drive's side.
    EXPECT_EQ(t.table.Find("NS")->size(), 6u);
    EXPECT_EQ(t.host.ParametersSaved, kFalse);
    EXPECT_TRUE(t.host.Main().enabled);
    EXPECT_EQ(t.sim.Engine().Parameters().Values("NS").size(), 5u);
  }
}

// Confirm changes what the next capture will record, while the Captured fields describe the
// samples already held. If Confirm touched them, those samples would be read with the wrong
// signals, count and period.
TEST(Confirm, SignalsFollowTheListsAndTheRecordStaysWithTheLastDownload) {
  Capture t;
  t.StartLoaded();
  // All four values differ from what this Confirm works out (signals 7 and 9, two channels, 31984
  // bytes, 0.004 s), so an overwrite of any of them would show. Entry 0 is unused, as channels
  // count from 1.
  t.capture.setup.CapturedSignals = {0, 1, 2, 3};
  t.capture.setup.CapturedChannelCount = 3;
  t.capture.setup.CapturedByteCount = 32000;
  t.capture.setup.CapturedSamplingPeriod = 0.001;
  t.Choose(7, 0, 9, "8000", "0.004");
  t.controls.cmdNSSetup_Click();
  EXPECT_EQ(t.capture.channels[1].SignalNumber, 7);
  EXPECT_EQ(t.capture.channels[2].SignalNumber, 9);
  EXPECT_EQ(t.capture.channels[3].SignalNumber, 0);
  // The lists are rewritten as well: signal 9 moves up from list 3 into the empty list 2, so the
  // window shows the same order as the line sent.
  EXPECT_EQ(t.host.Main()["NSDataCombo2"].list_index, 9);
  EXPECT_EQ(t.host.Main()["NSDataCombo3"].list_index, 0);
  EXPECT_EQ(t.capture.setup.CapturedSignals, (std::array<std::int16_t, 4>{0, 1, 2, 3}));
  EXPECT_EQ(t.capture.setup.CapturedChannelCount, 3);
  EXPECT_EQ(t.capture.setup.CapturedByteCount, 32000);
  EXPECT_EQ(t.capture.setup.CapturedSamplingPeriod, 0.001);
}

// The sampling time is counted in base periods taken from the first value of TI. Empty, zero,
// negative or unreadable text there gives nothing to divide by, so Confirm has to stop before it
// changes the table, the setup or the boxes.
TEST(Confirm, WithoutABasePeriodNothingChangesOrIsSent) {
  for (const char* ti : {"", "0", "-250", "abc"}) {
    SCOPED_TRACE(ti);
    Capture t;
    t.StartLoaded();
    (*t.table.Find("TI"))[1] = ti;
    const ParameterGroup ns = *t.table.Find("NS");
    const CaptureSetup before = t.capture.setup;
    // Three channels would turn a total of 10 into 9, so a box that still reads "10" shows that
    // the rewriting was never reached.
    t.Choose(7, 8, 9, "10", "0.001");
    t.controls.cmdNSSetup_Click();
    EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{"warn:" + std::string(kNotLoadedText)});
    EXPECT_TRUE(t.NewLines().empty());
    EXPECT_EQ(*t.table.Find("NS"), ns);
    EXPECT_EQ(t.capture.setup.ByteCount, before.ByteCount);
    EXPECT_EQ(t.host.Main()["txtTotalDataNumber"].text, "10");
    EXPECT_TRUE(t.host.Main().enabled);
  }
}

// The group and the setup are filled in before the line goes out and are not rolled back: 1000
// values on two channels leave 1004 in NS and 4000 bytes, although the drive never answered. The
// host then counts as not loaded, which also disables the button.
TEST(Confirm, AFailedSendKeepsTheNewSetupAndResets) {
  Capture t;
  t.StartLoaded();
  // Muted only after the loading, which itself needs the drive's answers.
  t.sim.Engine().Faults().mute = true;
  t.Choose(4, 5, 0, "1000", "0.001");
  t.controls.cmdNSSetup_Click();
  EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{kCommError});
  EXPECT_EQ(*t.table.Find("NS"), (ParameterGroup{"NS", "4", "5", "0", "1004", "4"}));
  EXPECT_EQ(t.capture.setup.ByteCount, 4000);
  EXPECT_EQ(t.host.ParametersLoaded, kFalse);
  EXPECT_FALSE(t.host.Main().Enabled("cmdNSSetup"));
  EXPECT_EQ(t.link.ReceiveMode(), receive_mode::kIdle);
}

TEST(SetupBoxes, TotalNumberAndChannelOne) {
  // Anything that is not a positive number falls back to 3000, more than 8000 is held to 8000, and
  // a fraction is cut off, not rounded.
  const std::pair<const char*, const char*> totals[] = {
      {"0", "3000"}, {"-5", "3000"}, {"", "3000"}, {"abc", "3000"}, {"8001", "8000"}, {"12.7", "12"}, {"500", "500"}};
  Capture t;
  for (const auto& [typed, shown] : totals) {
    t.host.Main()["txtTotalDataNumber"].text = typed;
    t.controls.txtTotalDataNumber_LostFocus();
    EXPECT_EQ(t.host.Main()["txtTotalDataNumber"].text, shown) << typed;
  }
  FormControl& list = t.host.Main()["NSDataCombo1"];
  list.list_index = 3;
  // Taking the focus remembers the current choice. Leaving with entry 0 puts it back, here 3,
  // while any other choice stands.
  t.controls.NSDataCombo1_GotFocus();
  list.list_index = 0;
  t.controls.NSDataCombo1_LostFocus();
  EXPECT_EQ(list.list_index, 3);
  list.list_index = 5;
  t.controls.NSDataCombo1_LostFocus();
  EXPECT_EQ(list.list_index, 5);
}

TEST(Receive, StartsTheCountdownOrRefuses) {
  Capture t;
  t.StartLoaded();
  t.capture.setup.ByteCount = 32000;
  t.capture.setup.ChannelCount = 3;
  t.capture.setup.SamplingPeriod = 0.001;
  t.controls.cmdCB_Click();
  EXPECT_EQ(t.NewLines(), std::vector<std::string>{"CB"});
  // 32000 bytes are 8000 values, about 2667 for each of 3 channels, which at 0.001 s last some
  // 2.67 s; the countdown keeps the whole 2.
  EXPECT_EQ(t.capture.setup.Countdown, 2);
  EXPECT_TRUE(t.host.Timer1().IsActive());
  EXPECT_TRUE(t.host.Main().Enabled("cmdPlot"));
  EXPECT_TRUE(t.NewBoxes().empty());

  // Without loaded parameters the click is refused before anything is sent, and the main window
  // must stay usable.
  Capture unloaded;
  unloaded.StartLoaded();
  unloaded.host.ParametersLoaded = kFalse;
  unloaded.controls.cmdCB_Click();
  EXPECT_EQ(unloaded.NewBoxes(), std::vector<std::string>{"warn:" + std::string(kNotLoadedText)});
  EXPECT_TRUE(unloaded.NewLines().empty());
  EXPECT_FALSE(unloaded.host.Timer1().IsActive());
  EXPECT_TRUE(unloaded.host.Main().enabled);

  // Here the command gets no answer, so neither the countdown nor the plot button may start: there
  // is no capture to wait for.
  Capture mute;
  mute.StartLoaded();
  mute.sim.Engine().Faults().mute = true;
  mute.controls.cmdCB_Click();
  EXPECT_EQ(mute.NewBoxes(), std::vector<std::string>{kCommError});
  EXPECT_FALSE(mute.host.Timer1().IsActive());
  EXPECT_FALSE(mute.host.Main().Enabled("cmdPlot"));
  EXPECT_EQ(mute.host.ParametersLoaded, kFalse);
}

TEST(WaitDialog, TextsAndTicks) {
  EXPECT_EQ(WaitDialog::TimeLine(2, 0), "Time left :  2  seconds");
  // 2 - 3 gives -1, and the minus sign takes the place that stays blank in front of a positive
  // number.
  EXPECT_EQ(WaitDialog::TimeLine(2, 3), "Time left : -1  seconds");
  EXPECT_EQ(WaitDialog::MessageText(12),
            "   Normally it takes  12 seconds to capture all data.\r\n"
            "   If you would like to neglect this, please press the\r\n"
            "   following button. However, the captured data is not\r\n"
            "   complete.");

  Capture t;
  t.capture.setup.Countdown = 2;
  WaitDialog& wait = t.controls.Wait();
  std::vector<std::string> shown;
  // Keeps a text only while the dialog is visible and only when it differs from the last one, so
  // repeated change notices within one second count once.
  t.host.on_changed = [&] {
    const std::string& line = t.host.Form("frmWait")["TimeLeft"].text;
    if (t.host.Form("frmWait").visible && (shown.empty() || shown.back() != line)) shown.push_back(line);
  };
  const std::uint64_t start = t.sim.NowMs();
  wait.ShowModal();
  EXPECT_EQ(t.sim.NowMs() - start, 3000u);  // closes on tick C + 1
  EXPECT_EQ(shown, (std::vector<std::string>{"Time left :  2  seconds", "Time left :  1  seconds",
                                             "Time left :  0  seconds"}));
  EXPECT_FALSE(wait.Open());
  EXPECT_FALSE(wait.Timer1().IsActive());
  EXPECT_EQ(t.host.Form("frmWait").caption, "Notice");
  EXPECT_EQ(t.host.Form("frmWait")["Font"].value, 10);

  // "OK" closes it at once; the next showing counts from 0 again.
  t.capture.setup.Countdown = 100;
  // Scheduled before ShowModal, because that call returns only once the dialog has closed. Left
  // alone, a countdown of 100 would run for 101 s, so the 1000 ms below can only come from this
  // click.
  t.At(1, [&] { wait.Command1_Click(); });
  const std::uint64_t again = t.sim.NowMs();
  shown.clear();
  wait.ShowModal();
  EXPECT_EQ(t.sim.NowMs() - again, 1000u);
  ASSERT_FALSE(shown.empty());
  // Had the three ticks of the first showing been carried over, this would start at 97.
  EXPECT_EQ(shown.front(), "Time left :  100  seconds");
  EXPECT_FALSE(t.host.Form("frmWait").visible);
  // The callback refers to `shown`, which is destroyed before `t`, so it must not stay attached
  // while the host is torn down.
  t.host.on_changed = nullptr;
}

TEST(FeedInput, TheVelocityGoesAsTypedOnlyWhenItIsOnePlainNumber) {
  // One plain number keeps its spelling, as "2.50" and "1e2" show. Otherwise only the value read
  // from the front is sent: "&H10" becomes 16 and empty text 0. The case with a carriage return
  // matters most, since passing it on would end the line and give the drive a second command.
  const std::pair<const char*, const char*> velocities[] = {
      {"50", "FA 50 1"},           {"2.50", "FA 2.50 1"},        {"-3", "FA -3 1"},
      {"1e2", "FA 1e2 1"},         {"50 WE", "FA 50 1"},         {"12abc", "FA 12 1"},
      {"5\rFX 0", "FA 5 1"},       {"&H10", "FA 16 1"},          {"", "FA 0 1"},
  };
  for (const auto& [velocity, line] : velocities) {
    SCOPED_TRACE(velocity);
    Capture t;
    t.StartLoaded();
    t.host.Main()["txtFA_P1"].text = velocity;
    TextBox_Input_Process(t.host).FA_Input_Process("1", 2);
    EXPECT_EQ(t.NewLines(), std::vector<std::string>{line});
  }
}

}  // namespace
}  // namespace drivara2
