// Exports of blending and speed override.
#include "QMXLPCI_50.h"
#include "export_checks.h"
#include "motion_commands.h"
#include "motion_common/export_guard.h"
#include "override_requests.h"
#include "queues.h"

using namespace qmx;

namespace {

// Queues the switch record; the check flag follows only a queued record.
std::int32_t QueueBlendSwitch(uint16_t group, std::uint16_t code, std::int32_t flag) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  if (const std::int32_t r = CheckGroupAccepts(group); r != QMX_OK) return r;
  // The record is zero-initialised and carries nothing but its code; the group's blend state
  // changes when the interpolation cycle reaches it.
  IpoCommand record{};
  record.code = code;
  const std::int32_t index = EnqueueMotionCommand(record, group);
  // The flag follows the queueing and not the execution. If the switch waits behind a long move,
  // QMX_CheckBlend already reports the new setting while the kernel still interpolates with the
  // old one.
  if (index >= 0) State().groups[group].blendCheck.Store(flag);
  // Success is the queue index, which may be greater than zero; a negative value is the error.
  return index;
}

// Error codes are converted to double and share the return value with the override rate, so a
// caller must test the sign before using the result as a percentage.
double OverrideAfterChecks(double percent, uint16_t group, std::uint16_t code) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  // Written as a negated comparison so that a NaN is refused together with zero and negative
  // values.
  if (!(percent > 0.0)) return QMX_BAD_ARGUMENT;
  // Path and point-to-point motion have separate caps, and the capped value is what gets posted.
  // InterpolateGroupCycle takes override requests at the start of a cycle.
  const double capped = code == kFeedOverride ? CapPathOverride(group, percent) : CapPtpOverride(group, percent);
  return PostOverride(group, code, capped);
}

// Reads the rate that was asked for, which need not be the rate the motion is running at. A code
// other than kFeedOverride selects the point-to-point rate.
double AskedRate(uint16_t group, std::uint16_t code) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  const GroupKernel& k = State().kernel[group];
  return code == kFeedOverride ? k.askedFeedOverride.Load() : k.askedPtpOverride.Load();
}

}  // namespace

QMX_API QMX_RESULT QMX_EnableBlend(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return QueueBlendSwitch(group, kCodeBlendOn, 1); });
}

QMX_API QMX_RESULT QMX_DisableBlend(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return QueueBlendSwitch(group, kCodeBlendOff, 0); });
}

// The answer is inverted against the flag: 0 means blending is on and 1 means it is off. A
// negative value is an error.
QMX_API QMX_RESULT QMX_CheckBlend(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    return State().groups[group].blendCheck.Load() == 1 ? 0 : 1;
  });
}

// Acts on the path override; QMX_OverridePtPSpeed acts on the point-to-point one, and neither
// changes the other's rate.
QMX_API double QMX_OverrideSpeed(double percent, uint16_t group) {
  return motion_common::GuardExport<double>(
      static_cast<double>(QMX_FAILED), [&]() -> double { return OverrideAfterChecks(percent, group, kFeedOverride); });
}

QMX_API double QMX_GetOverrideRate(uint16_t group) {
  return motion_common::GuardExport<double>(static_cast<double>(QMX_FAILED),
                                            [&]() -> double { return AskedRate(group, kFeedOverride); });
}

QMX_API double QMX_OverridePtPSpeed(double percent, uint16_t group) {
  return motion_common::GuardExport<double>(
      static_cast<double>(QMX_FAILED), [&]() -> double { return OverrideAfterChecks(percent, group, kPtpOverride); });
}

QMX_API double QMX_GetPtPOverrideRate(uint16_t group) {
  return motion_common::GuardExport<double>(static_cast<double>(QMX_FAILED),
                                            [&]() -> double { return AskedRate(group, kPtpOverride); });
}

// A second name for QMX_OverrideSpeed, with the same checks, cap and results. The three exports
// below are second names in the same way, so a change to the called export changes both.
QMX_API double QMX_SetOverSpeed(double percent, uint16_t group) {
  return motion_common::GuardExport<double>(static_cast<double>(QMX_FAILED),
                                            [&]() -> double { return QMX_OverrideSpeed(percent, group); });
}

QMX_API double QMX_GetOverSpeed(uint16_t group) {
  return motion_common::GuardExport<double>(static_cast<double>(QMX_FAILED),
                                            [&]() -> double { return QMX_GetOverrideRate(group); });
}

QMX_API double QMX_SetPtPOverSpeed(double percent, uint16_t group) {
  return motion_common::GuardExport<double>(static_cast<double>(QMX_FAILED),
                                            [&]() -> double { return QMX_OverridePtPSpeed(percent, group); });
}

QMX_API double QMX_GetPtPOverSpeed(uint16_t group) {
  return motion_common::GuardExport<double>(static_cast<double>(QMX_FAILED),
                                            [&]() -> double { return QMX_GetPtPOverrideRate(group); });
}
