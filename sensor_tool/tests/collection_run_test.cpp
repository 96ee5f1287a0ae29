// Collection runs against the simulated drive on the lockstep link: the
// commands and their timing, where each reading lands, Stop, a drive that
// stops answering, Exit in the middle, and the files Save writes.
#include <gtest/gtest.h>

#include "halvesto/output_files.h"
#include "kerv_sim/sensor_status.h"
#include "run_fixture.h"

namespace halvesto {
namespace {

using testing::ToolOnLockstep;

// Cuts the last character of the command so that the result compares equal to a line of the
// drive's log.
std::string StepLine(Axis axis, const std::string& step) {
  std::string line = StepCommand(axis, step);
  line.pop_back();
  return line;
}

// The commands of a whole run of n steps from (100, 200) by 50.
std::vector<std::string> WholeRun(int n, Axis axis) {
  // The opening sequence: the fa values are read and changed, the drive goes to zero, and after
  // "gs" it moves to the start position.
  std::vector<std::string> c = {"fa", "fa 100 1", "pa 0 0", "oa 0 0", "gs", "pa 100 200"};
  const auto queries = [&] {
    for (int k = 0; k < kChannels; ++k) c.push_back("nn" + std::to_string(k));
  };
  c.push_back("cl");
  queries();
  for (int i = 0; i < n; ++i) {
    c.push_back(StepLine(axis, "50"));
    c.push_back("cl");
    queries();
  }
  // The turning point is read a second time with no step or "cl" before it. That makes n + 1
  // rounds forward and n + 1 backward, so even n = 0 gives two rounds.
  queries();
  for (int i = 0; i < n; ++i) {
    c.push_back(StepLine(axis, "-50"));
    c.push_back("cl");
    queries();
  }
  // A complete run goes back to zero and restores the fa values that the simulated drive had at
  // the start.
  for (const char* last : {"pa 0 0", "oa 0 0", "fa 250 3"}) c.push_back(last);
  return c;
}

// Adds the expected and the stored form of a reading, both as word, offset and amplitude, so that
// a test can compare them directly, and the checks shared by runs that have ended.
class CollectionRun : public ToolOnLockstep {
 protected:
  // What the drive reports for a channel at a point of a run of n steps.
  std::array<std::string, 3> Predicted(int channel, int point, int n, Axis axis) {
    // With n = 3, point 5 gives 5 - 3 - 1 = 1 step from the start, which is x = 150 on an X run.
    // Point 7 gives 3, the turn at 250, and point 4 is the start again.
    const int steps_from_start = point <= n ? point : point - n - 1;  // point N+1+k: back at k
    double x = 100, y = 200;
    (axis == Axis::kX ? x : y) += 50.0 * steps_from_start;
    const kerv_sim::SensorChannel& base = sim.Engine().Status().channels[static_cast<std::size_t>(channel)];
    // Channels 0 to 3 follow x and channels 4 and 5 follow y, so on an X run the last two keep one
    // offset throughout. The amplitude does not depend on the position.
    return {"nn" + std::to_string(channel), kerv_sim::CalibratedOffset(base.offset, channel < 4 ? x : y),
            base.ratio};
  }
  std::array<std::string, 3> Stored(int channel, int point) {
    const ChannelTables& t = tool->Tables();
    return {t.At(channel, point, Column::kWord), t.At(channel, point, Column::kOffset),
            t.At(channel, point, Column::kAmplitude)};
  }
  void ExpectIdleAfterRun() {
    EXPECT_EQ(tool->Buttons().start_caption, kStartCaptionAfterRun);
    EXPECT_TRUE(tool->Buttons().start_enabled && tool->Buttons().save_enabled && tool->Buttons().home_enabled &&
                tool->Buttons().load_enabled);
    EXPECT_FALSE(tool->Buttons().start_bold);
    EXPECT_FALSE(tool->CollectingWindowShown());
    // Asks the simulated drive itself, so this holds both after a restored run and after one that
    // ended before changing the values.
    EXPECT_EQ(sim.Engine().Parameters().Values("FA"), (std::vector<std::string>{"250", "3"}));
  }
};

// The count is given as text: "2.5" makes 2 steps, and "0.4" makes none but still reads the start
// twice.
TEST_F(CollectionRun, EveryCommandAndEveryReadingOfBothAxes) {
  const struct {
    Axis axis;
    const char* count;
    int n;
  } cases[] = {{Axis::kX, "0.4", 0}, {Axis::kX, "1", 1}, {Axis::kX, "3", 3},
               {Axis::kY, "0.4", 0}, {Axis::kY, "1", 1}, {Axis::kY, "2.5", 2}};
  tool->Load();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.axis == Axis::kX ? "X" : "Y") + " N " + c.count);
    // The log grows through all the cases, so the comparison begins where this run does.
    const std::size_t from = sim.Engine().CommandLog().size();
    Start("100", "200", "50", c.count, c.axis);
    ASSERT_TRUE(tool->Run().Active());
    EXPECT_TRUE(tool->CollectingWindowShown());
    EXPECT_EQ(tool->Buttons().start_caption, kCollectingCaption);
    EXPECT_TRUE(tool->Buttons().start_bold);
    EXPECT_FALSE(tool->Buttons().start_enabled || tool->Buttons().save_enabled || tool->Buttons().home_enabled ||
                 tool->Buttons().load_enabled);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Commands(from), WholeRun(c.n, c.axis));
    ASSERT_EQ(tool->Tables().Steps(), c.n);
    // The last point is 2n + 1: 7 for three steps, and 1 for a run without steps.
    for (int point = 0; point <= 2 * c.n + 1; ++point)
      for (int k = 0; k < kChannels; ++k)
        EXPECT_EQ(Stored(k, point), Predicted(k, point, c.n, c.axis)) << "channel " << k << " point " << point;
    ExpectIdleAfterRun();
    // Nothing is left to give back once the fa values have been restored.
    EXPECT_TRUE(tool->Run().SavedFaLine().empty());
  }
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(CollectionRun, ThreeStepsOnXMoveForwardThenBackAndTurnAtPointSeven) {
  tool->Load();
  Start("100", "200", "50", "3");
  ASSERT_TRUE(RunToEnd());
  std::vector<std::string> moves;
  for (const std::string& line : Commands())
    if (line.rfind("pr", 0) == 0) moves.push_back(line);
  EXPECT_EQ(moves, (std::vector<std::string>{"pr 50 0", "pr 50 0", "pr 50 0", "pr -50 0", "pr -50 0", "pr -50 0"}));
  // X1A at x = 250 (the turn) and x = 150 on the way back (point 5).
  EXPECT_EQ(Stored(0, 7), (std::array<std::string, 3>{"nn0", "37", "2.01"}));
  // The offset of channel 0 grows by 5 for each step of 50: 22 at x = 100, so 27 at 150 and 37 at
  // 250.
  EXPECT_EQ(Stored(0, 5), (std::array<std::string, 3>{"nn0", "27", "2.01"}));
  EXPECT_EQ(Stored(0, 3), Stored(0, 7));  // forward and at the turn, the same place
}

