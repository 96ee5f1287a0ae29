// The I/O window's model on the recording library: output lamps, logic
// toggles of the input lamps, refusals.
#include <map>

#include "movanta/io_status_form.h"
#include "program_fixture.h"

namespace movanta_test {
namespace {

using movanta::HomeLamp;
using movanta::IoSignal;
using movanta::LampFace;

// Clicks the lamps of the I/O window and compares the lamp shown, the logic in settings and
// records, and the library calls made. Output clicks go straight to the library and turn the lamp
// unless the call is refused. Input clicks first ask for the motion status, then change the logic,
// send the axis record and update the library, while the input lamp itself stays as it is. SetUp
// clears the recording after its own Apply, so that a test sees only the calls that follow.
class IoWindow : public ProgramTest {
 protected:
  void SetUp() override {
    Start();
    Apply();
    ASSERT_NE(program().IoStatusIfLoaded(), nullptr);
    recording_.Clear();
    // Input clicks are dropped while the axes move, so stopped is the default answer and a test
    // overrides it where needed.
    Answer("QMX_GetMotionStatus", QMX_STOPPED);
  }
  // One function answers with the given result, every other one with 0.
  void Answer(const std::string& name, double result) {
    answers_[name] = result;
    // The map is read at call time, so answers given earlier in a test stay in force, and a later
    // one for the same name replaces the first.
    recording_.answer = [this](const movanta::LibraryCall& call) {
      const auto found = answers_.find(call.name);
      return found == answers_.end() ? 0.0 : found->second;
    };
  }
  movanta::IoStatusForm& io() { return *program().IoStatusIfLoaded(); }
  std::map<std::string, double> answers_;
};

TEST_F(IoWindow, AtFirstTheOutputsLookOffAndTheInputsOn) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(io().Lamp(IoSignal::ServoOn, i).Shown(), LampFace::Off);
    EXPECT_EQ(io().Lamp(IoSignal::HomeSensor, i).Shown(), LampFace::On);
    EXPECT_EQ(io().Lamp(IoSignal::OverTravelPlus, i).Shown(), LampFace::On);
  }
  EXPECT_EQ(io().Lamp(IoSignal::PositionReady, 0).Shown(), LampFace::Off);
  EXPECT_EQ(io().HomeLampShown(), HomeLamp::Idle);
  EXPECT_FALSE(io().HomeLampVisible(HomeLamp::Homing));
  EXPECT_FALSE(io().HomeLampVisible(HomeLamp::Finished));
  io().ShowInput(IoSignal::HomeSensor, 0, false);
  EXPECT_EQ(io().Lamp(IoSignal::HomeSensor, 0).Shown(), LampFace::Off);
}

TEST_F(IoWindow, OutputLampsSwitchTheOutputs) {
  struct Case {
    IoSignal signal;
    int index;
    std::vector<std::string> calls;  // on, then off
  } cases[] = {
      {IoSignal::ServoOn, 2, {"QMX_SetServoOn(2, 0)", "QMX_SetServoOff(2, 0)"}},
      {IoSignal::PositionReady, 0, {"QMX_EnablePosReady(0)", "QMX_DisablePosReady(0)"}},
  };
  for (const Case& c : cases) {
    recording_.Clear();
    io().Click(c.signal, c.index);
    EXPECT_EQ(io().Lamp(c.signal, c.index).Shown(), LampFace::On);
    EXPECT_FALSE(io().Lamp(c.signal, c.index).off_visible);
    io().Click(c.signal, c.index);
    EXPECT_EQ(io().Lamp(c.signal, c.index).Shown(), LampFace::Off);
    EXPECT_FALSE(io().Lamp(c.signal, c.index).on_visible);
    // Two calls and nothing else: unlike an input, an output is switched without asking for the
    // motion status.
    EXPECT_EQ(recording_.Texts(), c.calls);
  }
  EXPECT_EQ(io().Lamp(IoSignal::ServoOn, 1).Shown(), LampFace::Off) << "other axes untouched";
}

// Negative answers count as refusals here. The row gives the function, the lamp's label and the
// code; the servo label carries the axis, as in SVON2, while PRD has no number.
TEST_F(IoWindow, ARefusedOutputLeavesItsLampAndLogsARow) {
  Answer("QMX_SetServoOn", -3);
  io().Click(IoSignal::ServoOn, 2);
  EXPECT_EQ(io().Lamp(IoSignal::ServoOn, 2).Shown(), LampFace::Off);
  EXPECT_EQ(program().StatusRows().back(), " QMX_SetServoOn SVON2 Refused (-3) ");
  Answer("QMX_EnablePosReady", -1);
  io().Click(IoSignal::PositionReady, 0);
  EXPECT_EQ(io().Lamp(IoSignal::PositionReady, 0).Shown(), LampFace::Off);
  EXPECT_EQ(program().StatusRows().back(), " QMX_EnablePosReady PRD Refused (-1) ");
}

