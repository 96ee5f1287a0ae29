// The homing engine's start, its step and the search of the home modes.
#include <algorithm>
#include <cstdlib>

#include "homing/homing_engine.h"
#include "homing/homing_mode_rules.h"
#include "homing_hooks.h"
#include "library_state.h"
#include "lookups.h"
#include "pulse_output.h"

namespace qmx {
namespace homing {
namespace {

// pulses = trunc(sign x n x speed / length)
std::int32_t RampPulses(int sign, int n, double speed, int length) {
  return TruncPulses(sign * n * speed / length);
}

void Reverse(HomingChannel& c) {
  c.sign = -c.sign;
  c.n = 0;
  c.ramp = kDriving;
}

void RestartInFindDirection(HomingChannel& c, int card, int channel) {
  c.sign = SignOfDirection(ConfigOf(card, channel).findDir.Load());
  c.n = 0;
  c.ramp = kDriving;
}

// What one search step sees of a channel while driving.
struct Sight {
  bool anyLimit;  // either limit switch
  bool ahead;     // the limit in the direction of travel
  bool behind;    // the limit behind the axis
  bool sensor;    // the home sensor
  bool stopped;   // the ramp has come to rest
};

void StopAndFinish(HomingChannel& c, int i, std::uint16_t card) {
  StopHomeAxis(i, card);
  c.phase = kSearchDone;
}

void SlowDownAndFinish(HomingChannel& c, int i) {
  BeginHomeDecel(i);
  c.phase = kSearchDone;
}

void SeekIndex(HomingChannel& c, int i, std::uint16_t card) {
  ArmIndexLatch(i, card);
  c.phase = kSeekIndex;
}

void OnLimit(HomingChannel& c, const ModeRule& rule, const Sight& see, int i, std::uint16_t card) {
  // What was queued into the limit is dropped, unless the limit is the home.
  if (rule.atLimit != AtLimit::kStopThenLeave) EraseChannelFifo(i, card);
  if (see.behind) {
    StopHomeAxis(i, card);
    c.phase = kBlockedByLimit;
  } else if (rule.atLimit == AtLimit::kStopHere) {
    StopAndFinish(c, i, card);
  } else if (rule.atLimit == AtLimit::kLeaveLimit && see.ahead) {
    if (rule.leaveLimitSlowly) c.speedSet = kLeaveSpeed;
    Reverse(c);
    c.phase = kLeavingLimit;
  } else if (rule.atLimit == AtLimit::kStopThenLeave) {
    if (see.ahead) {
      BeginHomeDecel(i);
      c.phase = kStoppingAtLimit;
    }
  } else {
    Reverse(c);
    c.phase = kSeekSensorBack;
  }
}

void OnSensorReached(HomingChannel& c, const ModeRule& rule, int i, std::uint16_t card) {
  // Index pulses count from the sensor on; only this channel's count
  // starts again, a channel of the same level keeps its own.
  c.indexCount.Store(0);
  c.indexArmed.Store(1);
  switch (rule.atSensor) {
    case AtSensor::kSlowDown:
      SlowDownAndFinish(c, i);
      break;
    case AtSensor::kStopOnSensor:
      BeginHomeDecel(i);
      c.phase = kStoppingOnSensor;
      break;
    case AtSensor::kSlowToIndex:
      c.speedSet = kLeaveSpeed;
      BeginHomeDecel(i);
      SeekIndex(c, i, card);
      break;
    case AtSensor::kSeekIndex:
      SeekIndex(c, i, card);
      break;
    case AtSensor::kIgnore:
      break;
  }
}

void OnSensorLeft(HomingChannel& c, const ModeRule& rule, int i, std::uint16_t card) {
  switch (rule.offSensor) {
    case OffSensor::kSeekIndex:
      SeekIndex(c, i, card);
      break;
    case OffSensor::kStop:
      StopAndFinish(c, i, card);
      break;
    case OffSensor::kStopAndReturn:
      BeginHomeDecel(i);
      c.phase = kStoppingOffSensor;
      break;
  }
}

void OnIndex(HomingChannel& c, const ModeRule& rule, int i, std::uint16_t card) {
  SetIndexInterrupt(i, false, card);
  switch (rule.atIndex) {
    case AtIndex::kSlowDown:
      SlowDownAndFinish(c, i);
      break;
    case AtIndex::kStopNow:
      StopAndFinish(c, i, card);
      break;
    case AtIndex::kNone:
      break;
  }
}

// One transition of the search of home modes 3-16, while driving.
void PhaseStep(int i, int mode, std::uint16_t card) {
  LibraryState& s = State();
  HomingChannel& c = s.homing.channel[i];
  const qmx::ChannelState& ch = s.channels[card * kChannels + i];
  const bool up = ch.upSwitch.Load() != 0;
  const bool down = ch.downSwitch.Load() != 0;
  const Sight see{up || down, c.sign > 0 ? up : down, c.sign > 0 ? down : up, s.homing.job.sensor[i],
                  c.ramp == kStopped};
  const ModeRule& rule = RuleOf(mode);
  switch (c.phase) {
    case kOnSensorAtStart:
      if (see.anyLimit) c.phase = kAtLimit;
      break;
    case kAtLimit:
      OnLimit(c, rule, see, i, card);
      break;
    case kStoppingAtLimit:
      if (see.stopped) {
        c.speedSet = kLeaveSpeed;
        Reverse(c);
        c.phase = kLeavingLimit;
      }
      break;
    case kLeavingLimit:
      if (see.anyLimit) break;
      if (rule.atLimit == AtLimit::kStopThenLeave) {
        StopAndFinish(c, i, card);
      } else {
        SeekIndex(c, i, card);
      }
      break;
    case kSeekSensorBack:
      if (see.sensor) c.phase = kCrossingSensorBack;
      break;
    case kCrossingSensorBack:
      if (!see.sensor) {
        BeginHomeDecel(i);
        c.phase = kStoppingBeyondSensor;
      }
      break;
    case kStoppingBeyondSensor:
      if (see.stopped) {
        c.speedSet = kFindSpeed;
        RestartInFindDirection(c, card, i);
        c.phase = kSeekSensor;
      }
      break;
    case kSeekSensor:
      if (see.sensor) OnSensorReached(c, rule, i, card);
      break;
    case kStoppingOnSensor:
      if (see.stopped) {
        if (rule.leaveSensorSlowly) c.speedSet = kLeaveSpeed;
        Reverse(c);
        c.phase = kLeavingSensor;
      }
      break;
    case kLeavingSensor:
      if (!see.sensor) OnSensorLeft(c, rule, i, card);
      break;
    case kStoppingOffSensor:
      if (see.stopped) {
        RestartInFindDirection(c, card, i);
        c.phase = kApproachSensor;
      }
      break;
    case kApproachSensor:
      if (see.sensor) StopAndFinish(c, i, card);
      break;
    case kSeekIndex:
      c.indexArmed.Store(1);  // at most one index pulse counts per step
      if (c.indexLatched.Load() == kLatched) OnIndex(c, rule, i, card);
      break;
    default:
      break;
  }
}

void RampUpdate(HomingChannel& c, int mode, int accLength, double leave) {
  if (c.ramp == kDriving) {
    if (c.n < accLength) ++c.n;
  } else if (c.ramp == kSlowing) {
    // Mode 5 slows down only to about the leave speed and holds it.
    if (mode == 5 && c.speedSet == kLeaveSpeed && std::abs(c.lastPulses) <= leave) return;
    if (c.n > 0) --c.n;
    if (c.n == 0) c.ramp = kStopped;
  }
}

// The limit switch in the direction the axis really moves: the direction
// copy turns the pulses round on their way to the card.
bool LimitAheadOfTravel(const HomingChannel& c, int i, std::uint16_t card) {
  const LibraryState& s = State();
  const int slot = card * kChannels + i;
  const int travel = s.copies[slot].direction.Load() != 0 ? -c.sign : c.sign;
  const qmx::ChannelState& ch = s.channels[slot];
  return (travel > 0 ? ch.upSwitch.Load() : ch.downSwitch.Load()) != 0;
}

// False when the channel met the limit ahead before its sensor or index
// (modes 0-2): it stands, and the run cannot end at an origin.
bool SearchStep(int i, std::uint16_t card) {
  LibraryState& s = State();
  HomingState& h = s.homing;
  HomingChannel& c = h.channel[i];
  if (ChannelBlocked(i)) return true;
  const int mode = ModeOf(card, i);
  const int a = h.live.accLength[i];
  const int d = h.live.decLength[i];
  const double f = h.live.findPulses[i];
  const double l = h.live.leavePulses[i];
  if (c.phase == kFinished) {
    RampUpdate(c, mode, a, l);
    return true;
  }
  const bool driving = c.ramp == kDriving || (c.ramp == kStopped && mode >= 3);
  if (driving) {
    if (c.speedSet == kFindSpeed) {
      c.pulses = c.n < a ? RampPulses(c.sign, c.n, f, a) : TruncPulses(c.sign * f);
    } else {
      c.pulses = c.sign * c.rampUp[std::min<int>(c.n, a)];
    }
    c.lastPulses = c.pulses;
    if (mode <= 2) {
      // A sensor (or index) seen in the same step as the limit still counts:
      // one wired at the switch is found.
      const bool found = mode == 2 ? c.indexLatched.Load() == kLatched : h.job.sensor[i];
      if (found) {
        BeginHomeDecel(i);
        if (mode == 2) SetIndexInterrupt(i, false, card);
      } else if (LimitAheadOfTravel(c, i, card)) {
        StopHomeAxis(i, card);
        c.phase = kBlockedByLimit;
        return false;
      }
    } else {
      const qmx::ChannelState& ch = s.channels[card * kChannels + i];
      if (c.phase == kSeekSensor && (ch.upSwitch.Load() || ch.downSwitch.Load())) c.phase = kAtLimit;
      PhaseStep(i, mode, card);
    }
  } else {
    if (c.phase == kSeekIndex) {
      c.indexArmed.Store(1);
      if (c.indexLatched.Load() == kLatched && mode == 5) {
        StopHomeAxis(i, card);
        c.phase = kSearchDone;
        return true;
      }
    }
    if (c.speedSet == kFindSpeed) {
      c.pulses = RampPulses(c.sign, c.n, f, c.fullSlope ? d : a);
    } else if (mode == 5) {
      c.pulses = RampPulses(c.sign, c.n, f, a);
    } else {
      c.pulses = c.sign * (c.fullSlope ? c.rampDown[c.n] : c.rampUp[c.n]);
    }
    c.lastPulses = c.pulses;
    if (c.n == 0) c.ramp = kStopped;
  }
  RampUpdate(c, mode, a, l);
  return true;
}

// Stage 0: a level is done when each of its channels stands finished.
void LevelBookkeeping(std::uint16_t card) {
  HomingState& h = Homing();
  Job& job = h.job;
  const int level = job.level.Load();
  if (level < job.levels) {
    bool allFinished = true;
    for (int k = 0; k < job.levelSize[level]; ++k) {
      const int i = job.levelChannel[level][k];
      HomingChannel& c = h.channel[i];
      const int mode = ModeOf(card, i);
      const bool finished =
          c.ramp == kStopped && (mode <= 2 || c.phase == kSearchDone || c.phase == kFinished);
      if (mode >= 3 && c.ramp == kStopped) c.fullSlope = false;
      if (finished) {
        c.phase = kFinished;
      } else {
        allFinished = false;
      }
    }
    if (allFinished) {
      job.level.Store(static_cast<std::int8_t>(level + 1));
      for (HomingChannel& c : h.channel) c.n = 0;
    }
  }
  job.stage.Store(job.level.Load() >= job.levels ? kFinishing : kSearching);
}

// The pacing of the cycle stopped: a FIFO that does not drain within the
// library's wait limit ends the run.
bool PacingLost() {
  const int limit = 2 * PollLimit();
  for (const HomingChannel& c : Homing().channel)
    if (c.blockedSteps > limit) return true;
  return false;
}

}  // namespace
}  // namespace homing

using namespace homing;

void HomingStart(std::uint16_t card) {
  HomingState& h = Homing();
  for (int i = 0; i < kChannels; ++i) {
    HomingChannel& c = h.channel[i];
    // Every channel: the pacing check looks at all six, and a channel that
    // stalled an earlier run must not end this one.
    c.blockedSteps = 0;
    if (h.live.order[i].Load() == kNotHomed) continue;
    c.n = 0;
    c.ramp = kDriving;
    c.pulses = 0;
    c.fullSlope = false;
    FillRampTable(c.rampUp, h.live.accLength[i], h.live.leavePulses[i]);
    FillRampTable(c.rampDown, h.live.decLength[i], h.live.leavePulses[i]);
    c.leavingPending = true;
    c.move.Reset();
    c.correctedError = -1;
  }
  Job& job = h.job;
  for (int& size : job.levelSize) size = 0;
  job.levels = 0;
  for (int i = 0; i < kChannels; ++i) {
    const std::uint8_t order = h.live.order[i].Load();
    if (order >= kLevels) continue;
    if (ModeOf(card, i) == 2) ArmIndexLatch(i, card);
    job.levelChannel[order][job.levelSize[order]++] = i;
    job.levels = std::max(job.levels, order + 1);
  }
}

void HomingStep(std::uint16_t card) {
  HomingState& h = Homing();
  for (HomingChannel& c : h.channel) c.pulses = 0;
  if (h.job.stage.Load() == kSearching) LevelBookkeeping(card);
  ReadHomeSensors(card);
  if (h.job.stage.Load() == kSearching) {
    const int level = h.job.level.Load();
    bool searching = true;
    if (level < h.job.levels)
      for (int k = 0; k < h.job.levelSize[level]; ++k)
        searching = SearchStep(h.job.levelChannel[level][k], card) && searching;
    if (!searching) {
      FailHoming(card);
      return;
    }
  } else if (!HomingFinishStep(card)) {
    return;
  }
  if (PacingLost()) {
    FailHoming(card);
    return;
  }
  SendHomingPulses(card);
}

void HomingAbort(std::uint16_t card) {
  HomingState& h = Homing();
  h.job.aborted.Store(1);
  const int level = h.job.level.Load();
  if (level >= h.job.levels) return;
  for (int k = 0; k < h.job.levelSize[level]; ++k) StopHomeAxis(h.job.levelChannel[level][k], card);
}

bool TakeHomingAborted() { return Homing().job.aborted.Exchange(0) != 0; }

std::uint8_t HomingOrder(int channel) {
  if (channel < 0 || channel >= kChannels) return kNotHomed;
  return Homing().live.order[channel].Load();
}

}  // namespace qmx
