// The homing run exports: start (speeds from the axis records or given),
// follow, abort. They post the request and the home event; the engine takes
// the run over in the cycle. An ordered axis with a home mode above 16 is
// refused (-5) before anything changes.
#include <cmath>

#include "Pelmor.h"
#include "homing/homing_arithmetic.h"
#include "homing_link.h"
#include "io_checks.h"
#include "library_state.h"
#include "motion_common/export_guard.h"
#include "settings.h"
#include "waits.h"

using namespace pelmor;

namespace {

using Orders = std::int32_t[kAxes];

bool RunnableMode(std::uint16_t mode) { return mode <= 16; }

// -1, or -5 for a card, an order or an ordered axis's mode this build cannot run.
std::int32_t CheckStart(const Orders& order, std::uint16_t card) {
  if (const std::int32_t r = io::Guard()) return r;
  if (card >= kCards || L().cardOpen[card].Load() == 0) return QMX_BAD_ARGUMENT;
  for (int i = 0; i < kAxes; ++i) {
    if (order[i] == homing::kNotHomed) {
      continue;
    }
    if (order[i] < 0 || order[i] > 5) return QMX_BAD_ARGUMENT;
    if (!RunnableMode(L().axisParams[AxisRecord(card, i)].HomeConfig.wType)) return QMX_BAD_ARGUMENT;
  }
  return QMX_OK;
}

bool AnyGroupMoving() {
  for (int g = 0; g < kGroups; ++g)
    if (IsUsable(g) && GetMotionStatus(g) != 1) return true;
  return false;
}

// Steps both starts share once their speeds are set: the find-speed floor,
// the request, the targets of the homed slots, the home event.
void Post(const Orders& order, std::uint16_t card) {
  Library& l = L();
  HomingRequest& r = HomeRequest();
  for (int i = 0; i < kAxes; ++i) {
    const homing::FindStep f = homing::LimitFindStep(
        {l.homeFindStepSet[i].Load(), l.homeAccStepSet[i].Load(), l.homeDecStepSet[i].Load()});
    l.homeFindStepSet[i].Store(f.step);
    l.homeAccStepSet[i].Store(f.accSteps);
    l.homeDecStepSet[i].Store(f.decSteps);
    const MACH_PARAM& rec = l.axisParams[AxisRecord(card, i)];
    r.order[i].Store(static_cast<std::uint8_t>(order[i]));
    r.mode[i].Store(rec.HomeConfig.wType);
    r.findDir[i].Store(static_cast<std::int8_t>(rec.HomeConfig.wPhase0Dir == 0 ? 1 : -1));
    // Modes 0-2 leave the sensor and creep to the index in their own direction.
    const std::uint16_t leave = rec.HomeConfig.wType <= 2 ? rec.HomeConfig.wPhase1Dir : rec.HomeConfig.wPhase0Dir;
    r.leaveDir[i].Store(static_cast<std::int8_t>(leave == 0 ? 1 : -1));
    r.sensorLogic[i].Store(rec.HomeConfig.wSensorMode);
    l.homeOffsetPulses[i].Store(homing::OffsetPulses(rec));
  }
  r.card.Store(card);
  r.failed.Store(0);
  // Only the slots that map a homed channel of this card aim at the new origin.
  for (int g = 0; g < kGroups; ++g) {
    if (l.groupTable[g].card.Load() != card) continue;
    for (int s = 0; s < kAxes; ++s) {
      const int ch = l.groupTable[g].channel[s].Load();
      if (ValidChannel(ch) && order[ch] != homing::kNotHomed) l.group[g].targetPos[s] = 0.0;
    }
  }
  r.started.Store(kRaised);
  l.evHome.Store(kRaised);
}

// A run that ended without an origin: the groups mapping a homed channel take
// their positions (and targets) back from the card, as after an abort.
void TakePositionsBack() {
  Library& l = L();
  HomingRequest& r = HomeRequest();
  const std::uint16_t card = r.card.Load();
  for (int g = 0; g < kGroups; ++g) {
    if (!IsUsable(g) || l.groupTable[g].card.Load() != card) continue;
    bool homed = false;
    for (int s = 0; s < kAxes; ++s) {
      const int ch = l.groupTable[g].channel[s].Load();
      homed = homed || (ValidChannel(ch) && r.order[ch].Load() != homing::kNotHomed);
    }
    if (!homed) continue;
    if (PostPositionRequest(g, static_cast<std::uint8_t>(PositionRequest::Resync), 0) == QMX_OK) TargetFromSnapshot(g);
  }
}

double PeriodOr(double period) { return period > 0.0 ? period : 1.0; }

std::uint16_t StepsFromTime(double ms, double period) {
  const double n = std::trunc(ms / period);
  if (!(n >= 1.0)) return 50;
  return static_cast<std::uint16_t>(n > 65535.0 ? 65535.0 : n);
}

}  // namespace

