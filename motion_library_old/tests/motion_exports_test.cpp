// Motion control exports over the frame: status and error-code precedence,
// clearing an error, blending and dwell records, pulse stock.
#include <cstdint>

#include "library_state.h"
#include "lockstep_fixture.h"

namespace pelmor::test {
namespace {

class MotionExports : public LockstepTest {
 protected:
  void SetUp() override {
    LockstepTest::SetUp();
    Install();
    ASSERT_EQ(Open(), QMX_OK);
  }
};

TEST_F(MotionExports, ErrorCodesTakeTheFirstMatch) {
  struct Case {
    const char* what;
    std::int32_t stamp;
    std::uint8_t planner;
    std::int32_t stateError;
    std::int32_t code;
  };
  const Case cases[] = {
      {"nothing", 0, 0, 0, 0},
      {"collinear arc stamp before everything", 0xF104, 0x81, 4, 0xF104},
      {"not ready stamp", 0xF101, 0, 0, 0xF101},
      {"soft limit X", 0, 0x80, 0, 0xF301},
      {"soft limit W before the pulse limit", 0, 0x85, 5, 0xF306},
      {"in-position time-out", 0, 0xA0, 0, 0xF501},
      {"arc geometry", 0, 0x90, 4, 0xF401},
      {"any other planner error", 0, 0x86, 0, 0xF401},
      {"pulse speed", 0, 0, 4, 0xF203},
      {"pulse acceleration", 0, 0, 5, 0xF204},
      {"event errors are not reported", 0, 0, 1, 0},
      {"two events", 0, 0, 2, 0},
  };
  Library& l = L();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    l.group[0].errorStamp.Store(c.stamp);
    l.planner[0].bErrorCodeOut.Store(c.planner);
    l.stateErrorOut.Store(c.stateError);
    EXPECT_EQ(QMX_GetErrorCode(0), c.code);
  }
  l.group[0].errorStamp.Store(0);
  l.planner[0].bErrorCodeOut.Store(0);
  l.stateErrorOut.Store(0);
  EXPECT_EQ(QMX_GetErrorCode(72), QMX_NO_GROUP);
}

TEST_F(MotionExports, MotionStatusFollowsItsOrder) {
  struct Case {
    const char* what;
    std::uint8_t motionDone;
    std::int32_t output;
    RunState run;
    FifoState fifo;
    std::int32_t shown;  // the kind of command the group shows
    std::int32_t status;
  };
  constexpr std::int32_t kLine = 1, kDwell = QMX_CMD_DWELL;
  const Case cases[] = {
      {"stopped", kRaised, 0, RunState::Stopped, FifoState::Drained, kLine, 1},
      {"in a motion segment", 0, 0, RunState::Stopped, FifoState::Drained, kLine, 0},
      {"a dwell's record flowed while running: dwelling", kRaised, kRaised, RunState::Running, FifoState::Drained,
       kDwell, 3},
      {"a record flowed between two moves: moving", kRaised, kRaised, RunState::Running, FifoState::Drained, kLine, 0},
      {"a record flowed while held", kRaised, kRaised, RunState::Held, FifoState::Drained, kDwell, 0},
      {"held and drained", kRaised, 0, RunState::Held, FifoState::Drained, kDwell, 2},
      {"held, FIFO still holding", kRaised, 0, RunState::Held, FifoState::Holding, kLine, 0},
      {"stopped, FIFO still holding", kRaised, 0, RunState::Stopped, FifoState::EmptyOnce, kLine, 0},
      {"holding", kRaised, 0, RunState::Holding, FifoState::Drained, kLine, 0},
  };
  Library& l = L();
  const CUR_COMMAND before = l.planner[0].curCommand.Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUR_COMMAND shown{};
    shown.nType = c.shown;
    l.planner[0].curCommand.Store(shown);
    l.planner[0].bMotionDone.Store(c.motionDone);
    l.cycle[0].outputFlag.Store(c.output);
    l.planner[0].bRunStateOut.Store(static_cast<std::uint8_t>(c.run));
    l.cycle[0].fifoState.Store(static_cast<std::uint8_t>(c.fifo));
    EXPECT_EQ(QMX_GetMotionStatus(0), c.status);
    EXPECT_EQ(QMX_CheckDelay(0), c.status == 3 ? 1 : 0);
  }
  l.planner[0].bMotionDone.Store(kRaised);
  l.cycle[0].outputFlag.Store(0);
  l.planner[0].bRunStateOut.Store(static_cast<std::uint8_t>(RunState::Stopped));
  l.cycle[0].fifoState.Store(static_cast<std::uint8_t>(FifoState::Drained));
  l.planner[0].curCommand.Store(before);
}

