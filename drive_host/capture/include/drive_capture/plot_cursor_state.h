#pragma once
// A graph cursor's state. Each graph keeps its own, so a box left focused
// in one window never blocks the cursor of another.
#include <cstdint>

namespace drivara2 {

struct PlotCursorState {
  float CursorX = 0;                 // x where the cursor line was last drawn
  std::int16_t CursorIndex = 0;      // sample (or table point) under the cursor
  std::int16_t PreviousIndex = 0;    // index of the markers a move erases
  std::int16_t InputBoxFocused = 0;  // -1 while a box of the graph has the focus
  std::int16_t CursorHeld = 0;       // -1 from an accepted press to a release
};

}  // namespace drivara2
