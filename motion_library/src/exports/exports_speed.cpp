// Exports of the speed and acceleration settings.
#include <cmath>

#include "QMXLPCI_50.h"
#include "export_checks.h"
#include "kernel.h"
#include "motion_common/export_guard.h"
#include "motion_control.h"
#include "profile_settings.h"
#include "pulse_output.h"
#include "waits.h"

using namespace qmx;

namespace {

// Indexes the shared state without a test of its own, so callers run CheckReadyGroup first.
GroupSettings& Group(uint16_t group) { return State().groups[group]; }

// The member pointer picks the field, which lets acceleration and deceleration share one body. A
// letter that ShapeOfLetter answers with a negative number is refused before the store, so the old
// shape stays in force.
std::int32_t SetShape(std::int8_t letter, uint16_t group, Shared<std::uint8_t> GroupSettings::*field) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  const int shape = ShapeOfLetter(letter);
  if (shape < 0) return QMX_BAD_ARGUMENT;
  (Group(group).*field).Store(static_cast<std::uint8_t>(shape));
  return QMX_OK;
}

// Hands back the stored shape number as the result itself, without turning it back into a letter.
// Errors travel through the same return value.
std::int32_t GetShape(uint16_t group, Shared<std::uint8_t> GroupSettings::*field) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  return (Group(group).*field).Load();
}

// Returns the count that was really stored, which EvenSteps may have changed from the one asked
// for. The parameter is wider than the field so that EvenSteps can judge the count before it is
// narrowed to 32 bits.
std::int32_t SetSteps(long long steps, uint16_t group, Shared<std::int32_t> GroupSettings::*field) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  const std::int32_t even = EvenSteps(steps);
  // A negative answer from EvenSteps means refusal, and the field keeps its old count.
  if (even < 0) return QMX_BAD_ARGUMENT;
  (Group(group).*field).Store(even);
  return even;
}

std::int32_t GetSteps(uint16_t group, Shared<std::int32_t> GroupSettings::*field) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  return (Group(group).*field).Load();
}

// Times are not stored as such: they are turned into steps and share the field with the step
// setters. The ready test comes first so that no conversion runs before the library is ready,
// although SetSteps checks again.
std::int32_t SetTime(double ms, uint16_t group, Shared<std::int32_t> GroupSettings::*field) {
  if (!IsReady()) return NotReady();
  const std::int32_t r = SetSteps(StepsOfTime(ms), group, field);
  // SetSteps returns a count on success, for example 20, which must not reach the caller as a
  // result code. This relies on error codes being negative.
  return r < 0 ? r : QMX_OK;
}

// The time is worked out from the stored steps, so it can differ from the time that was set if
// EvenSteps changed the count. An error code comes back as a double in the same return value.
double GetTime(uint16_t group, Shared<std::int32_t> GroupSettings::*field) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  return TimeOfSteps((Group(group).*field).Load());
}

using AxisShapes = Shared<std::uint8_t> (GroupSettings::*)[kAxes];
using AxisSteps = Shared<std::int32_t> (GroupSettings::*)[kAxes];

// Works in two passes: the letters are all translated first and stored afterwards. If the fifth
// letter is bad, the first four axes keep their old shapes too.
std::int32_t SetPtpShapes(const std::int8_t letters[6], uint16_t group, AxisShapes field) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  int shapes[6];
  for (int axis = 0; axis < kAxes; ++axis)
    if ((shapes[axis] = ShapeOfLetter(letters[axis])) < 0) return QMX_BAD_ARGUMENT;
  for (int axis = 0; axis < kAxes; ++axis) (Group(group).*field)[axis].Store(static_cast<std::uint8_t>(shapes[axis]));
  return QMX_OK;
}

// A null pointer skips its axis. The values written are shape numbers, not the letters given to
// SetPtpShapes.
std::int32_t GetPtpShapes(int8_t* const out[6], uint16_t group, AxisShapes field) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  for (int axis = 0; axis < kAxes; ++axis)
    if (out[axis]) *out[axis] = static_cast<int8_t>((Group(group).*field)[axis].Load());
  return QMX_OK;
}