TEST_F(MotionExports, ClearErrorLeavesTheGroupWithoutError) {
  EXPECT_EQ(QMX_ClearError(0), QMX_OK) << "nothing to clear";
  L().group[0].errorStamp.Store(0xF104);
  EXPECT_EQ(QMX_GetErrorCode(0), 0xF104);
  EXPECT_EQ(QMX_ClearError(0), QMX_OK);
  EXPECT_EQ(QMX_GetErrorCode(0), 0);
  EXPECT_EQ(QMX_GetMotionStatus(0), 1);
}

TEST_F(MotionExports, BlendAndDwellRecordsAreQueuedInOrder) {
  EXPECT_EQ(QMX_CheckBlend(0), 1);
  const int on = QMX_EnableBlend(0);
  EXPECT_GT(on, 0);
  EXPECT_EQ(QMX_CheckBlend(0), 0);
  EXPECT_EQ(QMX_DisableBlend(0), on + 1);
  EXPECT_EQ(QMX_CheckBlend(0), 1);
  EXPECT_EQ(QMX_DelayMotion(0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_DelayMotion(100, 0), on + 2);
  L().planner[0].bErrorFlag.Store(kRaised);
  EXPECT_EQ(QMX_EnableBlend(0), QMX_FAILED);
  L().planner[0].bErrorFlag.Store(0);
  EXPECT_EQ(QMX_EnableBlend(72), QMX_NO_GROUP);
}

TEST_F(MotionExports, PulseStockSettingsAndReads) {
  EXPECT_EQ(QMX_SetMaxPulseStockNo(64), 1);
  EXPECT_EQ(L().maxPulseStock.Load(), 64);
  EXPECT_EQ(QMX_SetMaxPulseStockNo(65), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetMaxPulseStockNo(0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetMaxPulseStockNo(63), 1);
  std::uint16_t stock = 9;
  EXPECT_EQ(QMX_GetCurPulseStockCount(&stock, 0, 0), QMX_OK);
  EXPECT_EQ(stock, 0);
  EXPECT_EQ(QMX_GetCurPulseStockCount(&stock, 6, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_GetCurPulseStockCount(&stock, 0, 1), QMX_BAD_ARGUMENT) << "card not open";
  std::uint32_t count = 9;
  EXPECT_EQ(QMX_GetCommandCount(&count, 0), QMX_OK);
  EXPECT_EQ(count, 0u);
}

TEST_F(MotionExports, SimulationSwitchesWaitForTheClose) {
  QMX_EnableSimulation();
  EXPECT_EQ(L().simulationOn.Load(), 0) << "no simulated cycles beside the card's";
  QMX_CloseSystem();
  QMX_EnableSimulation();
  EXPECT_EQ(L().simulationOn.Load(), 1);
  QMX_DisableSimulation();
  EXPECT_EQ(L().simulationOn.Load(), 0);
}

TEST_F(MotionExports, JogPulseSendsAtMostOneCyclesWorth) {
  EXPECT_EQ(QMX_JogPulse(5000, 0, 0), QMX_OK);
  for (int n = 0; n < 20 && Card().FifoStock(0) > 0; ++n) ASSERT_TRUE(Advance(1));
  EXPECT_EQ(Card().OutputCounter(0), 2048);
  EXPECT_EQ(QMX_GetMotionStatus(0), 1);
  EXPECT_EQ(QMX_JogPulse(-5000, 0, 0), QMX_OK);
  for (int n = 0; n < 20 && Card().FifoStock(0) > 0; ++n) ASSERT_TRUE(Advance(1));
  EXPECT_EQ(Card().OutputCounter(0), 0);
  EXPECT_EQ(QMX_JogPulse(1, 6, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_JogPulse(1, 0, 72), QMX_NO_GROUP);
  L().planner[0].bErrorFlag.Store(kRaised);
  EXPECT_EQ(QMX_JogPulse(1, 0, 0), QMX_FAILED);
  L().planner[0].bErrorFlag.Store(0);
}

// A pulse jog the cycle does not take in time is withdrawn: it is never sent
// later, and the next jog goes out alone.
TEST_F(MotionExports, AJogPulseNotTakenInTimeIsWithdrawn) {
  Card().SetNeverInterrupts(true);
  EXPECT_EQ(QMX_JogPulse(300, 0, 0), QMX_TIMEOUT);
  Card().SetNeverInterrupts(false);
  ASSERT_TRUE(Advance(20));
  EXPECT_EQ(Card().OutputCounter(0), 0) << "withdrawn, never sent";
  EXPECT_EQ(QMX_JogPulse(200, 0, 0), QMX_OK);
  for (int n = 0; n < 20 && Card().FifoStock(0) > 0; ++n) ASSERT_TRUE(Advance(1));
  EXPECT_EQ(Card().OutputCounter(0), 200);
}

// Each jog returns with its record on the card and the stop after it still
// to be taken: a jog straight after must not start into that stop and be
// left waiting in the pulse queue.
TEST_F(MotionExports, BackToBackJogPulsesAllArrive) {
  struct Case {
    const char* what;
    std::int32_t jogs[3];
    std::int32_t sum;
  };
  const Case cases[] = {
      {"two the same way", {1000, 1000, 0}, 2000},
      {"there and back", {700, -300, 0}, 400},
      {"three, clamped to one cycle's worth", {5000, 5000, -5000}, 2048},
  };
  std::int32_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::int32_t pulses : c.jogs) {
      if (pulses != 0) {
        ASSERT_EQ(QMX_JogPulse(pulses, 0, 0), QMX_OK);
      }
    }
    expected += c.sum;
    for (int n = 0; n < 20 && (Card().FifoStock(0) > 0 || QMX_GetMotionStatus(0) != 1); ++n) ASSERT_TRUE(Advance(1));
    ASSERT_TRUE(Advance(3));
    EXPECT_EQ(Card().OutputCounter(0), expected) << "every jog arrived";
    EXPECT_TRUE(QueueIsEmpty(L().pulseQueue[0])) << "none left waiting for a later start";
    EXPECT_EQ(L().stateErrorOut.Load(), 0) << "no start collided with a stop";
    EXPECT_EQ(L().systemStateOut.Load(), static_cast<std::uint8_t>(SystemState::Idle));
  }
}

TEST_F(MotionExports, JogPulseFollowsAReversedAxis) {
  QMX_CloseSystem();
  L().axisParams[AxisRecord(0, 1)].wDirection = 1;
  L().axisParamSet[AxisRecord(0, 1)] = kUserSetMark;  // kept by the open
  ASSERT_EQ(Open(), QMX_OK);
  EXPECT_EQ(QMX_JogPulse(5000, 1, 0), QMX_OK);
  for (int n = 0; n < 20 && Card().FifoStock(1) > 0; ++n) ASSERT_TRUE(Advance(1));
  EXPECT_EQ(Card().OutputCounter(1), -2048);
}

}  // namespace
}  // namespace pelmor::test
