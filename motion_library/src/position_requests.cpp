#include "position_requests.h"

#include "group_positions.h"
#include "interrupt_context.h"
#include "lookups.h"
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
  if (s.simulationMode.Load() != 0 || InInterrupt()) return Apply(group, change);
  PositionRequest& request = s.groups[group].positionRequest;
  std::lock_guard turn(request.callers);
  request.kind.Store(change.kind);
  request.axis.Store(change.axis);
  request.axisMask.Store(change.axisMask);
  request.pulses.Store(change.pulses);
  request.state.Store(PositionRequestState::kRaised);
  const int limit = PollLimit();
  for (int poll = 0; poll < limit; ++poll) {
    ServiceWaitStep();
    if (request.state.Load() == PositionRequestState::kNone) return request.result.Load();
  }
  PositionRequestState expected = PositionRequestState::kRaised;
  if (request.state.CompareExchange(expected, PositionRequestState::kNone)) return QMX_TIMEOUT;
  // The cycle took it just now and is applying it: that takes no longer than its cycle.
  while (request.state.Load() != PositionRequestState::kNone) ServiceWaitStep();
  return request.result.Load();
}

void ServePositionRequest(int group) {
  PositionRequest& request = State().groups[group].positionRequest;
  PositionRequestState expected = PositionRequestState::kRaised;
  if (request.state.Load() != expected || !request.state.CompareExchange(expected, PositionRequestState::kTaken))
    return;
  PositionChange change;
  change.kind = request.kind.Load();
  change.axis = request.axis.Load();
  change.axisMask = request.axisMask.Load();
  change.pulses = request.pulses.Load();
  request.result.Store(Apply(group, change));
  PublishGroupReadings(group);  // the caller reads its positions as soon as it returns
  request.state.Store(PositionRequestState::kNone);
}

}  // namespace qmx
