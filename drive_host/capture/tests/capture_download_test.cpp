// "Plot": the download on the lockstep link, with the drive's faults, and
// what the simulated drive records as its axes move.
#include <gtest/gtest.h>

#include <QTimer>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "answered_code.h"
#include "drive_capture/capture_controls.h"
#include "host_on_lockstep.h"
#include "c32_decoder.h"
#include "drive_on_pty.h"
#include "kerv_sim/capture_model.h"

namespace drivara2 {
namespace {

using testing::HostOnLockstep;

const std::string kCommError = "stop:" + std::string(kCommunicationError);
const std::string kBlockError = "stop:" + std::string(kBlockErrorText);
const std::string kBlockAdvice = "info:" + std::string(kBlockErrorAdvice);

struct Capture : HostOnLockstep {
  Capture() : controls(host, sim.MakeTickSource(), sim.MakeTickSource()) { StartLoaded(); }
  // "Confirm" with these lists, total and time, then "Receive".
  void SetUpAndStart(int c1, int c2, int c3, const std::string& total, const std::string& time) {
    host.Main()["NSDataCombo1"].list_index = c1;
    host.Main()["NSDataCombo2"].list_index = c2;
    host.Main()["NSDataCombo3"].list_index = c3;
    host.Main()["txtTotalDataNumber"].text = total;
    host.Main()["txtSamplingTime"].text = time;
    controls.cmdNSSetup_Click();
    controls.cmdCB_Click();
  }
  // Lets the drive's clock run until its record is complete.
  void AwaitRecord() {
    const std::uint64_t due = sim.Engine().Capture().CompleteAtMs();
    ASSERT_TRUE(testing::WaitUntil(link, [&] { return sim.NowMs() >= due; }, 600));
  }
  bool PortIdle() {
    return link.ReceiveMode() == receive_mode::kIdle && link.MSComm1().ReceiveThreshold() == 0 &&
           link.MSComm1().GetInputMode() == platform::InputMode::kText;
  }
  // The samples of channel k of the drive's last block, read by a decoder of
  // its own.
  std::vector<double> Sent(std::size_t channel) {
    kerv_sim::CaptureModel& model = sim.Engine().Capture();
    const std::size_t channels = model.Signals().size();
    const std::vector<std::uint8_t>& data = model.LastBlockData();
    std::vector<double> out;
    for (std::size_t v = channel - 1; 4 * v + 3 < data.size(); v += channels)
      out.push_back(kerv_sim::testing::DecodeC32({data[4 * v], data[4 * v + 1], data[4 * v + 2], data[4 * v + 3]}));
    return out;
  }
  // The same as the drive recorded them, rounded to single.
  std::vector<double> Recorded(std::size_t channel) {
    kerv_sim::CaptureModel& model = sim.Engine().Capture();
    const std::size_t channels = model.Signals().size();
    std::vector<double> out;
    for (std::size_t v = channel - 1; v < model.RecordedValues().size(); v += channels)
      out.push_back(static_cast<float>(model.RecordedValues()[v]));
    return out;
  }
  std::vector<double> Row(int signal, int n) {
    std::vector<double> out;
    for (int i = 1; i <= n; ++i) out.push_back(capture.samples.at(signal, 0, i));
    return out;
  }
  CaptureControls controls;
};

TEST(Download, FaultsOfTheDriveOnTheLockstepLink) {
  enum class Outcome { kStored, kBlockError, kStall };
  struct Row {
    const char* name;
    kerv_sim::CaptureBlockFaults faults;
    Outcome outcome;
    std::int32_t bytes;  // ByteCount and the record's bytes after a stored block
    int per_channel;
  };
  kerv_sim::CaptureBlockFaults clean, bad_marker, silent, stray, empty, oversize;
  bad_marker.marker = 0x3E;
  silent.silent_after = 100;
  stray.stray_before_trailer = "\r?\rO>\n";
  empty.announced = 0;
  oversize.announced = 36000;
  const Row rows[] = {
      {"clean", clean, Outcome::kStored, 400, 100},
      {"bad marker", bad_marker, Outcome::kBlockError, 0, 0},
      {"silent after 100 data bytes", silent, Outcome::kStall, 0, 0},
      {"stray bytes before the end mark", stray, Outcome::kStored, 400, 100},
      {"no data", empty, Outcome::kStored, 0, 0},
      {"more than a block holds", oversize, Outcome::kStored, 32000, 8000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Capture t;
    // An earlier download that a failure must leave alone.
    t.capture.samples.at(7, 0, 1) = -5;
    t.capture.setup.DataCaptured = kTrue;
    t.capture.setup.CapturedSignals = {0, 3, 0, 0};
    t.capture.setup.CapturedChannelCount = 1;
    t.capture.setup.CapturedByteCount = 80;
    t.SetUpAndStart(7, 0, 0, "100", "0.001");
    ASSERT_EQ(t.NewLines(), (std::vector<std::string>{"NS 7 0 0 104 4", "CB"}));
    t.sim.Engine().Capture().Faults() = r.faults;
    const std::size_t boxes = t.messages.Shown().size();
    const std::uint64_t start = t.sim.NowMs();

    t.controls.cmdPlot_Click();

    const std::vector<std::string> all = t.Boxes();
    const std::vector<std::string> shown(all.begin() + static_cast<long>(boxes), all.end());
    EXPECT_TRUE(t.PortIdle());
    EXPECT_TRUE(t.host.Main().enabled);
    EXPECT_FALSE(t.host.Main().Enabled("cmdPlot"));
    EXPECT_EQ(t.host.Main()["prbDrivara2"].value, 0);
    EXPECT_EQ(t.NewLines().back(), "O");
    if (r.outcome == Outcome::kStored) {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(t.capture.setup.ByteCount, r.bytes);
      EXPECT_EQ(t.capture.setup.CapturedByteCount, r.bytes);
      EXPECT_EQ(t.capture.setup.CapturedSignals, (std::array<std::int16_t, 4>{0, 7, 0, 0}));
      EXPECT_EQ(CapturedSamplesPerChannel(t.capture.setup), r.per_channel);
      const std::vector<double> recorded = t.Sent(1);
      for (int i = 1; i <= std::min<int>(r.per_channel, static_cast<int>(recorded.size())); ++i)
        ASSERT_EQ(t.capture.samples.at(7, 0, i), recorded[static_cast<std::size_t>(i - 1)]);
      if (r.per_channel == 0) {
        EXPECT_EQ(t.capture.samples.at(7, 0, 1), -5);
      }
      if (r.per_channel == 8000) {
        EXPECT_EQ(t.capture.samples.at(7, 0, 8000), 0);  // zeros past the record
      }
      EXPECT_EQ(t.host.ParametersLoaded, kTrue);
    } else {
      EXPECT_EQ(shown, r.outcome == Outcome::kBlockError ? (std::vector<std::string>{kBlockError, kBlockAdvice})
                                                          : std::vector<std::string>{kCommError});
      EXPECT_EQ(t.capture.setup.ByteCount, 400);
      EXPECT_EQ(t.capture.samples.at(7, 0, 1), -5);
      EXPECT_EQ(t.capture.setup.CapturedSignals, (std::array<std::int16_t, 4>{0, 3, 0, 0}));
      EXPECT_EQ(t.capture.setup.CapturedByteCount, 80);
      EXPECT_EQ(t.capture.setup.DataCaptured, kTrue);
      EXPECT_EQ(t.host.ParametersLoaded, r.outcome == Outcome::kStall ? kFalse : kTrue);
      if (r.outcome == Outcome::kStall) {
        EXPECT_EQ(t.sim.NowMs() - start, 6000u);  // the sixth tick without a data byte
        EXPECT_FALSE(t.host.Main().Enabled("cmdNSSetup"));
      }
    }
  }
}

// The drive's line hangs up in the middle of the block: the download ends at
// once as a lost line, before any tick of the watchdog, with the
// communication box; the earlier capture stays, and the next action reaches
// the drive again.
TEST(Download, ALineLostInTheMiddleOfTheBlockEndsItAtOnce) {
  Capture t;
  t.capture.samples.at(7, 0, 1) = -5;
  t.SetUpAndStart(7, 0, 0, "100", "0.001");
  t.sim.Engine().Capture().Faults().silent_after = 100;  // a part of the block, then nothing
  t.HangUpAfterAnswerTo("O");
  const std::size_t boxes = t.messages.Shown().size();
  const std::uint64_t start = t.sim.NowMs();

  t.controls.cmdPlot_Click();

  const std::vector<std::string> all = t.Boxes();
  EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(boxes), all.end()),
            std::vector<std::string>{kCommError});
  EXPECT_LT(t.sim.NowMs() - start, 1000u);
  EXPECT_EQ(t.link.capture.WatchdogTicks, 0);
  EXPECT_FALSE(t.link.MSComm1().IsOpen());  // the loss was noticed, not waited out
  EXPECT_TRUE(t.PortIdle());
  EXPECT_EQ(t.capture.samples.at(7, 0, 1), -5);
  EXPECT_EQ(t.host.ParametersLoaded, kFalse);
  EXPECT_TRUE(t.host.Main().enabled);

