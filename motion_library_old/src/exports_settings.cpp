// Group settings and library-wide settings.
#include <cmath>

#include "Pelmor.h"
#include "group_settings.h"
#include "group_step.h"
#include "library_state.h"
#include "motion_common/export_guard.h"
#include "settings.h"
#include "waits.h"

using namespace pelmor;

namespace pelmor {

// ShapeOf gives 0 for a letter it does not know; the stored shape then stays as it was. The result
// goes to accType or decType by `accel`.
std::int32_t SetShape(char shape, int group, bool accel) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  const std::uint8_t v = ShapeOf(shape);
  if (v == 0) return QMX_BAD_ARGUMENT;
  (accel ? L().group[group].accType : L().group[group].decType) = v;
  return QMX_OK;
}

// Keeps the ramp as a step count, not as a time, so the duration stretches or shrinks when the
// interpolation period changes later.
std::int32_t SetRampTime(double ms, int group, bool accel) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  // The finite test is needed beside the comparison: NaN <= 0.0 is false, so NaN would pass it.
  if (!std::isfinite(ms) || ms <= 0.0) return QMX_BAD_ARGUMENT;
  (accel ? L().group[group].accSteps : L().group[group].decSteps) = StepsFromMs(ms);
  return QMX_OK;
}

// Scales the speed by unitFactor and stores it held between 0 and sysMaxSpeed. Speed 10 at factor
// 25.4 becomes 254; with sysMaxSpeed at 200, 200 is stored. The return value is the scaled
// request, taken before the limits apply.
double SetFeedSpeed(double speed, int group) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  // NaN would fail both comparisons below and end up stored by the last branch.
  if (!std::isfinite(speed)) return QMX_BAD_ARGUMENT;
  Library& l = L();
  const double s = speed * l.group[group].unitFactor;
  if (s > l.sysMaxSpeed.Load()) l.group[group].feedSpeed.Store(l.sysMaxSpeed.Load());
  else if (speed < 0.0) l.group[group].feedSpeed.Store(0.0);
  else l.group[group].feedSpeed.Store(s);
  return s;
}

}  // namespace pelmor

namespace {

// Returns the stored count rather than QMX_OK, so the caller learns what the request became.
std::int32_t SetSteps(std::int32_t steps, int group, bool accel) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  if (steps < 1) return QMX_BAD_ARGUMENT;
  // 0x7FFFFFFE is the largest even 32-bit signed value; 0x7FFFFFFF is lowered to it first, which
  // leaves no odd maximum that could overflow if rounded up.
  const std::int32_t even = EvenSteps(steps > 0x7FFFFFFE ? 0x7FFFFFFE : steps);
  (accel ? L().group[group].accSteps : L().group[group].decSteps) = even;
  return even;
}

// Converts the time to steps with the current period, then takes the same route as ChangeSteps.
// The stored steps are not written here; that is left to the two change functions.
std::int32_t ChangeTime(double ms, int group, bool accel) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  if (!std::isfinite(ms)) return QMX_BAD_ARGUMENT;
  const std::int32_t steps = StepsFromMs(ms);
  accel ? ChangeAccStepsNow(group, steps) : ChangeDecStepsNow(group, steps);
  return QMX_OK;
}

// Answers QMX_OK on success, not the step count that SetSteps returns.
std::int32_t ChangeSteps(std::int32_t steps, int group, bool accel) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  if (steps < 1) return QMX_BAD_ARGUMENT;
  accel ? ChangeAccStepsNow(group, steps) : ChangeDecStepsNow(group, steps);
  return QMX_OK;
}

// Shared by the pulse speed and acceleration limits. The six values must lie in 0 to 32767, and
// one outside rejects the set before the table is touched.
std::int32_t StoreLimits(Shared<std::int32_t> (&table)[kAxes], const std::int32_t (&v)[kAxes], HwRequest code) {
  for (std::int32_t x : v)
    if (x < 0 || x > 32767) return QMX_BAD_ARGUMENT;
  for (int i = 0; i < kAxes; ++i) table[i].Store(v[i]);
  // The table is filled first because the request carries just a code and 0, not the limits
  // themselves.
  return PostHwRequest(code, 0);
}

}  // namespace

