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

// Every group running one kind of motion out and back, kept two commands
// ahead, through the card driver on the lockstep simulated card: Tick() is one
// cycle interrupt. The moves are those of the newer build's cycle rig
// (motion_library/bench/motion_rig.h): lines to 40 x (axis + 1) / 6 units at 10
// units per second, full circles of radius 50 in XY at 10 units per second with
// U, V, W along, point-to-point moves and jogs at half of each axis's top
// speed; ramps of 300 ms.
class OlderCycleRig {
 public:
  OlderCycleRig(int axes, PlannedMotion motion);
  ~OlderCycleRig();
  OlderCycleRig(const OlderCycleRig&) = delete;
  OlderCycleRig& operator=(const OlderCycleRig&) = delete;
  bool ok() const;
  bool running() const;
  // The planner refused a move (a planner error): the figures mean nothing.
  bool refused() const;
  void Tick();
  void Feed();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelmor::bench
