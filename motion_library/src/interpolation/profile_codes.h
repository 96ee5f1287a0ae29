#pragma once
// Phases, segment states and results that the segment sequencers and the
// interpolators share.
#include <cstdint>

#include "group_kernel.h"

namespace qmx {

enum ProfileShape : std::int32_t { kTrapezoid = 0, kSCurve = 1 };

// Segment states: start, running and done of each kind, then the blend states.
enum SegmentStateValue : std::int32_t {
  kAccStart = 1,
  kAccRunning = 2,
  kAccDone = 3,
  kConstStart = 4,
  kConstRunning = 5,
  kConstDone = 6,
  kDecStart = 7,
  kDecRunning = 8,
  kDecDone = 9,
  kBlendWait = 10,
  kBlending = 11,
  kBlendOver = 12,
};

// Interpolation phases (kPhasePlan = 10 comes with the kernel).
enum PhaseValue : std::int32_t {
  kPhaseBlendDecision = 20,
  kPhaseFinalDeceleration = 30,
  kPhaseAcceleration = 41,
  kPhaseConstant = 42,
  kPhaseInitialDeceleration = 43,
};

// Results of the sequencers and interpolators.
enum InterpolationResultValue : std::int32_t {
  kResultAcceleration = 41,
  kResultConstant = 42,
  kResultDeceleration = 43,
  kResultJogBlend = 44,
  kResultLineBlend = 45,
  kResultCornerBlend = 46,
  kResultEnd = 47,
  kResultArrived = 48,
  kResultAgain = 255,
};

inline constexpr double kMinimumMove = 1e-7;  // smaller axis moves count as none

}  // namespace qmx
