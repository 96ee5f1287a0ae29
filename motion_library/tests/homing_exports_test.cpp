// The homing exports on the fake card: argument checks, refusals, the ramp
// times, the home sensor, and what homing may and may not touch.
#include <gtest/gtest.h>

#include <cmath>

#include "exports_fixture.h"
#include "homing_hooks.h"
#include "library_fixture.h"
#include "lookups.h"

namespace qmx::test {
namespace {

class HomingExportTest : public LibraryTest {
 protected:
  // Axis records for channels 0-3 of card 0 and 1: 1000 pulses per mm,
  // find and leave speed 4 mm/s, every home sensor off.
  void SetRecords(std::uint16_t mode = 2, std::uint16_t card0 = 0, std::uint16_t cards = 1) {
    for (std::uint16_t c = card0; c < card0 + cards; ++c) {
      for (std::uint16_t ch = 0; ch < 4; ++ch) {
        MACH_PARAM r = PlainAxisRecord();
        r.HomeConfig.wType = mode;
        r.HomeConfig.wSensorMode = ch == 1 ? 1 : 0;
        ASSERT_EQ(QMX_SetMachParam(&r, ch, c), 0);
        HOME_PARAM h{};
        h.wType = mode;
        h.wSensorMode = r.HomeConfig.wSensorMode;
        h.dfAccTime = h.dfDecTime = 300.0;
        h.dfFindSpeed = h.dfLeaveSpeed = 4.0;
        ASSERT_EQ(QMX_SetHomeConfig(&h, ch, c), 0);
      }
      card.homeInputs[c] = 0b111101;  // channel 1 has logic 1: all off
    }
  }
  // Two four-axis cards, group 0 on card 0 and group 1 on card 1, channels 0-3.
  std::int32_t OpenTwoCards() {
    QMX_CreateGroup(0, 1, 2, 3, -1, -1, 0);
    QMX_CreateGroup(0, 1, 2, 3, -1, -1, 1);
    CARD_CONFIG cards[2] = {{QMX_CARD_PCI_4, 0, 0, 0}, {QMX_CARD_PCI_4, 0, 0, 0}};
    return QMX_InitSystem(5, cards, 2);
  }
  std::uint8_t StagedOrder(int channel) { return State().homing.staged.order[channel].Load(); }
};

TEST_F(HomingExportTest, RefusesBeforeTheSystemIsOpen) {
  EXPECT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 0), QMX_NOT_READY);
  EXPECT_EQ(State().groups[0].errorSlot.Load(), QMX_ERROR_NOT_INITIALISED);
  EXPECT_EQ(QMX_GetGoHomeStatus(), QMX_NOT_READY);
  EXPECT_EQ(QMX_AbortGoHome(), QMX_NOT_READY);
  EXPECT_EQ(QMX_SetGoHomeAccTime(1, 1, 1, 1, 1, 1), QMX_NOT_READY);
}