PELMOR_API QMX_RESULT QMX_SetUnit(int32_t type, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckGroup(group)) return r;
    if (type == 2) {
      // Readings are divided by this factor and speeds multiplied by it: an internal 50.8 reads as
      // 2. Values already stored are not converted, so a change of unit alters how they read.
      L().group[group].unitFactor = 25.4;
      return 2;
    }
    if (type == 1) L().group[group].unitFactor = 1.0;
    return 1;
  });
}

PELMOR_API QMX_RESULT QMX_GetUnit(uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckGroup(group)) return r;
    // Comparing doubles exactly works here because QMX_SetUnit stores the same literal.
    return L().group[group].unitFactor == 25.4 ? 2 : 1;
  });
}

PELMOR_API QMX_RESULT QMX_SetAbsolute(uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckGroup(group)) return r;
    // QMX_GetCoordType returns this number as it stands, so 1 and 0 are part of the interface.
    L().group[group].absoluteMode = 1;
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_SetIncrease(uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckGroup(group)) return r;
    L().group[group].absoluteMode = 0;
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_GetCoordType(uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckGroup(group)) return r;
    // The mode and the error codes share the return value.
    return L().group[group].absoluteMode;
  });
}

PELMOR_API QMX_RESULT QMX_SetAccType(char shape, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return SetShape(shape, group, true); });
}
PELMOR_API QMX_RESULT QMX_SetDecType(char shape, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return SetShape(shape, group, false); });
}

PELMOR_API QMX_RESULT QMX_GetAccType(uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    // A stored shape other than 1 reads as 0, as in the point-to-point getters.
    return L().group[group].accType == 1 ? 1 : 0;
  });
}

PELMOR_API QMX_RESULT QMX_GetDecType(uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    // Deceleration has its own shape and need not match the acceleration one.
    return L().group[group].decType == 1 ? 1 : 0;
  });
}

PELMOR_API QMX_RESULT QMX_SetAccTime(double ms, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return SetRampTime(ms, group, true); });
}
PELMOR_API QMX_RESULT QMX_SetDecTime(double ms, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return SetRampTime(ms, group, false); });
}

PELMOR_API double QMX_GetAccTime(uint16_t group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    // 100 steps at a period of 2 ms give 200. Because the setter turns the time into whole steps,
    // the value can differ from the one that was set.
    return L().group[group].accSteps * L().interpPeriod.Load();
  });
}

PELMOR_API double QMX_GetDecTime(uint16_t group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    // Uses the same period as the acceleration time, so a period change moves both.
    return L().group[group].decSteps * L().interpPeriod.Load();
  });
}

PELMOR_API QMX_RESULT QMX_SetAccStep(int32_t steps, uint16_t group) {
  // A successful call returns the count now in accSteps.
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return SetSteps(steps, group, true); });
}
PELMOR_API QMX_RESULT QMX_SetDecStep(int32_t steps, uint16_t group) {
  // A successful call returns the count now in decSteps.
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return SetSteps(steps, group, false); });
}

PELMOR_API QMX_RESULT QMX_GetAccStep(uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    // The count itself is the return value, so callers must tell it apart from the error codes.
    return L().group[group].accSteps;
  });
}

PELMOR_API QMX_RESULT QMX_GetDecStep(uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    return L().group[group].decSteps;
  });
}

