#pragma once
// Motion commands: turning a caller's request in user units into one command
// record with absolute machine-unit targets on the group's queue.
//
// Every function here runs after the ready and group checks of its export and
// makes the remaining checks in the export's order; the result is the command
// index or a QMX_RESULT code, and a refused command changes nothing.
#include <cstdint>

#include "records.h"

namespace qmx {

// The plane of an arc, a circle or a helix: its two coordinates in order and
// the third axis (the plane normal, or the axis of a helix).
struct Plane {
  int p, q, r;
  std::uint16_t code;
};
inline constexpr Plane kPlaneXY{0, 1, 2, QMX_PLANE_XY};
inline constexpr Plane kPlaneYZ{1, 2, 0, QMX_PLANE_YZ};
inline constexpr Plane kPlaneZX{2, 0, 1, QMX_PLANE_ZX};

// -14 for a group with an error, -15 while a resync or an abort with
// deceleration is pending, else 0.
std::int32_t CheckGroupAccepts(int group);

// The machine-unit coordinate of a user value on an axis: base + value x unit
// factor, the base being 0 in absolute mode and the group target position in
// incremental mode; false when it is not a finite number.
bool MachineCoordinate(int group, int axis, double value, double* out);

// Line (0x1003) or point-to-point (0x1002) to the masked axes' values.
std::int32_t QueueAxisMove(int group, std::uint16_t code, const double values[6], std::uint32_t mask);
// uvw null: U, V and W stay where they are.
std::int32_t QueueThreePointArc(int group, const Plane& plane, const double via[2], const double end[2],
                                const double* uvw);
std::int32_t QueueSpaceArc(int group, const double via[3], const double end[3], const double* uvw);
std::int32_t QueueArcByAngle(int group, const Plane& plane, const double centre[2], double angleDegrees);
std::int32_t QueueCircle(int group, const Plane& plane, const double centre[2], const double* uvw,
                         std::int32_t direction);
std::int32_t QueueHelix(int group, const Plane& plane, const double centre[2], double axisEnd, const double* uvw,
                        double pitch, std::int32_t direction);
std::int32_t QueueDwell(int group, std::uint32_t ms);

// Jogs check from the axis on: -6 unless the axis is mapped in a group of the open system.
std::int32_t QueueJogBy(int group, int axis, double distance, double ratio);
std::int32_t QueueJogToLimit(int group, int axis, std::int32_t direction, double ratio);
// Pulses straight to the group's pulse queue; 0 or a code.
std::int32_t JogPulses(int group, int axis, std::int32_t pulses);

}  // namespace qmx
