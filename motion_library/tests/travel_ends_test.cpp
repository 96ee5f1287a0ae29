// The ends of the travel on the lockstep simulated card with a stage whose
// over-travel switches lie at +-90000 pulses, inside travel limits of +-100
// units (1000 pulses per unit): a pressed switch stops the pulses toward it
// that are already on the card, whatever the phase of the move, and holds its
// error; a jog never moves against its direction. Watched on every card cycle
// from the cycle routine.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "QMXLPCI_50.h"
#include "library_state.h"
#include "qmx_testing/sim_fixture.h"
#include "stage_sampler.h"
#include "travel_watch.h"

namespace qmx {
namespace {

using travel_watch::Describe;
using travel_watch::kPastTheSwitch;
using travel_watch::kSwitch;
using travel_watch::PastTheSwitch;
using travel_watch::PollEvery;
using travel_watch::Positions;
using travel_watch::StageSampler;
using travel_watch::TravelWatch;

constexpr double kTravel = 100.0;  // units
constexpr double kPulsesPerUnit = 1000.0;

class TravelEnds : public ::testing::Test {
 public:
  void SetUp() override { ResetLibraryStateForTests(); }
  void TearDown() override {
    QMX_SetCycleInterruptRoutine(nullptr);
    StageSampler::Detach();
    lib_.reset();
    watch_.reset();
    ResetLibraryStateForTests();
  }

  // X..U on the stage, normally open switches at +-90000, the switch check on,
  // 200 ms ramps, lines at `speed` units per second.
  void Open(int periodMs, double speed) {
    lib_ = std::make_unique<qmx_testing::SimulatedCardLibrary>(
        qmx_testing::CardClock::kLockstep, [](marvek_sim::BusConfig& config) {
          for (marvek_sim::AxisConfig& axis : config.cards[0].axes) {
            axis.limit_plus = kSwitch;
            axis.limit_minus = -kSwitch;
          }
        });
    MACH_PARAM record = qmx_testing::TestAxisRecord();
    record.dfHighLimit = kTravel;
    record.dfLowimit = -kTravel;
    record.wOverTravelUpSensorMode = 0;  // normally open: pressed while the input reads 0
    record.wOverTravelDownSensorMode = 0;
    ASSERT_EQ(lib_->Open(record, {0, 1, 2, 3}, periodMs), QMX_OK);
    ASSERT_EQ(QMX_EnableLimitSwitchCheck(1), QMX_OK);
    ASSERT_GT(QMX_SetFeedSpeed(speed, 0), 0.0);
    ASSERT_GT(QMX_SetPtPSpeed(100.0, 0), 0.0);
    ASSERT_GE(QMX_SetAccTime(200.0, 0), 0);
    ASSERT_GE(QMX_SetDecTime(200.0, 0), 0);
    watch_ = std::make_unique<TravelWatch>(travel_watch::Switches{-kSwitch, kSwitch}, PollEvery(periodMs));
    StageSampler::Attach(lib_->Card(), *watch_);
    QMX_SetCycleInterruptRoutine(StageSampler::Sample);
  }

 public:  // what the shared soak asks of a build
  void SwitchCheck(bool on) { ASSERT_EQ(on ? QMX_EnableLimitSwitchCheck(1) : QMX_DisableLimitSwitchCheck(), 0); }
  std::int32_t Line(double x, double y) { return QMX_Line(x, y, 0.0, 0.0, 0.0, 0.0, 0, 0x3); }
  std::int32_t PtP(double x, double y) { return QMX_PtP(x, y, 0.0, 0.0, 0.0, 0.0, 0, 0x3); }
  std::int32_t JogSpace(int axis, double distance, double ratio) {
    return QMX_JogSpace(distance, ratio, static_cast<std::int8_t>(axis), 0);
  }
  std::int32_t JogConti(int axis, int direction, double ratio) {
    return QMX_JogConti(direction, ratio, static_cast<std::int8_t>(axis), 0);
  }
  std::int32_t JogPulse(int axis, std::int32_t pulses) {
    return QMX_JogPulse(pulses, static_cast<std::int8_t>(axis), 0);
  }
  // A few cycles in any case: a refused command may wait for the cycle.
  bool RunUntilStopped() { return lib_->Advance(3) && lib_->RunUntilStopped(0, 40000); }
  std::int32_t ErrorCode() { return QMX_GetErrorCode(0); }
  bool ClearError() { return QMX_ClearError(0) == QMX_OK && QMX_GetErrorCode(0) == 0; }
  Positions Stage() {
    Positions at{};
    for (int a = 0; a < travel_watch::kWatchedAxes; ++a) at[a] = lib_->Card().AxisPosition(a);
    return at;
  }

