/*
 * Prepares axis records, opens the group on them, and then either drains the queued commands for
 * inspection or steps the cycle until the group reaches a state. Draining works on the library's
 * own queue, so a command taken here is never executed.
 */
#include "exports_fixture.h"

#include "library_state.h"
#include "motion_common/default_axis.h"

namespace qmx::test {

MACH_PARAM PlainAxisRecord() {
  MACH_PARAM r = MotionDefaultAxisRecord();
  r.wRPM = 3000;
  r.dfHighLimit = 1000.0;
  r.dfLowimit = -1000.0;
  r.HomeConfig.wType = 1;
  return r;
}

void ExportsTest::OpenGroup(std::vector<int> channels) {
  for (std::uint16_t channel = 0; channel < 6; ++channel) {
    // A channel whose record the test has already set keeps it; the others get the plain one.
    if (State().userMark[channel] == kUserSetMark) continue;
    const MACH_PARAM record = PlainAxisRecord();
    ASSERT_EQ(QMX_SetMachParam(&record, channel, 0), 0);
  }
  ASSERT_EQ(Open(QMX_CARD_PCI_6, channels), 0);
}

std::vector<IPO_COMMAND> ExportsTest::TakeQueued(int group) {
  std::vector<IPO_COMMAND> records;
  IPO_COMMAND record;
  while (State().commandQueues[group].Get(record, true)) records.push_back(record);
  return records;
}

// Empties the whole queue, not just its last entry; an empty queue fails the test and yields a
// value-initialized record.
IPO_COMMAND ExportsTest::TakeLast(int group) {
  const std::vector<IPO_COMMAND> records = TakeQueued(group);
  EXPECT_FALSE(records.empty()) << "nothing was queued";
  return records.empty() ? IPO_COMMAND{} : records.back();
}

void ExportsTest::Settle(int group) { ASSERT_TRUE(RunUntilStopped(group)) << "group " << group << " never stopped"; }

bool ExportsTest::RunUntilHeld(int group) {
  for (int n = 0; n < 5000; ++n) {
    if (QMX_GetMotionStatus(static_cast<uint16_t>(group)) == QMX_HELD) return true;
    Cycles(1);
  }
  return false;
}

}  // namespace qmx::test
