// An exception inside an export becomes its failure value at the C boundary:
// a refused allocation at the open returns an error, leaves nothing open, and
// the next open succeeds.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "Pelmor.h"
#include "library_state.h"
#include "lockstep_fixture.h"

namespace {
// Armed, every allocation of at least this many bytes is refused.
std::atomic<std::size_t> g_refuseFrom{0};
}  // namespace

void* operator new(std::size_t size) {
  const std::size_t from = g_refuseFrom.load(std::memory_order_relaxed);
  if (from != 0 && size >= from) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace pelmor::test {
namespace {

using ExportGuard = LockstepTest;

TEST_F(ExportGuard, RefusedAllocationAtTheOpenIsAnErrorNotATermination) {
  Install();
  CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
  // The open's large arrays (command storage, planner groups) are refused.
  for (const std::size_t from : {std::size_t{1} << 20, std::size_t{64} << 10}) {
    g_refuseFrom.store(from);
    const QMX_RESULT r = QMX_InitSystem(5, cards, 1);
    g_refuseFrom.store(0);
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
