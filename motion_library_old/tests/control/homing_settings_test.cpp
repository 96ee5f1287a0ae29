// Homing settings and the home sensor read on the lockstep card.
#include <gtest/gtest.h>

#include <cmath>

#include "control_fixture.h"
#include "library_state.h"

namespace pelmor::test {
namespace {

// Exercises the homing ramp lengths, the speeds for leaving the home sensor and the sensor read
// through the exported calls, then compares the results with the stored per-axis settings or with
// values read back. Times in milliseconds are stored as whole cycles and speeds as pulses per
// cycle, so the expected numbers depend on the fixture's cycle period. Each test also makes
// refused calls, and some check that earlier values survive them.
class HomingSettings : public ControlTest {
 protected:
  std::uint16_t AccSet(int i) { return L().homeAccStepSet[i].Load(); }
};

TEST_F(HomingSettings, RampLengthsFromTimesAndSteps) {
  EXPECT_EQ(AccSet(0), 50) << "50 at load";
  // 4.9152 ms cycles: 12 ms is 2, 0 ms is at least 1, 100 ms is 20.
  ASSERT_EQ(QMX_SetGoHomeAccTime(12.0, 0.0, 100.0, 4.9, 4.9152, 1e9), QMX_OK);
  EXPECT_EQ(AccSet(0), 2);
  EXPECT_EQ(AccSet(1), 1);
  EXPECT_EQ(AccSet(2), 20);
  EXPECT_EQ(AccSet(3), 1);
  EXPECT_EQ(AccSet(4), 1);
  double t[6];
  ASSERT_EQ(QMX_GetGoHomeAccTime(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5]), QMX_OK);
  // The getter converts the stored cycles back, so the 100 ms that was set reads as 20 x 4.9152 =
  // 98.304 ms.
  EXPECT_DOUBLE_EQ(t[2], 20 * period_);
  EXPECT_EQ(QMX_SetGoHomeAccTime(10.0, -1.0, 10.0, 10.0, 10.0, 10.0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetGoHomeDecTime(10.0, 10.0, std::nan(""), 10.0, 10.0, 10.0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(AccSet(0), 2) << "nothing stored on a refusal";
  ASSERT_EQ(QMX_SetGoHomeDecStep(1, 2, 3, 4, 5, 600), QMX_OK);
  std::uint32_t n[6];
  ASSERT_EQ(QMX_GetGoHomeDecStep(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5]), QMX_OK);
  EXPECT_EQ(n[5], 600u);
  // A count of zero steps is refused, whereas a time of 0 ms above was accepted and raised to one
  // cycle.
  EXPECT_EQ(QMX_SetGoHomeAccStep(1, 1, 0, 1, 1, 1), QMX_BAD_ARGUMENT);
  ASSERT_EQ(QMX_GetGoHomeAccStep(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5]), QMX_OK);
  EXPECT_EQ(n[2], 20u);
  ASSERT_EQ(QMX_CloseSystem(), QMX_OK);
  EXPECT_EQ(QMX_SetGoHomeAccStep(1, 1, 1, 1, 1, 1), QMX_NOT_READY);
  EXPECT_EQ(QMX_GetGoHomeDecTime(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5]), QMX_NOT_READY);
  EXPECT_EQ(QMX_GetGoHomeDecStep(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5]), QMX_OK) << "no ready test";
}

TEST_F(HomingSettings, LeaveSpeedInPulsesPerCycle) {
  // 1000 rpm, 1000 pulses a turn, 1 mm a turn: 10 mm/s is 49.152 pulses a cycle;
  // 20 mm/s is cut to four fifths of 16.67 turns/s; 0.1 mm/s is raised to 1.
  ASSERT_EQ(QMX_SetLeaveHomeSensorSpeed(10.0, 20.0, 0.1, 0.0, 10.0, 10.0, 0), QMX_OK);
  EXPECT_DOUBLE_EQ(L().homeLeaveStepSet[0].Load(), period_ * 10.0);
  // Four fifths of 16.67 turns/s is 0.01333 turns per ms; times 1000 pulses and 4.9152 ms that is
  // 65.536 pulses a cycle, where the uncut 20 mm/s would give 98.304.
  EXPECT_DOUBLE_EQ(L().homeLeaveStepSet[1].Load(), period_ * 1000 * 0.013333333333333334);
  EXPECT_DOUBLE_EQ(L().homeLeaveStepSet[2].Load(), 1.0);
  // Zero is accepted and raised to the same floor of one pulse a cycle; only the negative speed
  // below is refused.
  EXPECT_DOUBLE_EQ(L().homeLeaveStepSet[3].Load(), 1.0);
  EXPECT_EQ(QMX_SetLeaveHomeSensorSpeed(1.0, 1.0, -1.0, 1.0, 1.0, 1.0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetLeaveHomeSensorSpeed(1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 12), QMX_BAD_ARGUMENT);
  ASSERT_GT(QMX_Line(20.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  EXPECT_EQ(QMX_SetLeaveHomeSensorSpeed(1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0), QMX_NOT_STOPPED);
  // Had the refused call stored its 1 mm/s, this would be 4.9152 instead of 49.152.
  EXPECT_DOUBLE_EQ(L().homeLeaveStepSet[0].Load(), period_ * 10.0);
  ASSERT_TRUE(RunOut());
}

TEST_F(HomingSettings, HomeSensorReadFollowsTheSensorLogic) {
  std::uint16_t state[2] = {9, 9};
  for (std::uint16_t logic : {0, 1}) {
    HOME_PARAM home{};
    home.wSensorMode = logic;
    home.dfAccTime = home.dfDecTime = 100.0;
    home.dfFindSpeed = home.dfLeaveSpeed = 1.0;
    ASSERT_EQ(QMX_SetHomeConfig(&home, 2, 0), QMX_OK);
    // Emptied after the configuration call, so that a read found in the trace can only come from
    // the status call.
    Card().ClearTrace();
    ASSERT_EQ(QMX_GetHomeSensorStatus(&state[logic], 2, 0), QMX_OK);
    bool read = false;
    for (const marvek_sim::TraceEntry& e : Card().Trace()) read = read || (!e.write && e.space == 2);
    EXPECT_TRUE(read) << "the card's input was read";
  }
  // A sum of 1 needs one 0 and one 1; an entry still at its starting 9 would fail here.
  EXPECT_EQ(state[0] + state[1], 1) << "the two sensor logics read the same input the opposite way";
  EXPECT_EQ(QMX_GetHomeSensorStatus(&state[0], 6, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_GetHomeSensorStatus(&state[0], 2, 1), QMX_BAD_ARGUMENT) << "card not open";
  EXPECT_EQ(QMX_GetHomeSensorStatus(nullptr, 2, 0), QMX_BAD_ARGUMENT);
}

}  // namespace
}  // namespace pelmor::test