// Follows the two-pass rule of SetPtpShapes, so one refused count leaves the whole group
// unchanged. Unlike SetSteps it returns plain QMX_OK; a caller who needs the adjusted counts has
// to read them back with GetPtpSteps.
std::int32_t SetPtpSteps(const long long steps[6], uint16_t group, AxisSteps field) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  std::int32_t even[6];
  for (int axis = 0; axis < kAxes; ++axis)
    if ((even[axis] = EvenSteps(steps[axis])) < 0) return QMX_BAD_ARGUMENT;
  for (int axis = 0; axis < kAxes; ++axis) (Group(group).*field)[axis].Store(even[axis]);
  return QMX_OK;
}

std::int32_t GetPtpSteps(int32_t* const out[6], uint16_t group, AxisSteps field) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  for (int axis = 0; axis < kAxes; ++axis)
    if (out[axis]) *out[axis] = (Group(group).*field)[axis].Load();
  return QMX_OK;
}

// Tests readiness before the conversion, then leaves the group check, the refusal of bad counts
// and the storing to SetPtpSteps.
std::int32_t SetPtpTimes(const double ms[6], uint16_t group, AxisSteps field) {
  if (!IsReady()) return NotReady();
  long long steps[6];
  for (int axis = 0; axis < kAxes; ++axis) steps[axis] = StepsOfTime(ms[axis]);
  return SetPtpSteps(steps, group, field);
}

// Converts the stored steps back for the axes whose pointer is not null, with the same possible
// difference from the set time as in GetTime.
std::int32_t GetPtpTimes(double* const out[6], uint16_t group, AxisSteps field) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  for (int axis = 0; axis < kAxes; ++axis)
    if (out[axis]) *out[axis] = TimeOfSteps((Group(group).*field)[axis].Load());
  return QMX_OK;
}

// Checks the six values before anything is posted, so one bad value stops the whole request. The
// code tells the receiver which limit is meant, which lets speed and acceleration share this body.
std::int32_t PostCardLimits(const int32_t values[6], uint16_t card, std::uint8_t code) {
  if (!IsReady()) return NotReady();
  if (card >= kCards) return QMX_BAD_ARGUMENT;
  // The range is inclusive at both ends: 0 and 32767 pass, 32768 is refused.
  for (int i = 0; i < 6; ++i)
    if (values[i] < 0 || values[i] > 32767) return QMX_BAD_ARGUMENT;
  // Nothing is stored here; the values go out as a request, and the caller gets whatever
  // PostRequest reports.
  return PostRequest(code, card, values);
}

// The reader function decides which limit is fetched. It is called with card and channel once
// these are known to be in range, and not at all for a null pointer.
std::int32_t GetCardLimits(int32_t* const out[6], uint16_t card, std::int32_t (*read)(int, int)) {
  if (!IsReady()) return NotReady();
  if (card >= kCards) return QMX_BAD_ARGUMENT;
  for (int channel = 0; channel < kChannels; ++channel)
    if (out[channel]) *out[channel] = read(card, channel);
  return QMX_OK;
}

double SystemMaxSpeed() { return State().systemMaxSpeed.Load(); }

}  // namespace

// One limit serves every group. Lowering it does not touch feed speeds already stored: a stored
// 100 stays 100 after a new limit of 50, until QMX_SetFeedSpeed is called again.
QMX_API QMX_RESULT QMX_SetSysMaxSpeed(double speed) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // The negated comparison also refuses NaN, for which speed <= 0.0 would be false. Infinity
    // passes it and is caught by isfinite.
    if (!(speed > 0.0) || !std::isfinite(speed)) return QMX_BAD_ARGUMENT;
    State().systemMaxSpeed.Store(speed);
    return QMX_OK;
  });
}

QMX_API double QMX_GetSysMaxSpeed(void) {
  return motion_common::GuardExport<double>(static_cast<double>(QMX_FAILED),
                                            [&]() -> double { return SystemMaxSpeed(); });
}

// The arguments x to w become positions 0 to 5 of the request, and the getter hands out channels
// in the same order.
QMX_API QMX_RESULT QMX_SetMaxPulseSpeed(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w,
                                        uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const int32_t values[6] = {x, y, z, u, v, w};
    return PostCardLimits(values, card, kPostMaxPulseSpeed);
  });
}