PELMOR_API QMX_RESULT QMX_Home(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const Orders order = {x, y, z, u, v, w};
    if (const std::int32_t r = CheckStart(order, card)) return r;
    for (int g = 0; g < kGroups; ++g)
      if (IsUsable(g) && GetMotionStatus(g) != 1) AbortMotion(g);
    Library& l = L();
    const double period = PeriodOr(l.interpPeriod.Load());
    for (int i = 0; i < kAxes; ++i) {
      const int rec = AxisRecord(card, i);
      const MACH_PARAM& p = l.axisParams[rec];
      l.homeFindStepSet[i].Store(homing::SpeedStep(l.homeFindSpeed[rec], p, period, homing::kFindRateCap));
      l.homeLeaveStepSet[i].Store(homing::SpeedStep(l.homeLeaveSpeed[rec], p, period, homing::kFindRateCap));
      l.homeAccStepSet[i].Store(StepsFromTime(l.homeAccTime[rec], period));
      l.homeDecStepSet[i].Store(StepsFromTime(l.homeDecTime[rec], period));
    }
    Post(order, card);
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_GoHome(double sx, double sy, double sz, double su, double sv, double sw, int32_t x,
                                 int32_t y, int32_t z, int32_t u, int32_t v, int32_t w, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const Orders order = {x, y, z, u, v, w};
    const double speed[kAxes] = {sx, sy, sz, su, sv, sw};
    if (const std::int32_t r = io::Guard()) return r;
    if (card >= kCards || L().cardOpen[card].Load() == 0) return QMX_BAD_ARGUMENT;
    for (int i = 0; i < kAxes; ++i)
      if (order[i] != homing::kNotHomed && !(speed[i] > 0.0 && std::isfinite(speed[i]))) return QMX_BAD_ARGUMENT;
    if (const std::int32_t r = CheckStart(order, card)) return r;
    if (AnyGroupMoving()) return QMX_NOT_STOPPED;
    Library& l = L();
    const double period = PeriodOr(l.interpPeriod.Load());
    for (int i = 0; i < kAxes; ++i) {
      const MACH_PARAM& p = l.axisParams[AxisRecord(card, i)];
      const double s = std::isfinite(speed[i]) && speed[i] > 0.0 ? speed[i] : 0.0;
      l.homeFindStepSet[i].Store(homing::SpeedStep(s, p, period, homing::kFindRateCap));
    }
    Post(order, card);
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_GetGoHomeStatus() {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = io::Guard()) return r;
    Library& l = L();
    HomingRequest& r = HomeRequest();
    if (r.started.Load() != 0) {
      if (l.evHome.Load() == 0 && l.homeDoneOut.Load() == kRaised) {
        r.started.Store(0);
        if (r.failed.Load() == kRaised) {
          TakePositionsBack();
          r.statusLast.Store(QMX_FAILED);
          return QMX_FAILED;
        }
        r.statusLast.Store(1);
        return 1;
      }
      r.statusLast.Store(0);
      return 0;
    }
    const std::int32_t last = r.statusLast.Load();
    return last == -1 ? QMX_NOT_HOMING : last;
  });
}

PELMOR_API QMX_RESULT QMX_AbortGoHome() {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = io::Guard()) return r;
    Library& l = L();
    constexpr auto kHoming = static_cast<std::uint8_t>(SystemState::Homing);
    constexpr auto kIdle = static_cast<std::uint8_t>(SystemState::Idle);
    if (l.systemStateOut.Load() != kHoming) return QMX_NOT_HOMING;
    l.evReset.Store(kRaised);
    return PollUntil([&] { return l.systemStateOut.Load() == kIdle; }) ? QMX_OK : QMX_TIMEOUT;
  });
}