TEST_F(IoWindow, OverTravelLogicGoesFromNotConfiguredToOpenThenAlternates) {
  // Settings and record both start at 2, so the click begins from a matching pair.
  program().ArrangeSettings([&](movanta::Settings& s) { s.OverTravelUp[1] = 2; });
  program().ArrangeRecord(1, [](MACH_PARAM& r) { r.wOverTravelUpSensorMode = 2; });
  EXPECT_EQ(io().HoverText(IoSignal::OverTravelPlus, 1), "Disable");
  // The first click leads from 2 to 0, and from then on the logic alternates, 0 to 1 to 0, without
  // coming back to 2.
  for (int expected : {0, 1, 0}) {
    recording_.Clear();
    io().Click(IoSignal::OverTravelPlus, 1);
    EXPECT_EQ(program().settings().OverTravelUp[1], expected);
    EXPECT_EQ(recording_.Texts(), (std::vector<std::string>{"QMX_GetMotionStatus(0)", "QMX_SetMachParam(record, 1, 0)",
                                                             "QMX_UpdateMachParam()"}));
    ASSERT_EQ(recording_.records.size(), 1u);
    EXPECT_EQ(recording_.records[0].wOverTravelUpSensorMode, expected);
    EXPECT_NE(io().HoverText(IoSignal::OverTravelPlus, 1), "Disable");
  }
}

// The logic goes from 0 to 1 with one lamp and back to 0 with the other, in the settings and in
// the record alike. Each signal has its own field, so the starting 0 holds on each pass.
TEST_F(IoWindow, OnAndOffLampsOfAnInputActAlike) {
  for (IoSignal signal : {IoSignal::HomeSensor, IoSignal::OverTravelPlus, IoSignal::OverTravelMinus}) {
    SCOPED_TRACE(static_cast<int>(signal));
    const auto logic = [&] {
      const auto& s = program().settings();
      return signal == IoSignal::HomeSensor       ? s.SensorMode[3]
             : signal == IoSignal::OverTravelPlus ? s.OverTravelUp[3]
                                                  : s.OverTravelDown[3];
    };
    const auto field = [&] {
      const MACH_PARAM& r = program().records()[3];
      return signal == IoSignal::HomeSensor       ? r.HomeConfig.wSensorMode
             : signal == IoSignal::OverTravelPlus ? r.wOverTravelUpSensorMode
                                                  : r.wOverTravelDownSensorMode;
    };
    ASSERT_EQ(logic(), 0);
    io().ClickLamp(signal, 3, LampFace::Off);
    EXPECT_EQ(logic(), 1);
    EXPECT_EQ(field(), 1);
    io().ClickLamp(signal, 3, LampFace::On);
    EXPECT_EQ(logic(), 0);
    EXPECT_EQ(field(), 0);
    EXPECT_EQ(io().Lamp(signal, 3).Shown(), LampFace::On) << "the lamp waits for the status timer";
  }
}

TEST_F(IoWindow, AClickWhileTheAxesMoveChangesNothing) {
  for (double status : {QMX_MOVING, QMX_HELD, QMX_DWELLING}) {
    Answer("QMX_GetMotionStatus", status);
    recording_.Clear();
    io().Click(IoSignal::HomeSensor, 0);
    EXPECT_EQ(program().settings().SensorMode[0], 0);
    // The status question is the sole call, so the click ends before a record is sent.
    EXPECT_EQ(recording_.Names(), std::vector<std::string>{"QMX_GetMotionStatus"});
  }
}

// The logic goes from 0 to 1, the record is offered, the answer -2 comes, and setting and record
// both return to 0. Without that step back the program would hold a logic the library never took.
TEST_F(IoWindow, ARefusedRecordRestoresTheLogicAndSkipsTheUpdate) {
  Answer("QMX_SetMachParam", -2);
  io().Click(IoSignal::OverTravelMinus, 2);
  EXPECT_EQ(program().settings().OverTravelDown[2], 0);
  EXPECT_EQ(program().records()[2].wOverTravelDownSensorMode, 0);
  EXPECT_EQ(recording_.Names(), (std::vector<std::string>{"QMX_GetMotionStatus", "QMX_SetMachParam"}));
  ASSERT_EQ(recording_.records.size(), 1u);
  EXPECT_EQ(recording_.records[0].wOverTravelDownSensorMode, 1) << "the library was offered the new logic";
  EXPECT_EQ(program().StatusRows().back(), " QMX_SetMachParam Axis2 Refused (-2) ");
}

}  // namespace
}  // namespace movanta_test
