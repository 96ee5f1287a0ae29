// Pitch compensation: the lookup's interpolation, sides and tables, and its
// pulses on the card.
#include <cstdint>

#include "compensation.h"
#include "library_state.h"
#include "lifecycle.h"
#include "lockstep_fixture.h"
#include "scripted_group.h"

namespace pelmor::test {
namespace {

class Compensation : public LockstepTest {
 protected:
  void SetUp() override {
    LockstepTest::SetUp();
    Install();
    // X on channel 0, Y on channel 1, Z without an axis.
    ASSERT_EQ(QMX_SetGroupContent(0, 0, 0, 1, -1, -1, -1, -1), QMX_OK);
    record_.interval = 100;
    record_.originIndex = 10;
    record_.forward[9] = -30;
    record_.forward[10] = 50;
    record_.forward[11] = 150;
    record_.forward[255] = 80;
    record_.backward[9] = -40;
    record_.backward[10] = 20;
    record_.backward[11] = 60;
  }
  void TearDown() override {
    InstallScript(nullptr);
    COMP_PARAM off{};
    QMX_SetCompParam(&off, 0, 0);
    QMX_SetCompParam(&off, 1, 0);
    LockstepTest::TearDown();
  }
  // One lookup of X at position p with this cycle's count; Y and Z untouched.
  std::int32_t LookX(std::int32_t p, std::int32_t count) {
    CycleGroup& c = L().cycle[0];
    c.axisPulsePos[0] = p;
    c.pulseThisCycle.pulses[0] = count;
    std::int32_t out[kAxes] = {0, 0, 777, 0, 0, 0};
    CompensationLookup(out, 0);
    EXPECT_EQ(out[2], 777) << "a slot without an axis keeps what the caller put there";
    return out[0];
  }
  COMP_PARAM record_{};
};

TEST_F(Compensation, SendsTheTablesCorrectionAtThePresentPosition) {
  ASSERT_EQ(QMX_SetCompParam(&record_, 0, 0), QMX_OK);
  ASSERT_EQ(Open(), QMX_OK);
  EXPECT_FALSE(GroupCompensated(0)) << "off after the open until the update";
  ASSERT_EQ(QMX_UpdateCompParam(), QMX_OK);
  ASSERT_TRUE(GroupCompensated(0));
  struct Step {
    const char* what;
    std::int32_t p, count, out;
  };
  // Each step sends what makes the total sent equal the correction at p.
  const Step steps[] = {
      {"first lookup at 0: the origin point of the positive table", 0, 0, 50},
      {"halfway up: 50 + 100 / 100 x 50", 50, 10, 100 - 50},
      {"on a point", 100, 10, 150 - 100},
      {"reversed below 0: origin and the point below, negative table", -50, -10, -10 - 150},
      {"a count of 0 keeps the negative table", -50, 0, 0},
      {"between 0 and I in the negative table", 50, 0, 40 - (-10)},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(LookX(s.p, s.count), s.out);
  }
  // -25 going up: positive table, origin 50, point below -30: 50 + (-80)/100 x 25 = 30.
  EXPECT_EQ(LookX(-25, 5), 30 - 40);
}

TEST_F(Compensation, EndsOfTheTableAndAxesWithoutInterval) {
  record_.originIndex = 0;
  ASSERT_EQ(QMX_SetCompParam(&record_, 0, 0), QMX_OK);
  COMP_PARAM off = record_;
  off.interval = -5;  // taken as 0
  ASSERT_EQ(QMX_SetCompParam(&off, 1, 0), QMX_OK);
  ASSERT_EQ(Open(), QMX_OK);
  ASSERT_EQ(QMX_UpdateCompParam(), QMX_OK);
  EXPECT_EQ(WorkingCompTables().interval[1], 0);
  // Last interval: j = 255, the neighbour beyond counts as 0: 80 + (0 - 80) / 100 x 50 = 40.
  EXPECT_EQ(LookX(255 * 100 + 50, 1), 40);
  // Beyond the table both points count as 0: everything sent comes back.
  EXPECT_EQ(LookX(400 * 100, 1), -40);
  EXPECT_EQ(LookX(-300 * 100, -1), 0);
  // Y has no interval: 0, whatever its position.
  CycleGroup& c = L().cycle[0];
  c.axisPulsePos[1] = 1234;
  c.pulseThisCycle.pulses[1] = -3;
  std::int32_t out[kAxes] = {0, 55, 0, 0, 0, 0};
  CompensationLookup(out, 0);
  EXPECT_EQ(out[1], 0);
}

TEST_F(Compensation, PulsesReachTheCardBesideTheMotion) {
  ASSERT_EQ(QMX_SetCompParam(&record_, 0, 0), QMX_OK);
  ASSERT_EQ(Open(), QMX_OK);
  ASSERT_EQ(QMX_UpdateCompParam(), QMX_OK);
  ScriptedRecords script;
  for (int i = 0; i < 5; ++i) script.records.push_back(Pulses(10));
  InstallScript(&script);
  for (int n = 0; n < 200 && (script.next < script.records.size() || Card().FifoStock(0) > 0); ++n)
    ASSERT_TRUE(Advance(1));
  // At 50 pulses the correction is 50 + 100 / 100 x 50 = 100.
  EXPECT_EQ(Card().OutputCounter(0), 50 + 100);
  EXPECT_EQ(L().cycle[0].axisPulsePos[0], 50) << "positions count the motion only";
}

TEST_F(Compensation, TheOpenSwitchesItOffAgain) {
  ASSERT_EQ(QMX_SetCompParam(&record_, 0, 0), QMX_OK);
  ASSERT_EQ(Open(), QMX_OK);
  ASSERT_EQ(QMX_UpdateCompParam(), QMX_OK);
  ASSERT_EQ(CloseSystem(), QMX_OK);
  ASSERT_EQ(Open(), QMX_OK);
  EXPECT_FALSE(GroupCompensated(0));
  EXPECT_EQ(QMX_UpdateCompParam(), QMX_OK) << "the stored records survive the close";
  EXPECT_TRUE(GroupCompensated(0));
  EXPECT_EQ(QMX_SetCompParam(&record_, 6, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetCompParam(&record_, 0, 12), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetCompParam(nullptr, 0, 0), QMX_BAD_ARGUMENT);
}

}  // namespace
}  // namespace pelmor::test
