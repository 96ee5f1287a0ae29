#pragma once
// The one state of the library: system flags, card and group lists, the group
// table, the axis records, per-group settings, per-channel run-time state, the
// cycle's state machine, the kernel and the queues.
//
// It lives as long as the library is loaded; tests replace it with a fresh one
// (ResetLibraryStateForTests) while no card is open.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "group_kernel.h"
#include "homing/homing_state.h"
#include "ideal_card.h"
#include "kept_homing.h"
#include "motion_common/card_access.h"
#include "motion_common/request_slot.h"
#include "motion_common/seqlock.h"
#include "motion_common/shared_word.h"
#include "position_requests.h"
#include "records.h"
#include "ring_buffer.h"
#include "user_routines.h"

namespace qmx {

using motion_common::CardAccess;
using motion_common::CardChannel;
using motion_common::RequestSlot;
using motion_common::Seqlock;
using motion_common::Shared;
using motion_common::TakeRequest;
using motion_common::kRaised;

class Interpolators;

// Copies of an axis record taken at open and update; the cycle reads these.
struct AxisCopies {
  Shared<std::uint16_t> direction{0};
  Shared<double> pulsesPerUnit{1.0};
  Shared<std::uint16_t> pulseMode{0};
  Shared<std::uint16_t> pulseWidth{0};
  Shared<std::uint16_t> commandMode{0};
  Shared<std::uint16_t> encoder[6]{};  // ENCODER_CONFIG fields in record order
  Shared<std::uint16_t> homeType{0};
  Shared<std::uint16_t> homePhase0Dir{0};
  Shared<std::uint16_t> homePhase1Dir{0};
  Shared<std::uint16_t> homeSensorMode{0};
  Shared<double> homeOffset{0.0};
  Shared<std::uint16_t> upSensorMode{2};
  Shared<std::uint16_t> downSensorMode{2};
};

// Run-time state of one card channel. What the cycle reads and writes for
// every channel each time comes first, within one cache line.
struct alignas(64) ChannelState {
  // pulse output and position bookkeeping
  Shared<std::uint16_t> stock{0};
  Shared<std::int32_t> referencePosition{0};
  Shared<std::int32_t> lastSent{0};
  Shared<std::int32_t> offset{0};
  Shared<std::int32_t> outputReading{0};
  Shared<std::int32_t> encoderReading{0};
  Shared<std::int32_t> maxPulseSpeed{0x7FFF};
  Shared<std::int32_t> maxPulseAcc{0x7FFF};
  // the output's sign: -1 when the direction copy reverses it, else +1
  // (ChannelSign), stored with the copy
  Shared<std::int32_t> sign{1};
  // Serial numbers of the sends booked for the channel: the last one, and
  // the last with a count toward + and toward - (0: none yet). With the FIFO
  // stock they tell whether the card still holds pulses toward a switch.
  Shared<std::uint32_t> sendSerial{0};
  Shared<std::uint32_t> lastPlusSerial{0};
  Shared<std::uint32_t> lastMinusSerial{0};
  // pitch compensation: the live table's spacing and origin (the tables
  // themselves in CompensationTables) and the correction already sent
  Shared<std::int32_t> compInterval{0};
  Shared<std::uint16_t> compOrigin{0};
  Shared<std::int32_t> appliedCompensation{0};
  // limit switches, 1 = active
  Shared<std::uint16_t> upSwitch{0};
  Shared<std::uint16_t> downSwitch{0};
  Shared<std::int32_t> gain{64};
  // in-position and tracking
  Shared<std::int32_t> trackingLimit{0x7FFFFFFF};
  Shared<std::int32_t> inPosTolerance{0x7FFFFFFF};
  Shared<std::int32_t> inPosTarget{0};
  Shared<std::uint32_t> settleStamp{0};
  Shared<std::int32_t> inPosStatus{1};
};

// The live pitch compensation tables of one channel, kept apart from its
// run-time state: the cycle walks the states of every channel each time and
// most axes run without a table.
struct CompensationTables {
  Shared<std::int32_t> forward[256]{};
  Shared<std::int32_t> backward[256]{};
};

// What a group's position readers see: the channels' values as the cycle left
// them at the end of one cycle, published together so that a reader never
// takes X from one cycle and Y from the next.
struct GroupReadings {
  std::int32_t reference[kAxes]{};      // reference positions, card direction
  std::int32_t pulsePosition[kAxes]{};  // last interrupt's output counter with the offset
};

// Settings and run-time state of one group outside the kernel.
struct GroupSettings {
  Shared<std::int32_t> errorSlot{0};
  Shared<double> unitFactor{1.0};
  Shared<double> feedSpeed{1.0};
  Shared<double> ptpRatio{1.0};
  Shared<std::int32_t> absolute{1};
  Shared<std::int32_t> blendCheck{0};
  Shared<double> target[kAxes]{};
  Shared<std::int32_t> commandCounter{0};
  Shared<std::uint8_t> accShape{0};
  Shared<std::uint8_t> decShape{0};
  Shared<std::int32_t> accSteps{0};
  Shared<std::int32_t> decSteps{0};
  Shared<std::uint8_t> ptpAccShape[kAxes]{};
  Shared<std::uint8_t> ptpDecShape[kAxes]{};
  Shared<std::int32_t> ptpAccSteps[kAxes]{};
  Shared<std::int32_t> ptpDecSteps[kAxes]{};
  Shared<std::int32_t> resyncMask{0};
  Shared<std::int32_t> abortWithDeceleration{0};
  PositionRequest positionRequest;  // origin, position here, pulse jog
  Seqlock<GroupReadings> readings;  // written by the cycle only
  Shared<std::int32_t> queueSize{0};
  // pulse dispatch
  Shared<std::int32_t> dispatchError{0};
  Shared<std::uint8_t> dispatchClearRequest{0};
  Shared<std::int32_t> drainCountdown{0};
  Shared<std::int32_t> directionMask{0};
  // in-position and tracking
  Shared<std::int32_t> trackingMask{0};
  Shared<std::int32_t> inPosCheck{0};
  Shared<std::int32_t> inPosMode{0};
  Shared<std::int32_t> inPosMaxCheckTime{1000};
  Shared<std::int32_t> inPosSettleTime{100};
  Shared<std::uint32_t> inPosStartStamp{0};
  // dry run: reference positions saved when it started
  std::int32_t dryRunSaved[kAxes]{};
};

// A mapped axis of a group as the cycle walks it.
struct MappedChannel {
  std::int8_t axis = 0;
  std::uint8_t card = 0;
  std::uint8_t channel = 0;
  std::uint8_t slot = 0;  // card * 6 + channel
};

// The mapped axes of a group in axis order, resolved when the system opens:
// the group table cannot change while it is open, and the cycle runs only then.
struct GroupAxes {
  std::int32_t count = 0;
  std::int32_t first = 0;  // where the group's axes start in CycleAxes
  std::uint32_t mask = 0;  // bit a: axis a is mapped (IsAxisMapped)
  MappedChannel axes[kAxes]{};
};

// The mapped axes of every listed group in one row, group after group in the
// cycle's group order: the cycle reads the counters of all of them with one
// card call and sends each pass's counts with another. Resolved with the
// groups' axes; the readings are the cycle thread's own.
// Groups may share a channel: the row has room for every axis of every group.
struct CycleAxes {
  static constexpr int kCapacity = kGroups * kAxes;
  std::int32_t count = 0;
  // Some channel serves two groups: a group's sends are then booked before
  // the next group's counts are worked out, as they read what it booked.
  bool sharesChannels = false;
  CardChannel address[kCapacity]{};
  std::uint8_t slot[kCapacity]{};
  short stock[kCapacity]{};
  int output[kCapacity]{};
  int encoder[kCapacity]{};
};

// The one posted hardware request (gains, maximum pulse speeds or accelerations).
struct PostedRequest {
  Shared<std::uint8_t> code{0};
  Shared<std::uint16_t> card{0};
  Shared<std::int32_t> values[kAxes]{};
  RequestSlot slot;
};

struct LibraryState {
  LibraryState();

