#pragma once
// Homing on the lockstep simulated card's stage. Every axis has the same
// stage, in pulses and symmetric about 11000, so a search in minus ends at
// the mirror of the one in plus:
//   - limit switches pressed at and below 8000, at and above 14000;
//   - a home sensor that sees the axis in [10000, 12000];
//   - index marks at 500 + k x 1000.
// Searches run at 20 pulses per cycle with ramps of 10 cycles and leave at
// 4 pulses per cycle, so a run is a few hundred cycles.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Pelmor.h"
#include "library_state.h"
#include "lockstep_fixture.h"
#include "marvek_sim/config.h"
#include "motion_common/default_axis.h"
#include "platform/kernel_driver.h"

namespace pelmor::test {

inline constexpr std::int64_t kLimitMinus = 8000, kLimitPlus = 14000;
inline constexpr std::int64_t kHomeLow = 10000, kHomeHigh = 12000;
inline constexpr std::int64_t kIndexOffset = 500, kIndexPeriod = 1000;
constexpr std::int64_t Mirror(std::int64_t x) { return 22000 - x; }

inline constexpr double kFindSpeed = 4.0;   // mm/s: 20 pulses per 5 ms cycle at 1000 pulses per mm
inline constexpr double kLeaveSpeed = 0.8;  // 4 pulses per cycle
inline constexpr std::int64_t kFindStep = 20, kLeaveStep = 4;
inline constexpr int kRampCycles = 10;
// A ramp down from the find speed: 20 x k / 10 pulses for k = 10 .. 1.
inline constexpr std::int64_t kRampDown = kFindStep * (kRampCycles + 1) / 2;
// Cycles between the stage reaching a switch or mark and the engine's
// reaction leaving the card: the input poll, the pulses already queued.
inline constexpr std::int64_t kLagCycles = 4;

// How one axis is homed and what its stage looks like.
struct HomeAxis {
  std::uint16_t mode = 3;
  std::uint16_t findDir = 0;  // 0 plus, 1 minus
  std::int64_t start = 9000;
  std::uint16_t overTravel = 0;  // the record's limit sensor mode; the contacts follow it
  std::uint16_t leaveDir = 1;
  bool wiringReversed = false;  // limit contacts of the other kind than the setting expects
  std::uint16_t direction = 0;  // the record's direction: 1 reverses the motor
  std::int64_t indexPeriod = kIndexPeriod;  // 0: no index marks on the stage
};

class HomingStageTest : public LockstepTest {
 protected:
  // The stage of one axis, its contacts matching (or not) the record's setting.
  static marvek_sim::AxisConfig StageAxis(const HomeAxis& a) {
    marvek_sim::AxisConfig s;
    s.start_position = a.start;
    s.limit_minus = kLimitMinus;
    s.limit_plus = kLimitPlus;
    s.home_low = kHomeLow;
    s.home_high = kHomeHigh;
    s.index_offset = kIndexOffset;
    s.index_period = a.indexPeriod;
    // Setting 0 reads a switch active while its input is low: a contact that
    // closes when pressed. Setting 1: one that opens.
    const bool closesWhenPressed = (a.overTravel == 0) != a.wiringReversed;
    s.limit_plus_contact = s.limit_minus_contact =
        closesWhenPressed ? marvek_sim::Contact::NormallyOpen : marvek_sim::Contact::NormallyClosed;
    s.home_contact = marvek_sim::Contact::NormallyOpen;  // reads 0 while it sees the axis
    return s;
  }

  static MACH_PARAM Record(const HomeAxis& a) {
    MACH_PARAM m = MotionDefaultAxisRecord();
    m.wRPM = 3000;
    m.dfHighLimit = 1000.0;
    m.dfLowimit = -1000.0;
    m.wDirection = a.direction;
    m.HomeConfig = HOME_CONFIG{a.mode, a.findDir, a.leaveDir, 0, 0.0};
    m.wOverTravelUpSensorMode = m.wOverTravelDownSensorMode = a.overTravel;
    return m;
  }