 protected:
  std::unique_ptr<qmx_testing::SimulatedCardLibrary> lib_;
  std::unique_ptr<TravelWatch> watch_;
};

// Moves that end a little or well past a switch: cut short at the switch,
// however much of the move already waits on the card, with the switch's
// error held; the next move into it is stopped before a pulse goes out, a
// move away from it runs.
TEST_F(TravelEnds, AMoveEndingPastASwitchStopsThereWithItsErrorHeld) {
  for (const PastTheSwitch& c : kPastTheSwitch) {
    SCOPED_TRACE(Describe(c));
    Open(c.periodMs, c.speed);
    const double end = c.direction * static_cast<double>(kSwitch + c.past) / kPulsesPerUnit;
    ASSERT_GE(QMX_LineX(end, 0), 0);
    ASSERT_TRUE(lib_->RunUntilStopped(0, 40000));
    EXPECT_EQ(watch_->Fault(), "");
    EXPECT_EQ(QMX_GetErrorCode(0), QMX_ERROR_LIMIT_SWITCH_X);
    const std::int64_t stoppedAt = lib_->Card().AxisPosition(0);
    EXPECT_GE(stoppedAt * c.direction, kSwitch);
    EXPECT_LT(stoppedAt * c.direction, kSwitch + c.past);
    EXPECT_LT(QMX_LineX(end, 0), 0) << "refused while the error is held";

    ASSERT_EQ(QMX_ClearError(0), QMX_OK);
    std::int32_t again = QMX_RESYNC_PENDING;
    ASSERT_TRUE(lib_->RunUntil([&] { return (again = QMX_LineX(end, 0)) != QMX_RESYNC_PENDING; }, 200));
    ASSERT_GE(again, 0);
    ASSERT_TRUE(lib_->RunUntilStopped(0, 40000));
    EXPECT_EQ(QMX_GetErrorCode(0), QMX_ERROR_LIMIT_SWITCH_X);
    EXPECT_EQ(lib_->Card().AxisPosition(0), stoppedAt) << "nothing more into the pressed switch";

    ASSERT_EQ(QMX_ClearError(0), QMX_OK);
    std::int32_t away = QMX_RESYNC_PENDING;
    ASSERT_TRUE(lib_->RunUntil([&] { return (away = QMX_LineX(c.direction * 80.0, 0)) != QMX_RESYNC_PENDING; }, 200));
    ASSERT_GE(away, 0);
    ASSERT_TRUE(lib_->RunUntilStopped(0, 40000));
    EXPECT_EQ(QMX_GetErrorCode(0), 0);
    EXPECT_EQ(lib_->Card().AxisPosition(0), c.direction * 80000);
    EXPECT_EQ(watch_->Fault(), "");
    TearDown();
    SetUp();
  }
}

// A continuous jog whose limit lies behind the axis, or at it, is refused
// with the code of a pulse jog past its soft limit, and nothing moves; in
// front of it, the jog goes there. Reached with the switch check off.
TEST_F(TravelEnds, AContinuousJogNeverRunsAgainstItsDirection) {
  struct Case {
    double standAt;  // units
    int direction;
    std::int32_t result;  // QMX_TIMEOUT, or 0 for a command index
    std::int64_t endsAt;
  };
  const Case cases[] = {
      {110.0, 1, QMX_TIMEOUT, 110000},  {-110.0, -1, QMX_TIMEOUT, -110000}, {100.0, 1, QMX_TIMEOUT, 100000},
      {-100.0, -1, QMX_TIMEOUT, -100000}, {95.0, 1, 0, 100000},              {-95.0, -1, 0, -100000},
      {110.0, -1, 0, -100000},
  };
  Open(5, 40.0);
  ASSERT_EQ(QMX_DisableLimitSwitchCheck(), QMX_OK);
  watch_->SetSwitchCheck(false);
  for (const Case& c : cases) {
    SCOPED_TRACE("standing at " + std::to_string(c.standAt) + ", jog " + std::to_string(c.direction));
    ASSERT_GE(QMX_LineX(c.standAt, 0), 0);
    ASSERT_TRUE(lib_->RunUntilStopped(0, 40000));
    ASSERT_EQ(lib_->Card().AxisPosition(0), static_cast<std::int64_t>(c.standAt * kPulsesPerUnit));
    watch_->SetJog({0, c.direction, c.result < 0});
    const std::int32_t result = QMX_JogConti(c.direction, 100.0, 0, 0);
    if (c.result < 0) {
      EXPECT_EQ(result, c.result);
    } else {
      EXPECT_GE(result, 0);
    }
    ASSERT_TRUE(lib_->RunUntilStopped(0, 40000));
    ASSERT_TRUE(lib_->Advance(20));
    watch_->SetJog({});
    EXPECT_EQ(lib_->Card().AxisPosition(0), c.endsAt);
    EXPECT_EQ(QMX_GetErrorCode(0), 0);
    EXPECT_EQ(watch_->Fault(), "");
  }
}

// The seeded soak at the ends of the travel, at a 1 ms and a 5 ms cycle.
TEST_F(TravelEnds, RandomMovesAndJogsAtTheSwitchesHoldEveryCycle) {
  for (const int periodMs : {5, 1}) {
    const std::uint32_t seed = 3141u + static_cast<std::uint32_t>(periodMs);
    Open(periodMs, 40.0);
    const std::string failure = travel_watch::RunSoak(*this, *watch_, seed, periodMs == 5 ? 100 : 40,
                                                      static_cast<double>(kSwitch) / kPulsesPerUnit, kTravel);
    EXPECT_EQ(failure, "") << "at a " << periodMs << " ms cycle, " << watch_->Cycles() << " cycles watched";
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace qmx
