// Point-to-point settings of a group: ramp shapes, lengths and times per axis,
// and the speed ratio. Every value is checked before any is stored.
#include <cmath>
#include <cstdint>

#include "Pelmor.h"
#include "library_state.h"
#include "motion_common/export_guard.h"
#include "settings.h"

using namespace pelmor;

namespace {

// Serves both ramps; `accel` picks the array. A group that is not ready is reported before the
// pointers are looked at, and one null pointer fails the call before any output is written.
std::int32_t GetPtPTypes(std::uint8_t* const out[kAxes], int group, bool accel) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  if (!AllPointers({out[0], out[1], out[2], out[3], out[4], out[5]})) return QMX_BAD_ARGUMENT;
  const GroupSettings& s = L().group[group];
  // Callers see just 1 or 0: a stored type other than 1 reads as 0.
  for (int i = 0; i < kAxes; ++i) *out[i] = (accel ? s.ptpAccType : s.ptpDecType)[i] == 1 ? 1 : 0;
  return QMX_OK;
}

// No time is stored for a ramp, so it is worked out from the step count: 50 steps at a period of 2
// ms read as 100. The same steps read as 200 once the period is 4 ms.
std::int32_t GetPtPTimes(double* const out[kAxes], int group, bool accel) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  if (!AllPointers({out[0], out[1], out[2], out[3], out[4], out[5]})) return QMX_BAD_ARGUMENT;
  const GroupSettings& s = L().group[group];
  for (int i = 0; i < kAxes; ++i) *out[i] = (accel ? s.ptpAccSteps : s.ptpDecSteps)[i] * L().interpPeriod.Load();
  return QMX_OK;
}

std::int32_t SetPtPSteps(const std::int32_t steps[kAxes], int group, bool accel) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  // Zero and negative counts are refused, and one bad axis rejects the whole set.
  for (int i = 0; i < kAxes; ++i)
    if (steps[i] < 1) return QMX_BAD_ARGUMENT;
  GroupSettings& s = L().group[group];
  // What is stored is the result of EvenSteps, not the raw argument, so callers that need the
  // count in use should read it back.
  for (int i = 0; i < kAxes; ++i) (accel ? s.ptpAccSteps : s.ptpDecSteps)[i] = EvenSteps(steps[i]);
  return QMX_OK;
}

// Reads the counts with no period applied; the cast just matches the unsigned output type.
std::int32_t GetPtPSteps(std::uint32_t* const out[kAxes], int group, bool accel) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  if (!AllPointers({out[0], out[1], out[2], out[3], out[4], out[5]})) return QMX_BAD_ARGUMENT;
  const GroupSettings& s = L().group[group];
  for (int i = 0; i < kAxes; ++i) *out[i] = static_cast<std::uint32_t>((accel ? s.ptpAccSteps : s.ptpDecSteps)[i]);
  return QMX_OK;
}

}  // namespace

PELMOR_API QMX_RESULT QMX_SetPtPAccType(char x, char y, char z, char u, char v, char w, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Array order is the axis index used throughout: x is 0 and w is 5. Swapping two entries would
    // silently give one axis the other's shape.
    const char shapes[kAxes] = {x, y, z, u, v, w};
    return SetPtPTypes(shapes, group, true);
  });
}

// Differs from the acceleration setter just in the flag, which sends the shapes to the
// deceleration side.
PELMOR_API QMX_RESULT QMX_SetPtPDecType(char x, char y, char z, char u, char v, char w, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const char shapes[kAxes] = {x, y, z, u, v, w};
    return SetPtPTypes(shapes, group, false);
  });
}

// On success each output holds 0 or 1; on an error code the outputs have not been written.
PELMOR_API QMX_RESULT QMX_GetPtPAccType(uint8_t* x, uint8_t* y, uint8_t* z, uint8_t* u, uint8_t* v, uint8_t* w,
                                        uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    std::uint8_t* const out[kAxes] = {x, y, z, u, v, w};
    return GetPtPTypes(out, group, true);
  });
}

