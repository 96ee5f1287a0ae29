#pragma once
// The per-group motion kernel: group state, one-shot requests, the command
// being run and the interpolation state that the interpolators share.
//
// Everything here belongs to the thread that runs the cycle, except the
// Shared words, which caller threads raise (requests) or read (state, errors,
// status bits, the published current command).
#include <cstdint>

#include "motion_common/seqlock.h"
#include "motion_common/shared_word.h"
#include "records.h"

namespace qmx {

using motion_common::kRaised;
using motion_common::Seqlock;
using motion_common::Shared;

// The interpolation phases and segment states that the kernel itself sets.
inline constexpr std::int32_t kPhasePlan = 10;
inline constexpr std::uint8_t kEntryAccelerate = 0x10;
inline constexpr std::uint8_t kEntryDecelerate = 0x20;
inline constexpr std::int32_t kStatusCommandFinished = 1;  // status bit 0

// A staged pulse entry that found the pulse queue full is pushed again next cycle.
enum class PushRetry : std::uint16_t { kNone = 0, kRetry = 2 };

// The largest count per cycle the planners plan for an axis: the card's pulse
// word holds +-32767, and whole-pulse rounding may add one pulse to a cycle.
inline constexpr double kPlannedWordPulses = 32766.0;

struct GroupGeometry {
  std::int8_t naxes = 0;
  double period = 0.0;  // ms
  double pulsesPerUnit[kAxes]{};
  double axisMaxSpeed[kAxes]{};      // units per second, within wordSpeed
  double wordSpeed[kAxes]{};         // units per second that fill the card's pulse word each cycle
  double groupMaxSpeed = 0.0;
  double softMax[kAxes]{};
  double softMin[kAxes]{};
};

struct PositionSet {
  double program[kAxes]{};
  double machine[kAxes]{};
  double pulses[kAxes]{};
};

struct PathPlan {
  double direction[kAxes]{};
  double segmentFraction = 0.0;
  double startSpeed = 0.0;
  double cruiseSpeed = 0.0;
  double length = 0.0;
  double accTime = 0.0;  // ms
  double constTime = 0.0;
  double decTime = 0.0;
  double accDistance = 0.0;
  double constDistance = 0.0;
  double decDistance = 0.0;
  double segmentClock = 0.0;  // ms
  double equivalentTime = 0.0;
  std::uint8_t blendFlag = 0;
  std::uint8_t hasConstPhase = 0;
  std::uint8_t startFromRest = 0;
  std::uint8_t entryMode = 0;
  std::int32_t accShape = 1;
  std::int32_t decShape = 1;
  IpoCommand previousCommand{};
  IpoCommand currentCommand{};
};

struct SegmentArgs {
  double speed = 0.0;
  double distance = 0.0;
  double accTime = 0.0;
  double constTime = 0.0;
  double decTime = 0.0;
  std::int32_t accShape = 0;
  std::int32_t decShape = 0;
};

struct ArcPlan {
  double endDelta[kAxes]{};
  double centre[3]{};
  double toCentre[3]{};
  double sweep[3]{};
  double normal[3]{};
  double radius = 0.0;
  double totalAngle = 0.0;
  double angle = 0.0;
};

struct HelixPlan {
  double endDelta[kAxes]{};
  double centre[3]{};
  double toCentre[3]{};
  double sweep[3]{};
  double axis[3]{};
  double radius = 0.0;
  double totalAngle = 0.0;
  double angle = 0.0;
  double pitch = 0.0;
};

// What QMX_GetCurCommand reports of the running command.
struct CommandInfo {
  std::uint16_t code = 0;
  std::int32_t direction = 0;  // arc direction or helix direction
  std::int32_t index = 0;
  double speed = 0.0;
  double target[kAxes]{};
};

struct GroupKernel {
  int group = 0;

