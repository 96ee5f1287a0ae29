// The ends of the travel on the lockstep simulated card with a stage whose
// over-travel switches lie at +-90000 pulses, inside travel limits of +-100 mm
// (1000 pulses per mm), the soft over-travel check off: a pressed switch stops the pulses toward it that are
// already on the card, whatever the phase of the move; a jog never moves
// against its direction. Watched on every card cycle from the cycle routine.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Pelmor.h"
#include "lockstep_fixture.h"
#include "motion_common/default_axis.h"
#include "platform/kernel_driver.h"
#include "stage_sampler.h"
#include "travel_watch.h"

namespace pelmor::test {
namespace {

using travel_watch::Describe;
using travel_watch::kPastTheSwitch;
using travel_watch::kSwitch;
using travel_watch::PastTheSwitch;
using travel_watch::PollEvery;
using travel_watch::Positions;
using travel_watch::StageSampler;
using travel_watch::TravelWatch;

constexpr double kTravel = 100.0;        // mm
constexpr double kPulsesPerMm = 1000.0;
constexpr int kCardAxes = 4;

class TravelEnds : public LockstepTest {
 public:
  void TearDown() override {
    QMX_SetCycleInterruptRoutine(nullptr);
    StageSampler::Detach();
    LockstepTest::TearDown();
    watch_.reset();
  }

  // X..U on the stage, normally open switches at +-90000, the switch check on
  // (into a pressed switch only), 200 ms ramps, lines at `speed` mm/s.
  void Open(int periodMs, double speed) {
    marvek_sim::BusConfig config;
    config.time_mode = marvek_sim::TimeMode::Lockstep;
    config.interrupt_timeout_ms = 5000;
    for (marvek_sim::AxisConfig& axis : config.cards[0].axes) {
      axis.limit_plus = kSwitch;
      axis.limit_minus = -kSwitch;
    }
    bus_ = marvek_sim::Bus::Create(config);
    platform::kdrv::InstallKernelDriver(bus_);
    MACH_PARAM m = MotionDefaultAxisRecord();
    m.wRPM = 3000;  // 50 mm/s
    m.dfHighLimit = kTravel;
    m.dfLowimit = -kTravel;
    m.wOverTravelUpSensorMode = 0;  // normally open: pressed while the input reads 0
    m.wOverTravelDownSensorMode = 0;
    for (std::uint16_t ch = 0; ch < kCardAxes; ++ch) ASSERT_EQ(QMX_SetMachParam(&m, ch, 0), QMX_OK);
    ASSERT_EQ(LockstepTest::Open(periodMs), QMX_OK);
    ASSERT_EQ(QMX_SetSysMaxSpeed(100.0), QMX_OK);
    ASSERT_EQ(QMX_EnableLimitSwitchCheck(0), QMX_OK);
    // As in the other build: the soft over-travel check off, so that the axes
    // can stand beyond the travel limits.
    ASSERT_EQ(QMX_SetOverTravelCheck(0, 0, 0, 0, 0, 0, 0), QMX_OK);
    ASSERT_GT(QMX_SetFeedSpeed(speed, 0), 0.0);
    ASSERT_GE(QMX_SetAccTime(200.0, 0), 0);
    ASSERT_GE(QMX_SetDecTime(200.0, 0), 0);
    watch_ = std::make_unique<TravelWatch>(travel_watch::Switches{-kSwitch, kSwitch}, PollEvery(periodMs));
    StageSampler::Attach(Card(), *watch_);
    ASSERT_EQ(QMX_SetCycleInterruptRoutine(StageSampler::Sample), QMX_OK);
  }

