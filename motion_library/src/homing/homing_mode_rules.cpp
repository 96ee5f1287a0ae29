/*
 * Holds the decisions of the home search as constant data, which RuleOf hands out by mode number.
 * The mode lists in UsesLeaveSpeed and IndexLatchStep repeat part of what the rows say, so a
 * changed row may need a change there too.
 */
#include "homing/homing_mode_rules.h"

namespace qmx::homing {
namespace {

// The bounds fix the table at 14 rows. A row does not carry its mode, so its place alone decides
// which mode it serves, and a row left out would compile and shift the ones after it.
constexpr int kFirstTableMode = 3;
constexpr int kLastTableMode = 16;

using L = AtLimit;
using S = AtSensor;
using O = OffSensor;
using I = AtIndex;

// clang-format off
constexpr ModeRule kRules[kLastTableMode - kFirstTableMode + 1] = {
  //  limit             slow   sensor            slow   off sensor         index
  {L::kSeekSensorBack, false, S::kSlowDown,     false, O::kStopAndReturn, I::kNone},      // 3
  {L::kSeekSensorBack, false, S::kStopOnSensor, true,  O::kStopAndReturn, I::kNone},      // 4
  {L::kSeekSensorBack, false, S::kSlowToIndex,  false, O::kStopAndReturn, I::kNone},      // 5
  {L::kSeekSensorBack, false, S::kSeekIndex,    false, O::kStopAndReturn, I::kSlowDown},  // 6
  {L::kSeekSensorBack, false, S::kStopOnSensor, true,  O::kSeekIndex,     I::kStopNow},   // 7
  {L::kSeekSensorBack, false, S::kStopOnSensor, false, O::kSeekIndex,     I::kSlowDown},  // 8
  {L::kStopHere,       false, S::kIgnore,       false, O::kStopAndReturn, I::kNone},      // 9
  {L::kLeaveLimit,     true,  S::kIgnore,       false, O::kStopAndReturn, I::kStopNow},   // 10
  {L::kLeaveLimit,     false, S::kIgnore,       false, O::kStopAndReturn, I::kSlowDown},  // 11
  {L::kSeekSensorBack, false, S::kStopOnSensor, true,  O::kStop,          I::kNone},      // 12
  {L::kSeekSensorBack, false, S::kSeekIndex,    false, O::kStopAndReturn, I::kSlowDown},  // 13
  {L::kSeekSensorBack, false, S::kStopOnSensor, false, O::kSeekIndex,     I::kSlowDown},  // 14
  {L::kLeaveLimit,     false, S::kIgnore,       false, O::kStopAndReturn, I::kSlowDown},  // 15
  {L::kStopThenLeave,  false, S::kIgnore,       false, O::kStopAndReturn, I::kNone},      // 16
};
// clang-format on

constexpr ModeRule kNoRule{L::kSeekSensorBack, false, S::kIgnore, false, O::kStopAndReturn, I::kNone};

}  // namespace

// Mode 7 picks row 4. Numbers outside the table, modes 0 to 2 among them, get kNoRule, so the
// index stays in range.
const ModeRule& RuleOf(int mode) {
  if (mode < kFirstTableMode || mode > kLastTableMode) return kNoRule;
  return kRules[mode - kFirstTableMode];
}

}  // namespace qmx::homing
