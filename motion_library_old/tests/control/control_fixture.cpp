/*
 * Opens a group on the lockstep card and records the card's output counters through a cycle
 * routine, so tests can measure motion after the fact. Each cycle appends one row to a shared
 * buffer, which the step measurements later read by index. Setup must come first, since it resets
 * the count and installs the routine.
 */
#include "control_fixture.h"

#include <atomic>
#include <cmath>

#include "library_state.h"
#include "settings.h"

namespace pelmor::test {
namespace {

constexpr std::size_t kSampleLimit = 1 << 14;
marvek_sim::Card* g_card = nullptr;
std::int32_t g_samples[kSampleLimit][ControlTest::kCardAxes];
std::atomic<std::size_t> g_count{0};

void SampleCounters() {
  const std::size_t k = g_count.load(std::memory_order_relaxed);
  if (!g_card || k >= kSampleLimit) return;
  for (int a = 0; a < ControlTest::kCardAxes; ++a) g_samples[k][a] = g_card->OutputCounter(a);
  // The release store publishes the row only once it is filled, paired with the acquire load in
  // Samples(). When the buffer is full, later cycles are dropped.
  g_count.store(k + 1, std::memory_order_release);
}

}  // namespace

void ControlTest::SetUp() {
  LockstepTest::SetUp();
  Install();
  ASSERT_EQ(Open(), QMX_OK);
  ASSERT_EQ(QMX_SetSysMaxSpeed(150.0), QMX_OK);
  ASSERT_DOUBLE_EQ(QMX_SetFeedSpeed(100.0, 0), 100.0);
  SetPtPSpeed(100.0, 0);
  period_ = L().interpPeriod.Load();
  g_card = &Card();
  g_count = 0;
  // Installed last, so the first sample already finds the card and a zero count.
  ASSERT_EQ(QMX_SetCycleInterruptRoutine(&SampleCounters), QMX_OK);
}

void ControlTest::TearDown() {
  QMX_SetCycleInterruptRoutine(nullptr);
  LockstepTest::TearDown();
  g_card = nullptr;
}

std::size_t ControlTest::Samples() const { return g_count.load(std::memory_order_acquire); }
std::int32_t ControlTest::Sampled(std::size_t k, int axis) const { return g_samples[k][axis]; }

bool ControlTest::Settled() {
  const PlannerGroup& p = L().planner[0];
  for (int a = 0; a < kCardAxes; ++a)
    if (Card().FifoStock(a) > 0) return false;
  return QueueIsEmpty(L().pulseQueue[0]) && p.bRunStateOut.Load() == static_cast<std::uint8_t>(RunState::Stopped) &&
         p.bQueueEmpty.Load() == kRaised;
}

bool ControlTest::RunUntil(const std::function<bool()>& done, int limit) {
  for (int n = 0; n < limit; ++n) {
    // Tested before advancing, so a condition that already holds costs no cycle.
    if (done()) return true;
    if (!Advance(1)) return false;
  }
  return done();
}

double ControlTest::LargestStepChange(int axis, std::size_t from) const {
  double largest = 0.0, last = 0.0;
  for (std::size_t k = 1; k < Samples(); ++k) {
    // Counters 0, 3, 8, 9 give steps 3, 5, 1 and changes 3, 2, 4, so the result is 4; the first
    // step counts as a change from rest.
    const double step = Sampled(k, axis) - Sampled(k - 1, axis);
    if (k >= from) largest = std::max(largest, std::fabs(step - last));
    last = step;
  }
  return largest;
}

double ControlTest::LargestStep(int axis, std::size_t from) const {
  double largest = 0.0;
  for (std::size_t k = std::max<std::size_t>(from, 1); k < Samples(); ++k)
    largest = std::max(largest, std::fabs(static_cast<double>(Sampled(k, axis) - Sampled(k - 1, axis))));
  return largest;
}

}  // namespace pelmor::test