  // Opens the given cards, axis k of card c set up as cards[c][k]; the
  // other channels stand at 0 with the default stage. Ramps of 10 cycles,
  // leave speed 4 pulses per cycle unless `leave` says otherwise.
  void OpenStage(const std::vector<std::vector<HomeAxis>>& cards, double leave = kLeaveSpeed) {
    marvek_sim::BusConfig config;
    config.time_mode = marvek_sim::TimeMode::Lockstep;
    config.interrupt_timeout_ms = 5000;
    config.cards.clear();
    for (std::size_t c = 0; c < cards.size(); ++c) {
      marvek_sim::CardConfig card;
      for (std::size_t k = 0; k < cards[c].size(); ++k) {
        card.axes[k] = StageAxis(cards[c][k]);
        MACH_PARAM m = Record(cards[c][k]);
        ASSERT_EQ(QMX_SetMachParam(&m, static_cast<std::uint16_t>(k), static_cast<std::uint16_t>(c)), QMX_OK);
      }
      config.cards.push_back(card);
    }
    bus_ = marvek_sim::Bus::Create(config);
    platform::kdrv::InstallKernelDriver(bus_);
    ASSERT_EQ(LockstepTest::Open(5.0, static_cast<std::uint16_t>(cards.size())), QMX_OK);
    ASSERT_EQ(QMX_SetGoHomeAccStep(kRampCycles, kRampCycles, kRampCycles, kRampCycles, kRampCycles, kRampCycles),
              QMX_OK);
    ASSERT_EQ(QMX_SetGoHomeDecStep(kRampCycles, kRampCycles, kRampCycles, kRampCycles, kRampCycles, kRampCycles),
              QMX_OK);
    if (leave > 0.0) {
      ASSERT_EQ(QMX_SetLeaveHomeSensorSpeed(leave, leave, leave, leave, leave, leave, 0), QMX_OK);
    }
  }

  // Homes the axes of `card` at the find speed in the given order steps.
  static std::int32_t GoHome(std::int32_t x, std::int32_t y = 255, std::int32_t z = 255, std::int32_t u = 255,
                             std::uint16_t card = 0) {
    const double s = kFindSpeed;
    return QMX_GoHome(s, s, s, s, s, s, x, y, z, u, 255, 255, card);
  }

  // Runs cycles until the status reads 1: true, or false after `limit` cycles.
  bool RunToEnd(int limit = 3000) {
    for (int n = 0; n < limit; ++n) {
      if (QMX_GetGoHomeStatus() == 1) return true;
      if (!Advance(1)) return false;
    }
    return false;
  }

  // The end of a homed axis: the system idle, its counter and every mapped
  // group position zeroed.
  void ExpectHomed(int channel, int card = 0) {
    EXPECT_EQ(L().systemStateOut.Load(), static_cast<std::uint8_t>(SystemState::Idle));
    EXPECT_EQ(Card(card).OutputCounter(channel), 0);
    for (int g = 0; g < kGroups; ++g) {
      if (L().groupTable[g].card.Load() != card) continue;
      for (int s = 0; s < kAxes; ++s) {
        if (L().groupTable[g].channel[s].Load() == channel) {
          EXPECT_EQ(L().cycle[g].axisPulsePos[s], 0) << g;
        }
      }
    }
    // Group 0's position read says so at once.
    std::int32_t p[kAxes];
    ASSERT_EQ(QMX_GetPulsePos(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], 0), QMX_OK);
    for (int s = 0; s < kAxes; ++s) {
      if (L().groupTable[0].card.Load() == card && L().groupTable[0].channel[s].Load() == channel) {
        EXPECT_EQ(p[s], 0) << s;
      }
    }
    EXPECT_EQ(QMX_GetGoHomeStatus(), 1);
  }
};

}  // namespace pelmor::test
