#pragma once
// A group on the lockstep card with a feed and a point-to-point speed set,
// the card's counters sampled each cycle.
#include <cstdint>
#include <functional>

#include "lockstep_fixture.h"
#include "planner/planner_state.h"

namespace pelmor::test {

class ControlTest : public LockstepTest {
 public:
  static constexpr double kScale = 1000.0;  // pulses per mm of the default axis record
  static constexpr int kCardAxes = 4;

 protected:
  void SetUp() override;
  void TearDown() override;
  planner::PLANNER_GROUP& G() { return planner::Groups()[0]; }
  // Stopped with every pulse out on the card.
  bool Settled();
  // The counters of every cycle, taken by a cycle routine on the card's thread.
  std::size_t Samples() const;
  std::int32_t Sampled(std::size_t k, int axis) const;
  // Advances one cycle at a time, sampling, until `done` or `limit` cycles.
  bool RunUntil(const std::function<bool()>& done, int limit = 5000);
  bool RunOut() { return RunUntil([this] { return Settled(); }); }
  std::int32_t Counter(int axis) { return Card().OutputCounter(axis); }
  static std::int32_t Pulses(double mm) { return static_cast<std::int32_t>(mm * kScale); }
  // Largest change of one axis's per-cycle step over the samples from `from` on, pulses.
  double LargestStepChange(int axis, std::size_t from = 0) const;
  // Largest per-cycle step of one axis over the samples from `from` on.
  double LargestStep(int axis, std::size_t from = 1) const;
  // Peak per-cycle step change of a ramp of 30 cycles to `speed` mm/s (S-curve 1.5x the mean).
  double RampPeak(double speed) const { return 1.5 * speed * kScale * period_ * 0.001 / 30.0; }

  double period_ = 0.0;
};

}  // namespace pelmor::test