  // ---- system ----
  Shared<std::int32_t> systemOpen{0};
  Shared<std::int32_t> simulationMode{0};
  Shared<std::int32_t> kernelReady{0};
  Shared<double> interpolationPeriod{0.0};  // ms
  double periodSeconds = 0.0;
  Shared<std::uint32_t> cycleCounter{0};
  Shared<double> systemMaxSpeed{100.0};
  Shared<QMX_ROUTINE> cycleRoutine{nullptr};
  Shared<std::int32_t> cycleCallbackInstalled{0};
  std::int32_t passesPerInterrupt = 2;

  // ---- cards ----
  int cardCount = 0;
  std::uint16_t cardList[kCards]{};
  std::uint16_t cardType[kCards]{};  // by card number
  Shared<std::uint8_t> cardOpen[kCards]{};

  // ---- groups ----
  int groupCount = 0;
  std::uint8_t groupList[kGroups]{};
  GROUP_CONFIG groupTable{};
  std::int32_t groupInUse[kGroups]{};
  GroupSettings groups[kGroups];
  GroupAxes groupAxes[kGroups];  // written before the cycle starts, read by it
  CycleAxes cycleAxes;

  // ---- axis records ----
  MACH_PARAM axisRecords[kAxisRecords]{};
  std::int32_t userMark[kAxisRecords]{};
  AxisCopies copies[kAxisRecords];
  ChannelState channels[kAxisRecords];
  CompensationTables compTables[kAxisRecords];
  COMP_PARAM stagedCompensation[kAxisRecords]{};
  KeptHoming keptHoming[kAxisRecords];
  homing::HomingState homing;

