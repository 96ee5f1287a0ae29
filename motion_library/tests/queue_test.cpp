// The queueing step: command numbering, refusals, profile fields and the
// group target position.
#include <cmath>

#include "library_fixture.h"
#include "queues.h"

namespace qmx::test {
namespace {

class QueueTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // Slot 2, the Z axis, is left unmapped so the tests can see what becomes of a target given for
    // an axis the group lacks. A failed open here keeps the test body from running.
    ASSERT_EQ(Open(QMX_CARD_PCI_4, {0, 1, -1, 3}), 0);
  }
};

TEST_F(QueueTest, CommandIndexRunsTo29999ThenStartsAgainAtZero) {
  // No cycle runs in this test, so nothing leaves the queue; it has to hold all 30003 dwells or
  // the last ones would be refused as full.
  ASSERT_TRUE(SetQueueSize(0, 30010));
  ASSERT_EQ(QMX_ResetCommandIndex(0), 0);
  for (int expected = 0; expected < 30000; ++expected) ASSERT_EQ(QueueDwell(1.0), expected);
  EXPECT_EQ(QueueDwell(1.0), 0);
  EXPECT_EQ(QueueDwell(1.0), 1);
  ASSERT_EQ(QMX_ResetCommandIndex(0), 0);
  EXPECT_EQ(QueueDwell(1.0), 0);
}