PELMOR_API QMX_RESULT QMX_ChangeAccTime(double ms, uint16_t group) {
  // Goes through ChangeAccStepsNow, whereas QMX_SetAccTime just writes the group's setting.
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return ChangeTime(ms, group, true); });
}
PELMOR_API QMX_RESULT QMX_ChangeDecTime(double ms, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return ChangeTime(ms, group, false); });
}
PELMOR_API QMX_RESULT QMX_ChangeAccStep(int32_t steps, uint16_t group) {
  // The count must be at least 1; it is passed on as given, without EvenSteps being applied here.
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return ChangeSteps(steps, group, true); });
}
PELMOR_API QMX_RESULT QMX_ChangeDecStep(int32_t steps, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return ChangeSteps(steps, group, false); });
}

PELMOR_API double QMX_SetFeedSpeed(double speed, uint16_t group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double { return SetFeedSpeed(speed, group); });
}

PELMOR_API double QMX_GetFeedSpeed(uint16_t group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    // Undoes the scaling of SetFeedSpeed, so a limited speed shows: a stored 200 at factor 25.4
    // reads as about 7.87, even if 10 was asked for.
    return L().group[group].feedSpeed.Load() / L().group[group].unitFactor;
  });
}

PELMOR_API double QMX_GetCurFeedSpeed(uint16_t group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double {
    if (const std::int32_t r = CheckGroup(group)) return r;
    // The six speeds are loaded together, so the sum does not mix two updates.
    const SixF v = L().planner[group].axisSpeeds.Load();
    double sum = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // The last three axes count just when the first three stand still. Speeds 3, 4, 0 give 5
    // whatever the others do; with the first three at 0, a fourth of 2 gives 2.
    if (sum == 0.0) sum = v[3] * v[3] + v[4] * v[4] + v[5] * v[5];
    return std::sqrt(sum) / L().group[group].unitFactor;
  });
}

PELMOR_API QMX_RESULT QMX_GetSpeed(double* x, double* y, double* z, double* u, double* v, double* w,
                                   uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    if (!AllPointers({x, y, z, u, v, w})) return QMX_BAD_ARGUMENT;
    const SixF s = L().planner[group].axisSpeeds.Load();
    double* out[kAxes] = {x, y, z, u, v, w};
    // Signs are kept, unlike the combined speed above, and the same unitFactor divides all six
    // axes.
    for (int i = 0; i < kAxes; ++i) *out[i] = s[i] / L().group[group].unitFactor;
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_SetOverTravelCheck(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w,
                                             uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    const int32_t in[kAxes] = {x, y, z, u, v, w};
    // The flags are checked as a set before the first store, so a bad one leaves the old six in
    // force.
    for (int32_t c : in)
      if (c != 0 && c != 1) return QMX_BAD_ARGUMENT;
    for (int i = 0; i < kAxes; ++i) L().group[group].overTravelCheck[i].Store(in[i]);
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_GetOverTravelCheck(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                             uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    // A single null pointer fails the call before any output is written.
    if (!AllPointers({x, y, z, u, v, w})) return QMX_BAD_ARGUMENT;
    int32_t* out[kAxes] = {x, y, z, u, v, w};
    for (int i = 0; i < kAxes; ++i) *out[i] = L().group[group].overTravelCheck[i].Load();
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_SetInterpolateTime(double ms) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // NaN fails the finite test; 1 and 200 themselves are accepted.
    if (!std::isfinite(ms) || ms < 1.0 || ms > 200.0) return QMX_BAD_ARGUMENT;
    Library& l = L();
    if (!LibraryReady()) return QMX_NOT_READY;
    // Must precede the request, which passes no value of its own.
    l.cyclePeriod.Store(ms);
    if (const std::int32_t r = PostHwRequest(HwRequest::InterpolateTime, 0)) return r;
    // Published after the request succeeded. From here on step counts translate into new times:
    // 100 steps read as 200 at 2 ms and as 400 at 4 ms.
    l.interpPeriod.Store(l.cyclePeriod.Load());
    for (int k = 0; k < l.activeGroupCount; ++k) {
      const int g = l.activeGroupList[k];
      PlannerGroup& p = l.planner[g];
      // The groups are reset one after another, each wait ending when bResetReq is back at 0. A
      // timeout returns at that group, before requestedPeriod is written.
      p.bResetReq.Store(kRaised);
      if (!PollGroupUntil(g, [&] { return p.bResetReq.Load() == 0; })) return QMX_TIMEOUT;
    }
    l.requestedPeriod = ms;
    // The fraction is dropped from the return value alone: 2.7 is stored in full and returned as
    // 2.
    return static_cast<QMX_RESULT>(std::trunc(ms));
  });
}

