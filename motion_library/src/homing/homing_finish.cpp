// The finishing stage of homing: leaving the sensor, the index seek of mode 0,
// settling, the home move, the final correction and the origin.
#include <cstdlib>

#include "homing/homing_engine.h"
#include "library_state.h"
#include "lookups.h"
#include "position_definition.h"
#include "pulse_output.h"

namespace qmx::homing {
namespace {

bool IsIndexReferenced(int mode) { return mode == 0 || mode == 2 || mode == 13 || mode == 14 || mode == 15; }

// Calls f(channel) for the channels of every level, level by level.
template <class F>
void ForEachHomedChannel(F&& f) {
  const Job& job = Homing().job;
  for (int level = 0; level < job.levels; ++level)
    for (int k = 0; k < job.levelSize[level]; ++k) f(job.levelChannel[level][k]);
}

std::int32_t Threshold() { return GetStockThreshold(); }

bool CyclesSince(std::uint32_t stamp, double ms) {
  const std::uint32_t elapsed = State().cycleCounter.Load() - stamp;
  return elapsed >= ms / State().interpolationPeriod.Load();
}

// Runs one stage of the finish for every homed channel whose FIFO can take
// more. It is complete when no channel was blocked and `step` found each done.
template <class Step>
bool RunFinishStage(Step&& step) {
  bool complete = true;
  ForEachHomedChannel([&](int i) {
    if (ChannelBlocked(i) || !step(i)) complete = false;
  });
  return complete;
}

// Mode 0 left its sensor: the next index pulse is its home index.
void ArmLeavingIndex(int i, std::uint16_t card) {
  HomingChannel& c = Homing().channel[i];
  const auto ch = static_cast<std::uint16_t>(i);
  if (State().cardCount > 1) {
    // The index may already stand under the encoder.
    short status = 0;
    Cards().EncGetIndexStatus(ch, &status, card);
    if (status != 0) {
      c.latchedIndex.Store(ReadEncoder(i, card));
      c.indexLatched.Store(kLatched);
      return;
    }
    int latch = 0;
    Cards().EncGetLatchValue(ch, &latch, card);
    c.latchedIndex.Store(latch);
  }
  SetIndexInterrupt(i, true, card);
  Cards().EncSetTrigMode(ch, 0, card);
  Cards().EncSetTrigSource(ch, static_cast<std::uint16_t>(1u << i), card);
}

// Modes 0 and 1 drive off the sensor at leave speed; mode 0 then arms the index.
bool LeaveSensors(std::uint16_t card) {
  HomingState& h = Homing();
  return RunFinishStage([&](int i) {
    HomingChannel& c = h.channel[i];
    if (!c.leavingPending) return true;
    const int mode = ModeOf(card, i);
    if (mode == 0 || mode == 1) {
      if (h.job.sensor[i]) {
        c.pulses = TruncPulses(c.leaveSign * h.live.leavePulses[i]);
        return false;
      }
      c.leavingPending = false;
      c.pulses = 0;
      c.indexLatched.Store(0);
      if (mode == 1) {
        StopHomeAxis(i, card);
      } else {
        ArmLeavingIndex(i, card);
      }
    } else if (mode == 2) {
      c.leavingPending = false;
      c.pulses = 0;
    }
    return true;
  });
}

// Then mode 0 goes on at leave speed until its index is latched.
bool SeekIndex(std::uint16_t card) {
  HomingState& h = Homing();
  return RunFinishStage([&](int i) {
    HomingChannel& c = h.channel[i];
    if (ModeOf(card, i) != 0) c.indexLatched.Store(kLatched);
    if (c.indexLatched.Load() != kLatched) {
      c.pulses = TruncPulses(c.leaveSign * h.live.leavePulses[i]);
      return false;
    }
    c.stableSince = State().cycleCounter.Load();
    c.pulses = 0;
    SetIndexInterrupt(i, false, card);
    return true;
  });
}

// Waits until every index-referenced channel has stood still for 300 ms,
// then measures how far it stands from its index. False while waiting.
bool FirstSettle(std::uint16_t card) {
  HomingState& h = Homing();
  Job& job = h.job;
  const std::int32_t wait = 2 * Threshold();
  if (job.firstSettle == 1)
    for (int i = 0; i < kChannels; ++i) h.channel[i].settled = ReadEncoder(i, card);
  if (job.firstSettle < wait) {
    ++job.firstSettle;
    return false;
  }
  for (int i = 0; i < kChannels; ++i) {
    HomingChannel& c = h.channel[i];
    if (!IsIndexReferenced(ModeOf(card, i))) {
      c.indexDistance = 0;
      c.latchedIndex.Store(0);
      c.indexReference = false;
      continue;
    }
    if (h.live.order[i].Load() == kNotHomed) continue;
    const std::int32_t e = ReadEncoder(i, card);
    if (std::llabs(static_cast<std::int64_t>(e) - c.settled) > 2) {
      c.settled = e;
      c.stableSince = State().cycleCounter.Load();
      job.firstSettle = wait - 2;
      return false;
    }
    if (!CyclesSince(c.stableSince, 300.0)) {
      job.firstSettle = wait - 2;
      return false;
    }
    c.indexDistance = WrapAdd(c.latchedIndex.Load(), WrapSigned(c.settled, -1));
    c.indexReference = true;
    c.stableSince = State().cycleCounter.Load();
  }
  job.firstSettle = 0;
  return true;
}

std::int64_t MoveLength(int i) {
  const HomingState& h = Homing();
  return static_cast<std::int64_t>(h.channel[i].indexDistance) + h.live.offset[i];
}

// Every homed channel moves by its offset (and its index distance).
bool MoveToHome(std::uint16_t card) {
  LibraryState& s = State();
  HomingState& h = s.homing;
  bool complete = true;
  ForEachHomedChannel([&](int i) {
    HomingChannel& c = h.channel[i];
    const std::int64_t m = MoveLength(i);
    if (m == 0) return;
    if (c.move.PlanPending()) {
      // The output step turns the sign round again for a reversed axis.
      c.move.Plan(s.copies[card * kChannels + i].direction.Load() == 1 ? -m : m, h.live.findPulses[i]);
    }
    if (ChannelBlocked(i)) {
      complete = false;
      return;
    }
    c.move.Raw();
    c.pulses = c.move.Smooth(h.live.accLength[i]);
    if (!c.move.Finished()) complete = false;
  });
  return complete;
}

void Correct(int i, std::int64_t error, std::uint16_t card) {
  const Correction k = PlanCorrection(error, Threshold());
  const auto ch = static_cast<std::uint16_t>(i);
  for (int n = 0; n < k.entries; ++n) Cards().DdaSendPulse(ch, k.step, card);
  if (k.remainder != 0) Cards().DdaSendPulse(ch, k.remainder, card);
  Homing().job.finalSettle = k.settleCounter;
}

// Waits 500 ms of standstill for every channel and corrects the
// index-referenced ones to within 4 counts. True when all are settled.
bool FinalSettle(std::uint16_t card, bool& failed) {
  HomingState& h = Homing();
  Job& job = h.job;
  const std::int32_t wait = 2 * Threshold();
  if (job.finalSettle < wait) {
    ++job.finalSettle;
    return false;
  }
  bool settled = true;
  for (int i = 0; i < kChannels; ++i) {
    if (h.live.order[i].Load() == kNotHomed) continue;
    HomingChannel& c = h.channel[i];
    const std::int32_t e = ReadEncoder(i, card);
    if (std::llabs(static_cast<std::int64_t>(e) - c.settled) > 2) {
      c.settled = e;
      c.stableSince = State().cycleCounter.Load();
      job.finalSettle = wait - 2;
      settled = false;
      continue;
    }
    if (!CyclesSince(c.stableSince, 500.0)) {
      settled = false;
      continue;
    }
    if (!c.indexReference) continue;
    const std::int64_t error = static_cast<std::int64_t>(c.latchedIndex.Load()) + h.live.offset[i] - e;
    if (std::llabs(error) <= 4) continue;
    // A correction that did not bring the channel closer would drive it
    // away without end (an encoder counting against the output, a lost
    // encoder): the run is given up instead.
    if (c.correctedError >= 0 && std::llabs(error) >= c.correctedError) {
      failed = true;
      return false;
    }
    c.correctedError = std::llabs(error);
    Correct(i, error, card);
    settled = false;
  }
  return settled;
}

void DefineOrigins(std::uint16_t card) {
  ForEachHomedChannel([&](int i) {
    int axis = 0;
    const int g = FindGroupOfChannel(card, i, &axis);
    if (IsAxisMapped(g, axis)) DefineOrigin(g, axis);
  });
}

}  // namespace

bool HomingFinishStep(std::uint16_t card) {
  LibraryState& s = State();
  Job& job = s.homing.job;
  if (!job.leavingComplete) {
    if (!LeaveSensors(card)) return true;
    job.leavingComplete = true;
  }
  if (!job.indexSeekComplete) {
    job.firstSettle = 1;
    if (!SeekIndex(card)) return true;
    job.indexSeekComplete = true;
  }
  if (job.firstSettle > 0 && !FirstSettle(card)) return false;
  if (!job.moveComplete) {
    if (!MoveToHome(card)) return true;
    job.moveComplete = true;
    job.finalSettle = 1;
    for (int i = 0; i < kChannels; ++i) {
      HomingChannel& c = s.homing.channel[i];
      if (s.homing.live.order[i].Load() != kNotHomed && c.indexReference) c.settled = ReadEncoder(i, card);
    }
  }
  bool failed = false;
  if (!FinalSettle(card, failed)) {
    if (failed) FailHoming(card);
    return !failed;
  }
  job.finalSettle = 0;
  s.homeDoneRequest.Store(kRaised);
  job.stage.Store(kSearching);
  job.level.Store(0);
  job.leavingComplete = job.indexSeekComplete = job.moveComplete = false;
  job.firstSettle = 0;
  DefineOrigins(card);
  return true;
}

}  // namespace qmx::homing
