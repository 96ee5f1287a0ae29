#pragma once
// Changes of a group's positions that callers ask for outside a queued command.
//
// The kernel's position sets, the channels' reference positions and the card's
// counters belong to the cycle. A caller thread does not write them: it hands
// the change to the cycle through the group's position request and waits, with
// the library's bounded wait, until the cycle has applied it between two cycles.
// In simulation mode, and on the cycle's own thread, the change is applied at once.
#include <cstdint>
#include "motion_common/request_slot.h"
#include "motion_common/shared_word.h"

namespace qmx {

using motion_common::RequestSlot;
using motion_common::Shared;

enum class PositionChangeKind : std::uint8_t {
  kDefineOrigin,        // the axis's present position becomes 0
  kDefineFromEncoders,  // the axes of the mask take their encoder readings
  kPulseJog,            // `pulses` go out on the axis and the positions follow them
};

struct PositionChange {
  PositionChangeKind kind = PositionChangeKind::kDefineOrigin;
  int axis = 0;
  std::uint32_t axisMask = 0;
  std::int32_t pulses = 0;
};

// One group's request: the payload beside its slot (request_slot.h).
struct PositionRequest {
  Shared<PositionChangeKind> kind{PositionChangeKind::kDefineOrigin};
  Shared<std::int32_t> axis{0};
  Shared<std::uint32_t> axisMask{0};
  Shared<std::int32_t> pulses{0};
  Shared<std::int32_t> result{0};
  RequestSlot slot;
};

// Applies the change through the cycle: its result, or an error of the
// request rule (RequestFromCycle, waits.h): -3 not taken in time, withdrawn
// and nothing changed; -1 the system closed first; -14 taken but unfinished.
std::int32_t ChangePositions(int group, const PositionChange& change);

// The cycle's side: applies the group's raised request, if any; true when it did.
bool ServePositionRequest(int group);

}  // namespace qmx
