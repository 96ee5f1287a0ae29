#pragma once
// Whether a motion command can be run in pulses: every target, and for arcs
// and helices the whole circle they lie on, is a position the i32 pulse
// counters of the card can hold, and the path length is finite.
#include "records.h"

namespace qmx {

// `start` is the group target position the command starts from (machine units).
bool CommandFitsInPulses(int group, const IpoCommand& record, const double start[kAxes]);

}  // namespace qmx
