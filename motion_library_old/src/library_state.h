#pragma once
// The library's state tables: one instance, library-wide.
//
// Who writes what: caller-side settings are written by exports on the
// caller's thread; cycle-side state by the interrupt thread (or inline by a
// wait on the cycle's own thread). A word that the other side reads is a
// Shared word; a record read whole across threads is a Seqlock snapshot.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "codes.h"
#include "homing_link.h"
#include "motion_common/request_slot.h"
#include "motion_common/seqlock.h"
#include "motion_common/shared_word.h"
#include "queue_record.h"

namespace pelmor {

using motion_common::RequestSlot;
using motion_common::Seqlock;
using motion_common::Shared;

using Six = std::array<std::int32_t, kAxes>;
using SixF = std::array<double, kAxes>;

// One group's slot of the group table, read by both sides.
struct GroupSlotMap {
  Shared<std::int32_t> state{0};  // 0 usable, -1 free
  Shared<std::int32_t> card{0};
  Shared<std::int32_t> channel[kAxes]{};
};

// Per-group settings written by exports.
struct GroupSettings {
  double unitFactor = 1.0;
  std::int32_t absoluteMode = 1;
  Shared<double> feedSpeed{0.0};
  double ptpSpeedRatio = 10.0;
  std::uint8_t accType = 1, decType = 1;
  std::int32_t accSteps = 30, decSteps = 30;
  std::uint8_t ptpAccType[kAxes]{1, 1, 1, 1, 1, 1};
  std::uint8_t ptpDecType[kAxes]{1, 1, 1, 1, 1, 1};
  std::int32_t ptpAccSteps[kAxes]{30, 30, 30, 30, 30, 30};
  std::int32_t ptpDecSteps[kAxes]{30, 30, 30, 30, 30, 30};
  std::int32_t blendEnabled = 0;
  Shared<std::int32_t> errorStamp{0};
  double targetPos[kAxes]{};
  std::int32_t nextCommandIndex = -1;
  std::int32_t abortPending = 0;
  Shared<std::int32_t> overTravelCheck[kAxes]{};
  // Planner settings posted to the group step, which takes them over.
  Shared<double> feedOverride{100.0}, ptpOverride{100.0};
  Shared<std::int32_t> spindleAccSteps{30}, spindleDecSteps{30};
  Shared<std::uint8_t> spindleAxis{5};
};

// The planner's side of a group: its requests and what it publishes. The
// planner proper fills these; until then the group step stands in.
struct PlannerGroup {
  Shared<std::uint8_t> bErrorFlag{0}, bErrorClearReq{0}, bResetReq{0}, bStartReq{0};
  Shared<std::uint8_t> bHoldReq{0}, bContiReq{0}, bAbortReq{0}, bAbortHeldReq{0};
  // A planner setting, handed to the group step: its kind beside the slot.
  RequestSlot setting;
  Shared<std::uint8_t> bSettingKind{0};
  Shared<std::uint8_t> bRunStateOut{static_cast<std::uint8_t>(RunState::Stopped)};
  Shared<std::uint8_t> bQueueEmpty{kRaised};
  Shared<std::uint8_t> bMotionDone{kRaised};
  Shared<std::uint8_t> bErrorCodeOut{0};
  Shared<std::uint8_t> flushCommandsReq{0};
  Shared<std::uint8_t> curIndexResetReq{0};  // the shown command's index to 0
  Shared<double> cruiseSpeedOut{0.0};         // cruise speed of the running path profile
  Seqlock<CUR_COMMAND> curCommand;
  bool ShowsDwell() const { return curCommand.Load().nType == QMX_CMD_DWELL; }
  Seqlock<Six> lastPushed;
  Seqlock<SixF> axisSpeeds;    // per axis, mm/s, of the last cycle
  Seqlock<SixF> positionSnap;  // program coordinates, mm
  // The pulse jog, handed to the cycle: the counts are staged by a caller
  // holding the group's posters lock, and read by the cycle once it has taken
  // the request; the answer is the cycle's, written before its echo.
  RequestSlot jogPulses;
  Shared<std::int32_t> jogPulseAnswer{0};
  std::int32_t jogPulseCounts[kAxes]{};
  // Owned by the group step.
  SixF prevPos{}, prevPulse{};
  Six cmdPulses{};
  SixF residual{};
};

// Cycle-side state of a group.
struct CycleGroup {
  Shared<std::uint8_t> fifoState{static_cast<std::uint8_t>(FifoState::Drained)};
  Shared<std::int32_t> outputFlag{0};
  std::int32_t axisPulsePos[kAxes]{};
  std::int32_t savedPulsePos[kAxes]{};
  Shared<std::int32_t> refPosOffset[kAxes]{};
  Shared<std::int32_t> groupCounter[kAxes]{};
  PulseRecord pulseThisCycle{};
  bool hasRecord = false;
  std::int32_t lastPulses[kAxes]{};
  std::uint32_t encoderStamp = 0;  // the interrupt whose encoder values encReadBuf holds
  std::int32_t encReadBuf[kAxes]{};
  std::int32_t lastEncValue[kAxes]{};
  std::int32_t pclReadBuf[kAxes]{};
  Shared<std::int32_t> pclErrorCount[kAxes]{};
  std::uint16_t inPosBand[kAxes]{};
  std::uint8_t inPosFlag[kAxes]{};
  Shared<std::uint8_t> inPosOut[kAxes]{};
  Shared<std::uint8_t> definePosReq{0};
  Shared<std::uint8_t> flushPulsesReq{0};
  // A position request, handed to the cycle: its PositionRequest and the
  // axis it names beside the slot.
  RequestSlot position;
  Shared<std::uint8_t> positionReqKind{0};
  Shared<std::uint8_t> positionReqAxis{0};
};

// Per axis of a card, kept by the cycle.
struct CardAxis {
  std::uint16_t upSensorMode = 2, downSensorMode = 2;
  Shared<std::uint16_t> upLimitState{0}, downLimitState{0};
  std::int32_t limitHitState = 0;
  std::int32_t axisMoveDir = 0;
  Shared<std::int32_t> outputPulseCount{0};
  Shared<std::uint16_t> stockCount{0};
  Shared<std::int32_t> encValue{0};
  // The axis copy the cycle converts with (taken at the open and at the update).
  std::uint16_t direction = 0, commandMode = 0;
  std::uint16_t homeMode = 0;
  double pitch = 1.0, gearRatio = 1.0;
  std::uint32_t ppr = 1000;
  std::uint8_t pGainLatched = 0;
  std::int32_t pGainUse = 64, pShiftUse = 0;
};

// Axis hardware tables an update hands to the cycle, taken over in one step.
struct AxisHardwareTables {
  std::uint16_t direction[kAxisRecords], pulseMode[kAxisRecords], pulseWidth[kAxisRecords],
      commandMode[kAxisRecords], encType[kAxisRecords], aInverse[kAxisRecords], bInverse[kAxisRecords],
      cInverse[kAxisRecords], abSwap[kAxisRecords], inputRate[kAxisRecords], upSensor[kAxisRecords],
      downSensor[kAxisRecords];
  double pitch[kAxisRecords], gearRatio[kAxisRecords];
  std::uint32_t ppr[kAxisRecords];
};

struct Library {
  // frame (caller side)
  std::int32_t groupDefined[kGroups];
  GroupSlotMap groupTable[kGroups];
  std::uint8_t activeGroupList[kGroups]{};
  std::uint8_t activeGroupCount = 0;
  bool usableAtOpen[kGroups]{};
  MACH_PARAM axisParams[kAxisRecords]{};
  std::int32_t axisParamSet[kAxisRecords]{};
  double homeAccTime[kAxisRecords]{}, homeDecTime[kAxisRecords]{}, homeFindSpeed[kAxisRecords]{},
      homeLeaveSpeed[kAxisRecords]{};
  Shared<std::uint8_t> homeIndexSkip[kAxisRecords]{};
  Shared<std::int32_t> homeOffsetPulses[kAxes]{};
  // Homing settings for whichever card is homed next, per axis 0-5.
  Shared<std::uint16_t> homeAccStepSet[kAxes]{Shared<std::uint16_t>(50), Shared<std::uint16_t>(50), Shared<std::uint16_t>(50),
                                          Shared<std::uint16_t>(50), Shared<std::uint16_t>(50), Shared<std::uint16_t>(50)};
  Shared<std::uint16_t> homeDecStepSet[kAxes]{Shared<std::uint16_t>(50), Shared<std::uint16_t>(50), Shared<std::uint16_t>(50),
                                          Shared<std::uint16_t>(50), Shared<std::uint16_t>(50), Shared<std::uint16_t>(50)};
  Shared<double> homeFindStepSet[kAxes]{}, homeLeaveStepSet[kAxes]{};
  HomingRequest homeRequest;
  GroupSettings group[kGroups];
  Shared<std::uint8_t> cardOpen[kCards]{};
  std::uint16_t cardListNumber[kCards]{};
  std::uint8_t cardListCount = 0;
  std::uint16_t cardType[kCards]{};
  std::int32_t cardCount = 0;
  Shared<std::uint8_t> systemOpen{0};
  Shared<std::uint8_t> kernelReady{0};
  double requestedPeriod = 0.0;
  Shared<double> interpPeriod{0.0};
  Shared<double> cyclePeriod{0.0};
  Shared<double> sysMaxSpeed{0.0};
  Shared<std::int32_t> simulationOn{0}, simStepFlag{0};
  Shared<std::uint8_t> dryRun{0};
  Shared<std::uint8_t> cycleSeen{0};
  Shared<void (*)()> userCycleRoutine{nullptr};
  std::uint8_t initViaPci = 0;
  std::unique_ptr<QUEUED_COMMAND[]> commandStorage[kGroups];
  // One producer at a time per group: callers that queue commands (or hand
  // the cycle a pulse jog) hold the group's lock; the cycle never takes it.
  std::mutex posters[kGroups];
  QueueRecord commandQueue[kGroups];
  QueueRecord pulseQueue[kGroups];
  std::atomic<std::int32_t> queueCount[kGroups]{};
  PulseRecord pulseStorage[kGroups][kPulseQueueCapacity]{};
  Shared<std::int32_t> maxPulseSpeed[kAxes]{}, maxPulseAcc[kAxes]{};
  Shared<std::uint8_t> limitCheckMode{0};
  Shared<std::uint16_t> maxPulseStock{63};
  Shared<std::uint16_t> inPosTolerance[kGroups][kAxes]{};
  Shared<std::uint16_t> pGain[kAxisRecords]{};
  Shared<std::uint16_t> pShift[kAxisRecords]{};
  Shared<bool> timerMode{false};  // the cycle runs from card position 0's local timer
  bool cycleActive = false;  // the card's cycle callback is wired (not simulation)