 public:  // what the shared soak asks of a build
  void SwitchCheck(bool on) { ASSERT_EQ(on ? QMX_EnableLimitSwitchCheck(0) : QMX_DisableLimitSwitchCheck(), 0); }
  std::int32_t Line(double x, double y) { return QMX_Line(x, y, 0.0, 0.0, 0.0, 0.0, 0); }
  std::int32_t PtP(double x, double y) { return QMX_PtP(x, y, 0.0, 0.0, 0.0, 0.0, 0); }
  std::int32_t JogSpace(int axis, double distance, double ratio) {
    return QMX_JogSpace(distance, ratio, static_cast<char>(axis), 0);
  }
  std::int32_t JogConti(int axis, int direction, double ratio) {
    return QMX_JogConti(direction, ratio, static_cast<char>(axis), 0);
  }
  std::int32_t JogPulse(int axis, std::int32_t pulses) { return QMX_JogPulse(pulses, static_cast<char>(axis), 0); }
  bool RunUntilStopped() {
    for (int n = 0; n < 40000; ++n) {
      if (n > 2 && QMX_GetMotionStatus(0) == 1) return true;
      if (!Advance(1)) return false;
    }
    return false;
  }
  std::int32_t ErrorCode() { return QMX_GetErrorCode(0); }
  bool ClearError() { return QMX_ClearError(0) == QMX_OK && QMX_GetErrorCode(0) == 0; }
  Positions Stage() {
    Positions at{};
    for (int a = 0; a < travel_watch::kWatchedAxes; ++a) at[a] = Card().AxisPosition(a);
    return at;
  }

