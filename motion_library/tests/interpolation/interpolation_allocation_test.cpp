// The interpolators allocate nothing: every operator new of the process is
// counted while cycles run lines, arcs, helices, point-to-point moves, blended
// jogs and a hold with its resume.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/simulated_group.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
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
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace qmx::test {
namespace {

void Cycles(int n) {
  for (int i = 0; i < n; ++i) QMX_SimulationRoutine();
}

TEST(InterpolationAllocation, CyclesOfEveryMotionAllocateNothing) {
  SimulatedGroup g;
  InstallInterpolators(nullptr);  // the library's own, without the recording
  ASSERT_TRUE(g.Queue(LineRecord({10, -5, 2, 1, 0, 0}, 60.0, {20, 30, 0, 1})));
  ASSERT_TRUE(g.Queue(ArcRecord({10, -5, 2, 1, 0, 0}, {15, -5, 2}, 1, QMX_PLANE_XY, 60.0, {20, 20, 1, 1})));
  ASSERT_TRUE(g.Queue(HelixRecord({10, -5, 4, 1, 0, 0}, {12, -5, 0}, 0, QMX_PLANE_XY, 1.0, 60.0, {20, 20, 1, 1})));
  ASSERT_TRUE(g.Queue(PointToPointRecord({0, 0, 0, 0, 0, 3}, 60.0, Ramps{20, 25, 1, 0})));
  ASSERT_TRUE(g.Queue(SwitchRecord(QMX_CMD_BLEND_ON)));
  ASSERT_TRUE(g.Queue(JogRecord({5, 0, 0, 0, 0, 3}, 80.0, {20, 20, 1, 1})));
  ASSERT_TRUE(g.Queue(JogRecord({5, 5, 0, 0, 0, 3}, 80.0, {20, 20, 1, 1})));
  ASSERT_TRUE(g.Queue(SwitchRecord(QMX_CMD_BLEND_OFF)));
  ASSERT_TRUE(g.Queue(LineRecord({0, 0, 0, 0, 0, 0}, 60.0)));

  g_counting = true;
  Cycles(150);
  g.RaiseHold();
  Cycles(200);
  const bool held = g.kernel().state == kGroupHeld;
  g.RaiseContinue();
  Cycles(3000);
  g_counting = false;

  EXPECT_TRUE(held);
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_EQ(g.kernel().state, kGroupIdle) << "the cycles ran the whole program";
  EXPECT_EQ(g.Position(), Axes{});
}

}  // namespace
}  // namespace qmx::test