  // planner
  PlannerGroup planner[kGroups];

  // cycle side
  Shared<std::uint8_t> systemState{0};
  std::int32_t stateMachineArmed = -1;
  Shared<std::uint8_t> evStart{0}, evHold{0}, evHome{0}, evReset{0}, evContinue{0}, evStop{0}, evHomeDone{0};
  std::uint8_t stateError = 0;
  Shared<std::uint8_t> resetRequest{0};
  std::uint8_t startAck = kRaised;
  // A hardware request, handed to the service step: its HwRequest code and
  // argument beside the slot.
  RequestSlot hwRequest;
  Shared<std::uint8_t> hwRequestCode{0};
  Shared<std::uint16_t> hwRequestArg{0};
  std::uint8_t limitPollCounter = 0;
  std::uint32_t cycleStamp = 0;  // counts card interrupts that ran the cycle
  std::uint8_t limitSuppress = 0;
  std::uint8_t previousLimitSuppress = 0;
  std::int32_t maxPulseSpeedUse[kAxes]{}, maxPulseAccUse[kAxes]{};
  std::uint8_t homeDone = 0;
  CycleGroup cycle[kGroups];
  CardAxis axis[kAxisRecords];
  std::int32_t cardSums[kCards][kChannels]{};
  bool cardMarked[kCards]{};
  bool channelMarked[kCards][kChannels]{};
  Shared<std::uint8_t> axisUpdateReq{0};
  AxisHardwareTables axisUpdate{};

  // published
  // Odd while a cycle runs: it changes the counter copies and group counters
  // that a position read adds up axis by axis, and a read it met is read again.
  Shared<std::uint32_t> countersSequence{0};
  Shared<std::uint8_t> errorOut{0}, startAckOut{kRaised}, homeDoneOut{0};
  Shared<std::uint8_t> systemStateOut{0};
  Shared<std::int32_t> stateErrorOut{0};

  Library();
};

Library& L();
// Puts every table back to its load value (tests; unload).
void ResetLibraryForTests();

inline bool ValidChannel(std::int32_t channel) { return channel >= 0 && channel < kChannels; }
inline bool ValidCard(std::int32_t card) { return card >= 0 && card < kCards; }
inline int AxisRecord(int card, int channel) { return card * kChannels + channel; }
inline bool IsUsable(int group) { return group >= 0 && group < kGroups && L().groupTable[group].state.Load() == 0; }

}  // namespace pelmor