// Same path as the acceleration getter, reading ptpDecType.
PELMOR_API QMX_RESULT QMX_GetPtPDecType(uint8_t* x, uint8_t* y, uint8_t* z, uint8_t* u, uint8_t* v, uint8_t* w,
                                        uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    std::uint8_t* const out[kAxes] = {x, y, z, u, v, w};
    return GetPtPTypes(out, group, false);
  });
}

// Times are handed on in milliseconds, with `true` choosing the acceleration ramp. GetPtPTimes
// later rebuilds a time from steps and period.
PELMOR_API QMX_RESULT QMX_SetPtPAccTime(double x, double y, double z, double u, double v, double w,
                                        uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const double ms[kAxes] = {x, y, z, u, v, w};
    return SetPtPTimes(ms, group, true);
  });
}

// The deceleration ramp has its own values, so setting the acceleration times does not touch
// these.
PELMOR_API QMX_RESULT QMX_SetPtPDecTime(double x, double y, double z, double u, double v, double w,
                                        uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const double ms[kAxes] = {x, y, z, u, v, w};
    return SetPtPTimes(ms, group, false);
  });
}

// Reported times follow the current interpolation period, so they can change without a new call to
// the setter.
PELMOR_API QMX_RESULT QMX_GetPtPAccTime(double* x, double* y, double* z, double* u, double* v, double* w,
                                        uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    double* const out[kAxes] = {x, y, z, u, v, w};
    return GetPtPTimes(out, group, true);
  });
}

// Reads ptpDecSteps, multiplied by the same period as the acceleration times.
PELMOR_API QMX_RESULT QMX_GetPtPDecTime(double* x, double* y, double* z, double* u, double* v, double* w,
                                        uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    double* const out[kAxes] = {x, y, z, u, v, w};
    return GetPtPTimes(out, group, false);
  });
}

// Takes interpolation steps instead of milliseconds, so the ramp's duration depends on the period
// in force.
PELMOR_API QMX_RESULT QMX_SetPtPAccStep(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w,
                                        uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const std::int32_t steps[kAxes] = {x, y, z, u, v, w};
    return SetPtPSteps(steps, group, true);
  });
}

// Each count must be at least 1, as for acceleration; otherwise the six deceleration counts stay
// as they were.
PELMOR_API QMX_RESULT QMX_SetPtPDecStep(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w,
                                        uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const std::int32_t steps[kAxes] = {x, y, z, u, v, w};
    return SetPtPSteps(steps, group, false);
  });
}

// Gives the stored counts, which have been through EvenSteps when they came from the step setter.
PELMOR_API QMX_RESULT QMX_GetPtPAccStep(uint32_t* x, uint32_t* y, uint32_t* z, uint32_t* u, uint32_t* v,
                                        uint32_t* w, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    std::uint32_t* const out[kAxes] = {x, y, z, u, v, w};
    return GetPtPSteps(out, group, true);
  });
}

// The deceleration counterpart, with the same checks and the same unsigned output.
PELMOR_API QMX_RESULT QMX_GetPtPDecStep(uint32_t* x, uint32_t* y, uint32_t* z, uint32_t* u, uint32_t* v,
                                        uint32_t* w, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    std::uint32_t* const out[kAxes] = {x, y, z, u, v, w};
    return GetPtPSteps(out, group, false);
  });
}

// The return is a double, so an error code comes back through the same value as a ratio.
PELMOR_API double QMX_SetPtPSpeed(double ratio, uint16_t group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double { return SetPtPSpeed(ratio, group); });
}

PELMOR_API double QMX_GetPtPSpeed(uint16_t group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double {
    // The integer code is converted to double here; callers must check for the error codes before
    // using the result as a ratio.
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    return L().group[group].ptpSpeedRatio;
  });
}