// The simulated drive answers without delay here, so the gaps in the log are the tool's own waits.
TEST_F(CollectionRun, WaitsBetweenTheCommands) {
  tool->Load();
  Start("100", "200", "50", "1");
  ASSERT_TRUE(RunToEnd());
  std::vector<std::pair<std::uint64_t, std::string>> timed;
  // Keeps the first query of a round and leaves out the other channels, which would only repeat
  // its time.
  for (const auto& entry : sim.Engine().CommandLog())
    if (entry.line.rfind("nn", 0) != 0 || entry.line == "nn0") timed.emplace_back(entry.time_ms, entry.line);
  // A round waits 800 ms after a step, then 4000 ms after "cl": "pr 50 0" at 28200, "cl" at 29000,
  // "nn0" at 33000. The second "nn0" at 33000 is the reading at the turn, and the first step back
  // waits another 2000 ms.
  const std::vector<std::pair<std::uint64_t, std::string>> expected = {
      {0, "fa"},          {0, "fa 100 1"},      {100, "pa 0 0"},  {10100, "oa 0 0"},  {10200, "gs"},
      {14200, "pa 100 200"}, {24200, "cl"},     {28200, "nn0"},   {28200, "pr 50 0"}, {29000, "cl"},
      {33000, "nn0"},     {33000, "nn0"},       {35000, "pr -50 0"}, {35800, "cl"},   {39800, "nn0"},
      {39800, "pa 0 0"},  {39900, "oa 0 0"},    {40000, "fa 250 3"}};
  EXPECT_EQ(timed, expected);
}

