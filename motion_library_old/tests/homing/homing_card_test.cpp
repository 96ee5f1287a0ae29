// Homing runs on the lockstep simulated card: a stage with a home sensor at
// [10000, 12000] pulses and index marks every 1000 pulses from 500; the
// limits lie far outside, so these runs never meet them.
#include <gtest/gtest.h>

#include "Pelmor.h"
#include "library_state.h"
#include "lockstep_fixture.h"
#include "platform/kernel_driver.h"

namespace pelmor::test {
namespace {

constexpr std::int64_t kHomeLow = 10000, kHomeHigh = 12000;
constexpr std::int64_t kIndexOffset = 500, kIndexPeriod = 1000;
constexpr double kFindSpeed = 4.0;  // mm/s: 20 pulses per 5 ms cycle at 1000 pulses per mm
constexpr std::int64_t kStepPulses = 20;

class HomingCardTest : public LockstepTest {
 protected:
  void Start(std::int64_t start) {
    marvek_sim::BusConfig config;
    config.time_mode = marvek_sim::TimeMode::Lockstep;
    config.interrupt_timeout_ms = 5000;
    marvek_sim::CardConfig card;
    marvek_sim::AxisConfig& a = card.axes[0];
    a.start_position = start;
    a.home_low = kHomeLow;
    a.home_high = kHomeHigh;
    a.index_offset = kIndexOffset;
    a.index_period = kIndexPeriod;
    config.cards = {card};
    bus_ = marvek_sim::Bus::Create(config);
    platform::kdrv::InstallKernelDriver(bus_);
    ASSERT_EQ(Open(5.0), QMX_OK);
  }
  // Channel 0's record: mode, find direction (0 plus), one index counted.
  void SetMode(std::uint16_t mode, std::uint16_t findDir, std::uint16_t leaveDir = 1) {
    MACH_PARAM& r = L().axisParams[0];
    r.HomeConfig.wType = mode;
    r.HomeConfig.wPhase0Dir = findDir;
    r.HomeConfig.wPhase1Dir = leaveDir;
    r.HomeConfig.wSensorMode = OnLevel();
    r.HomeConfig.dfOffset = 0.0;
    L().homeIndexSkip[0].Store(1);
  }
  // The home input's level while the axis stands on the sensor.
  std::uint16_t OnLevel() {
    std::uint16_t state = 0;
    QMX_GetHomeSensorStatus(&state, 0, 0);
    const bool onNow = Card().AxisPosition(0) >= kHomeLow && Card().AxisPosition(0) <= kHomeHigh;
    // Logic 0 reads 1 when the input is low; flip it when that is not "on".
    L().axisParams[0].HomeConfig.wSensorMode = 0;
    QMX_GetHomeSensorStatus(&state, 0, 0);
    return (state == 1) == onNow ? 0 : 1;
  }
  std::int32_t GoHome() { return QMX_GoHome(kFindSpeed, 1, 1, 1, 1, 1, 0, 255, 255, 255, 255, 255, 0); }
  bool RunToEnd(int limit = 4000) {
    for (int n = 0; n < limit; ++n) {
      if (QMX_GetGoHomeStatus() == 1) return true;
      if (!Advance(1)) return false;
    }
    return false;
  }
};

struct ModeCase {
  std::uint16_t mode;
  std::uint16_t findDir;  // 0 plus, 1 minus; modes 0-2 leave in minus
  std::int64_t start;
  std::int64_t low, high;  // where the run may end
};

// The ramp down from the find speed (50 cycles) and the pulses still queued
// on the card carry an axis at most this far past where it saw its reference.
constexpr std::int64_t kOvershoot = kStepPulses * 50 / 2 + 4 * kStepPulses;

TEST_F(HomingCardTest, ModesEndAtTheirReferenceWithCountersZeroed) {
  const ModeCase cases[] = {
      {3, 0, 6000, kHomeLow, kHomeLow + kOvershoot},     // sensor from below
      {3, 1, 15000, kHomeHigh - kOvershoot, kHomeHigh},  // sensor from above
      {6, 0, 6000, 10500, 10500 + kOvershoot},           // sensor, then the next index mark at speed
      {13, 0, 6000, 10499, 10501},  // as 6, then back by the travel past the mark
      {1, 0, 6000, kHomeLow - 20, kHomeLow - 1},  // onto the sensor, then creep off it below
      {0, 0, 6000, 9499, 9501},     // as 1, then creep on to the mark below, less the travel past it
      {2, 0, 6000, 6499, 6501},     // the first mark ahead, less the travel past it
      {1, 0, 10800, kHomeLow - 20, kHomeLow - 1},  // started on the sensor: creeps off it at once
      {0, 0, 10800, 9499, 9501},
      {2, 1, 10800, 10499, 10501},  // searching in minus
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " dir " << c.findDir << " from " << c.start);
    TearDown();
    SetUp();
    Start(c.start);
    SetMode(c.mode, c.findDir);
    EXPECT_EQ(QMX_GetGoHomeStatus(), QMX_NOT_HOMING);
    ASSERT_EQ(GoHome(), QMX_OK);
    ASSERT_TRUE(RunToEnd());
    EXPECT_GE(Card().AxisPosition(0), c.low);
    EXPECT_LE(Card().AxisPosition(0), c.high);
    EXPECT_EQ(Card().OutputCounter(0), 0);
    EXPECT_EQ(L().systemStateOut.Load(), static_cast<std::uint8_t>(SystemState::Idle));
    EXPECT_EQ(QMX_GetGoHomeStatus(), 1);  // also on a repeated call
    EXPECT_EQ(Card().AxisPosition(1), 0);  // not homed, not moved
  }
}

TEST_F(HomingCardTest, AbortStopsTheAxisAndLeavesTheStatusRunning) {
  Start(6000);
  SetMode(3, 0);
  EXPECT_EQ(QMX_AbortGoHome(), QMX_NOT_HOMING);
  ASSERT_EQ(GoHome(), QMX_OK);
  ASSERT_TRUE(Advance(60));
  ASSERT_GT(Card().AxisPosition(0), 6000);
  EXPECT_EQ(QMX_AbortGoHome(), QMX_OK);
  EXPECT_EQ(L().systemStateOut.Load(), static_cast<std::uint8_t>(SystemState::Idle));
  ASSERT_TRUE(Advance(5));
  const std::int64_t stopped = Card().AxisPosition(0);
  ASSERT_TRUE(Advance(100));
  EXPECT_EQ(Card().AxisPosition(0), stopped);
  EXPECT_LT(stopped, kHomeLow);
  EXPECT_EQ(QMX_GetGoHomeStatus(), 0);
  // A later run finishes.
  ASSERT_EQ(GoHome(), QMX_OK);
  EXPECT_TRUE(RunToEnd());
}

TEST_F(HomingCardTest, RefusedStartsChangeNothing) {
  Start(6000);
  for (std::uint16_t mode : {17, 100}) {
    SetMode(mode, 0);
    EXPECT_EQ(GoHome(), QMX_BAD_ARGUMENT) << mode;
    EXPECT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 0), QMX_BAD_ARGUMENT) << mode;
  }
  SetMode(3, 0);
  EXPECT_EQ(QMX_Home(6, 255, 255, 255, 255, 255, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 3), QMX_BAD_ARGUMENT);  // card not open
  EXPECT_EQ(QMX_GoHome(0.0, 1, 1, 1, 1, 1, 0, 255, 255, 255, 255, 255, 0), QMX_BAD_ARGUMENT);
  // A mode refused on an axis left out does not matter.
  L().axisParams[1].HomeConfig.wType = 17;
  ASSERT_TRUE(Advance(10));
  EXPECT_EQ(L().systemStateOut.Load(), static_cast<std::uint8_t>(SystemState::Idle));
  EXPECT_EQ(Card().AxisPosition(0), 6000);
  EXPECT_EQ(QMX_GetGoHomeStatus(), QMX_NOT_HOMING);
}