  t.host.mnuLoadParameters_Click();
  EXPECT_EQ(t.host.ParametersLoaded, kTrue);
}

TEST(Download, AMuteDriveForConfirmOrReceive) {
  for (const char* mute_at : {"NS", "CB"}) {
    SCOPED_TRACE(mute_at);
    Capture t;
    if (std::string(mute_at) == "NS") t.sim.Engine().Faults().mute = true;
    t.host.Main()["NSDataCombo1"].list_index = 7;
    t.host.Main()["txtTotalDataNumber"].text = "100";
    t.host.Main()["txtSamplingTime"].text = "0.001";
    t.controls.cmdNSSetup_Click();
    t.sim.Engine().Faults().mute = true;
    t.host.ParametersLoaded = kTrue;  // "Receive" still tries after a failed "Confirm"
    const std::size_t boxes = t.messages.Shown().size();
    t.controls.cmdCB_Click();
    EXPECT_EQ(t.Boxes().back(), kCommError);
    EXPECT_EQ(t.messages.Shown().size(), boxes + 1);
    EXPECT_TRUE(t.PortIdle());
    EXPECT_EQ(t.host.ParametersLoaded, kFalse);
    EXPECT_FALSE(t.host.Timer1().IsActive());
    EXPECT_FALSE(t.host.Main().Enabled("cmdPlot"));
    EXPECT_EQ(t.capture.setup.DataCaptured, 0);
  }
}

// "Plot" handled inside another wait (the link's slot taken): nothing is
// sent, and the operator hears that the link is busy, not of a cable fault.
TEST(Download, APlotWhileAnExchangeRunsSaysTheLinkIsBusy) {
  Capture t;
  t.capture.setup.Countdown = 0;  // nothing recording: no "Notice" wait first
  const std::size_t boxes = t.messages.Shown().size();
  const std::size_t lines = t.sim.Engine().CommandLog().size();
  bool clicked = false;
  QTimer::singleShot(0, [&] {
    t.controls.cmdPlot_Click();  // handled inside the wait
    clicked = true;
  });
  ASSERT_EQ(t.link.Wait([&] { return clicked; }, Seconds(600), SlotPolicy::kTake), platform::PeerOutcome::kDone);
  const std::vector<std::string> shown = t.Boxes();
  EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<long>(boxes), shown.end()),
            std::vector<std::string>{"warn:" + std::string(kLinkBusy)});
  EXPECT_EQ(t.sim.Engine().CommandLog().size(), lines);
  EXPECT_EQ(t.host.ParametersLoaded, kTrue);
  EXPECT_TRUE(t.PortIdle());
}