TEST_F(CollectionRun, StopLetsOnlyTheClosingStepsFollow) {
  // The empty entry is the first line logged after the click. There is no "pa 0 0", so a stopped
  // run does not travel back to zero.
  const std::vector<std::string> closing = {"", "oa 0 0", "fa 250 3"};
  // A step already sent is still calibrated and read on all six channels before the run closes.
  // The insert skips the empty entry of the closing list, because this list begins with its own.
  std::vector<std::string> round_then_closing = {"", "cl", "nn0", "nn1", "nn2", "nn3", "nn4", "nn5"};
  round_then_closing.insert(round_then_closing.end(), closing.begin() + 1, closing.end());
  const struct {
    const char* where;
    std::uint32_t reply_delay_ms;
    std::function<bool(ToolOnLockstep&)> reached;
    std::vector<std::string> after_stop;
  } cases[] = {
      {"the 10 s wait after the move to the start", 0,
       [](ToolOnLockstep& t) { return t.LastCommand() == "pa 100 200"; }, closing},
      {"a channel reply", 500,
       [](ToolOnLockstep& t) { return t.LastCommand() == "nn2" && t.tool->Run().AwaitingReply(); }, closing},
      {"the 800 ms after a step", 0, [](ToolOnLockstep& t) { return t.LastCommand() == "pr 50 0"; },
       round_then_closing},
      {"the fa reply", 30000, [](ToolOnLockstep& t) { return t.LastCommand() == "fa"; }, {"", "oa 0 0"}},
  };
  tool->Load();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    sim.Engine().Faults().reply_delay_ms = c.reply_delay_ms;
    Start("100", "200", "50", "3");
    ASSERT_TRUE(PumpUntil([&] { return c.reached(*this); }));
    // Taken before the click, so that the empty line is part of the comparison.
    const std::size_t from = sim.Engine().CommandLog().size();
    tool->StopClicked();
    EXPECT_EQ(tool->CollectingLabel(), kStoppingLabel);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Commands(from), c.after_stop);
    // What the drive still had to say has come.
    auto settle = sim.MakeTickSource(100);
    settle->Start();
    // Without this, a delayed answer from one case could arrive during the next one and be taken
    // for its reply.
    ASSERT_TRUE(PumpUntil([&] { return !sim.Engine().NextDeadline(); }));
    settle->Stop();
    ExpectIdleAfterRun();
  }
  EXPECT_TRUE(messages.Shown().empty());
}

// Channels 0 and 1 have answered when the click comes. Channel 2 is being waited for and is given
// up, so it and the later ones keep empty entries.
TEST_F(CollectionRun, StopInAReplyWaitEndsThatReading) {
  tool->Load();
  sim.Engine().Faults().reply_delay_ms = 500;
  Start("100", "200", "50", "1");
  ASSERT_TRUE(PumpUntil([&] { return LastCommand() == "nn2" && tool->Run().AwaitingReply(); }));
  tool->StopClicked();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Stored(1, 0)[0], "nn1");
  for (int k = 2; k < kChannels; ++k) EXPECT_EQ(Stored(k, 0), (std::array<std::string, 3>{})) << k;
}

