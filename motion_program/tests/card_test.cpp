// The program on the built library and the lockstep simulated card: the
// apply chain opens and re-applies, Exit closes, and lines given in pulses
// through the binding end exactly on their pulses.
#include <random>

#include "card_fixture.h"

namespace movanta_test {
namespace {

using movanta::MainButton;

// Initialised before main starts the tests, so the variable is set before a card can be opened.
// The first test asserts the value to report a failed setenv.
const bool kBus = UseBusConfig(MOVANTA_LOCKSTEP_CARD_INI);

// Gives one entry per recorded call of that name, in call order, with the result cut to an
// integer. An empty list therefore means the function was not called since the last Clear.
std::vector<std::string> ResultsOf(const movanta::RecordingLibrary& library, const std::string& name) {
  std::vector<std::string> results;
  for (const movanta::LibraryCall& call : library.calls)
    if (call.name == name) results.push_back(std::to_string(static_cast<int>(call.result)));
  return results;
}

TEST_F(CardTest, FirstApplyOpensTheCardAtItsCycleTimeAndWritesTheKeys) {
  ASSERT_TRUE(kBus);
  Apply();
  EXPECT_EQ(ResultsOf(recorded_, "QMX_InitSystem"), std::vector<std::string>{"0"});
  EXPECT_EQ(program().StatusRows(), std::vector<std::string>{" Initialize Successful  "});
  EXPECT_TRUE(program().SystemStarted());
  EXPECT_TRUE(program().Button(MainButton::Motion).visible);
  EXPECT_TRUE(program().Button(MainButton::Testing).visible);
  EXPECT_TRUE(bus().card(0).EngineRunning());
  // The bus outlives a single test and its clock may already have run, so only the difference
  // counts. Ten cycles of 4915.2 us make 49152 us; the tolerance of 2 allows for readings in whole
  // microseconds.
  const std::uint64_t before = bus().NowUs();
  ASSERT_TRUE(bus().Advance(10));
  EXPECT_NEAR(static_cast<double>(bus().NowUs() - before), 49152.0, 2.0) << "ten cycles of 4.9152 ms";
  const std::string file = FileText(SettingsFile());
  EXPECT_EQ(std::count(file.begin(), file.end(), '='), 59);
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(CardTest, ALaterApplyReappliesToTheOpenLibraryAndResetsItsMotion) {
  Apply();
  // A real move has to come first, or the zero positions expected after the second apply would
  // prove nothing. At 3000 pulses per unit, 0.2 units on axis 1 give the 600 pulses checked below.
  ASSERT_GT(loaded_.QMX_SetFeedSpeed(10.0, movanta::kGroup), 0.0);
  ASSERT_GE(loaded_.QMX_Line(0.1, 0.2, 0, 0, 0, 0, movanta::kGroup, 63), 0);
  ASSERT_TRUE(RunUntilStopped());
  ASSERT_EQ(bus().card(0).OutputCounter(1), 600);

  program().Press(MainButton::Parameter);
  // Drops the calls of the first apply, so the results below belong to the second one alone.
  // Without this the QMX_InitSystem check would find the first opening.
  recorded_.Clear();
  Apply();
  EXPECT_EQ(ResultsOf(recorded_, "QMX_CloseAllGroups"), std::vector<std::string>{"-14"});
  EXPECT_EQ(ResultsOf(recorded_, "QMX_CreateGroup"), std::vector<std::string>{"-14"});
  EXPECT_EQ(ResultsOf(recorded_, "QMX_SetMachParam"), (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_EQ(ResultsOf(recorded_, "QMX_UpdateMachParam"), std::vector<std::string>{"0"});
  EXPECT_TRUE(ResultsOf(recorded_, "QMX_InitSystem").empty());
  EXPECT_EQ(PulsePositions(), (std::array<double, 4>{0, 0, 0, 0})) << "the library's motion starts afresh";
  EXPECT_TRUE(program().MotionWindowOpen());
}

TEST_F(CardTest, ExitClosesTheCardAndWritesTheFile) {
  Apply();
  // Apply has already written the file. Removing it makes its existence at the end proof that Exit
  // wrote it again.
  std::filesystem::remove(SettingsFile());
  recorded_.Clear();
  program().Press(MainButton::Exit);
  EXPECT_EQ(ResultsOf(recorded_, "QMX_CloseSystem"), std::vector<std::string>{"0"});
  EXPECT_FALSE(bus().card(0).EngineRunning());
  EXPECT_EQ(end_status_, 0);
  EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
}

// Lines in pulses, as the program hands them over: pulses / 3000. They end
// exactly on their pulses because the library takes machine units to whole
// pulses by rounding (98 / 3000 units would give 97 pulses by truncation).
class PulseLines : public CardTest {
 protected:
  // The library must be open before the feed speed is set. A failed assertion here keeps the test
  // body from running on a closed card. The speed is 30000 / 3000 = 10 units.
  void SetUp() override {
    CardTest::SetUp();
    Apply();
    ASSERT_TRUE(program().SystemStarted());
    loaded_.QMX_SetFeedSpeed(30000 / movanta::kPulsesPerUnit, movanta::kGroup);
  }
  // Queues the line and runs it; the card's counters must read the target.
  void Line(bool absolute, std::array<double, 4> pulses, std::array<std::int32_t, 4> target) {
    // The mode is set for every line, so no line depends on the mode its predecessor left behind.
    if (absolute) {
      loaded_.QMX_SetAbsolute(movanta::kGroup);
    } else {
      loaded_.QMX_SetIncrease(movanta::kGroup);
    }
    const double k = movanta::kPulsesPerUnit;
    // A failed ASSERT returns from this helper only; the calling test goes on with its next line.
    ASSERT_GE(loaded_.QMX_Line(pulses[0] / k, pulses[1] / k, pulses[2] / k, pulses[3] / k, 0, 0, movanta::kGroup, 63), 0);
    ASSERT_TRUE(RunUntilStopped());
    // The end is checked twice: the card's counter as an exact integer, and the library's own
    // position, which comes back in units and is rounded after the conversion to pulses.
    for (int axis = 0; axis < 4; ++axis) {
      EXPECT_EQ(bus().card(0).OutputCounter(axis), target[axis])
          << (absolute ? "to " : "by ") << pulses[axis] << " pulses, axis " << axis;
      EXPECT_EQ(std::lround(PulsePositions()[axis]), target[axis]) << "axis " << axis;
    }
  }
};

TEST_F(PulseLines, FixedTablesEndOnTheirPulses) {
  Line(true, {98, 0, 0, 0}, {98, 0, 0, 0});
  // Incremental lines give offsets, but the target column stays cumulative: 98 + 27 = 125 on axis
  // 0, then 125 + 1000 = 1125 and 1125 + 13000 = 14125.
  Line(false, {27, 27, -27, 1}, {125, 27, -27, 1});
  Line(false, {1000, 1000, 1000, 1000}, {1125, 1027, 973, 1001});
  Line(false, {13000, -13000, 13000, 7}, {14125, -11973, 13973, 1008});
  Line(true, {1, 2, 3, 98}, {1, 2, 3, 98});
}

TEST_F(PulseLines, RandomTargetsAndOffsetChainsEndOnTheirPulses) {
  // The fixed seed repeats the same sequence on each run with a given standard library, so a
  // failure can be reproduced.
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> target(-40000, 40000);
  std::uniform_int_distribution<int> offset(-5000, 5000);
  for (int n = 0; n < 8; ++n) {
    const std::array<std::int32_t, 4> t = {target(random), target(random), target(random), target(random)};
    Line(true, {double(t[0]), double(t[1]), double(t[2]), double(t[3])}, t);
  }
  std::array<std::int32_t, 4> at{};
  // The offset chain starts wherever the last absolute line ended, so the expected position is
  // taken from the counters and from then on summed in whole pulses. A pulse lost in one step
  // would stay visible in the later ones.
  for (int axis = 0; axis < 4; ++axis) at[axis] = bus().card(0).OutputCounter(axis);
  for (int n = 0; n < 8; ++n) {
    std::array<double, 4> step{};
    for (int axis = 0; axis < 4; ++axis) {
      step[axis] = offset(random);
      at[axis] += static_cast<std::int32_t>(step[axis]);
    }
    Line(false, step, at);
  }
}

}  // namespace
}  // namespace movanta_test
