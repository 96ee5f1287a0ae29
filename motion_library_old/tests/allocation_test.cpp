// The cycle allocates nothing: every operator new of the process is counted
// while 10,000 card cycles run with records flowing, requests served and
// limit polls made.
#include <gtest/gtest.h>

#include "library_state.h"
#include "lockstep_fixture.h"
#include "platform/allocation_count.h"
#include "scripted_group.h"
#include "waits.h"

namespace pelmor::test {
namespace {

using platform::testing::AllocationCount;
using Allocation = LockstepTest;

TEST_F(Allocation, TenThousandCyclesAllocateNothing) {
  Install();
  ASSERT_EQ(Open(1.0), QMX_OK);
  L().limitCheckMode = static_cast<std::uint8_t>(LimitCheck::IntoSwitch);
  ScriptedRecords script;
  for (int i = 0; i < 20000; ++i) script.records.push_back(Pulses(i % 7 - 3, 2, -1));
  InstallScript(&script);
  ASSERT_TRUE(Advance(10));
  {
    AllocationCount count;
    for (int n = 0; n < 10; ++n) {
      L().maxPulseSpeed[0] = 30000 + n;
      L().hwRequestCode = static_cast<std::uint8_t>(HwRequest::MaxPulseSpeed);
      L().hwRequestFlag = kRaised;  // served by the next service step
      ASSERT_TRUE(Advance(1000));
    }
    EXPECT_EQ(count.Allocations(), 0);
  }
  EXPECT_GT(script.next, 9000u) << "records flowed";
  EXPECT_EQ(L().maxPulseSpeedUse[0], 30009);
  InstallScript(nullptr);
}

}  // namespace
}  // namespace pelmor::test