 protected:
  std::unique_ptr<TravelWatch> watch_;
};

// Moves that end a little or well past a switch stop at it, however much of
// the move already waits on the card.
TEST_F(TravelEnds, AMoveEndingPastASwitchStopsThere) {
  for (const PastTheSwitch& c : kPastTheSwitch) {
    SCOPED_TRACE(Describe(c));
    Open(c.periodMs, c.speed);
    ASSERT_GT(QMX_LineX(c.direction * static_cast<double>(kSwitch + c.past) / kPulsesPerMm, 0), 0);
    ASSERT_TRUE(RunUntilStopped());
    ASSERT_TRUE(Advance(20));
    EXPECT_EQ(watch_->Fault(), "");
    const std::int64_t stoppedAt = Card().AxisPosition(0);
    EXPECT_GE(stoppedAt * c.direction, kSwitch);
    EXPECT_LT(stoppedAt * c.direction, kSwitch + c.past);
    TearDown();
    SetUp();
  }
}

// A continuous jog whose limit (the last pulse inside the soft limit) lies
// behind the axis, or at it, is refused as a jog the library cannot make, and
// nothing moves; in front of it, the jog goes there. Reached with the switch
// check off.
TEST_F(TravelEnds, AContinuousJogNeverRunsAgainstItsDirection) {
  struct Case {
    double standAt;  // mm
    int direction;
    std::int32_t result;  // QMX_BAD_ARGUMENT, or 1 for a command index
    std::int64_t endsAt;
  };
  const Case cases[] = {
      {110.0, 1, QMX_BAD_ARGUMENT, 110000},   {-110.0, -1, QMX_BAD_ARGUMENT, -110000},
      {99.999, 1, QMX_BAD_ARGUMENT, 99999},   {-99.999, -1, QMX_BAD_ARGUMENT, -99999},
      {95.0, 1, 1, 99999},                    {-95.0, -1, 1, -99999},
      {110.0, -1, 1, -99999},
  };
  Open(5, 40.0);
  ASSERT_EQ(QMX_DisableLimitSwitchCheck(), QMX_OK);
  watch_->SetSwitchCheck(false);
  for (const Case& c : cases) {
    SCOPED_TRACE("standing at " + std::to_string(c.standAt) + ", jog " + std::to_string(c.direction));
    ASSERT_GT(QMX_LineX(c.standAt, 0), 0);
    ASSERT_TRUE(RunUntilStopped());
    ASSERT_TRUE(Advance(20));
    ASSERT_EQ(Card().AxisPosition(0), static_cast<std::int64_t>(std::llround(c.standAt * kPulsesPerMm)));
    watch_->SetJog({0, c.direction, c.result < 0});
    const std::int32_t result = QMX_JogConti(c.direction, 100.0, 0, 0);
    if (c.result < 0) {
      EXPECT_EQ(result, c.result);
    } else {
      EXPECT_GT(result, 0);
    }
    ASSERT_TRUE(RunUntilStopped());
    ASSERT_TRUE(Advance(20));
    watch_->SetJog({});
    EXPECT_EQ(Card().AxisPosition(0), c.endsAt);
    EXPECT_EQ(QMX_GetErrorCode(0), 0);
    EXPECT_EQ(watch_->Fault(), "");
  }
}

// Jogs whose ends fall between two pulses, one after the other: each jog's
// pulses go only its way, and it ends on its end truncated toward zero. The
// second jog of each pair starts from an end between two pulses.
TEST_F(TravelEnds, AJogEndingBetweenTwoPulsesNeverStepsBack) {
  struct Case {
    double standAt;        // mm
    double first, second;  // jog lengths, mm
    std::int64_t endsAt;   // pulses
  };
  const Case cases[] = {
      {-83.722, 11.988855, -2.101204, -73834}, {83.722, -11.988855, 2.101204, 73834}, {-10.0, 0.0004, -0.0009, -10000},
      {10.0, -0.0004, 0.0009, 10000},          {0.0, 3.3337, -4.9999, -1666},         {0.0, -3.3337, 4.9999, 1666},
  };
  for (const int periodMs : {1, 5}) {
    for (const Case& c : cases) {
      Open(periodMs, 40.0);
      SCOPED_TRACE("cycle " + std::to_string(periodMs) + " ms, from " + std::to_string(c.standAt) + " by " +
                   std::to_string(c.first) + " then " + std::to_string(c.second));
      ASSERT_GT(QMX_LineX(c.standAt, 0), 0);
      ASSERT_TRUE(RunUntilStopped());
      ASSERT_TRUE(Advance(20));
      for (const double length : {c.first, c.second}) {
        watch_->SetJog({0, length > 0.0 ? 1 : -1, false});
        ASSERT_GT(QMX_JogSpace(length, 100.0, 0, 0), 0);
        ASSERT_TRUE(RunUntilStopped());
        ASSERT_TRUE(Advance(20));
        watch_->SetJog({});
      }
      EXPECT_EQ(Card().AxisPosition(0), c.endsAt);
      EXPECT_EQ(watch_->Fault(), "");
      TearDown();
      SetUp();
    }
  }
}

// A jog by distance right after a jog by pulses starts from where the pulses
// took the axis, not from where the axis stood before them: it goes its own way
// and ends on its end truncated toward zero.
TEST_F(TravelEnds, AJogAfterAJogByPulsesStartsWhereThePulsesEnded) {
  struct Case {
    double standAt;  // mm
    std::int32_t pulses;
    double length;  // mm
    std::int64_t endsAt;
  };
  const Case cases[] = {
      {-79.182, 1612, 1.0, -76570},
      {79.182, -1612, -1.0, 76570},
      // From between two pulses: the jog counts from the whole pulses the
      // jog by pulses left, without the fraction the axis stood on before.
      {-79.1825, -1612, -1.0009, -81794},
      {79.1825, 1612, 1.0009, 81794},
  };
  for (const int periodMs : {1, 5}) {
    for (const Case& c : cases) {
      Open(periodMs, 40.0);
      SCOPED_TRACE("cycle " + std::to_string(periodMs) + " ms, from " + std::to_string(c.standAt) + " by " +
                   std::to_string(c.pulses) + " pulses then " + std::to_string(c.length));
      ASSERT_GT(QMX_LineX(c.standAt, 0), 0);
      ASSERT_TRUE(RunUntilStopped());
      ASSERT_TRUE(Advance(20));
      const int direction = c.length > 0.0 ? 1 : -1;
      watch_->SetJog({0, direction, false});
      ASSERT_EQ(QMX_JogPulse(c.pulses, 0, 0), QMX_OK);
      ASSERT_GT(QMX_JogSpace(c.length, 100.0, 0, 0), 0);
      ASSERT_TRUE(RunUntilStopped());
      ASSERT_TRUE(Advance(20));
      watch_->SetJog({});
      EXPECT_EQ(Card().AxisPosition(0), c.endsAt);
      EXPECT_EQ(watch_->Fault(), "");
      TearDown();
      SetUp();
    }
  }
}

// An origin defined while the axis stands between two pulses: a jog from the
// new origin counts from it alone, without the fraction the axis stood on.
TEST_F(TravelEnds, AJogFromANewOriginCountsFromItAlone) {
  for (const int periodMs : {1, 5}) {
    for (const int direction : {1, -1}) {
      Open(periodMs, 40.0);
      SCOPED_TRACE("cycle " + std::to_string(periodMs) + " ms, jog " + std::to_string(direction));
      ASSERT_GT(QMX_LineX(direction * 10.0005, 0), 0);
      ASSERT_TRUE(RunUntilStopped());
      ASSERT_TRUE(Advance(20));
      ASSERT_EQ(QMX_DefineOrigin(0, 0), QMX_OK);
      ASSERT_TRUE(Advance(20));
      const std::int64_t origin = Card().AxisPosition(0);  // the stage's own count goes on
      watch_->SetJog({0, direction, false});
      ASSERT_GT(QMX_JogSpace(direction * 1.0007, 100.0, 0, 0), 0);
      ASSERT_TRUE(RunUntilStopped());
      ASSERT_TRUE(Advance(20));
      watch_->SetJog({});
      EXPECT_EQ(Card().AxisPosition(0), origin + direction * 1000);
      EXPECT_EQ(watch_->Fault(), "");
      TearDown();
      SetUp();
    }
  }
}

// An axis that stands on a pressed switch while the switch check is off gets
// no pulse toward it once the check is back on, whichever cycle of the switch
// poll the check comes back in.
TEST_F(TravelEnds, ASwitchPressedBeforeTheCheckIsOnHoldsBackEveryPulseTowardIt) {
  constexpr int kPeriodMs = 1;  // a poll every 5 cycles
  for (const int direction : {1, -1}) {
    for (int phase = 0; phase < PollEvery(kPeriodMs); ++phase) {
      SCOPED_TRACE("toward the " + std::string(direction > 0 ? "+" : "-") + " switch, " + std::to_string(phase) +
                   " cycles later");
      Open(kPeriodMs, 40.0);
      SwitchCheck(false);
      watch_->SetSwitchCheck(false);
      ASSERT_GT(QMX_LineX(direction * 93.0, 0), 0);
      ASSERT_TRUE(RunUntilStopped());
      ASSERT_TRUE(Advance(20 + static_cast<unsigned>(phase)));
      SwitchCheck(true);
      watch_->SetSwitchCheck(true);
      ASSERT_EQ(QMX_JogPulse(direction * 500, 0, 0), QMX_OK);
      ASSERT_TRUE(Advance(20));
      EXPECT_EQ(Card().AxisPosition(0), direction * 93000);
      EXPECT_EQ(watch_->Fault(), "");
      TearDown();
      SetUp();
    }
  }
}

// The seeded soak at the ends of the travel, at a 1 ms and a 5 ms cycle.
TEST_F(TravelEnds, RandomMovesAndJogsAtTheSwitchesHoldEveryCycle) {
  for (const int periodMs : {5, 1}) {
    const std::uint32_t seed = 2718u + static_cast<std::uint32_t>(periodMs);
    Open(periodMs, 40.0);
    const std::string failure = travel_watch::RunSoak(*this, *watch_, seed, periodMs == 5 ? 100 : 40,
                                                      static_cast<double>(kSwitch) / kPulsesPerMm, kTravel);
    EXPECT_EQ(failure, "") << "at a " << periodMs << " ms cycle, " << watch_->Cycles() << " cycles watched";
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace pelmor::test
