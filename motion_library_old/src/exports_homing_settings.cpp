// Homing settings for whichever card is homed next: ramp lengths, the speed
// that leaves a home sensor; and the home sensor read.
#include <cmath>

#include "Pelmor.h"
#include "driver_calls.h"
#include "homing/homing_arithmetic.h"
#include "io_checks.h"
#include "library_state.h"
#include "motion_common/export_guard.h"
#include "settings.h"

using namespace pelmor;

namespace {

using U16 = std::uint16_t;
using Lengths = Shared<std::uint16_t> (&)[kAxes];

// Stores and reads back the per-axis values a homing run uses: ramp lengths as whole interpolation
// cycles and the sensor-leaving speed as pulses per cycle. Times are divided by the interpolation
// period on the way in and multiplied by it on the way out, while the step exports use the stored
// counts directly. There is one set of values for the library, not one per card. QMX_GoHome runs
// with what is stored here, whereas QMX_Home first replaces it with values from the axis records.
// Both starts can also adjust the ramp lengths through LimitFindStep, so a getter may return
// something other than what was last set.
bool AnyGroupMoving() {
  // Groups that are not usable are passed over before their status is asked for; any status other
  // than 1 counts as moving.
  for (int g = 0; g < kGroups; ++g)
    if (IsUsable(g) && GetMotionStatus(g) != 1) return true;
  return false;
}

// Lengths from times: whole cycles, at least 1; nothing stored on a refusal.
std::int32_t SetRampTimes(const double (&ms)[kAxes], Lengths set) {
  if (const std::int32_t r = io::Guard()) return r;
  // Checks every time before the first store. The negated comparison also refuses NaN, for which t
  // >= 0.0 is false.
  for (double t : ms)
    if (!(t >= 0.0) || !std::isfinite(t)) return QMX_BAD_ARGUMENT;
  const double period = L().interpPeriod.Load();
  for (int i = 0; i < kAxes; ++i) {
    // With a period of 2, a time of 25 gives 12.5 and is cut to 12 cycles; a time of 0 gives 0,
    // which is raised to 1 below.
    const double n = std::trunc(ms[i] / period);
    // The clamp comes before the cast because converting a double outside the 16-bit range is
    // undefined.
    set[i].Store(static_cast<std::uint16_t>(n < 1.0 ? 1.0 : (n > 65535.0 ? 65535.0 : n)));
  }
  return QMX_OK;
}

// The counts are cycles already, so no period is involved. One count below 1 refuses the whole
// call with nothing stored.
std::int32_t SetRampSteps(const std::int32_t (&steps)[kAxes], Lengths set) {
  if (const std::int32_t r = io::Guard()) return r;
  for (std::int32_t n : steps)
    if (n < 1) return QMX_BAD_ARGUMENT;
  for (int i = 0; i < kAxes; ++i) set[i].Store(static_cast<std::uint16_t>(steps[i]));
  return QMX_OK;
}

// Returns the stored cycles times the present period, not the time once given: 25 set at a period
// of 2 comes back as 24. One null pointer refuses the call before any output is written.
std::int32_t GetRampTimes(double* out[kAxes], Lengths set) {
  if (const std::int32_t r = io::Guard()) return r;
  for (int i = 0; i < kAxes; ++i)
    if (!out[i]) return QMX_BAD_ARGUMENT;
  const double period = L().interpPeriod.Load();
  for (int i = 0; i < kAxes; ++i) *out[i] = set[i].Load() * period;
  return QMX_OK;
}

// Like GetRampTimes, it tests all the pointers first, so the caller never gets a partly filled
// set.
std::int32_t GetRampSteps(uint32_t* out[kAxes], Lengths set) {
  for (int i = 0; i < kAxes; ++i)
    if (!out[i]) return QMX_BAD_ARGUMENT;
  for (int i = 0; i < kAxes; ++i) *out[i] = set[i].Load();
  return QMX_OK;
}

}  // namespace