// QMX_Home takes the find speed from the record; only the homed slot's
// target and position move to the new origin.
TEST_F(HomingCardTest, HomeFromTheRecordZeroesOnlyTheHomedSlot) {
  Start(6000);
  SetMode(3, 0);
  L().homeFindSpeed[0] = kFindSpeed;
  L().group[0].targetPos[0] = 5.0;
  L().group[0].targetPos[1] = 7.0;
  ASSERT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 0), QMX_OK);
  EXPECT_EQ(L().group[0].targetPos[0], 0.0);
  EXPECT_EQ(L().group[0].targetPos[1], 7.0);
  ASSERT_TRUE(Advance(100));
  ASSERT_EQ(L().groupTable[0].card.Load(), 0);
  ASSERT_EQ(L().groupTable[0].channel[0].Load(), 0);
  EXPECT_GT(L().cycle[0].axisPulsePos[0], 0) << "the group follows the homing pulses";
  ASSERT_TRUE(RunToEnd());
  EXPECT_GE(Card().AxisPosition(0), kHomeLow);
  EXPECT_LE(Card().AxisPosition(0), kHomeLow + kOvershoot);
  EXPECT_EQ(L().cycle[0].axisPulsePos[0], 0);
  EXPECT_EQ(Card().AxisPosition(1), 0);
}

}  // namespace
}  // namespace pelmor::test
