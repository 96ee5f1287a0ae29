#pragma once
// A four-axis group on the lockstep card, 1000 pulses per mm, 5 ms period,
// with each cycle's card counters kept while a command runs out.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "Pelmor.h"
#include "library_state.h"
#include "lockstep_fixture.h"
#include "settings.h"

namespace pelmor::test {

inline constexpr double kPulsesPerMm = 1000.0;
inline constexpr int kCardAxes = 4;

class CurveRun : public LockstepTest {
 protected:
  using Counts = std::array<double, kCardAxes>;

  void SetUp() override {
    LockstepTest::SetUp();
    Install();
    ASSERT_EQ(Open(), QMX_OK);
    ASSERT_EQ(QMX_SetSysMaxSpeed(150.0), QMX_OK);
    ASSERT_DOUBLE_EQ(QMX_SetFeedSpeed(20.0, 0), 20.0);
  }

  bool Settled() {
    const PlannerGroup& p = L().planner[0];
    for (int a = 0; a < kCardAxes; ++a)
      if (Card().FifoStock(a) > 0) return false;
    return QueueIsEmpty(L().pulseQueue[0]) &&
           p.bRunStateOut.Load() == static_cast<std::uint8_t>(RunState::Stopped) &&
           L().systemStateOut.Load() == static_cast<std::uint8_t>(SystemState::Idle) && GetMotionStatus(0) == 1;
  }

  Counts Now() {
    Counts c{};
    for (int a = 0; a < kCardAxes; ++a) c[a] = Card().OutputCounter(a);
    return c;
  }

  // The counters before a command is queued (queueing itself runs cycles).
  void Mark() {
    trace_.assign(1, Now());
    marked_ = true;
  }

  // Runs until the group has stopped, keeping every cycle's counters (the
  // first entry: the counters at the mark, or before this call).
  void RunOut() {
    if (!marked_) trace_.assign(1, Now());
    marked_ = false;
    for (int n = 0; n < 20000; ++n) {
      ASSERT_TRUE(Advance(1));
      trace_.push_back(Now());
      if (n > 5 && Settled()) return;
    }
    FAIL() << "the group did not stop";
  }

  // The card stands on trunc(target x scale) of every axis, the target moved
  // 1e-10 pulses away from zero as the end-point correction does (an end
  // computed as 1 - 1e-16 mm is 1000 pulses).
  void ExpectOnTarget() {
    for (int a = 0; a < kCardAxes; ++a) {
      const double d = L().group[0].targetPos[a] * kPulsesPerMm;
      EXPECT_EQ(Card().OutputCounter(a), static_cast<std::int32_t>(std::trunc(d + std::copysign(1e-10, d))))
          << "axis " << a;
    }
  }

  // Largest change between cycles of the step over the given axes, pulses.
  double LargestStepChange(std::initializer_list<int> axes) const {
    double largest = 0.0, last = 0.0;
    for (std::size_t k = 1; k < trace_.size(); ++k) {
      double s2 = 0.0;
      for (int a : axes) s2 += (trace_[k][a] - trace_[k - 1][a]) * (trace_[k][a] - trace_[k - 1][a]);
      const double step = std::sqrt(s2);
      largest = std::max(largest, std::fabs(step - last));
      last = step;
    }
    return largest;
  }

  std::vector<Counts> trace_;
  bool marked_ = false;
};

}  // namespace pelmor::test
