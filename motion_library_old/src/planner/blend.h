#pragma once
// Corner blends between path segments, and the junction between two jogs:
// one cycle per call, from the cycle the finishing move's sequencer asks for
// it (stage 10; the first call plans the following move and sets stage 11)
// to the call that sets stage 12. Each gives the absolute position of every
// axis slot for the cycle (program coordinates; axis coordinates for jogs).
#include "planner_state.h"

namespace pelmor::planner {

// Line into line: the finishing line's stop at the corner superposed on the
// following line's start.
void BlendLineToLine(PLANNER_GROUP& g, double out[6]);
// Line into arc, arc into line, arc into arc: a cubic Bezier.
void BlendWithArc(PLANNER_GROUP& g, double out[6]);
// Jog into jog: the superposition of BlendLineToLine in axis coordinates.
void JogJunctionStep(PLANNER_GROUP& g, double out[6]);

// Takes the command at the queue's head over while it stays queued: its speed
// there gets the override, and it becomes the executing command.
void TakeOverHead(PLANNER_GROUP& g, QUEUED_COMMAND& head, double overridePercent);

}  // namespace pelmor::planner
