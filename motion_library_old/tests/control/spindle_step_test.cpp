// The spindle and dwell steps on one planner group, step by step.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "planner/control_steps.h"

namespace pelmor::planner {
namespace {

constexpr int kAxis = 3;
constexpr double kPeriod = 5.0;     // ms
constexpr double kScale = 1000.0;   // pulses per unit

class SpindleStep : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ = std::make_unique<PLANNER_GROUP>();
    PLANNER_GROUP& g = *g_;
    g.Geo.nAxes = kAxes;
    g.Geo.nSpindleAxis = kAxis;
    g.Geo.dfPeriod = kPeriod;
    g.Geo.dfScale[kAxis] = kScale;
    g.nSpindleAccSteps = g.nSpindleDecSteps = 30;
    ResetSpindle(g);
  }
  void Speed(double s) {
    QUEUED_COMMAND c{};
    c.wCode = QMX_CMD_SPINDLE_SPEED;
    c.dfSpeed = s;
    SpindleSpeedStep(*g_, c);
  }
  // Runs n spindle steps; the sum of the counts they put into the record.
  std::int64_t Steps(int n) {
    std::int64_t sum = 0;
    for (int k = 0; k < n; ++k) {
      g_->Out = PulseRecord{};
      SpindleCycle(*g_);
      sum += g_->Out.pulses[kAxis];
    }
    return sum;
  }
  std::unique_ptr<PLANNER_GROUP> g_;
};

TEST_F(SpindleStep, RampsUpRunsAtSpeedAndRampsDownToRest) {
  Speed(10.0);
  SpindleRunStep(*g_, 1);
  // Up over 30 cycles of 5 ms: S / 2 x k x 0.15 s = 750 pulses, the others waiting.
  EXPECT_EQ(Steps(29), static_cast<std::int64_t>(std::trunc(10.0 * 0.5 / 0.15 * 0.145 * 0.145 * kScale)));
  EXPECT_EQ(g_->nSpindleWait, 1) << "the group's other commands wait while it ramps up";
  g_->Out = PulseRecord{};
  SpindleCycle(*g_);
  EXPECT_EQ(g_->nSpindleWait, 0);
  EXPECT_EQ(g_->nCmdPulses[kAxis], 750);
  EXPECT_EQ(Steps(100), 100 * 50) << "k x T x S / 1000 = 50 per step at speed";
  EXPECT_EQ(g_->Out.flag, 1) << "a turning spindle's records carry the flag";
  SpindleStopStep(*g_);
  EXPECT_EQ(Steps(30), 750) << "down from 10 over 30 cycles";
  EXPECT_EQ(g_->Spindle.bIdle, 1);
  EXPECT_EQ(g_->Out.flag, 0);
  EXPECT_EQ(Steps(10), 0) << "standing";
  EXPECT_EQ(g_->nCmdPulses[kAxis], 750 + 5000 + 750);
}

TEST_F(SpindleStep, AtSpeedTheFractionOfAPulseIsCarried) {
  struct Case {
    double speed;
    int steps;
    std::int64_t total;
  };
  // n steps send trunc(n x k x T x S / 1000); below one pulse per step it still turns.
  for (const Case c : {Case{0.08, 5, 2}, Case{0.08, 10, 4}, Case{0.3333, 3, 4}, Case{12.34, 7, 431}}) {
    SCOPED_TRACE(c.speed);
    SetUp();
    g_->nSpindleAccSteps = 2;
    Speed(c.speed);
    SpindleRunStep(*g_, 1);
    Steps(2);  // the ramp of two cycles
    const std::int64_t before = g_->nCmdPulses[kAxis];
    EXPECT_EQ(Steps(c.steps), c.total);
    EXPECT_EQ(g_->nCmdPulses[kAxis] - before, c.total);
  }
}

TEST_F(SpindleStep, DirectionSameSpeedAndAStopDuringTheRampUp) {
  g_->nSpindleAccSteps = 2;
  Speed(10.0);
  SpindleRunStep(*g_, -1);  // command 0x8F02
  Steps(2);
  EXPECT_EQ(Steps(4), -200) << "negative counts";
  Speed(10.0);
  EXPECT_EQ(Steps(1), -50) << "the speed already commanded starts no ramp";
  g_->nSpindleAccSteps = 30;
  Speed(20.0);
  Steps(3);
  EXPECT_EQ(g_->nSpindleWait, 1);
  SpindleStopStep(*g_);
  EXPECT_DOUBLE_EQ(g_->Spindle.dfRate, -10.0 / 0.15) << "down from the speed the ramp began at";
  Steps(30);
  EXPECT_EQ(g_->Spindle.bIdle, 1);
}

TEST(DwellStep, NCyclesAnswerWaitingNMinusOneTimes) {
  auto g = std::make_unique<PLANNER_GROUP>();
  QUEUED_COMMAND dwell{};
  dwell.wCode = QMX_CMD_DWELL;
  dwell.dfSpeed = 4.0;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(DwellStep(*g, dwell), DwellAnswer::Waiting);
  EXPECT_EQ(DwellStep(*g, dwell), DwellAnswer::Over);
  EXPECT_EQ(g->nFetchNext, 1);
  EXPECT_EQ(g->dfDwellCount, 0.0);
}

}  // namespace
}  // namespace pelmor::planner
