#pragma once
// Checks of the commanded position against the encoder: tracking error while
// moving, in-position once the output has drained.
#include <cstdint>

namespace qmx {

void InPositionStep(int group);
bool TrackingErrorExceeded(int group, int axis);
bool SetInPositionCheck(bool on, int group);
bool InPositionEnabled(int group);
bool AxisInPosition(int group, int axis);
bool AllInPosition(int group);
bool SetInPositionTarget(double machineUnits, int axis, int group);
void SetDispatchErrorAndStop(int group, std::int32_t code, bool immediate);

}  // namespace qmx