TEST(Download, WaitsBehindTheNoticeWhileTheDriveRecords) {
  Capture t;
  t.SetUpAndStart(7, 9, 0, "8000", "0.001");  // 3998 samples a channel: about 4 s
  ASSERT_EQ(t.capture.setup.Countdown, 3);
  std::uint64_t closed_at = 0;
  bool drawn = false;
  t.host.on_changed = [&] {
    if (t.host.Form("frmWait").visible) drawn = true;
    if (drawn && !t.host.Form("frmWait").visible && closed_at == 0) closed_at = t.sim.NowMs();
  };
  const std::uint64_t pressed = t.sim.NowMs();
  int graphic_displays = 0;
  t.controls.graphic_display = [&](bool auto_scale) {
    EXPECT_TRUE(auto_scale);
    EXPECT_EQ(t.capture.setup.CapturedChannelCount, 2);  // the record stands before the drawing
    ++graphic_displays;
  };
  t.controls.cmdPlot_Click();
  t.host.on_changed = nullptr;
  EXPECT_TRUE(drawn);
  EXPECT_EQ(closed_at - pressed, 4000u);
  const kerv_sim::LoggedCommand& o = t.sim.Engine().CommandLog().back();
  EXPECT_EQ(o.line, "O");
  EXPECT_GE(o.time_ms, closed_at);
  EXPECT_EQ(graphic_displays, 1);
  EXPECT_EQ(t.Row(7, 3998), t.Recorded(1));
  EXPECT_EQ(t.Row(9, 3998), t.Recorded(2));
  EXPECT_EQ(t.Sent(1), t.Recorded(1));
  EXPECT_EQ(t.capture.setup.ByteCount, 31984);
}

