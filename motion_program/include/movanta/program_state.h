#pragma once
// Names for the operator program's program-wide values.
#include <cstdint>

namespace movanta {

// What Run, Stop and the position timer act on.
enum class RunModes : std::int16_t { None = 0, LineMove = 1, Jog = 2, Home = 3, CommandProgram = 4 };

// The option last chosen in the motion window.
enum class MotionOptions : std::int16_t { None = 0, GeneralMotion = 1, Jog = 2, Home = 3 };

// The buttons of the main window: the toolbar, then the motion column.
enum class MainButton { Parameter, Motion, Testing, Exit, Run, Stop, Hold, Conti, Abort, Reset };
inline constexpr int kMainButtonCount = 10;

// A window timer of the main window; its ticks come with the live status.
struct WindowTimer {
  int interval_ms = 0;
  bool enabled = false;
};

// Lengths and speeds go to the library in units of 3000 pulses.
inline constexpr double kPulsesPerUnit = 3000.0;
inline constexpr int kAxes = 4;
inline constexpr std::uint16_t kGroup = 0;
inline constexpr std::uint16_t kCard = 0;
inline constexpr std::int16_t kNotHomed = 255;

}  // namespace movanta
