/*
 * Turns the arrow buttons and distance boxes into motion lines for the drive. Motion_Mode_Display
 * stores the chosen mode in MotionMode, and JogCommandLine reads it there to build the line.
 * cmdMove_Click checks that a move is allowed, sends the line and starts the capture countdown
 * once the drive answers.
 */
#include "drivara2_host/jog_controls.h"

#include <cmath>

#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/plausibility.h"
#include "platform/number_text.h"

namespace drivara2 {

using platform::ui::MessageIcon;

// If several options are set, the last test wins, PA before PR before STEP; if none is set, the
// mode stays as it was.
void Motion_Mode_Display(Drivara2Host& host) {
  FormState& main = host.Main();
  if (main["optMotion_Step"].value == 1) host.MotionMode = "STEP";
  if (main["optMotion_PR"].value == 1) host.MotionMode = "PR";
  if (main["optMotion_PA"].value == 1) host.MotionMode = "PA";
  const std::string& mode = host.MotionMode;
  if (mode != "STEP" && mode != "PR" && mode != "PA") return;
  const bool step = mode == "STEP";
  main["labTitle_X"].text = step ? "Distance" : "Distance X";
  for (const char* name : {"labTitle_Y", "txtDistance_Y", "labY_Tani"}) main[name].visible = !step;
  main["cmdMove_UP"].enabled = step;
  main["cmdMove_Down"].enabled = step;
  main["cmdMove_Left"].enabled = mode != "PA";
  main["cmdMove_Right"].enabled = true;
  host.Changed();
}

std::string DistanceText(std::string_view typed, bool negated) {
  double value = platform::LeadingNumberValue(typed);
  // Infinity and NaN have no place in a command line, so they become 0.
  if (!std::isfinite(value)) value = 0;
  // Zero is left alone, because negating it would give a negative zero and possibly the text "-0".
  if (negated && value != 0) value = -value;
  return platform::DecimalText(value);
}

void DistanceLostFocus(Drivara2Host& host, std::string_view box) {
  FormControl& control = host.Main()[box];
  control.text = DistanceText(control.text);
  host.Changed();
}

std::string JogCommandLine(Drivara2Host& host, JogArrow arrow) {
  const FormState* main = &host.Main();
  const FormControl* xbox = main->Find("txtDistance_X");
  const FormControl* ybox = main->Find("txtDistance_Y");
  // The numbers the boxes stand for, never the typed text itself.
  const std::string x_text = xbox ? xbox->text : "0";
  const std::string y_text = ybox ? ybox->text : "0";
  const std::string x = DistanceText(x_text), y = DistanceText(y_text);
  const std::string nx = DistanceText(x_text, true), ny = DistanceText(y_text, true);
  const std::string& mode = host.MotionMode;
  std::string line;
  if (mode == "STEP") {
    switch (arrow) {
      // STEP uses the first box for both axes: with 100 in it, left gives "PR -100" and up gives
      // "PR 0 100".
      case JogArrow::kRight: line = "PR " + x; break;
      case JogArrow::kLeft: line = "PR " + nx; break;
      case JogArrow::kUp: line = "PR 0 " + x; break;
      case JogArrow::kDown: line = "PR 0 " + nx; break;
    }
  } else if (mode == "PR") {
    if (arrow == JogArrow::kRight) line = "PR " + x + " " + y;
    // Left reverses both distances: 100 and 50 give "PR -100 -50".
    if (arrow == JogArrow::kLeft) line = "PR " + nx + " " + ny;
  } else if (mode == "PA") {
    // Other arrows leave the line empty, which cmdMove_Click takes as nothing to send.
    if (arrow == JogArrow::kRight) line = "PA " + x + " " + y;
  }
  return line.empty() ? line : line + "\r";
}

void cmdMove_Click(Drivara2Host& host, JogArrow arrow) {
  if (host.ParametersLoaded != kTrue) {
    host.Box("All parameters must be downloaded from KERV once.", MessageIcon::Exclamation);
    return;
  }
  if (GroupElement(host.table().Find("SD"), 1) == "1") {
    host.Box("This function must be executed in stand alone mode.", MessageIcon::Exclamation);
    return;
  }
  const std::string line = JogCommandLine(host, arrow);
  if (line.empty()) return;  // an arrow the mode disables
  host.SetMainEnabled(false);
  if (const platform::PeerResult moved = host.link().Exchange(line, 5); !Answered(moved)) {
    host.SayUnanswered(moved, OnLineFault::kUnload);
  } else {
    // Answered in time: a rejected move arms the capture all the same.
    host.Start_Capture_Countdown();
  }
  host.SetMainEnabled(true);
}

}  // namespace drivara2