PELMOR_API QMX_RESULT QMX_SetGoHomeAccTime(double x, double y, double z, double u, double v, double w) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The braces build a temporary array that lives until the call returns; its order, x to w, is
    // the axis index order.
    return SetRampTimes({x, y, z, u, v, w}, L().homeAccStepSet);
  });
}
PELMOR_API QMX_RESULT QMX_SetGoHomeDecTime(double x, double y, double z, double u, double v, double w) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return SetRampTimes({x, y, z, u, v, w}, L().homeDecStepSet);
  });
}
PELMOR_API QMX_RESULT QMX_SetGoHomeAccStep(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return SetRampSteps({x, y, z, u, v, w}, L().homeAccStepSet);
  });
}
PELMOR_API QMX_RESULT QMX_SetGoHomeDecStep(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return SetRampSteps({x, y, z, u, v, w}, L().homeDecStepSet);
  });
}
PELMOR_API QMX_RESULT QMX_GetGoHomeAccTime(double* x, double* y, double* z, double* u, double* v, double* w) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Collects the separate pointers so that index i means the same axis here as in the stored
    // lengths.
    double* out[kAxes] = {x, y, z, u, v, w};
    return GetRampTimes(out, L().homeAccStepSet);
  });
}
PELMOR_API QMX_RESULT QMX_GetGoHomeDecTime(double* x, double* y, double* z, double* u, double* v, double* w) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    double* out[kAxes] = {x, y, z, u, v, w};
    return GetRampTimes(out, L().homeDecStepSet);
  });
}
PELMOR_API QMX_RESULT QMX_GetGoHomeAccStep(uint32_t* x, uint32_t* y, uint32_t* z, uint32_t* u, uint32_t* v,
                                           uint32_t* w) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    uint32_t* out[kAxes] = {x, y, z, u, v, w};
    return GetRampSteps(out, L().homeAccStepSet);
  });
}
PELMOR_API QMX_RESULT QMX_GetGoHomeDecStep(uint32_t* x, uint32_t* y, uint32_t* z, uint32_t* u, uint32_t* v,
                                           uint32_t* w) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    uint32_t* out[kAxes] = {x, y, z, u, v, w};
    return GetRampSteps(out, L().homeDecStepSet);
  });
}

// Pulses per cycle that leave a home sensor, at most four fifths of the
// axis's top turn rate and at least one.
PELMOR_API QMX_RESULT QMX_SetLeaveHomeSensorSpeed(double x, double y, double z, double u, double v, double w,
                                                  U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = io::Guard()) return r;
    // The card only selects which axis records convert the speeds; the results go to the shared
    // set.
    if (card >= kCards) return QMX_BAD_ARGUMENT;
    const double speed[kAxes] = {x, y, z, u, v, w};
    for (double s : speed)
      if (!(s >= 0.0) || !std::isfinite(s)) return QMX_BAD_ARGUMENT;
    // Asked after the arguments are checked, so a bad speed is reported as such even while a group
    // moves.
    if (AnyGroupMoving()) return QMX_NOT_STOPPED;
    Library& l = L();
    const double period = l.interpPeriod.Load();
    for (int i = 0; i < kAxes; ++i) {
      const double step = homing::SpeedStep(speed[i], l.axisParams[AxisRecord(card, i)], period, homing::kLeaveRateCap);
      // A speed of 0 is accepted above, and the floor still stores one pulse per cycle for it.
      l.homeLeaveStepSet[i].Store(step < 1.0 ? 1.0 : step);
    }
    return QMX_OK;
  });
}

// 1 when the home input reads as the axis's sensor logic says "on".
PELMOR_API QMX_RESULT QMX_GetHomeSensorStatus(U16* state, U16 axis, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // A refusal by OpenCard is returned as QMX_BAD_ARGUMENT here, whatever code OpenCard gave.
    if (axis >= kChannels || io::OpenCard(card) != QMX_OK || !state) return QMX_BAD_ARGUMENT;
    short value = 0;
    if (!Cards().LioGetHomeSensor(axis, &value, card)) return QMX_FAILED;
    // The configured level decides what "on" means: with logic 0, an input of 0 gives state 1 and
    // an input of 1 gives state 0.
    const std::uint16_t logic = L().axisParams[AxisRecord(card, axis)].HomeConfig.wSensorMode;
    *state = static_cast<std::uint16_t>(value) == logic ? 1 : 0;
    return QMX_OK;
  });
}
