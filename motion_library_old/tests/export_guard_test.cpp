// An exception inside an export becomes its failure value at the C boundary:
// a refused allocation at the open returns an error, leaves nothing open, and
// the next open succeeds.
#include <gtest/gtest.h>

#include <cstddef>

#include "Pelmor.h"
#include "library_state.h"
#include "lockstep_fixture.h"
#include "platform/allocation_count.h"

namespace pelmor::test {
namespace {

using ExportGuard = LockstepTest;

TEST_F(ExportGuard, RefusedAllocationAtTheOpenIsAnErrorNotATermination) {
  Install();
  CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
  // The open's large arrays (command storage, planner groups) are refused.
  for (const std::size_t from : {std::size_t{1} << 20, std::size_t{64} << 10}) {
    QMX_RESULT r;
    {
      const platform::testing::RefusedAllocations refused(from);
      r = QMX_InitSystem(5, cards, 1);
    }
    EXPECT_EQ(r, QMX_FAILED) << from;
    EXPECT_NE(L().systemOpen.Load(), kOpen);
    EXPECT_EQ(QMX_LineX(1.0, 0), QMX_NOT_READY) << "nothing open";
  }
  ASSERT_EQ(QMX_InitSystem(5, cards, 1), QMX_OK);
  ASSERT_EQ(QMX_SetSysMaxSpeed(100.0), QMX_OK);
  ASSERT_DOUBLE_EQ(QMX_SetFeedSpeed(10.0, 0), 10.0);
  ASSERT_GT(QMX_LineX(0.5, 0), 0);
  for (int n = 0; n < 2000 && !(n > 5 && QMX_GetMotionStatus(0) == 1); ++n) ASSERT_TRUE(Advance(1));
  EXPECT_EQ(Card().OutputCounter(0), 500);
}

}  // namespace
}  // namespace pelmor::test