TEST_F(HomingExportTest, ArgumentsAreCheckedInOrderAndARefusalChangesNothing) {
  SetRecords();
  ASSERT_EQ(Open(), 0);
  const double nan = std::nan("");
  struct Case {
    const char* what;
    std::int32_t (*call)();
    std::int32_t expected;
  } cases[] = {
      {"card 12", [] { return QMX_Home(0, 255, 255, 255, 255, 255, 12); }, QMX_BAD_ARGUMENT},
      {"card not open", [] { return QMX_Home(0, 255, 255, 255, 255, 255, 1); }, QMX_NOT_READY},
      {"order 6", [] { return QMX_Home(6, 255, 255, 255, 255, 255, 0); }, QMX_BAD_ARGUMENT},
      {"order -1", [] { return QMX_Home(255, -1, 255, 255, 255, 255, 0); }, QMX_BAD_ARGUMENT},
      {"go: card 12", [] { return QMX_GoHome(1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 12); }, QMX_BAD_ARGUMENT},
      {"go: card not open", [] { return QMX_GoHome(1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 3); }, QMX_NOT_READY},
      {"go: order 7", [] { return QMX_GoHome(1, 1, 1, 1, 1, 1, 7, 0, 0, 0, 0, 0, 0); },
       QMX_BAD_ARGUMENT},
      {"go: speed 0 of a homed channel", [] { return QMX_GoHome(0, 1, 1, 1, 1, 1, 0, 255, 255, 255, 255, 255, 0); },
       QMX_BAD_ARGUMENT},
      {"go: negative speed", [] { return QMX_GoHome(-4, 1, 1, 1, 1, 1, 0, 255, 255, 255, 255, 255, 0); },
       QMX_BAD_ARGUMENT},
      {"go: speed below one pulse per cycle",
       [] { return QMX_GoHome(0.1, 1, 1, 1, 1, 1, 0, 255, 255, 255, 255, 255, 0); }, QMX_BAD_ARGUMENT},
      {"acc time 0", [] { return QMX_SetGoHomeAccTime(100, 100, 0, 100, 100, 100); }, QMX_BAD_ARGUMENT},
      {"dec time negative", [] { return QMX_SetGoHomeDecTime(100, 100, 100, 100, 100, -1); }, QMX_BAD_ARGUMENT},
      {"sensor channel 6", [] { return QMX_GetHomeSensorStatus(nullptr, 6, 0); }, QMX_BAD_ARGUMENT},
      {"sensor card 12", [] { return QMX_GetHomeSensorStatus(nullptr, 0, 12); }, QMX_BAD_ARGUMENT},
      {"sensor card not open", [] { return QMX_GetHomeSensorStatus(nullptr, 0, 1); }, QMX_NOT_READY},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.expected) << c.what;
    EXPECT_EQ(StagedOrder(0), 255) << c.what;
    EXPECT_EQ(State().homeRequest.Load(), 0) << c.what;
    EXPECT_EQ(State().keptHoming[0].findSpeed.Load(), 4.0) << c.what;
  }
  EXPECT_EQ(QMX_GoHome(nan, 1, 1, 1, 1, 1, 0, 255, 255, 255, 255, 255, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetGoHomeAccTime(nan, 1, 1, 1, 1, 1), QMX_BAD_ARGUMENT);
  // A speed of 0 is fine where nothing is homed.
  EXPECT_EQ(QMX_GoHome(0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 0), 0);
  EXPECT_EQ(QMX_GetGoHomeStatus(), 0);
}

TEST_F(HomingExportTest, LeaveSpeedBelowOnePulsePerCycleIsRefusedForModesThatLeave) {
  SetRecords(1);
  HOME_PARAM h{};
  h.wType = 1;
  h.dfAccTime = h.dfDecTime = 300.0;
  h.dfFindSpeed = 4.0;
  h.dfLeaveSpeed = 0.0;  // accepted for mode 1, which would then never leave its sensor
  ASSERT_EQ(QMX_SetHomeConfig(&h, 0, 0), 0);
  h.wType = 3;  // mode 3 never uses it
  ASSERT_EQ(QMX_SetHomeConfig(&h, 1, 0), 0);
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(StagedOrder(0), 255);
  EXPECT_EQ(QMX_Home(255, 0, 255, 255, 255, 255, 0), 0);
}