  // ---- shared with caller threads ----
  Shared<GroupState> state{kGroupIdle};
  Shared<std::uint8_t> interpolationError{0};
  Shared<std::int32_t> statusBits{0};
  Shared<std::uint8_t> queueResetRequest{0};
  Shared<std::uint8_t> holdRequest{0};
  Shared<std::uint8_t> continueRequest{0};
  Shared<std::uint8_t> abortRequest{0};
  Shared<std::uint8_t> errorClearRequest{0};
  Shared<std::uint8_t> overrideRequest{0};
  Shared<std::uint16_t> overrideCode{0};
  Shared<std::uint8_t> shortenRequest{0};  // abort with deceleration: shorten to shortenMs
  Shared<double> shortenMs{0.0};
  Shared<double> askedFeedOverride{100.0};
  Shared<double> askedPtpOverride{100.0};
  Shared<std::int32_t> overTravelMask{0};
  Shared<std::uint8_t> keepNormalSigns{0};
  Shared<double> axisSpeed[kAxes]{};  // units per second, signed
  Shared<double> pathSpeed{0.0};      // the plan's present path speed, for callers
  // One pulse step on X, Y and Z: the arcs' geometric tolerance, which the
  // space-arc export also reads; a reset recomputes it.
  Shared<double> pulseDiagonal{0.0};
  Seqlock<CommandInfo> published;     // the current command as callers see it

  // ---- command bookkeeping (cycle thread) ----
  CommandInfo publishedCopy{};  // what `published` holds, for the cycle to compare
  IpoCommand currentCommand{};
  IpoCommand savedCommand{};
  std::int32_t commandDone = 1;
  std::uint8_t takeLengths = 1;
  std::uint8_t newCommand = 0;
  double feedOverride = 100.0;  // applied
  double ptpOverride = 100.0;   // applied
  std::int32_t blendOn = 0;

  // ---- interpolation state shared by the interpolators ----
  GroupGeometry geometry;
  PathPlan plan;
  PathPlan axisPlans[kAxes];
  SegmentArgs segment;
  SegmentArgs axisSegments[kAxes];
  ArcPlan arc;
  ArcPlan savedArc;
  HelixPlan helix;
  PositionSet nominalPosition;
  PositionSet outputPosition;
  PositionSet previousOutput;
  PositionSet segmentStart;
  PositionSet commandStart;
  std::int32_t phase = kPhasePlan;
  std::int32_t axisPhase[kAxes]{};
  std::int32_t segmentState = 0;
  std::int32_t axisSegmentState[kAxes]{};
  std::uint8_t outputPending = 0;
  std::int32_t interpolationResult = 0;
  PushRetry pushRetry = PushRetry::kNone;
  std::int32_t axisResults[kAxes]{};
  std::int32_t relativeCommand = 0;
  std::int32_t stopSetupPending = 0;
  std::int32_t sentPulses[kAxes]{};
  PulseRecord pulseEntry{};

  // ramp times (ms) of path and single-axis commands
  double accTime = 300.0;
  double decTime = 300.0;
  double axisAccTime[kAxes]{};
  double axisDecTime[kAxes]{};
  std::int32_t axisAccSteps[kAxes]{};
  std::int32_t axisDecSteps[kAxes]{};

  // path bookkeeping
  std::int32_t pathKind = 0;
  std::int32_t leadAxis = 0;
  double pathTravelled = 0.0;
  double axisTravelled[kAxes]{};
  double commandFeed = 0.0;
  double arcStartAngle = 0.0;
  std::int32_t helixAxis = 2;

  // jog blending, controlled stop and corner blending
  double blendHalfTime = 0.0;
  std::int32_t jogNextEmpty = 0;
  std::int32_t blendTakeover = 0;
  std::int32_t stopEndsCommand = 0;
  std::int32_t axesAtEnd = 0;
  double blendR0 = 0.0;
  double blendLeaveTime = 0.0;  // ms: the deceleration that a line blend replaces
  double blendL0 = 0.0;
  double blendPoints[4][kAxes]{};
};

}  // namespace qmx
