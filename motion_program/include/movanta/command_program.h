#pragma once
// The command program: the XY moves the operator builds in the editor and
// runs from the program window. Lengths are pulses, each relative to where
// the row before it ends (the program runs in incremental coordinates).
#include <cstdint>
#include <vector>

namespace movanta {

enum class RowKind : std::int16_t { Line = 0, Circle = 1, Arc = 2 };

enum class CircleDirection : std::uint8_t { Clockwise = 0, CounterClockwise = 1 };

struct ProgramRow {
  RowKind Kind = RowKind::Line;
  std::int32_t Speed = 0;  // pulses per second
  double DestX = 0;        // end point offset (line, arc)
  double DestY = 0;
  double RefX = 0;  // centre offset (circle) or via-point offset (arc)
  double RefY = 0;
  CircleDirection Direction = CircleDirection::Clockwise;  // circle only
  friend bool operator==(const ProgramRow&, const ProgramRow&) = default;
};

using CommandProgram = std::vector<ProgramRow>;

}  // namespace movanta
