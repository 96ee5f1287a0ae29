#pragma once
// The main window's motion panel: the mode options with the panel they
// adapt, the two distance boxes and the four jog arrows.
#include <string>
#include <string_view>

namespace drivara2 {

class Drivara2Host;

enum class JogArrow { kRight, kLeft, kUp, kDown };

// Sets MotionMode from the option buttons (a mouse release on one, and
// start-up) and shows, hides, enables and disables the panel to match.
void Motion_Mode_Display(Drivara2Host& host);

// The plain decimal text of a typed distance; a text without a leading
// number, or one beyond a double's range, reads 0.
std::string DistanceText(std::string_view typed, bool negated = false);

// Focus loss of txtDistance_X / txtDistance_Y: the text becomes a clean number.
void DistanceLostFocus(Drivara2Host& host, std::string_view box);

// The line an arrow sends in the current mode; empty when the arrow has none.
std::string JogCommandLine(Drivara2Host& host, JogArrow arrow);

// One arrow click: the checks, the exchange and the capture it arms.
void cmdMove_Click(Drivara2Host& host, JogArrow arrow);

}  // namespace drivara2