PELMOR_API double QMX_GetInterpolateTime(void) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double {
    if (!LibraryReady()) return QMX_NOT_READY;
    // Gives interpPeriod, with its fraction, and not the truncated number the setter returned.
    return L().interpPeriod.Load();
  });
}

PELMOR_API QMX_RESULT QMX_SetMaxPulseSpeed(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The array order x to w matches the table index, so the first value limits entry 0. No group
    // is involved: the limits are library-wide.
    return StoreLimits(L().maxPulseSpeed, {x, y, z, u, v, w}, HwRequest::MaxPulseSpeed);
  });
}

PELMOR_API QMX_RESULT QMX_SetMaxPulseAcc(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Same range and steps as the speed limits, with its own table and request code.
    return StoreLimits(L().maxPulseAcc, {x, y, z, u, v, w}, HwRequest::MaxPulseAcc);
  });
}

PELMOR_API QMX_RESULT QMX_GetMaxPulseSpeed(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!LibraryReady()) return QMX_NOT_READY;
    if (!AllPointers({x, y, z, u, v, w})) return QMX_BAD_ARGUMENT;
    int32_t* out[kAxes] = {x, y, z, u, v, w};
    // Reads the library's table; the hardware is not asked.
    for (int i = 0; i < kAxes; ++i) *out[i] = L().maxPulseSpeed[i].Load();
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_GetMaxPulseAcc(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!LibraryReady()) return QMX_NOT_READY;
    if (!AllPointers({x, y, z, u, v, w})) return QMX_BAD_ARGUMENT;
    int32_t* out[kAxes] = {x, y, z, u, v, w};
    // These are the values last stored by StoreLimits or set elsewhere in the library state.
    for (int i = 0; i < kAxes; ++i) *out[i] = L().maxPulseAcc[i].Load();
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_EnableLimitSwitchCheck(int32_t mode) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (mode != 0 && mode != 1) return QMX_BAD_ARGUMENT;
    // Both modes keep a check active: 0 selects IntoSwitch and 1 selects AnySwitch. Switching it
    // off takes QMX_DisableLimitSwitchCheck.
    L().limitCheckMode.Store(static_cast<std::uint8_t>(mode == 0 ? LimitCheck::IntoSwitch : LimitCheck::AnySwitch));
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_DisableLimitSwitchCheck(void) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Overwrites the mode, so the earlier choice is lost and enabling again must name one.
    L().limitCheckMode.Store(static_cast<std::uint8_t>(LimitCheck::Off));
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_GetLimitSwitchStatus(uint16_t* state, uint16_t which, uint16_t axis, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The card range is tested before cardOpen[card] is read, since || stops at the first true
    // test. A closed card gives the same code as a bad argument.
    if (!state || which > 1 || axis >= kChannels || card >= kCards || L().cardOpen[card].Load() == 0) return QMX_BAD_ARGUMENT;
    const CardAxis& a = L().axis[AxisRecord(card, axis)];
    *state = which == 1 ? a.upLimitState.Load() : a.downLimitState.Load();
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_SetCycleInterruptRoutine(QMX_ROUTINE routine) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Null is refused, so this call can replace the routine but not remove it.
    if (!routine) return QMX_BAD_ARGUMENT;
    L().userCycleRoutine.Store(routine);
    return QMX_OK;
  });
}
