#pragma once
// One speed profile of a move (first ramp, constant speed, final ramp) and
// the arithmetic that plans it and steps its stages cycle by cycle.
//
// Units: lengths in user units, speeds in units/s, times in ms; T is the
// interpolation period in ms.
#include <cstdint>

#include "Pelmor.h"

namespace pelmor::planner {

inline constexpr std::uint8_t kStartNormal = 0x10;
inline constexpr std::uint8_t kStartFast = 0x20;  // starts faster than it cruises: the first stage ramps down

// Ramp shapes of a command; any other value counts as the S-curve.
inline constexpr std::int32_t kShapeS = 1;
inline constexpr std::int32_t kShapeTrapezoid = 2;
constexpr std::int32_t ShapeCode(std::int32_t shape) { return shape == kShapeTrapezoid ? kShapeTrapezoid : kShapeS; }

struct PATH_PROFILE {
  double dfDir[6];
  double dfStageFraction;
  double dfStartSpeed;
  double dfCruiseSpeed;
  double dfDistance;
  double dfRampUpTime;
  double dfCruiseTime;
  double dfRampDownTime;
  double dfRampUpLength;
  double dfCruiseLength;
  double dfRampDownLength;
  double dfStageElapsed;
  double dfMovingTime;
  std::uint8_t bBlend;
  std::uint8_t bHasCruise;
  std::uint8_t bNewCommand;
  std::uint8_t bStartMode;
  std::int32_t nRampUpType;
  std::int32_t nRampDownType;
  QUEUED_COMMAND LastCommand;
  QUEUED_COMMAND ThisCommand;
};

// The stage being run, as a phase sequencer loaded it.
struct STAGE_PIECE {
  double dfSpeed;
  double dfLength;
  double dfRampUpTime;
  double dfCruiseTime;
  double dfRampDownTime;
  std::int32_t nRampUpType;
  std::int32_t nRampDownType;
};

// Stage counter: begins, runs, has ended, for each of the three stage kinds;
// 10-12 a corner blend.
enum class Stage : std::int32_t {
  RampUpBegin = 1, RampUpRun = 2, RampUpDone = 3,
  CruiseBegin = 4, CruiseRun = 5, CruiseDone = 6,
  RampDownBegin = 7, RampDownRun = 8, RampDownDone = 9,
  BlendBegin = 10, BlendRun = 11, BlendDone = 12,
};

// The clock of the running stage: a stage of q cycles ends at its q-th call,
// with t = q x T exactly (no running sum that drifts a cycle late).
struct StageClock {
  std::int32_t cycle = 0;   // calls made in this stage
  std::int32_t cycles = 0;  // q
  double span = 0.0;        // q x T, ms
};

// Whole cycles a duration lasts: rounded up, with a small slack so that a
// duration computed as q x T with rounding noise stays q.
std::int32_t WholeCycles(double duration, double period);

// A ramp of n cycles lasts 2 x (n div 2) cycles; a length below 1 is 30.
double RampTimeFromSteps(std::int32_t& steps, double period);

// Fits the profile to path length `length` (absolute) from the profile's
// start speed at requested speed `speed` (> 0), using its ramp times.
void PlanProfile(PATH_PROFILE& p, double length, double speed, double period);

// Stage evaluators: the distance covered since the stage began, one cycle
// further on; `stage` advances begin -> run -> done. `elapsed` and
// `fraction` receive t (ms) and u. Shared by the path and the per-axis moves.
double RampUpStep(StageClock& c, Stage& stage, double speed, double length, double duration,
                  std::int32_t shape, double period, double& elapsed, double& fraction);
double CruiseStep(StageClock& c, Stage& stage, double length, double duration, double period, double& elapsed,
                  double& fraction);
double RampDownStep(StageClock& c, Stage& stage, double speed, double length, double duration,
                    std::int32_t shape, double period, double& elapsed, double& fraction);

}  // namespace pelmor::planner
