#pragma once
// What each home mode from 3 to 16 does when the search meets the limit,
// the home sensor and the index pulse. The search steps read this table
// instead of asking for mode numbers.
namespace qmx::homing {

// Meeting the limit ahead in the find direction.
enum class AtLimit {
  kSeekSensorBack,  // turn round and search the sensor backwards
  kStopHere,        // the limit is the home: stop at once
  kLeaveLimit,      // turn round, leave the limit and take the next index
  kStopThenLeave,   // the limit is the home: slow down into it, leave it and stop
};

// Reaching the home sensor in the find direction.
enum class AtSensor {
  kIgnore,        // the sensor plays no part
  kSlowDown,      // slow down on the sensor and stop there
  kStopOnSensor,  // slow down, then turn round and leave the sensor
  kSlowToIndex,   // slow down to the leave speed and take the next index
  kSeekIndex,     // keep going and take the next index
};

// Having left the sensor again after stopping on it.
enum class OffSensor {
  kStopAndReturn,  // slow down, then come back onto the sensor and stop
  kStop,           // stop at once
  kSeekIndex,      // keep going and take the next index
};

// The index pulse latched while searching it.
enum class AtIndex {
  kNone,      // nothing more (the finishing stage takes over)
  kSlowDown,  // slow down and stop
  kStopNow,   // stop at once
};

struct ModeRule {
  AtLimit atLimit;
  bool leaveLimitSlowly;   // leave the limit at the leave speed
  AtSensor atSensor;
  bool leaveSensorSlowly;  // leave the sensor at the leave speed
  OffSensor offSensor;
  AtIndex atIndex;
};

// The rule of a mode; modes without a row of their own get the first
// choices of every column.
const ModeRule& RuleOf(int mode);

}  // namespace qmx::homing
