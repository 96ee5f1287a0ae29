#pragma once
// The older build's side of the planner benchmark: its own translation unit,
// so that no source sees both builds' chief headers.
#include <memory>

namespace pelmor::bench {

enum class PlannedMotion { Line, Arc, Helix, PointToPoint, Jog };

// One six-axis group: each Step() is one group step of the planner (fetch,
// segment planner, conversion, soft limits, emission, push), with the pulse
// queue emptied as the output step would; moves go back and forth.
class OlderPlannerRig {
 public:
  OlderPlannerRig(PlannedMotion motion, bool longMove);
  ~OlderPlannerRig();
  OlderPlannerRig(const OlderPlannerRig&) = delete;
  OlderPlannerRig& operator=(const OlderPlannerRig&) = delete;
  bool ok() const;
  void Step();
  // The planner refused a move (a planner error): the figures mean nothing.
  bool refused() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Every group on a circle, through the card driver on the lockstep simulated
// card: Tick() is one cycle interrupt.
class OlderCircleRig {
 public:
  explicit OlderCircleRig(int axes);
  ~OlderCircleRig();
  OlderCircleRig(const OlderCircleRig&) = delete;
  OlderCircleRig& operator=(const OlderCircleRig&) = delete;
  bool ok() const;
  bool running() const;
  void Tick();
  void Feed();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelmor::bench
