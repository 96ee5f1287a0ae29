// The request slot's numbers: a raised request is taken once and echoed by
// its number; a request withdrawn in time is never taken; a request already
// taken can no longer be withdrawn, and an old number withdraws nothing.
#include <gtest/gtest.h>

#include <cstdint>

#include "motion_common/request_slot.h"

namespace motion_common {
namespace {

TEST(RequestSlot, TakenOnceEchoedByNumberWithdrawnOnlyBeforeItIsTaken) {
  RequestSlot slot;
  ASSERT_TRUE(slot.Free());

  const std::uint32_t first = slot.Raise();
  EXPECT_NE(first, 0u);
  EXPECT_FALSE(slot.Free());
  EXPECT_FALSE(slot.WasApplied(first));
  EXPECT_EQ(slot.Take(), first);
  EXPECT_EQ(slot.Take(), 0u) << "taken once";
  EXPECT_FALSE(slot.Withdraw(first)) << "being applied: too late to withdraw";
  EXPECT_FALSE(slot.Free());
  slot.Applied(first);
  EXPECT_TRUE(slot.WasApplied(first));
  EXPECT_TRUE(slot.Free());

  const std::uint32_t second = slot.Raise();
  EXPECT_NE(second, first);
  EXPECT_FALSE(slot.WasApplied(second)) << "the echo is of the first";
  EXPECT_TRUE(slot.Withdraw(second));
  EXPECT_TRUE(slot.Free());
  EXPECT_EQ(slot.Take(), 0u) << "withdrawn: never taken";

  const std::uint32_t third = slot.Raise();
  EXPECT_FALSE(slot.Withdraw(second)) << "an old number withdraws nothing";
  EXPECT_EQ(slot.Take(), third);
  slot.Applied(third);
  EXPECT_TRUE(slot.WasApplied(third));
  EXPECT_FALSE(slot.WasApplied(first));

  const std::uint32_t dropped = slot.Raise();
  slot.Clear();
  EXPECT_TRUE(slot.Free());
  EXPECT_EQ(slot.Take(), 0u);
  EXPECT_FALSE(slot.Withdraw(dropped));
}

}  // namespace
}  // namespace motion_common