// A muted drive still takes and logs commands and only its answers stay away, so the closing
// commands can be checked. When the first calibration has passed, "nn0" is the one query sent: a
// single timeout ends the run without trying the other channels.
TEST_F(CollectionRun, ASilentDriveEndsTheRunWithOneBox) {
  const struct {
    const char* when;
    std::function<bool(ToolOnLockstep&)> falls_silent_after;  // none: silent from the start
    std::vector<std::string> last_commands;
    std::uint64_t oa_at_ms;
  } cases[] = {
      {"from the start", nullptr, {"fa", "oa 0 0"}, 12000},
      {"after the first calibration", [](ToolOnLockstep& t) { return t.LastCommand() == "cl"; },
       {"cl", "nn0", "oa 0 0", "fa 250 3"}, 24200 + 4000 + 10000 + 2000},
  };
  tool->Load();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    // An empty function counts as false, so that case starts muted. The assignment also lets the
    // drive speak again for the second case, which needs its early replies.
    sim.Engine().Faults().mute = !c.falls_silent_after;
    // Simulated time runs on from case to case, so the expected time is measured from here.
    const std::uint64_t start_ms = sim.NowMs();
    const std::size_t boxes = messages.Shown().size();
    Start("100", "200", "50", "3");
    if (c.falls_silent_after) {
      ASSERT_TRUE(PumpUntil([&] { return c.falls_silent_after(*this); }));
      sim.Engine().Faults().mute = true;
    }
    ASSERT_TRUE(RunToEnd());
    const auto commands = Commands();
    ASSERT_GE(commands.size(), c.last_commands.size());
    EXPECT_EQ(std::vector<std::string>(commands.end() - static_cast<long>(c.last_commands.size()), commands.end()),
              c.last_commands);
    const auto& log = sim.Engine().CommandLog();
    // Searched from the end, because "oa 0 0" also belongs to the opening of a run and to earlier
    // cases.
    const auto oa = std::find_if(log.rbegin(), log.rend(), [](const auto& e) { return e.line == "oa 0 0"; });
    EXPECT_EQ(oa->time_ms - start_ms, c.oa_at_ms);
    // The box may come after the run has ended, so it is waited for separately.
    ASSERT_TRUE(PumpUntil([&] { return messages.Shown().size() == boxes + 1; }));
    EXPECT_EQ(messages.Shown().back(),
              (platform::ui::Message{kTimeoutText, "ERROR", platform::ui::MessageIcon::Exclamation}));
    ExpectIdleAfterRun();
  }
  // Leaves time for a surplus box to show up before counting one for each of the two cases.
  platform::testing::PumpFor(50);
  EXPECT_EQ(messages.Shown().size(), 2u);
}

