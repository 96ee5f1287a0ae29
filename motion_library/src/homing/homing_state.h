#pragma once
// The state of homing: the set-up the exports stage, the set-up the cycle
// works with, the live home configuration of every axis record, the homing
// job and the per-channel state of the six channels of the homing card.
#include <cstdint>

#include "homing/home_move.h"
#include "homing/homing_arithmetic.h"
#include "motion_common/shared_word.h"
#include "records.h"

namespace qmx::homing {

using motion_common::Shared;

inline constexpr std::uint8_t kNotHomed = 255;
inline constexpr int kLevels = 6;

// Written by the exports on a caller's thread; the service step takes it over.
struct StagedSetup {
  Shared<std::uint8_t> order[kChannels];
  Shared<std::uint16_t> accLength[kChannels];
  Shared<std::uint16_t> decLength[kChannels];
  Shared<double> findPulses[kChannels];
  Shared<double> leavePulses[kChannels];
  Shared<std::int32_t> offset[kChannels];
  StagedSetup() {
    for (auto& o : order) o.Store(kNotHomed);
  }
};

// What the cycle works with (A, D, F, L and the offset of each channel).
struct LiveSetup {
  Shared<std::uint8_t> order[kChannels];
  std::uint16_t accLength[kChannels]{};
  std::uint16_t decLength[kChannels]{};
  double findPulses[kChannels]{};
  double leavePulses[kChannels]{};
  std::int32_t offset[kChannels]{};
  LiveSetup() {
    for (auto& o : order) o.Store(kNotHomed);
  }
};

// HOME_CONFIG as the cycle sees it, refreshed from the axis copies at each reset.
struct HomeConfigCopy {
  Shared<std::uint16_t> mode{0};
  Shared<std::uint16_t> findDir{0};
  Shared<std::uint16_t> leaveDir{0};
  Shared<std::uint16_t> sensorLogic{0};
};

enum RampState : std::uint8_t { kDriving = 1, kSlowing = 2, kStopped = 3 };
enum SpeedSet : std::uint8_t { kLeaveSpeed = 0, kFindSpeed = 1 };
enum Stage : std::uint8_t { kSearching = 0, kFinishing = 1 };

// Search phases of home modes 3-16.
enum Phase : std::uint8_t {
  kOnSensorAtStart = 0,     // started on the sensor: drive to the limit ahead
  kAtLimit = 1,
  kStoppingAtLimit = 2,     // mode 16
  kLeavingLimit = 3,
  kSeekSensorBack = 5,      // met the limit first: search the sensor backwards
  kCrossingSensorBack = 6,
  kStoppingBeyondSensor = 7,
  kSeekSensor = 8,          // the search in the find direction
  kStoppingOnSensor = 9,
  kLeavingSensor = 10,
  kStoppingOffSensor = 11,
  kApproachSensor = 12,
  kSeekIndex = 13,
  kSearchDone = 14,
  kFinished = 15,
  kBlockedByLimit = 16,     // a limit behind the axis: stands until aborted
};

inline constexpr std::uint8_t kLatched = 255;

struct HomingChannel {
  Phase phase = kSeekSensor;
  RampState ramp = kStopped;
  std::uint16_t n = 0;  // position on the present ramp
  int sign = 1;         // direction of travel
  SpeedSet speedSet = kFindSpeed;
  bool fullSlope = false;
  int leaveSign = 1;
  bool firstRead = false;
  std::int32_t pulses = 0;
  std::int32_t lastPulses = 0;
  // The index latch; written also by the encoder callbacks.
  Shared<std::uint8_t> indexLatched{0};
  Shared<std::uint8_t> indexArmed{0};
  Shared<std::uint8_t> indexCount{0};
  Shared<std::int32_t> latchedIndex{0};
  std::int32_t rampUp[kRampTableSize]{};
  std::int32_t rampDown[kRampTableSize]{};
  // finishing
  bool leavingPending = false;
  std::int32_t settled = 0;
  std::uint32_t stableSince = 0;
  std::int32_t indexDistance = 0;
  bool indexReference = false;
  HomeMove move;
  // Service steps in a row in which the FIFO was too full to take more.
  int blockedSteps = 0;
  // Size of the error the last correction went after; -1 before the first.
  std::int64_t correctedError = -1;
};

struct Job {
  int levelSize[kLevels]{};
  int levelChannel[kLevels][kChannels]{};
  int levels = 0;
  Shared<std::int8_t> level{0};
  Shared<Stage> stage{kSearching};
  Shared<std::uint8_t> aborted{0};
  // Set when a run had to be given up; cleared by the next start.
  Shared<std::uint8_t> failed{0};
  bool leavingComplete = false;
  bool indexSeekComplete = false;
  std::int32_t firstSettle = 0;
  bool moveComplete = false;
  std::int32_t finalSettle = 0;
  bool sensor[kChannels]{};  // home sensors as read in this step
};

struct HomingState {
  StagedSetup staged;
  LiveSetup live;
  HomeConfigCopy config[kAxisRecords];
  Job job;
  HomingChannel channel[kChannels];
};

}  // namespace qmx::homing
