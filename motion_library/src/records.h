#pragma once
// Internal records, codes and capacities of the motion library.
#include <cstdint>

#include "QMXLPCI_50.h"

namespace qmx {

inline constexpr int kCards = QMX_MAX_CARDS;
inline constexpr int kChannels = QMX_CHANNELS_PER_CARD;
inline constexpr int kAxisRecords = kCards * kChannels;
inline constexpr int kGroups = QMX_MAX_GROUPS;
inline constexpr int kAxes = QMX_AXES_PER_GROUP;

inline constexpr std::int32_t kDefaultQueueSize = 10000;
inline constexpr std::int32_t kCommandIndexLimit = 30000;  // indexes 0..29999, then 0
inline constexpr std::int32_t kPulseQueueSize = 2;
inline constexpr std::int32_t kUserSetMark = 1234;
inline constexpr char kVersionText[] = "5.01";

using IpoCommand = IPO_COMMAND;

// One interpolation step of a group: whole pulses per axis and the exact
// increment before it was cut.
struct PulseRecord {
  std::int32_t pulses[kAxes];
  double exact[kAxes];
};
static_assert(sizeof(PulseRecord) == 72);
static_assert(offsetof(PulseRecord, exact) == 24);

// Command codes beyond the queued ones: results of the fetch.
enum CommandCode : std::uint16_t {
  kCodeJog = QMX_CMD_JOG,
  kCodePointToPoint = QMX_CMD_PTP,
  kCodeLine = QMX_CMD_LINE,
  kCodeArc = QMX_CMD_ARC,
  kCodeHelix = QMX_CMD_HELIX,
  kCodeDwell = QMX_CMD_DWELL,
  kCodeBlendOn = QMX_CMD_BLEND_ON,
  kCodeBlendOff = QMX_CMD_BLEND_OFF,
  kCodeInPosOn = QMX_CMD_INPOS_ON,
  kCodeInPosOff = QMX_CMD_INPOS_OFF,
  kCodeReinit = 0x100B,
  kCodeResume = 0x100C,
  kCodeDecelerateToHold = 0x100D,
  kCodeAbortHeld = 0x100E,
  kCodeAborted = 0x100F,
  kCodeNothing = 255,
};

constexpr bool IsMotionCode(std::uint16_t code) { return code >= kCodeJog && code <= kCodeHelix; }

// Override request codes.
inline constexpr std::uint16_t kFeedOverride = 0x2000;
inline constexpr std::uint16_t kPtpOverride = 0x2001;

// System states and requests of the cycle's state machine.
enum SystemState : std::uint8_t { kSysIdle = 1, kSysRunning = 2, kSysAborting = 4, kSysHoming = 6 };

// Kernel group states.
enum GroupState : std::uint8_t { kGroupIdle = 1, kGroupRunning = 2, kGroupHeld = 3, kGroupHolding = 5 };

// Interpolation errors of a group.
inline constexpr std::uint8_t kOverTravelError = 128;  // + axis
inline constexpr std::uint8_t kGeometryError = 144;

// Dispatch errors of a group.
enum DispatchError : std::int32_t {
  kDispatchNone = 0,
  kDispatchPulseSpeed = 2,
  kDispatchPulseAcc = 3,
  kDispatchLimitSwitch = 4,  // + axis
  kDispatchInPositionTimeout = 10,
  kDispatchTracking = 11,  // + axis
};

// Posted hardware request codes.
enum PostedCode : std::uint8_t { kPostGains = 1, kPostMaxPulseSpeed = 4, kPostMaxPulseAcc = 5 };

}  // namespace qmx

namespace qmx {
// Two's-complement sum of counters that may wrap, like the card's own.
constexpr std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
// a with the sign s (+1 or -1) applied, wrapping like WrapAdd.
constexpr std::int32_t WrapSigned(std::int32_t a, int s) {
  return s < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a)) : a;
}
}  // namespace qmx
