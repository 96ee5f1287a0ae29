#pragma once
// Capacities, codes and state numbers of the library.
#include <cstdint>

#include "Pelmor.h"

namespace pelmor {

inline constexpr int kCards = QMX_MAX_CARDS;
inline constexpr int kChannels = QMX_CHANNELS_PER_CARD;
inline constexpr int kAxisRecords = kCards * kChannels;
inline constexpr int kGroups = QMX_MAX_GROUPS;
inline constexpr int kAxes = QMX_AXES_PER_GROUP;

inline constexpr std::int32_t kCommandQueueCapacity = 10000;  // holds 9,999
inline constexpr std::int32_t kPulseQueueCapacity = 3;        // holds 2
inline constexpr std::int32_t kIndexLimit = 10000;            // indices 1..9999, then 0
inline constexpr std::int32_t kUserSetMark = 1234;
inline constexpr int kPollLimit = 500;
inline constexpr int kFirstCyclePolls = 10000;
inline constexpr char kVersionText[] = "4.58";
inline constexpr char kOpenFailedCaption[] = "Error";
inline constexpr char kOpenFailedText[] = "Cannot open this device !\n Please check your system resources ! ";

// One-byte flags and requests.
inline constexpr std::uint8_t kRaised = 255;

enum class SystemState : std::uint8_t { Idle = 1, Run = 2, Held = 3, Aborting = 4, Holding = 5, Homing = 6 };

// Events of the state machine, by the number the state machine knows them.
enum class Event : std::uint8_t { None = 0, Start = 2, Hold = 3, Home = 6, Reset = 7, Continue = 8, Stop = 9,
                                  HomeDone = 10 };

enum class StateErrorCode : std::uint8_t { None = 0, EventNotAllowed = 1, TwoEvents = 2, PulseSpeed = 4,
                                           PulseAcc = 5 };

// Posted hardware requests.
enum class HwRequest : std::uint8_t { None = 0, PGains = 1, InterpolateTime = 2, MaxPulseSpeed = 4,
                                      MaxPulseAcc = 5 };

// Published run state of a group's planner.
enum class RunState : std::uint8_t { Stopped = 1, Running = 2, Held = 3, Holding = 5 };

enum class LimitCheck : std::uint8_t { Off = 0, IntoSwitch = 1, AnySwitch = 2 };

enum class FifoState : std::uint8_t { Holding = 0, EmptyOnce = 1, Drained = 2 };

// Position requests a caller posts for the cycle to carry out.
enum class PositionRequest : std::uint8_t { None = 0, Resync = 1, DefineOrigin = 2, FromEncoder = 3 };

inline constexpr std::uint8_t kOpen = 1;
inline constexpr std::uint8_t kOpenFailed = 255;
enum class Kernel : std::uint8_t { NotReady = 0, Ready = 1, Closing = 2 };

// One cycle's pulses of a group, from the planner to the output step.
struct PulseRecord {
  std::int32_t pulses[kAxes];
  std::uint8_t flag;  // 0: an ordinary motion record
  // Bit i: axis i's count carries an end-point correction, which says
  // nothing about the way the axis moves (the compensation keeps its table).
  std::uint8_t corrected;
};
static_assert(sizeof(PulseRecord) == 28);

}  // namespace pelmor