  // ---- routines of the card modules' interrupts, by card-list position ----
  UserRoutines userRoutines;

  // ---- the cycle's state machine ----
  Shared<SystemState> systemState{kSysIdle};
  Shared<std::uint8_t> stopRequest{0};
  Shared<std::uint8_t> homeDoneRequest{0};
  Shared<std::uint8_t> homeRequest{0};
  Shared<std::uint8_t> startRequest{0};
  Shared<std::uint8_t> resetRequest{0};
  Shared<std::int32_t> transitionPending{0};
  PostedRequest posted;
  Shared<std::uint32_t> lastLimitPoll{0};
  // The limit inputs the cycle last turned into switch states, per card, and
  // the sensor-mode copies they were read against: unchanged inputs under
  // unchanged modes leave the states as they are. Cycle thread only.
  std::uint32_t limitInputsSeen[kCards]{};
  std::uint32_t limitModesSeen = 0;
  // Moves on whenever switch states or their sensor modes are set elsewhere.
  Shared<std::uint32_t> limitModesChanged{1};
  Shared<std::int32_t> limitCheck{0};
  Shared<std::uint8_t> idleMarker{kRaised};
  Shared<std::uint16_t> stockThreshold{60};
  Shared<std::uint8_t> dryRunStaged{0};
  Shared<std::uint8_t> dryRunLive{0};
  std::uint8_t dryRunPrevious = 0;
  Shared<std::uint16_t> homingCard{0};

  // ---- kernel and queues ----
  GroupKernel kernel[kGroups];
  RingBuffer<IpoCommand> commandQueues[kGroups];
  RingBuffer<PulseRecord> pulseQueues[kGroups];

  // ---- card access ----
  IdealCard idealCard;
  Shared<CardAccess*> driverOverride{nullptr};  // tests stand a fake in for the card driver
  Shared<Interpolators*> interpolators{nullptr};
  std::mutex simulationStep;  // one caller thread runs the simulated cycle at a time
};

namespace detail {
extern LibraryState* g_state;
LibraryState& FirstState();
}  // namespace detail

// The one state; inline, as the cycle asks for it at every step.
inline LibraryState& State() {
  LibraryState* s = detail::g_state;
  return s != nullptr ? *s : detail::FirstState();
}

// Replaces the state by a fresh one, as after loading the library.
void ResetLibraryStateForTests();

// The card access in force: the ideal card in simulation mode, else the driver.
CardAccess& Cards();

}  // namespace qmx