// Exit is shorter than Stop: it sends neither the empty line nor "oa 0 0", only the command that
// restores the fa values, and then the port is closed.
TEST_F(CollectionRun, ExitInsideAWaitGivesFaBackAndEnds) {
  const struct {
    const char* where;
    std::function<bool(ToolOnLockstep&)> reached;
  } cases[] = {
      {"a timed wait", [](ToolOnLockstep& t) { return t.LastCommand() == "pa 100 200"; }},
      {"a channel reply", [](ToolOnLockstep& t) { return t.LastCommand() == "nn3" && t.tool->Run().AwaitingReply(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    // The old tool goes first because both use the same port; assigning straight away would build
    // the new one while the old one still existed.
    tool.reset();
    tool = std::make_unique<HalvestoTool>(ToolServices{
        .port = sim.Port(),
        .ticks = [this](std::uint32_t ms) { return sim.MakeTickSource(ms); },
        .messages = messages,
        .files = files,
        .raw_data_folder = Folder(),
        .dialog_folder = Folder()});
    std::optional<int> ended;
    // The callback refers to a local of this pass, and the tool is destroyed before that local
    // goes out of scope.
    tool->OnEnd([&](int status) { ended = status; });
    tool->Load();
    sim.Engine().Faults().reply_delay_ms = 300;
    Start("100", "200", "50", "2");
    ASSERT_TRUE(PumpUntil([&] { return c.reached(*this); }));
    const std::size_t from = sim.Engine().CommandLog().size();
    tool->ExitClicked();
    tool->ExitClicked();  // a second click changes nothing
    ASSERT_TRUE(PumpUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(*ended, 0);
    EXPECT_FALSE(sim.Port().IsOpen());
    EXPECT_EQ(Commands(from), std::vector<std::string>{"fa 250 3"});
    tool.reset();
    // Checked after the tool is gone, so the restored values must have reached the drive and not
    // merely the tool's own state.
    EXPECT_EQ(sim.Engine().Parameters().Values("FA"), (std::vector<std::string>{"250", "3"}));
    // The drive's last late answers go out before the next case.
    auto settle = sim.MakeTickSource(100);
    settle->Start();
    ASSERT_TRUE(PumpUntil([&] { return !sim.Engine().NextDeadline(); }));
    settle->Stop();
  }
}

TEST_F(CollectionRun, SaveWritesTheDrivesReadingsOfTheAxisSelectedAtSave) {
  tool->Load();
  Start("100", "200", "50", "2");
  ASSERT_TRUE(RunToEnd());

  // The name has no extension, and the file is then read as "hall.txt".
  files.Script(Folder() / "hall");
  tool->SaveClicked();
  ASSERT_EQ(files.Dialogs().size(), 1u);
  EXPECT_EQ(files.Dialogs()[0].kind, platform::ui::ScriptedFileDialogService::Kind::Save);
  EXPECT_EQ(files.Dialogs()[0].request,
            (platform::ui::FileRequest{"SaveData", {{"Text file", "*.txt"}}, Folder(), "txt"}));
  const std::string table = ReadFile(Folder() / "hall.txt");
  // X1A at x = 100, 150, 200, forward and backward alike.
  const std::string head = "TOA 3 \r\n22\r\n27\r\n32\r\n\r\r\nTAA 3 \r\n2.01\r\n2.01";
  EXPECT_EQ(table.substr(0, head.size()), head);
  // The backward record repeats the forward values because the simulated reading depends on the
  // position alone, not on the direction.
  EXPECT_NE(table.find("TOG 3 \r\n22\r\n27\r\n32\r\n\r\r\n"), std::string::npos);
  EXPECT_EQ(table, CompensationFileText(tool->Tables(), Axis::kX));
  std::size_t records = 0;
  // The closing sequence occurs once in a record, so counting it counts the records: 16 for X.
  for (std::size_t at = table.find("\r\r\n"); at != std::string::npos; at = table.find("\r\r\n", at + 1)) ++records;
  EXPECT_EQ(records, 16u);

  const std::string raw = ReadFile(Folder() / "Raw_Data_X.txt");
  // Six offsets and six amplitudes of the forward reading at the start, then the same twelve for
  // the backward one.
  const std::string row0 = "22\t2\t15\t7\t27\t9\t2.01\t1.98\t2.03\t1.96\t2\t1.99\t22\t2\t15\t7\t27\t9\t2.01\t1.98\t2.03\t1.96\t2\t1.99\r\n";
  // Skips the header line together with its CR LF.
  const std::size_t first_row = raw.find("\r\n") + 2;
  EXPECT_EQ(raw.substr(first_row, row0.size()), row0);
  EXPECT_EQ(raw, RawDataFileText(tool->Tables()));

  // The axis chosen now decides the records and the raw file's name.
  tool->inputs.axis = Axis::kY;
  files.Script(Folder() / "hall_y.txt");
  tool->SaveClicked();
  const std::string y_table = ReadFile(Folder() / "hall_y.txt");
  EXPECT_EQ(y_table.substr(0, 8), "TOE 3 \r\n");
  EXPECT_EQ(y_table, CompensationFileText(tool->Tables(), Axis::kY));
  EXPECT_TRUE(std::filesystem::exists(Folder() / "Raw_Data_Y.txt"));

  // Cancel writes nothing.
  std::filesystem::remove(Folder() / "Raw_Data_X.txt");
  tool->inputs.axis = Axis::kX;
  // Scripts a cancelled dialog. The raw file was removed beforehand, so finding it afterwards
  // would mean that this save had written it.
  files.Script(std::nullopt);
  tool->SaveClicked();
  EXPECT_FALSE(std::filesystem::exists(Folder() / "Raw_Data_X.txt"));
  EXPECT_TRUE(messages.Shown().empty());

  // A file that cannot be written is reported; the raw file still goes out.
  files.Script(Folder() / "no_such_folder" / "hall.txt");
  tool->SaveClicked();
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_NE(messages.Shown()[0].text.find("no_such_folder"), std::string::npos);
  // The file was still absent after the cancelled save, so its presence shows that this save wrote
  // it despite the failed table file.
  EXPECT_TRUE(std::filesystem::exists(Folder() / "Raw_Data_X.txt"));
}

}  // namespace
}  // namespace halvesto
