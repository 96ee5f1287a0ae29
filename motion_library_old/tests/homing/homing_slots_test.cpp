// The homing pulses of a channel reach every slot of every group that maps it
// on the homing card, and no other slot; the end zeroes them all.
#include <gtest/gtest.h>

#include "Pelmor.h"
#include "library_state.h"
#include "lifecycle.h"
#include "lockstep_fixture.h"

namespace pelmor::test {
namespace {

class HomingSlotsTest : public LockstepTest {};

TEST_F(HomingSlotsTest, PulsesReachEverySlotThatMapsTheHomedChannel) {
  // Group 0: channels 0-3 in slots 0-3. Group 1: channel 1 in slot 0 and the
  // homed channel 0 in slot 2.
  DefineGroup(0, 0);
  for (int i = 0; i < kAxes; ++i) SetGroupChannel(0, i, i < 4 ? i : -1);
  DefineGroup(1, 0);
  for (int i = 0; i < kAxes; ++i) SetGroupChannel(1, i, i == 0 ? 1 : (i == 2 ? 0 : -1));
  Install();
  ASSERT_EQ(Open(), QMX_OK);
  // Mode 3 in plus onto the stage's sensor; an open contact reads 1 off it.
  HOME_CONFIG& home = L().axisParams[0].HomeConfig;
  home.wType = 3;
  home.wPhase0Dir = 0;
  home.wSensorMode = 0;
  ASSERT_EQ(QMX_GoHome(4.0, 1, 1, 1, 1, 1, 0, 255, 255, 255, 255, 255, 0), QMX_OK);

  ASSERT_TRUE(Advance(60));
  const Library& l = L();
  const std::int32_t moved = l.cycle[0].axisPulsePos[0];
  EXPECT_GT(moved, 0);
  EXPECT_EQ(l.cycle[1].axisPulsePos[2], moved);
  EXPECT_EQ(l.cycle[0].axisPulsePos[1], 0);
  EXPECT_EQ(l.cycle[1].axisPulsePos[0], 0);

  for (int n = 0; n < 2000 && QMX_GetGoHomeStatus() != 1; ++n) ASSERT_TRUE(Advance(1));
  ASSERT_EQ(QMX_GetGoHomeStatus(), 1);
  EXPECT_GE(Card().AxisPosition(0), Card().AxisPosition(1) + 10000) << "it reached the sensor";
  EXPECT_EQ(l.cycle[0].axisPulsePos[0], 0);
  EXPECT_EQ(l.cycle[1].axisPulsePos[2], 0);
}

}  // namespace
}  // namespace pelmor::test