TEST_F(QueueTest, MotionWithoutPositiveSpeedIsRefusedWithoutUsingAnIndex) {
  // NaN compares false with everything, so the check has to demand speed > 0; a test for speed <=
  // 0 would let it through.
  for (const double speed : {0.0, -5.0, std::nan("")}) {
    EXPECT_EQ(QueueLine({1, 1}, speed), QMX_BAD_SPEED) << speed;
  }
  int32_t count = -1;
  ASSERT_EQ(QMX_GetCommandCount(&count, 0), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(QueueLine({1, 1}), 0) << "no index was used by the refusals";
  EXPECT_EQ(QueueDwell(12.0), 1) << "a dwell carries its time in the speed field";
}

TEST_F(QueueTest, FullQueueRefusesButTheIndexAdvances) {
  ASSERT_TRUE(SetQueueSize(0, 2));
  EXPECT_EQ(QueueLine({1, 2, 0, 3}), 0);
  EXPECT_EQ(QueueLine({4, 5, 0, 6}), 1);
  EXPECT_EQ(QueueLine({7, 8, 0, 9}), QMX_QUEUE_FULL);
  EXPECT_EQ(State().groups[0].target[0].Load(), 4.0) << "the refused line leaves the target";
  EXPECT_EQ(QueueDwell(5.0), QMX_QUEUE_FULL);
  EXPECT_EQ(QMX_EnqueueIPOCommand(0, nullptr), 0);
  IPO_COMMAND raw{};
  raw.code = QMX_CMD_DWELL;
  // The raw export reports 1 for queued and 0 for refused, whereas 0 from the other queueing calls
  // is a valid command index.
  EXPECT_EQ(QMX_EnqueueIPOCommand(0, &raw), 0) << "full";
  EXPECT_EQ(QMX_EnqueueIPOCommand(5, &raw), 0) << "group not defined";
  Cycles(1);
  EXPECT_EQ(QMX_EnqueueIPOCommand(0, &raw), 1) << "the fetch made room";
  // The accepted lines took 0 and 1, the refused line and dwell 2 and 3. The raw export leaves the
  // counter alone, even when it queues.
  EXPECT_EQ(State().groups[0].commandCounter.Load(), 4) << "indexes 2 and 3 went to the refused commands";
}

TEST_F(QueueTest, MotionRecordsTakeTheGroupProfileAndMoveTheTarget) {
  GroupSettings& g = State().groups[0];
  g.accShape.Store(0);
  g.accSteps.Store(8);
  g.decSteps.Store(10);
  for (int i = 0; i < 6; ++i) g.ptpAccSteps[i].Store(20 + i);
  IpoCommand line{};
  line.code = QMX_CMD_LINE;
  line.speed = 1.0;
  for (int i = 0; i < 6; ++i) line.target[i] = 10.0 + i;
  ASSERT_GE(EnqueueMotionCommand(line, 0), 0);
  IpoCommand relative = line;
  relative.relative = 1;
  for (double& t : relative.target) t = 1.0;
  ASSERT_GE(EnqueueMotionCommand(relative, 0), 0);
  IpoCommand ptp = line;
  ptp.code = QMX_CMD_PTP;
  ASSERT_GE(EnqueueMotionCommand(ptp, 0), 0);

  IpoCommand queued{};
  ASSERT_TRUE(PopCommand(0, queued, true));
  EXPECT_EQ(queued.accShape[0], 0);
  EXPECT_EQ(queued.accSteps[0], 8);
  EXPECT_EQ(queued.decSteps[0], 10);
  EXPECT_EQ(queued.target[2], 0.0) << "Z is not mapped";
  EXPECT_EQ(queued.target[5], 0.0);
  EXPECT_EQ(queued.target[3], 13.0);
  ASSERT_TRUE(PopCommand(0, queued, true));
  ASSERT_TRUE(PopCommand(0, queued, true));
  EXPECT_EQ(queued.accSteps[4], 24) << "point-to-point takes the per-axis steps";

  // The target moves while queueing, before any cycle runs: 10 after the line, 11 after the
  // relative record, and back to 10 after the absolute point-to-point.
  EXPECT_EQ(g.target[0].Load(), 10.0) << "the last motion record ends at its absolute targets";
  EXPECT_EQ(g.target[3].Load(), 13.0);
  EXPECT_EQ(g.target[2].Load(), 0.0);
  ASSERT_GE(QueueDwell(100.0), 0);
  EXPECT_EQ(g.target[0].Load(), 10.0) << "a dwell keeps the target";
}

TEST_F(QueueTest, RelativeRecordsAdvanceTheTarget) {
  IpoCommand record{};
  record.code = QMX_CMD_JOG;
  record.speed = 50.0;
  record.relative = 1;
  record.target[1] = 2.5;
  ASSERT_GE(EnqueueMotionCommand(record, 0), 0);
  ASSERT_GE(EnqueueMotionCommand(record, 0), 0);
  // No cycle has run: 2.5 + 2.5 adds up at queueing time, so a relative command builds on those
  // still waiting.
  EXPECT_EQ(State().groups[0].target[1].Load(), 5.0);
}

TEST_F(QueueTest, QueueSizeChangesOnlyWhileTheGroupIsIdle) {
  ASSERT_GE(QueueLine({100, 0}), 0);
  // One cycle fetches the line and leaves the group running for the refusals below.
  Cycles(1);
  ASSERT_EQ(State().kernel[0].state.Load(), kGroupRunning);
  EXPECT_FALSE(SetQueueSize(0, 50));
  EXPECT_EQ(GetQueueSize(0), kDefaultQueueSize);
  EXPECT_FALSE(SetQueueSize(0, 0));
  // Group 72 is out of range and reports size 0, whereas 7 below is a valid number without a group
  // yet.
  EXPECT_FALSE(SetQueueSize(72, 10));
  EXPECT_EQ(GetQueueSize(72), 0);
  EXPECT_TRUE(SetQueueSize(7, 50)) << "an undefined group keeps the size for later";
  EXPECT_EQ(GetQueueSize(7), 50);
}

TEST_F(QueueTest, StatusAndCountOfUndefinedGroups) {
  EXPECT_EQ(QMX_CheckIPOStatus(9, 1), 0);
  EXPECT_EQ(QMX_CheckIPOStatus(0, 1), 1) << "nothing has run: the last command counts as finished";
  int32_t count = 0;
  EXPECT_EQ(QMX_GetCommandCount(&count, 9), QMX_NO_GROUP);
}

}  // namespace
}  // namespace qmx::test