QMX_API QMX_RESULT QMX_GetMaxPulseSpeed(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                        uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    int32_t* const out[6] = {x, y, z, u, v, w};
    // Passes the library function of nearly the same name as the reader, not this export.
    return GetCardLimits(out, card, &GetMaxPulseSpeed);
  });
}

// Differs from the pulse speed setter just in the request code, so the same range of 0 to 32767
// applies.
QMX_API QMX_RESULT QMX_SetMaxPulseAcc(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const int32_t values[6] = {x, y, z, u, v, w};
    return PostCardLimits(values, card, kPostMaxPulseAcc);
  });
}

QMX_API QMX_RESULT QMX_GetMaxPulseAcc(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                      uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    int32_t* const out[6] = {x, y, z, u, v, w};
    return GetCardLimits(out, card, &GetMaxPulseAcc);
  });
}

QMX_API QMX_RESULT QMX_SetAccType(int8_t type, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return SetShape(type, group, &GroupSettings::accShape); });
}
// A shape number and an error code share the result, so a caller has to look for the error codes
// before using the number.
QMX_API QMX_RESULT QMX_GetAccType(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return GetShape(group, &GroupSettings::accShape); });
}
QMX_API QMX_RESULT QMX_SetDecType(int8_t type, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return SetShape(type, group, &GroupSettings::decShape); });
}
QMX_API QMX_RESULT QMX_GetDecType(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return GetShape(group, &GroupSettings::decShape); });
}

// Success is a non-negative step count here, not QMX_OK, so a caller should not compare the result
// with QMX_OK.
QMX_API QMX_RESULT QMX_SetAccStep(int32_t steps, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return SetSteps(steps, group, &GroupSettings::accSteps); });
}
QMX_API QMX_RESULT QMX_GetAccStep(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return GetSteps(group, &GroupSettings::accSteps); });
}
QMX_API QMX_RESULT QMX_SetDecStep(int32_t steps, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return SetSteps(steps, group, &GroupSettings::decSteps); });
}
QMX_API QMX_RESULT QMX_GetDecStep(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return GetSteps(group, &GroupSettings::decSteps); });
}

// Writes the same field as QMX_SetAccStep, so the later of the two calls decides. Success is
// QMX_OK here, while the step setter returns the count.
QMX_API QMX_RESULT QMX_SetAccTime(double ms, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return SetTime(ms, group, &GroupSettings::accSteps); });
}
// Times and error codes share the double result, so an error shows up as a negative number instead
// of a time.
QMX_API double QMX_GetAccTime(uint16_t group) {
  return motion_common::GuardExport<double>(static_cast<double>(QMX_FAILED),
                                            [&]() -> double { return GetTime(group, &GroupSettings::accSteps); });
}
// Shares its field with QMX_SetDecStep, in the way the acceleration time does with its step
// setter.
QMX_API QMX_RESULT QMX_SetDecTime(double ms, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return SetTime(ms, group, &GroupSettings::decSteps); });
}
QMX_API double QMX_GetDecTime(uint16_t group) {
  return motion_common::GuardExport<double>(static_cast<double>(QMX_FAILED),
                                            [&]() -> double { return GetTime(group, &GroupSettings::decSteps); });
}

// Stores the speed in machine units, cut to the system limit, and returns that stored value. The
// result is therefore not in the caller's units, unlike that of QMX_GetFeedSpeed.
QMX_API double QMX_SetFeedSpeed(double speed, uint16_t group) {
  return motion_common::GuardExport<double>(static_cast<double>(QMX_FAILED), [&]() -> double {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    // The sign is dropped, so a negative speed or unit factor still gives a usable speed: -10 with
    // a factor of 2 becomes 20.
    const double machine = std::fabs(speed * Group(group).unitFactor.Load());
    // Refuses a product of zero and also NaN, which fails the comparison.
    if (!(machine > 0.0)) return QMX_BAD_ARGUMENT;
    // A speed above the limit is cut, not refused: 20 with a limit of 15 is stored as 15, and an
    // infinite speed ends at the limit too.
    const double stored = machine < SystemMaxSpeed() ? machine : SystemMaxSpeed();
    Group(group).feedSpeed.Store(stored);
    return stored;
  });
}