// A step of 100 um on X, recorded as X1 feedback (7), X command (10) and X
// error (19), 2665 samples at 0.25 ms.
struct Step {
  std::vector<double> feedback, command, error;
  std::vector<std::uint8_t> block;
  double Rise() const {  // samples from 10 % to 90 %
    const auto at = [&](double level) {
      return std::find_if(feedback.begin(), feedback.end(), [&](double v) { return v >= level; }) - feedback.begin();
    };
    return static_cast<double>(at(90) - at(10));
  }
  double Overshoot() const { return *std::max_element(feedback.begin(), feedback.end()) - 100; }
};

Step StepResponse(const std::vector<std::string>& kx, double load_n = 0.2) {
  Capture t;
  t.sim.Engine().Parameters().Write("KX", kx);
  t.sim.Engine().Parameters().Write("FA", {"1000", "1000"});
  t.sim.Engine().Capture().Physics(0).load_n = load_n;
  t.SetUpAndStart(7, 10, 19, "8000", "0.00025");
  EXPECT_EQ(AnsweredCode(t.link.Exchange("PR 100 0\r", 5)), 0);
  t.AwaitRecord();
  t.controls.cmdPlot_Click();
  EXPECT_EQ(t.capture.setup.DataCaptured, kTrue);
  return {t.Row(7, 2665), t.Row(10, 2665), t.Row(19, 2665), t.sim.Engine().Capture().LastBlockData()};
}

TEST(SimulatedAxes, AtRestPositionsErrorsAndForcesStayNearZeroAndFeedbackEqualsDD) {
  Capture t;
  for (std::array<int, 3> shown : {std::array{7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}, {19, 20, 21}}) {
    t.SetUpAndStart(shown[0], shown[1], shown[2], "300", "0.001");
    t.AwaitRecord();
    t.controls.cmdPlot_Click();
    for (int s : shown)
      for (double v : t.Row(s, 100)) ASSERT_LE(std::fabs(v), 0.25) << s;  // the load: 0.2 N
  }
  ASSERT_EQ(AnsweredCode(t.link.Exchange("PA 300 200\r", 5)), 0);
  ASSERT_EQ(AnsweredCode(t.link.Exchange("DD\r", 5)), 0);
  EXPECT_NE(t.link.ReplyText().find("DD 300 200"), std::string::npos);
  t.SetUpAndStart(7, 8, 9, "300", "0.001");
  t.AwaitRecord();
  t.controls.cmdPlot_Click();
  for (double v : t.Row(7, 100)) ASSERT_EQ(v, 300);
  for (double v : t.Row(8, 100)) ASSERT_EQ(v, 300);
  for (double v : t.Row(9, 100)) ASSERT_EQ(v, 200);
}

TEST(SimulatedAxes, TheStepResponseFollowsTheGains) {
  const Step soft = StepResponse({"10", "2", "1"});
  const Step stiff = StepResponse({"40", "2", "1"});
  const Step undamped = StepResponse({"40", "2", "0"});
  EXPECT_LT(stiff.Rise(), soft.Rise());
  EXPECT_GT(undamped.Overshoot(), stiff.Overshoot() + 5);
  EXPECT_EQ(soft.command.back(), 100);
  // X1 leads or lags X by half the gantry's yaw while it accelerates.
  for (std::size_t i = 0; i < soft.error.size(); ++i)
    ASSERT_NEAR(soft.error[i], soft.command[i] - soft.feedback[i], 5) << i;
  EXPECT_NEAR(soft.error.back(), soft.command.back() - soft.feedback.back(), 1e-3);
  std::printf("rise (0.25 ms samples): P10 %g, P40 %g; overshoot um: D1 %g, D0 %g\n", soft.Rise(), stiff.Rise(),
              stiff.Overshoot(), undamped.Overshoot());

  // Under a load, P alone keeps an error; I removes it.
  const Step proportional = StepResponse({"10", "0", "1"}, 20);
  const Step integral = StepResponse({"10", "4", "1"}, 20);
  EXPECT_NEAR(proportional.error.back(), 20 / (0.2 * 10), 0.05);
  EXPECT_NEAR(integral.error.back(), 0, 0.01);
  std::printf("final error um under 20 N: I0 %g, I4 %g\n", proportional.error.back(), integral.error.back());

  // Same commands, same clock: the same block.
  EXPECT_EQ(StepResponse({"10", "2", "1"}).block, soft.block);
}

}  // namespace
}  // namespace drivara2

