/*
 * Carries a position change from a caller to the cycle and its result back. ChangePositions fills
 * the group's request and waits; ServePositionRequest takes it, runs Apply and releases the
 * caller. Both routes end in Apply, so a change has the same effect when made directly.
 */
#include "position_requests.h"

#include "group_positions.h"
#include "lookups.h"
#include "motion_common/interrupt_context.h"
#include "position_definition.h"
#include "waits.h"

namespace qmx {
namespace {

std::int32_t Apply(int group, const PositionChange& change) {
  switch (change.kind) {
    case PositionChangeKind::kDefineOrigin:
      DefineOrigin(group, change.axis);
      return QMX_OK;
    case PositionChangeKind::kDefineFromEncoders:
      DefinePositionsFromEncoders(group, change.axisMask);
      return QMX_OK;
    case PositionChangeKind::kPulseJog:
      return ApplyPulseJog(group, change.axis, change.pulses);
  }
  return QMX_BAD_ARGUMENT;
}

}  // namespace

std::int32_t ChangePositions(int group, const PositionChange& change) {
  LibraryState& s = State();
  // On the cycle's own thread a wait would hold up the very cycle that has to serve the request.
  if (s.simulationMode.Load() != 0 || motion_common::InInterrupt()) return Apply(group, change);
  PositionRequest& request = s.groups[group].positionRequest;
  const std::int32_t outcome = RequestFromCycle(request.slot, [&] {
    request.kind.Store(change.kind);
    request.axis.Store(change.axis);
    request.axisMask.Store(change.axisMask);
    request.pulses.Store(change.pulses);
  });
  // The result is read only after success; otherwise the outcome of the wait itself is returned.
  return outcome == QMX_OK ? request.result.Load() : outcome;
}

bool ServePositionRequest(int group) {
  PositionRequest& request = State().groups[group].positionRequest;
  const std::uint32_t number = request.slot.Take();
  if (number == 0) return false;
  PositionChange change;
  change.kind = request.kind.Load();
  change.axis = request.axis.Load();
  change.axisMask = request.axisMask.Load();
  change.pulses = request.pulses.Load();
  // The result must be stored before Applied, because the caller reads it once its wait ends.
  request.result.Store(Apply(group, change));
  PublishGroupReadings(group);  // the caller reads its positions as soon as it returns
  request.slot.Applied(number);
  return true;
}

}  // namespace qmx