// Divides by the unit factor in force now, so a stored 15 reads as 7.5 with a factor of 2 and
// changes if the factor is changed later.
QMX_API double QMX_GetFeedSpeed(uint16_t group) {
  return motion_common::GuardExport<double>(static_cast<double>(QMX_FAILED), [&]() -> double {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    return Group(group).feedSpeed.Load() / Group(group).unitFactor.Load();
  });
}

// Reports what PathSpeed gives at this moment, whereas QMX_GetFeedSpeed reports the setting. Both
// are divided by the unit factor, so they can be compared.
QMX_API double QMX_GetCurFeedSpeed(uint16_t group) {
  return motion_common::GuardExport<double>(static_cast<double>(QMX_FAILED), [&]() -> double {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    return PathSpeed(group) / Group(group).unitFactor.Load();
  });
}

// The axes share the one unit factor of the group. Null pointers are skipped.
QMX_API QMX_RESULT QMX_GetSpeed(double* x, double* y, double* z, double* u, double* v, double* w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    double* const out[6] = {x, y, z, u, v, w};
    for (int axis = 0; axis < kAxes; ++axis)
      if (out[axis]) *out[axis] = AxisSpeed(group, axis) / Group(group).unitFactor.Load();
    return QMX_OK;
  });
}

// The letters are accepted or refused together, so a caller cannot change some axes by passing a
// bad letter for the others.
QMX_API QMX_RESULT QMX_SetPtPAccType(int8_t x, int8_t y, int8_t z, int8_t u, int8_t v, int8_t w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const std::int8_t letters[6] = {x, y, z, u, v, w};
    return SetPtpShapes(letters, group, &GroupSettings::ptpAccShape);
  });
}

// Though the parameters have the same type as the setter's letters, they receive shape numbers, so
// feeding them back to the setter is not a plain round trip.
QMX_API QMX_RESULT QMX_GetPtPAccType(int8_t* x, int8_t* y, int8_t* z, int8_t* u, int8_t* v, int8_t* w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    int8_t* const out[6] = {x, y, z, u, v, w};
    return GetPtpShapes(out, group, &GroupSettings::ptpAccShape);
  });
}

QMX_API QMX_RESULT QMX_SetPtPDecType(int8_t x, int8_t y, int8_t z, int8_t u, int8_t v, int8_t w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const std::int8_t letters[6] = {x, y, z, u, v, w};
    return SetPtpShapes(letters, group, &GroupSettings::ptpDecShape);
  });
}

QMX_API QMX_RESULT QMX_GetPtPDecType(int8_t* x, int8_t* y, int8_t* z, int8_t* u, int8_t* v, int8_t* w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    int8_t* const out[6] = {x, y, z, u, v, w};
    return GetPtpShapes(out, group, &GroupSettings::ptpDecShape);
  });
}

// The counts are widened because SetPtpSteps also serves the time setters, which pass it converted
// times.
QMX_API QMX_RESULT QMX_SetPtPAccStep(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const long long steps[6] = {x, y, z, u, v, w};
    return SetPtpSteps(steps, group, &GroupSettings::ptpAccSteps);
  });
}

// This is where a caller sees the counts as stored, since the setter does not return what
// EvenSteps made of them.
QMX_API QMX_RESULT QMX_GetPtPAccStep(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                     uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    int32_t* const out[6] = {x, y, z, u, v, w};
    return GetPtpSteps(out, group, &GroupSettings::ptpAccSteps);
  });
}

QMX_API QMX_RESULT QMX_SetPtPDecStep(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const long long steps[6] = {x, y, z, u, v, w};
    return SetPtpSteps(steps, group, &GroupSettings::ptpDecSteps);
  });
}

QMX_API QMX_RESULT QMX_GetPtPDecStep(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                     uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    int32_t* const out[6] = {x, y, z, u, v, w};
    return GetPtpSteps(out, group, &GroupSettings::ptpDecSteps);
  });
}