TEST_F(HomingExportTest, BusyGroupsAndARunningHomingAreRefused) {
  SetRecords();
  ASSERT_EQ(Open(QMX_CARD_PCI_4, {0, 1}), 0);
  ASSERT_GE(QueueLine({1.0, 0.0}), 0);
  Cycles(3);
  ASSERT_EQ(QMX_GetMotionStatus(0), QMX_MOVING);
  EXPECT_EQ(QMX_Home(255, 0, 255, 255, 255, 255, 0), QMX_TIMEOUT);  // Y belongs to the moving group
  ASSERT_TRUE(RunUntilStopped());
  State().groups[0].dispatchError.Store(kDispatchPulseSpeed);
  EXPECT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 0), QMX_TIMEOUT);
  State().groups[0].dispatchError.Store(0);

  ASSERT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 0), 0);
  Cycles(2);
  ASSERT_EQ(State().systemState.Load(), kSysHoming);
  // Channel 2 belongs to no group; homing it now would restart the run.
  EXPECT_EQ(QMX_Home(255, 255, 0, 255, 255, 255, 0), QMX_TIMEOUT);
  EXPECT_EQ(StagedOrder(2), 255);
  EXPECT_EQ(QMX_AbortGoHome(), 0);
}

TEST_F(HomingExportTest, RampTimesOfTheNextRunComeFromTheAxisRecords) {
  SetRecords();
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(QMX_SetGoHomeAccTime(100, 100, 100, 100, 100, 100), 0);
  ASSERT_EQ(QMX_SetGoHomeDecTime(4.9152, 4.9153, 1, 1, 1, 1), 0);
  const double period = State().interpolationPeriod.Load();  // the card's 4.9152 ms, as the card reports it
  ASSERT_NEAR(period, 4.9152, 1e-6);
  double acc[6]{}, dec[6]{};
  ASSERT_EQ(QMX_GetGoHomeAccTime(&acc[0], &acc[1], nullptr, nullptr, nullptr, &acc[5]), 0);
  ASSERT_EQ(QMX_GetGoHomeDecTime(&dec[0], &dec[1], &dec[2], &dec[3], &dec[4], &dec[5]), 0);
  EXPECT_DOUBLE_EQ(acc[0], 21 * period);  // 100 ms in whole cycles, rounded up
  EXPECT_DOUBLE_EQ(dec[0], period);
  EXPECT_DOUBLE_EQ(dec[1], 2 * period);
  // QMX_Home takes the 300 ms kept with the axis record for each channel it homes.
  ASSERT_EQ(QMX_Home(255, 0, 255, 255, 255, 255, 0), 0);
  ASSERT_EQ(QMX_GetGoHomeAccTime(&acc[0], &acc[1], nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_DOUBLE_EQ(acc[0], 21 * period);
  EXPECT_DOUBLE_EQ(acc[1], 62 * period);
}

TEST_F(HomingExportTest, HomeSensorStateFollowsTheSensorLogic) {
  SetRecords();
  ASSERT_EQ(Open(), 0);
  struct Case {
    std::uint16_t channel;  // channel 0: logic 0, channel 1: logic 1
    bool input;
    std::uint16_t state;
  } cases[] = {{0, false, 1}, {0, true, 0}, {1, false, 0}, {1, true, 1}};
  for (const Case& c : cases) {
    card.homeInputs[0] = c.input ? 1u << c.channel : 0u;
    std::uint16_t state = 7;
    ASSERT_EQ(QMX_GetHomeSensorStatus(&state, c.channel, 0), 0);
    EXPECT_EQ(state, c.state) << "channel " << c.channel << " input " << c.input;
  }
}

TEST_F(HomingExportTest, NothingToHomeEndsAfterTheTwoSettleWaits) {
  SetRecords();
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(QMX_GetGoHomeStatus(), 1);  // never homed
  ASSERT_EQ(QMX_Home(255, 255, 255, 255, 0, 0, 0), 0);  // channels 4 and 5 are not on this card
  int cycles = 0;
  while (QMX_GetGoHomeStatus() == 0 && cycles < 1000) {
    Cycles(1);
    ++cycles;
  }
  EXPECT_EQ(QMX_GetGoHomeStatus(), 1);
  // Two waits of 2 x T service steps each, two service steps per cycle.
  EXPECT_GE(cycles, 2 * 60 - 5);
  EXPECT_LE(cycles, 2 * 60 + 5);
  for (int ch = 0; ch < 6; ++ch) EXPECT_EQ(card.SendCount(0, ch), 0);
}

TEST_F(HomingExportTest, FifoThatNeverDrainsEndsTheRunWithTheFailureStatus) {
  SetRecords();
  ASSERT_EQ(Open(), 0);
  card.fifoDrains = false;
  ASSERT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 0), 0);  // mode 2: no index ever comes
  int cycles = 0;
  while (QMX_GetGoHomeStatus() == 0 && cycles < 2000) {
    Cycles(1);
    ++cycles;
  }
  EXPECT_EQ(QMX_GetGoHomeStatus(), QMX_FAILED);
  EXPECT_LE(cycles, PollLimit() + 100);  // the library's 2 s wait, and a little
  const int sends = card.SendCount(0, 0);
  Cycles(100);
  EXPECT_EQ(card.SendCount(0, 0), sends);
  EXPECT_EQ(State().systemState.Load(), kSysIdle);
}

