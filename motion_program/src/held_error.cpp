#include "movanta/held_error.h"

#include <cstdio>

#include "movanta/program_state.h"

namespace movanta {

namespace {
constexpr std::int32_t kOverTravelFirst = 0xF301;
constexpr std::int32_t kLimitSwitchFirst = 0xF701;

// The axis an error of a per-axis family names, or -1.
int AxisOf(std::int32_t code, std::int32_t first) {
  const std::int32_t axis = code - first;
  return axis >= 0 && axis < kAxes ? static_cast<int>(axis) : -1;
}

std::string Hex(std::int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(code));
  return text;
}
}  // namespace

std::string HeldErrorNotice(const std::string& refused, std::int32_t error_code) {
  if (error_code == 0) return {};
  std::string cause;
  if (const int axis = AxisOf(error_code, kLimitSwitchFirst); axis >= 0) {
    cause = std::string("axis ") + "XYZU"[axis] + " stopped at a limit switch (error " + Hex(error_code) + ")";
  } else if (const int over = AxisOf(error_code, kOverTravelFirst); over >= 0) {
    cause = std::string("axis ") + "XYZU"[over] + " went past its software limit (error " + Hex(error_code) + ")";
  } else {
    cause = "the motion group holds error " + Hex(error_code);
  }
  return refused + " was refused: " + cause +
         ", and the card takes no move or jog until Reset.\n"
         "Press Reset to free the axes. Reset also sets the Command and Actual counters of every axis to 0; "
         "then move the axis back off the switch or limit.";
}

}  // namespace movanta
