#pragma once
// Whether a move's targets can be run: every mapped axis's target (and an
// arc's centre and via point) a pulse count the card's 32-bit counters hold,
// and the path to it of finite length.
#include "Pelmor.h"
#include "library_state.h"

namespace pelmor {

// True when the record may be queued from the group's target position.
bool TargetsRepresentable(const QUEUED_COMMAND& rec, int group);

}  // namespace pelmor