// A channel whose FIFO stalled one run is not homed by the next: what it
// counted then must not end the next run, which the cycle paces well.
TEST_F(HomingExportTest, RunGivenUpForPacingLeavesTheNextRunAlone) {
  SetRecords();
  ASSERT_EQ(Open(), 0);
  card.fifoDrains = false;
  ASSERT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 0), 0);
  for (int cycles = 0; QMX_GetGoHomeStatus() == 0 && cycles < 2000; ++cycles) Cycles(1);
  ASSERT_EQ(QMX_GetGoHomeStatus(), QMX_FAILED);

  card.fifoDrains = true;
  Cycles(5);  // the group takes its position back from the card
  ASSERT_EQ(QMX_Home(255, 0, 255, 255, 255, 255, 0), 0);  // mode 2: runs until its index comes
  Cycles(50);
  EXPECT_EQ(QMX_GetGoHomeStatus(), 0);
  EXPECT_EQ(State().systemState.Load(), kSysHoming);
  EXPECT_GT(card.SendCount(0, 1), 0);
  EXPECT_EQ(QMX_AbortGoHome(), 0);
}

TEST_F(HomingExportTest, IndexPulsesOfAnotherCardAreNotTheHomingCards) {
  SetRecords(2, 0, 2);
  ASSERT_EQ(OpenTwoCards(), 0);
  ASSERT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 0), 0);
  Cycles(1);  // mode 2 arms its index at the start
  card.latchValues[0] = 1234;
  card.latchValues[6] = 999;
  char flags[6] = {0, 0, 0, 1, 0, 0};  // index of the block's first channel
  IndexLatchStep(flags, 0, 1);          // from the card at list position 1
  EXPECT_NE(State().homing.channel[0].indexLatched.Load(), homing::kLatched);
  IndexLatchStep(flags, 0, 0);
  EXPECT_EQ(State().homing.channel[0].indexLatched.Load(), homing::kLatched);
  EXPECT_EQ(State().homing.channel[0].latchedIndex.Load(), 1234);
  EXPECT_EQ(QMX_AbortGoHome(), 0);
}

TEST_F(HomingExportTest, HomingTouchesOnlyTheHomingCardAndItsGroups) {
  SetRecords(2, 0, 2);
  ASSERT_EQ(OpenTwoCards(), 0);
  ASSERT_EQ(QMX_Home(0, 1, 255, 255, 255, 255, 1), 0);
  Cycles(50);
  EXPECT_GT(card.SendCount(1, 0), 0);
  for (int ch = 0; ch < 6; ++ch) {
    EXPECT_EQ(card.SendCount(0, ch), 0) << ch;
    EXPECT_EQ(State().channels[ch].referencePosition.Load(), 0) << ch;
  }
  EXPECT_EQ(QMX_AbortGoHome(), 0);
  EXPECT_EQ(State().groups[1].resyncMask.Load() & 3, 3);  // X and Y of card 1
  EXPECT_EQ(State().groups[0].resyncMask.Load(), 0);
}

}  // namespace
}  // namespace qmx::test
