/*
 * Builds the texts that explain a refused motion command; showing them is left to the caller.
 * HeldErrorNotice goes by the sign of the error code: 0 gives no text, a negative code means the
 * query itself failed, and a positive one is a held error, tied to an axis if it falls in one of
 * two code families. JogAtLimitNotice needs no error code and words its text from the axis and
 * direction alone.
 */
#include "movanta/held_error.h"

#include <cstdio>

#include "movanta/library.h"
#include "movanta/program_state.h"

namespace movanta {

namespace {
// Each family starts at axis X and counts up by axis, so 0xF301 is X and 0xF303 is Z.
constexpr std::int32_t kOverTravelFirst = 0xF301;
constexpr std::int32_t kLimitSwitchFirst = 0xF701;

// The axis an error of a per-axis family names, or -1.
int AxisOf(std::int32_t code, std::int32_t first) {
  // Code 0xF702 in the family starting at 0xF701 gives 1, the Y axis. The range test keeps other
  // codes from indexing past the axis letters.
  const std::int32_t axis = code - first;
  return axis >= 0 && axis < kAxes ? static_cast<int>(axis) : -1;
}

// The index is not checked here: it must be 0 to 3.
char AxisName(int axis) { return "XYZU"[axis]; }

std::string Hex(std::int32_t code) {
  // The longest result, 0x and eight digits with the terminator, takes 11 characters, so nothing
  // is cut off.
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(code));
  return text;
}

// What a negative answer of the group error query means: the library has
// no group error to give, so Reset is no help.
std::string QueryFailure(std::int32_t code) {
  const std::string answer = " (the error query answered " + std::to_string(code) + ")";
  switch (code) {
    case QMX_NOT_READY: return "the motion library is not ready: the card is not started or not open" + answer;
    case QMX_NO_GROUP: return "the motion group is not defined in the motion library" + answer;
    default: return "the motion library could not say why" + answer;
  }
}
}  // namespace

std::string HeldErrorNotice(const std::string& refused, std::int32_t error_code, std::optional<LimitSide> side) {
  // An empty string tells the caller that there is no held error to explain.
  if (error_code == 0) return {};
  if (error_code < 0) return refused + " was refused: " + QueryFailure(error_code) + ".";
  std::string cause;
  if (const int axis = AxisOf(error_code, kLimitSwitchFirst); axis >= 0) {
    // The side is optional and matters only for a limit switch; without it the text says just "a
    // limit switch".
    const char* which = !side ? "a" : *side == LimitSide::Positive ? "its + (positive)" : "its - (negative)";
    cause = std::string("axis ") + AxisName(axis) + " stopped at " + which + " limit switch (error " +
            Hex(error_code) + ")";
  } else if (const int over = AxisOf(error_code, kOverTravelFirst); over >= 0) {
    cause = std::string("axis ") + AxisName(over) + " went past its software limit (error " + Hex(error_code) + ")";
  } else {
    // A positive code outside both families still gets a notice, with the bare code in place of an
    // axis.
    cause = "the motion group holds error " + Hex(error_code);
  }
  return refused + " was refused: " + cause +
         ", and the card takes no move or jog until Reset.\n"
         "Press Reset to free the axes. Reset also sets the Command and Actual counters of every axis to 0; "
         "then move the axis back off the switch or limit.";
}

// Any direction not above 0 reads as minus; the opposite way is the one advised.
std::string JogAtLimitNotice(int axis, int direction) {
  const char* sign = direction > 0 ? "+" : "-";
  return std::string("The jog was refused: axis ") + AxisName(axis) + " stands at or beyond its " + sign +
         " software limit, so a continuous " + sign + " jog has no way to go.\n"
         "Jog the other way to bring the axis back inside its limits.";
}

}  // namespace movanta
