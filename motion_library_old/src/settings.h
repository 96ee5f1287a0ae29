#pragma once
// Internal bodies other exports of this build call; their own exports come
// with the motion control and point-to-point commands.
#include <cstdint>
#include <initializer_list>

#include "Pelmor.h"

namespace pelmor {

// -1 not ready, -6 bad group; the checks every group export makes first.
std::int32_t CheckReadyGroup(int group);
// True when no out-pointer of an export is null.
inline bool AllPointers(std::initializer_list<const void*> ps) {
  for (const void* p : ps)
    if (!p) return false;
  return true;
}
std::int32_t CheckGroup(int group);

double SetPtPSpeed(double ratio, int group);
std::int32_t GetMotionStatus(int group);
std::int32_t AbortMotion(int group);
// The group's error code, first match wins (stamp, planner, pulse limits); 0 none.
std::int32_t GroupErrorCode(int group);
std::int32_t DelayMotion(std::uint32_t ms, int group);
std::int32_t DisablePosReady(std::uint16_t card);
std::int32_t SetPtPTypes(const char shapes[6], int group, bool accel);
std::int32_t SetPtPTimes(const double ms[6], int group, bool accel);

// Queues a built record: the command index, -5 (speed not allowed) or -2 (full).
// The caller holds the group's posters lock (posters.h), as for the next one.
std::int32_t PushCommand(QUEUED_COMMAND& record, int group, bool perAxisProfile);
// Completes a pending abort, then queues a record of the group's profile at
// the group's next index: the index, or the first refusal.
std::int32_t EnqueueAtNextIndex(QUEUED_COMMAND& record, int group);
// Completes an abort a callback left pending: 0, or -3 when the group did not stop.
std::int32_t FinishPendingAbort(int group);
// TargetPos = the program coordinates of the published position snapshot.
void TargetFromSnapshot(int group);
// Posts a position request to the cycle and waits for it: 0 or -3.
std::int32_t PostPositionRequest(int group, std::uint8_t request, int slot);

// Shape from a character: 1 S-curve, 2 trapezoid, 0 not a shape.
constexpr std::uint8_t ShapeOf(char c) {
  return (c == 'S' || c == 's') ? 1 : ((c == 'T' || c == 't') ? 2 : 0);
}
// Ramp length from a time: whole cycles, raised to even, at least 2.
std::int32_t StepsFromMs(double ms);
constexpr std::int32_t EvenSteps(std::int32_t n) {
  const std::int32_t even = ((n + 1) / 2) * 2;
  return even < 2 ? 2 : even;
}

}  // namespace pelmor