// Overwrites the counts set by QMX_SetPtPAccStep, as both write the same field. If one converted
// time is refused, no axis changes.
QMX_API QMX_RESULT QMX_SetPtPAccTime(double x, double y, double z, double u, double v, double w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const double ms[6] = {x, y, z, u, v, w};
    return SetPtpTimes(ms, group, &GroupSettings::ptpAccSteps);
  });
}

QMX_API QMX_RESULT QMX_SetPtPDecTime(double x, double y, double z, double u, double v, double w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const double ms[6] = {x, y, z, u, v, w};
    return SetPtpTimes(ms, group, &GroupSettings::ptpDecSteps);
  });
}

// The result code and the times are separate here, so an error cannot be mistaken for a time as in
// the group getter.
QMX_API QMX_RESULT QMX_GetPtPAccTime(double* x, double* y, double* z, double* u, double* v, double* w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    double* const out[6] = {x, y, z, u, v, w};
    return GetPtpTimes(out, group, &GroupSettings::ptpAccSteps);
  });
}

QMX_API QMX_RESULT QMX_GetPtPDecTime(double* x, double* y, double* z, double* u, double* v, double* w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    double* const out[6] = {x, y, z, u, v, w};
    return GetPtpTimes(out, group, &GroupSettings::ptpDecSteps);
  });
}

QMX_API double QMX_SetPtPSpeed(double ratio, uint16_t group) {
  return motion_common::GuardExport<double>(static_cast<double>(QMX_FAILED), [&]() -> double {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    // The ratio must lie above 0 and may be exactly 100. NaN fails the first comparison and is
    // refused as well.
    if (!(ratio > 0.0) || ratio > 100.0) return QMX_BAD_ARGUMENT;
    // The result is the value SetPtpRatio returns, so a caller should take that and not assume the
    // ratio passed in.
    return SetPtpRatio(group, ratio);
  });
}

QMX_API double QMX_GetPtPSpeed(uint16_t group) {
  return motion_common::GuardExport<double>(static_cast<double>(QMX_FAILED), [&]() -> double {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    return Group(group).ptpRatio.Load();
  });
}

// Keeps the gains in the channel state and then posts them to the card, so the getter can answer
// from memory.
QMX_API QMX_RESULT QMX_SetPGain(uint16_t x, uint16_t y, uint16_t z, uint16_t u, uint16_t v, uint16_t w, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    if (card >= kCards) return QMX_BAD_ARGUMENT;
    // The card must be open before the first gain is stored; the pulse limit setters have no such
    // test of their own.
    if (!IsCardOpen(card)) return QMX_NOT_READY;
    const uint16_t gains[6] = {x, y, z, u, v, w};
    // Gains before a refused one stay kept; the card takes them with the next request.
    for (int channel = 0; channel < kChannels; ++channel) {
      // 16256 is the highest gain accepted. With 16257 the call returns before PostRequest, so
      // this call sends nothing to the card.
      if (gains[channel] > 16256) return QMX_BAD_ARGUMENT;
      State().channels[card * kChannels + channel].gain.Store(gains[channel]);
    }
    // The same six gains again, widened because PostRequest takes 32-bit values.
    const std::int32_t values[6] = {x, y, z, u, v, w};
    return PostRequest(kPostGains, card, values);
  });
}

// Reads the kept gains, not the card. After a partly refused QMX_SetPGain it therefore shows the
// new gains of the channels before the refused one and the old gains from there on.
QMX_API QMX_RESULT QMX_GetPGain(uint16_t* x, uint16_t* y, uint16_t* z, uint16_t* u, uint16_t* v, uint16_t* w,
                                uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    if (card >= kCards) return QMX_BAD_ARGUMENT;
    if (!IsCardOpen(card)) return QMX_NOT_READY;
    uint16_t* const out[6] = {x, y, z, u, v, w};
    for (int channel = 0; channel < kChannels; ++channel)
      if (out[channel]) *out[channel] = static_cast<uint16_t>(State().channels[card * kChannels + channel].gain.Load());
    return QMX_OK;
  });
}
