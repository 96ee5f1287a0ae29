// Pitch compensation: table lookups, the inverse, and a compensated move.
#include "compensation.h"
#include "library_fixture.h"
#include "pulse_output.h"

namespace qmx::test {
namespace {

// Opens the system and puts a compensation table in force on channel 0 alone, so channel 1 can
// serve as the uncompensated axis.
class CompensationTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // The system must be open before the update below, which returns QMX_NOT_READY on a closed
    // one.
    ASSERT_EQ(Open(), 0);
    table.interval = 1000;
    // Position 0 falls on point 10, so point 11 lies at 1000 and point 12 at 2000; entries not set
    // here stay zero.
    table.originIndex = 10;
    table.forward[11] = 5;
    table.forward[12] = 7;
    table.backward[11] = -4;
    ASSERT_EQ(QMX_SetCompParam(&table, 0, 0), 0);
    ASSERT_EQ(QMX_UpdateCompParam(), 0);
  }
  COMP_PARAM table{};
};

TEST(RoundHalfAway, HalvesGoAwayFromZero) {
  const double cases[][2] = {{2.5, 3}, {-2.5, -3}, {2.3, 2}, {-2.3, -2}, {0.5, 1}, {-0.5, -1}, {2.7, 3}, {0.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfAway(c[0]), c[1]) << c[0];
}

TEST_F(CompensationTest, CorrectionFollowsTheTableAndSendsItsChange) {
  struct Step {
    double position;
    bool positive;
    std::int32_t increment;
    std::int32_t applied;
  };
  // The order of the rows matters: each increment is the new correction less the one already
  // applied. Reversing at 1000 goes from 6 to -4 and so sends -10; outside the table the last
  // correction is held, so the origin row has to send 4 to get back to 0.
  const Step steps[] = {
      {500, true, 3, 3},       // halfway to point 11: 2.5 rounds to 3
      {1000, true, 2, 5},      // on point 11
      {1500, true, 1, 6},      // between points 11 and 12
      {1000, false, -10, -4},  // the backward table at once
      {-11000, true, 0, -4},   // index -1: no further correction
      {300000, true, 0, -4},   // beyond point 255
      {0, true, 4, 0},         // back on the origin
  };
  for (const Step& s : steps) {
    EXPECT_EQ(CompensationStep(0, 0, s.position, s.positive), s.increment) << s.position;
    EXPECT_EQ(State().channels[0].appliedCompensation.Load(), s.applied) << s.position;
  }
}

TEST_F(CompensationTest, InverseGivesTheUncompensatedPosition) {
  // 503 comes back as 500 because the correction there is 2.5, rounded to 3. Positions outside the
  // table come back unchanged.
  const std::int32_t cases[][2] = {
      {0, 0}, {1005, 1000}, {2007, 2000}, {503, 500}, {-20000, -20000}, {-3, -3}, {400000, 400000}};
  for (const auto& c : cases) EXPECT_EQ(InverseCompensation(0, 0, true, c[0]), c[1]) << c[0];
  EXPECT_EQ(InverseCompensation(0, 0, false, 996), 1000) << "backward table";
}

TEST_F(CompensationTest, ACompensatedMoveSendsTheCorrectionWithThePulses) {
  ASSERT_GE(QueueLine({1.5, 0.2}), 0);
  ASSERT_TRUE(RunUntilStopped());
  // 1.5 units are 1500 pulses, and the correction halfway between 5 and 7 adds 6.
  EXPECT_EQ(card.Sent(0, 0), 1506);
  EXPECT_EQ(card.Sent(0, 1), 200) << "Y has no table";
  EXPECT_EQ(State().channels[0].referencePosition.Load(), 1500) << "the reference stays uncompensated";
}

TEST_F(CompensationTest, IntervalZeroOrNegativeSwitchesItOff) {
  for (const std::int32_t interval : {0, -1000}) {
    table.interval = interval;
    ASSERT_EQ(QMX_SetCompParam(&table, 0, 0), 0);
    ASSERT_EQ(QMX_UpdateCompParam(), 0);
    EXPECT_EQ(State().channels[0].compInterval.Load(), 0);
    EXPECT_EQ(CompensationStep(0, 0, 1000, true), 0);
    EXPECT_EQ(InverseCompensation(0, 0, true, 1234), 1234);
  }
}

TEST_F(CompensationTest, StagingIsCheckedAndTakesEffectOnlyWithTheUpdate) {
  COMP_PARAM other{};
  other.interval = 10;
  other.originIndex = 300;
  EXPECT_EQ(QMX_SetCompParam(&other, 6, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetCompParam(&other, 0, 12), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetCompParam(nullptr, 0, 0), QMX_BAD_ARGUMENT);
  // The record refused above for its channel, then for its last argument, is accepted here; its
  // origin index of 300 is limited to 256 rather than refused.
  ASSERT_EQ(QMX_SetCompParam(&other, 0, 0), 0);
  EXPECT_EQ(State().channels[0].compInterval.Load(), 1000) << "staged only";
  EXPECT_EQ(State().stagedCompensation[0].originIndex, 256);
  ASSERT_EQ(QMX_CloseSystem(), 0);
  EXPECT_EQ(QMX_UpdateCompParam(), QMX_NOT_READY);
}

TEST_F(CompensationTest, TablesStartOffAtEveryOpen) {
  ASSERT_EQ(QMX_CloseSystem(), 0);
  CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
  ASSERT_EQ(QMX_InitSystem(5, cards, 1), 0);
  // Opening clears the interval in force but not the staged copy, so compensation stays off until
  // the next update.
  EXPECT_EQ(State().channels[0].compInterval.Load(), 0);
  ASSERT_EQ(QMX_UpdateCompParam(), 0) << "the staged table survives the close";
  EXPECT_EQ(State().channels[0].compInterval.Load(), 1000);
}

}  // namespace
}  // namespace qmx::test
