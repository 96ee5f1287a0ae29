#pragma once
// The motion window's jog values: program-wide, so closing and reopening
// the window keeps them. Distances are pulses, speeds pulses per second.
#include <cstdint>

namespace movanta {

enum class JogModes : std::int16_t { Distance = 0, Continuous = 1 };

struct JogValues {
  JogModes JogMode = JogModes::Distance;
  std::uint8_t JogAxis = 0;
  std::int32_t JogSpeed = 0;   // at most MaxSpeed
  double JogSpeedRatio = 0.0;  // percent of the motors' maximum speed
  std::int32_t JogDistance = 0;  // puts the box back at the next load; the jog reads the box
};

// JogSpeed as a percentage of the motors' 30000 rpm at 3000 pulses per
// revolution, computed in this order; at most 100.
double JogSpeedRatioOf(std::int32_t jog_speed);
// The jog speed that gives 100: a faster one runs at this speed.
inline constexpr std::int32_t kJogSpeedAtFullRatio = 1'500'000;

}  // namespace movanta
