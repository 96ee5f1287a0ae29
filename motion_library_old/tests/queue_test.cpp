// The one-writer one-reader ring and the enqueue's index and speed rules.
#include <gtest/gtest.h>

#include <vector>

#include "group_step.h"
#include "library_state.h"
#include "lockstep_fixture.h"
#include "settings.h"

namespace pelmor::test {
namespace {

// Drives the ring first on its own, as a bare record over a caller's buffer, and then through the
// library's enqueue. The EnqueueTest fixture opens the library and installs a group step that
// leaves queued commands where they are, so counts and fullness stay predictable. Record builds a
// command from the group's last index, PushCommand checks and queues it, and Push stores the
// returned index as the base for the next one.
TEST(QueueRecordTest, HoldsOneLessThanItsCapacityAndWraps) {
  std::vector<int> storage(4);
  std::atomic<std::int32_t> count{0};
  QueueRecord q;
  q.nCapacity = 4;
  q.nElementSize = sizeof(int);
  q.pData = reinterpret_cast<unsigned char*>(storage.data());
  q.count = &count;
  QueueInit(q, false);
  // Each round moves three elements through four slots, nine in all, so the insert and remove
  // positions pass the end of the storage twice.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(QueueInsert(q, &i), kQueueDone);
    const int extra = 9;
    EXPECT_EQ(QueueInsert(q, &extra), kQueueFull);
    EXPECT_EQ(count.load(), 3);
    for (int i = 0; i < 3; ++i) {
      int out = -1;
      EXPECT_EQ(QueueRemove(q, &out), kQueueDone);
      EXPECT_EQ(out, i);
    }
  }
  count = 5;  // wrong count: an empty remove puts it right
  int out = -1;
  EXPECT_EQ(QueueRemove(q, &out), kQueueEmpty);
  EXPECT_EQ(count.load(), 0);
}

class EnqueueTest : public LockstepTest {
 protected:
  void SetUp() override {
    LockstepTest::SetUp();
    Install();
    ASSERT_EQ(Open(), QMX_OK);
    // Nothing drains the queue: the test's group step takes only requests.
    InstallGroupStep([](int group, int, void*) { TakePlannerRequests(group); }, nullptr);
  }
  // The index is the last one plus 1 and is not wrapped here: after 9999 it is 10000, which
  // PushCommand turns into 0.
  static QUEUED_COMMAND Record(std::uint16_t code, double speed) {
    QUEUED_COMMAND r{};
    r.wCode = code;
    r.dfSpeed = speed;
    r.nIndex = L().group[0].nextCommandIndex + 1;
    return r;
  }
  // A negative result is a refusal and must not become the group's index, or the next command
  // would be numbered from an error code.
  std::int32_t Push(std::uint16_t code = QMX_CMD_LINE, double speed = 10.0) {
    QUEUED_COMMAND r = Record(code, speed);
    const std::int32_t index = PushCommand(r, 0, false);
    if (index >= 0) L().group[0].nextCommandIndex = index;
    return index;
  }
};

TEST_F(EnqueueTest, HoldsNineThousandNineHundredNinetyNineCommands) {
  L().group[0].nextCommandIndex = 100;
  // Starting from 100, command 9899 gets 9999, command 9900 gets 0 and the last one gets 99.
  for (int i = 1; i <= 9999; ++i) ASSERT_EQ(Push(), (100 + i) % 10000);
  EXPECT_EQ(Push(), QMX_QUEUE_FULL);
  EXPECT_EQ(L().group[0].nextCommandIndex, 99) << "a refused command keeps the index";
  EXPECT_EQ(L().queueCount[0].load(), 9999);
}

TEST_F(EnqueueTest, IndicesRunTo9999ThenZeroThenOne) {
  L().group[0].nextCommandIndex = 9998;
  EXPECT_EQ(Push(), 9999);
  EXPECT_EQ(Push(), 0);
  EXPECT_EQ(Push(), 1);
}

TEST_F(EnqueueTest, ARefusedCommandAtTheWrapStillLeadsToZero) {
  L().group[0].nextCommandIndex = 9999;
  EXPECT_EQ(Push(QMX_CMD_LINE, 10.0), 0);
  L().group[0].nextCommandIndex = 9999;
  QUEUED_COMMAND r = Record(QMX_CMD_LINE, 10.0);
  // One command is already queued, so 9998 more fill the queue to its 9999.
  for (int i = 0; i < 9998; ++i) ASSERT_GE(Push(), 0);
  r.nIndex = 10000;
  // Called directly, not through Push, so the -1 read next was written by PushCommand itself; -1 +
  // 1 numbers the next command 0.
  EXPECT_EQ(PushCommand(r, 0, false), QMX_QUEUE_FULL);
  EXPECT_EQ(L().group[0].nextCommandIndex, -1) << "the next command gets 0";
}

TEST_F(EnqueueTest, OnlyTheSettingCodesMayCarryNoSpeed) {
  struct Case {
    std::uint16_t code;
    double speed;
    bool queued;
  };
  // Motion, dwell and spindle halt need a speed above zero, however small (1e-9 passes); the
  // setting codes pass with zero or a negative one.
  const Case cases[] = {{QMX_CMD_LINE, 0.0, false},     {QMX_CMD_PTP, -1.0, false},
                        {QMX_CMD_DWELL, 0.0, false},    {QMX_CMD_SPINDLE_HALT, 0.0, false},
                        {QMX_CMD_SPINDLE_SPEED, 0.0, true}, {QMX_CMD_BLEND_ON, 0.0, true},
                        {QMX_CMD_INPOS_ON, -5.0, true}, {QMX_CMD_LINE, 1e-9, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::int32_t r = Push(c.code, c.speed);
    if (c.queued) EXPECT_GE(r, 0);
    else EXPECT_EQ(r, QMX_BAD_ARGUMENT);
  }
}

// PushCommand fills the caller's record in place, and its last argument picks the profile: false
// writes the path ramp to element 0 only, true copies the point-to-point values axis by axis. The
// lengths 10, 12, 14 and so on differ, so a value stored for the wrong axis would show.
TEST_F(EnqueueTest, TheGroupsProfileGoesIntoElementZeroOrEveryAxis) {
  GroupSettings& s = L().group[0];
  s.accType = 2;
  s.accSteps = 8;
  for (int i = 0; i < kAxes; ++i) s.ptpDecSteps[i] = 10 + 2 * i;
  QUEUED_COMMAND path = Record(QMX_CMD_LINE, 5.0);
  ASSERT_GE(PushCommand(path, 0, false), 0);
  EXPECT_EQ(path.bAccType[0], 2);
  EXPECT_EQ(path.nAccSteps[0], 8);
  EXPECT_EQ(path.nAccSteps[1], 0);
  QUEUED_COMMAND ptp = Record(QMX_CMD_PTP, 5.0);
  ASSERT_GE(PushCommand(ptp, 0, true), 0);
  for (int i = 0; i < kAxes; ++i) EXPECT_EQ(ptp.nDecSteps[i], 10 + 2 * i);
}

}  // namespace
}  // namespace pelmor::test
