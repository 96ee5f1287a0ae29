#pragma once
// The motion kernel: start and release, group set-up, the command fetch, the
// group abort and the dispatcher that runs one interpolation cycle of a group.
#include <cstdint>

#include "group_kernel.h"

namespace qmx {

bool KernelStart(double maxSpeed);
void KernelRelease();
void GroupInit(int group, double maxSpeed);
void GeometryInit(int group, double period, int axes, double maxSpeed);
void ProfileDefaults(int group);
void MotionStateInit(int group);

// Decides what the group does in this pass: a command code, or 255.
std::uint16_t FetchNextCommand(GroupKernel& k);
void ApplyCommandProfile(GroupKernel& k, const IpoCommand& record);
void AbortGroup(GroupKernel& k);
// 0, or 128 + axis after refusing (and aborting) a step beyond a soft limit.
std::uint8_t SoftLimitCheck(GroupKernel& k, const double previous[6], const double next[6]);
void PulseIncrements(GroupKernel& k, PulseRecord& record);
void OverrideRequest(GroupKernel& k, std::uint16_t code);
// Shortens a running deceleration to `ms` (abort with deceleration); cycle thread.
bool ShortenDeceleration(GroupKernel& k, double ms);
// Posts the shortening to the cycle; false for ms below 0.
bool RequestShortenDeceleration(int group, double ms);
void SetInPositionTargets(int group, bool fromOutput);
void SetGroupState(GroupKernel& k, GroupState state);
void ClearGroupRequests(GroupKernel& k);
void SetGroupStatusBits(GroupKernel& k, std::int32_t set, std::int32_t clear);
void PublishCurrentCommand(GroupKernel& k);

// One interpolation cycle of a group.
void InterpolateGroupCycle(int group);

// Getters for the exports.
std::int32_t GroupStatusBits(int group, std::int32_t mask);
double AxisSpeed(int group, int axis);
double PathSpeed(int group);

}  // namespace qmx
