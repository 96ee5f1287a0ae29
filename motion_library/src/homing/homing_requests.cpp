/*
 * Takes homing orders on the caller's side and hands them to the cycle. Home checks first, then
 * writes the staged set-up, resets the run state through HomingPrepare and raises the request
 * last; LatchStagedHoming copies the staged values into the live ones the search works from.
 * GoHome keeps its speeds and goes on into Home, AbortGoHome asks for a reset and waits for the
 * idle state, and GoHomeStatus reads the outcome. IndexLatchStep feeds the running search instead,
 * turning index flags into the latched encoder value it waits for.
 */
#include "homing/homing_requests.h"

#include <cmath>

#include "homing/homing_engine.h"
#include "homing_hooks.h"
#include "library_state.h"
#include "lookups.h"
#include "motion_control.h"
#include "waits.h"

namespace qmx {
namespace homing {
namespace {

// An order names a level: channels with the same order are searched together, and a higher level
// starts once the lower ones have finished.
bool ValidOrder(std::int32_t order) { return (order >= 0 && order < kLevels) || order == kNotHomed; }

// Modes that drive at the leave speed somewhere in their run.
bool UsesLeaveSpeed(int mode) {
  // Modes 0 and 1 leave their sensor at this speed; the others follow the rule table: 4, 7 and 12
  // leave the sensor slowly, 10 the limit, 5 slows down to the index and 16 backs out of the
  // limit.
  switch (mode) {
    case 0: case 1: case 4: case 5: case 7: case 10: case 12: case 16:
      return true;
    default:
      return false;
  }
}

// Speeds are in pulses per cycle, ramp lengths in cycles and the offset in pulses.
struct ChannelSetup {
  double find = 0.0, leave = 0.0;
  std::uint16_t acc = 1, dec = 1;
  std::int32_t offset = 0;
};

// The speeds come in as arguments so that GoHome can test new ones before it keeps them; the ramp
// times are the kept ones.
ChannelSetup ComputeSetup(int slot, double findSpeed, double leaveSpeed) {
  const LibraryState& s = State();
  const MACH_PARAM& record = s.axisRecords[slot];
  const KeptHoming& kept = s.keptHoming[slot];
  const double period = s.interpolationPeriod.Load();
  ChannelSetup c;
  c.find = PulsesPerCycle(period, record.dwPPR, HomingRevsPerSecond(findSpeed, record));
  c.leave = PulsesPerCycle(period, record.dwPPR, HomingRevsPerSecond(leaveSpeed, record));
  c.acc = RampCycles(kept.accTime.Load(), period);
  c.dec = RampCycles(kept.decTime.Load(), period);
  c.offset = HomeOffsetPulses(record);
  return c;
}

// A speed below one pulse per cycle would start a homing that never moves.
bool Paceable(const ChannelSetup& c, int mode) {
  // Written as a negated comparison so that a NaN speed is refused too.
  if (!(c.find >= 1.0)) return false;
  return !UsesLeaveSpeed(mode) || c.leave >= 1.0;
}

bool HomingBusy() {
  const LibraryState& s = State();
  const SystemState state = s.systemState.Load();
  // A raised request counts as busy although the system state has not changed yet; otherwise a
  // second Home could overwrite the staged set-up before the cycle takes it.
  return state == kSysHoming || state == kSysAborting || s.homeRequest.Load() == kRaised;
}

// Called on the caller's thread before the Home request is raised; the cycle
// reads this only once it has taken the request.
void HomingPrepare(std::uint16_t card) {
  LibraryState& s = State();
  HomingState& h = s.homing;
  s.homingCard.Store(card);
  Job& job = h.job;
  job.stage.Store(kSearching);
  job.level.Store(0);
  job.leavingComplete = job.indexSeekComplete = job.moveComplete = false;
  job.firstSettle = job.finalSettle = 0;
  job.failed.Store(0);
  s.homeDoneRequest.Store(0);
  for (int i = 0; i < kChannels; ++i) {
    HomingChannel& c = h.channel[i];
    const HomeConfigCopy& config = ConfigOf(card, i);
    c.firstRead = true;
    c.indexArmed.Store(1);
    c.indexCount.Store(0);
    c.speedSet = kFindSpeed;
    c.phase = kOnSensorAtStart;
    c.sign = SignOfDirection(config.findDir.Load());
    if (config.mode.Load() <= 2) {
      // Modes 0 to 2 have a leave direction of their own. From mode 3 on the search turns round by
      // itself, so the configured leave direction is not used.
      c.leaveSign = SignOfDirection(config.leaveDir.Load());
    } else {
      c.leaveSign = c.sign;
      c.phase = kSeekSensor;
    }
  }
}

}  // namespace

std::int32_t Home(const std::int32_t orders[6], int card) {
  if (!IsReady()) return NotReady();
  if (card < 0 || card >= kCards) return QMX_BAD_ARGUMENT;
  if (!IsCardOpen(card)) return QMX_NOT_READY;
  for (int i = 0; i < kChannels; ++i)
    if (!ValidOrder(orders[i])) return QMX_BAD_ARGUMENT;
  LibraryState& s = State();
  const int axes = CardAxisCount(card);
  std::uint8_t order[kChannels];
  for (int i = 0; i < kChannels; ++i) {
    // Orders for channels beyond the card's axes are dropped without an error.
    order[i] = i < axes ? static_cast<std::uint8_t>(orders[i]) : kNotHomed;
    if (order[i] == kNotHomed) continue;
    const int g = FindGroupOfChannel(card, i, nullptr);
    if (!IsGroupDefined(g)) continue;
    if (MotionStatus(g) != QMX_STOPPED || s.kernel[g].interpolationError.Load() != 0 || s.groups[g].dispatchError.Load() != 0)
      return QMX_TIMEOUT;
  }
  // A run in progress is not restarted under the cycle's feet.
  if (HomingBusy()) return QMX_TIMEOUT;
  // The set-ups are worked out for every homed channel before the first staged value is written,
  // so a refused speed leaves the staging as it was.
  ChannelSetup setup[kChannels];
  for (int i = 0; i < kChannels; ++i) {
    if (order[i] == kNotHomed) continue;
    const int slot = card * kChannels + i;
    setup[i] = ComputeSetup(slot, s.keptHoming[slot].findSpeed.Load(), s.keptHoming[slot].leaveSpeed.Load());
    if (!Paceable(setup[i], ModeOf(card, i))) return QMX_BAD_ARGUMENT;
  }
  StagedSetup& staged = s.homing.staged;
  for (int i = 0; i < kChannels; ++i) {
    staged.order[i].Store(order[i]);
    if (order[i] == kNotHomed) continue;
    staged.findPulses[i].Store(setup[i].find);
    staged.leavePulses[i].Store(setup[i].leave);
    staged.accLength[i].Store(setup[i].acc);
    staged.decLength[i].Store(setup[i].dec);
    staged.offset[i].Store(setup[i].offset);
  }
  HomingPrepare(static_cast<std::uint16_t>(card));
  // Raised last, since the cycle may take the staged set-up and the job as soon as it sees the
  // request.
  s.homeRequest.Store(kRaised);
  return QMX_OK;
}

std::int32_t GoHome(const double speeds[6], const std::int32_t orders[6], int card) {
  if (!IsReady()) return NotReady();
  if (card < 0 || card >= kCards) return QMX_BAD_ARGUMENT;
  if (!IsCardOpen(card)) return QMX_NOT_READY;
  for (int i = 0; i < kChannels; ++i)
    if (!ValidOrder(orders[i])) return QMX_BAD_ARGUMENT;
  for (int i = 0; i < kChannels; ++i)
    if (orders[i] != kNotHomed && !(speeds[i] > 0.0)) return QMX_BAD_ARGUMENT;
  LibraryState& s = State();
  // Channels beyond the axis count are not tested, as Home drops them anyway.
  const int axes = CardAxisCount(card);
  for (int i = 0; i < axes; ++i) {
    if (orders[i] == kNotHomed) continue;
    if (!Paceable(ComputeSetup(card * kChannels + i, speeds[i], speeds[i]), ModeOf(card, i)))
      return QMX_BAD_ARGUMENT;
  }
  for (int i = 0; i < kChannels; ++i) {
    if (orders[i] == kNotHomed) continue;
    KeptHoming& kept = s.keptHoming[card * kChannels + i];
    // Home reads its speeds from here, so they are stored before the call. One value serves as
    // find and leave speed, and later Home calls use it as well.
    kept.findSpeed.Store(speeds[i]);
    kept.leaveSpeed.Store(speeds[i]);
  }
  return Home(orders, card);
}

std::int32_t AbortGoHome() {
  if (!IsReady()) return NotReady();
  LibraryState& s = State();
  if (s.systemState.Load() != kSysHoming) return QMX_NOT_HOMING;
  s.resetRequest.Store(kRaised);
  const int polls = PollLimit() - 1;
  for (int n = 0; n < polls && s.systemState.Load() != kSysIdle; ++n) ServiceWaitStep();
  // On a timeout the groups are not marked for resync, because the cycle may still be busy with
  // the run.
  if (s.systemState.Load() != kSysIdle) return QMX_TIMEOUT;
  const std::uint16_t card = s.homingCard.Load();
  for (int i = 0; i < kChannels; ++i) {
    if (s.homing.staged.order[i].Load() == kNotHomed) continue;
    int axis = 0;
    const int g = FindGroupOfChannel(card, i, &axis);
    if (IsAxisMapped(g, axis)) s.groups[g].resyncMask.FetchOr(1 << axis);
  }
  return QMX_OK;
}

std::int32_t GoHomeStatus() {
  if (!IsReady()) return NotReady();
  const LibraryState& s = State();
  // The request is tested as well as the state, or a poll right after Home could find the system
  // still idle and report the run as done.
  if (s.homeRequest.Load() == kRaised || s.systemState.Load() != kSysIdle) return 0;
  return s.homing.job.failed.Load() ? QMX_FAILED : 1;
}

std::int32_t SetRampTimes(const double ms[6], bool deceleration) {
  if (!IsReady()) return NotReady();
  for (int i = 0; i < kChannels; ++i)
    if (!(ms[i] > 0.0)) return QMX_BAD_ARGUMENT;
  StagedSetup& staged = State().homing.staged;
  const double period = State().interpolationPeriod.Load();
  // Lengths are whole cycles, so GetRampTimes gives back a multiple of the period, which can
  // differ from the time set here.
  for (int i = 0; i < kChannels; ++i) (deceleration ? staged.decLength : staged.accLength)[i].Store(RampCycles(ms[i], period));
  return QMX_OK;
}

std::int32_t GetRampTimes(double* ms[6], bool deceleration) {
  if (!IsReady()) return NotReady();
  const StagedSetup& staged = State().homing.staged;
  const double period = State().interpolationPeriod.Load();
  for (int i = 0; i < kChannels; ++i)
    if (ms[i]) *ms[i] = period * ((deceleration ? staged.decLength : staged.accLength)[i]).Load();
  return QMX_OK;
}

std::int32_t HomeSensorStatus(std::uint16_t* state, int channel, int card) {
  if (!IsReady()) return NotReady();
  if (channel < 0 || channel >= kChannels || card < 0 || card >= kCards) return QMX_BAD_ARGUMENT;
  if (!IsCardOpen(card)) return QMX_NOT_READY;
  short raw = 0;
  // A failed read returns before the caller's state is written.
  if (!Cards().LioGetHomeSensor(static_cast<std::uint16_t>(channel), &raw, static_cast<std::uint16_t>(card)))
    return QMX_FAILED;
  if (state) *state = SensorActive(raw, ConfigOf(card, channel).sensorLogic.Load()) ? 1 : 0;
  return QMX_OK;
}

}  // namespace homing

using namespace homing;

void LatchStagedHoming() {
  HomingState& h = State().homing;
  for (int i = 0; i < kChannels; ++i) {
    // The search reads the live copy, so staging new values does not disturb a ramp that is
    // already under way.
    h.live.accLength[i] = LiveRampLength(h.staged.accLength[i].Load());
    h.live.decLength[i] = LiveRampLength(h.staged.decLength[i].Load());
    h.live.findPulses[i] = h.staged.findPulses[i].Load();
    h.live.leavePulses[i] = h.staged.leavePulses[i].Load();
    h.live.offset[i] = h.staged.offset[i].Load();
    h.live.order[i].Store(h.staged.order[i].Load());
  }
}

void RefreshHomingConfig(int slot) {
  if (slot < 0 || slot >= kAxisRecords) return;
  const AxisCopies& copy = State().copies[slot];
  HomeConfigCopy& config = State().homing.config[slot];
  config.mode.Store(copy.homeType.Load());
  config.findDir.Store(copy.homePhase0Dir.Load());
  config.leaveDir.Store(copy.homePhase1Dir.Load());
  config.sensorLogic.Store(copy.homeSensorMode.Load());
}

void ResetHomingOrders() {
  HomingState& h = State().homing;
  for (auto& order : h.staged.order) order.Store(kNotHomed);
  h.job.failed.Store(0);
}

void IndexLatchStep(const char* flags, int block, int listPosition) {
  LibraryState& s = State();
  // Index pulses of any other card are no index of the homing card.
  if (listPosition < 0 || listPosition >= s.cardCount || s.cardList[listPosition] != s.homingCard.Load()) return;
  const std::uint16_t card = s.homingCard.Load();
  HomingState& h = s.homing;
  // Each block carries three channels: block 1 with j = 2 is channel 5.
  const int base = block == 1 ? 3 : 0;
  for (int j = 0; j < 3; ++j) {
    if (!flags[3 + j]) continue;
    const int channel = base + j;
    int value = 0;
    Cards().EncGetLatchValue(static_cast<std::uint16_t>(channel), &value, card);
    const int mode = ModeOf(card, channel);
    // While finishing, modes 0 and 2 still take index pulses; for the others a late pulse would
    // overwrite the position the settling stages measure against.
    if (h.job.stage.Load() == kFinishing && mode != 0 && mode != 2) continue;
    HomingChannel& c = h.channel[channel];
    switch (mode) {
      case 5: case 6: case 7: case 8: case 10: case 11: case 13: case 14: case 15: {
        // The search arms this again in each of its index steps, so several pulses between two
        // steps count as one.
        if (!c.indexArmed.Load()) break;
        c.latchedIndex.Store(value);
        c.indexArmed.Store(0);
        const std::uint8_t count = static_cast<std::uint8_t>(c.indexCount.Load() + 1);
        c.indexCount.Store(count);
        const std::uint8_t wanted = s.keptHoming[card * kChannels + channel].indexSkipPlusOne.Load();
        // With wanted at 3, the first two pulses just raise the count and the third sets the
        // latch; 0 is treated as 1. latchedIndex then holds the value of the pulse that matched.
        if (count == (wanted == 0 ? 1 : wanted)) c.indexLatched.Store(kLatched);
        break;
      }
      default:
        // The remaining modes do no counting: the first pulse latches, and a further one replaces
        // the value.
        c.latchedIndex.Store(value);
        c.indexLatched.Store(kLatched);
        break;
    }
  }
}

}  // namespace qmx