namespace drivara2 {
namespace {

TEST(Download, ALatePromptWaitingBeforePlotIsNotTakenAsTheBlock) {
  Capture t;
  t.sim.Engine().Faults().extra_after_prompt = ">";  // "CB" answers with a second prompt
  t.SetUpAndStart(7, 0, 0, "100", "0.001");
  t.sim.Engine().Faults().extra_after_prompt.clear();
  ASSERT_GT(t.link.MSComm1().BytesWaiting(), 0);
  t.AwaitRecord();
  t.controls.cmdPlot_Click();
  EXPECT_EQ(t.capture.setup.DataCaptured, kTrue);
  EXPECT_EQ(t.Row(7, 100), t.Recorded(1));
}

TEST(Download, TheProgressBarNeverPassesItsMaximum) {
  Capture t;
  t.SetUpAndStart(7, 0, 0, "100", "0.001");  // the bar expects 400 bytes
  t.sim.Engine().Capture().Faults().announced = 36000;
  int most = 0, seen_max = 0;
  t.host.on_changed = [&] {
    const FormControl& bar = t.host.Main()["prbDrivara2"];
    most = std::max(most, bar.value);
    seen_max = bar.max;
  };
  t.controls.cmdPlot_Click();
  t.host.on_changed = nullptr;
  EXPECT_EQ(seen_max, 400);
  EXPECT_LE(most, 400);
  EXPECT_EQ(t.capture.setup.ByteCount, 32000);
}

TEST(SaveGraphicData, NothingCapturedCancelledOrUnwritable) {
  Capture t;
  t.controls.cmdSave_Click();
  EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{"warn:No data can be saved now!!"});
  EXPECT_TRUE(t.files.Dialogs().empty());

  t.SetUpAndStart(7, 0, 0, "100", "0.001");
  t.AwaitRecord();
  t.controls.cmdPlot_Click();
  const std::size_t boxes = t.messages.Shown().size();
  t.controls.cmdSave_Click();  // the dialog is cancelled
  ASSERT_EQ(t.files.Dialogs().size(), 1u);
  EXPECT_EQ(t.files.Dialogs()[0].request.title, "Save the graphic numerical data as");
  EXPECT_EQ(t.files.Dialogs()[0].request.filters,
            (std::vector<platform::ui::FileFilter>{{"CSV File", "*.csv"}}));
  EXPECT_EQ(t.Boxes().back(), "stop:The procedure of saving the numerical data is failure!");

  // A folder or a FIFO at the name is no file to replace: said with the
  // reason, left as it was, and nothing is left beside it.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "capture_save_test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "taken.csv" / "inside");
  ASSERT_EQ(::mkfifo((folder / "fifo.csv").c_str(), 0600), 0);
  for (const char* name : {"taken.csv", "fifo.csv"}) {
    t.files.Script(folder / name);
    t.controls.cmdSave_Click();
    EXPECT_EQ(t.Boxes().back(), "stop:" + (folder / name).string() + ": is not a regular file");
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "taken.csv" / "inside"));
  EXPECT_TRUE(std::filesystem::is_fifo(folder / "fifo.csv"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
  std::filesystem::remove(folder / "fifo.csv");

  // An existing file is replaced whole.
  {
    std::ofstream old(folder / "old.csv");
    old << std::string(100000, 'x');
  }
  t.files.Script(folder / "old.csv");
  t.controls.cmdSave_Click();
  EXPECT_EQ(t.Boxes().back(), "plain:The procedure of saving the numerical data has finished successfully!");
  std::ifstream in(folder / "old.csv", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, CaptureCsvText(t.capture));
  EXPECT_EQ(t.messages.Shown().size(), boxes + 4);
  std::filesystem::remove_all(folder);
}

// The saved file is one for others to read like any the operator makes: a
// new one as the umask allows, a replaced one with the permissions it had.
TEST(SaveGraphicData, TheFileGetsTheUsualPermissions) {
  Capture t;
  t.SetUpAndStart(7, 0, 0, "100", "0.001");
  t.AwaitRecord();
  t.controls.cmdPlot_Click();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "capture_mode_test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const mode_t umask_before = ::umask(022);
  const auto mode = [](const std::filesystem::path& f) {
    struct stat st {};
    return ::stat(f.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };

  t.files.Script(folder / "new.csv");
  t.controls.cmdSave_Click();
  EXPECT_EQ(mode(folder / "new.csv"), 0644u);

  { std::ofstream(folder / "shared.csv") << "old"; }
  std::filesystem::permissions(folder / "shared.csv", static_cast<std::filesystem::perms>(0660));
  t.files.Script(folder / "shared.csv");
  t.controls.cmdSave_Click();
  EXPECT_EQ(mode(folder / "shared.csv"), 0660u);
  EXPECT_EQ(t.Boxes().back(), "plain:The procedure of saving the numerical data has finished successfully!");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);

  ::umask(umask_before);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace drivara2
