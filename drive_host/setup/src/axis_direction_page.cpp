/*
 * Sets the X and Y axis directions in one guided procedure: open loop, motor type, AS, SL, reload
 * of all parameters, close loop. cmdAS_Click holds one link action over the whole of it, and
 * RunProcedure takes the steps in that order, stopping at the first that fails or is declined.
 * ClosingSteps follows in either case, so the page gets its caption back and is enabled again. The
 * steps share the host's parameter table and ProcedureMode, which is set around each modal dialog
 * and put back to 0.
 */
#include "drive_setup/axis_direction_page.h"

#include "drivara2_host/plausibility.h"
#include "drive_setup/parameter_page.h"

namespace drivara2::setup {
namespace {

using platform::ui::MessageAnswer;
using platform::ui::MessageButtons;
using platform::ui::MessageIcon;

// Ties an element of AS to its two option buttons: the positive one stands for 1, the negative one
// for -1.
struct AxisOptions {
  std::size_t element;
  const char* positive;
  const char* negative;
};
constexpr AxisOptions kAxes[] = {{1, "optX_P", "optX_N"}, {2, "optY_P", "optY_N"}};

// Element 1 of FX (the table holds every parameter group), made to exist.
std::string& ServoState(ParameterTable& table) {
  ParameterGroup& fx = *table.Find("FX");
  if (fx.size() < 2) fx.resize(2);
  return fx[1];
}

}  // namespace

AxisDirectionPage::AxisDirectionPage(Drivara2Host& host, ServoProcedures& servo,
                                     std::function<void()> show_motor_type)
    : host_(host), servo_(servo), show_motor_type_(std::move(show_motor_type)) {
  for (const AxisOptions& axis : kAxes) form().Declare({axis.positive, axis.negative});
  form().Declare("prbAS");
  form().caption = std::string(kAxisDirectionsCaption);
  form().enabled = true;
  form()["prbAS"].visible = false;
}

void AxisDirectionPage::Form_Load() {
  const ParameterGroup* as = host_.table().Find("AS");
  for (const AxisOptions& axis : kAxes) {
    // Any text other than 1 or -1 leaves both options of the axis clear.
    const std::string& text = GroupElement(as, axis.element);
    form()[axis.positive].value = text == "1";
    form()[axis.negative].value = text == "-1";
  }
  host_.Changed();
}

void AxisDirectionPage::cmdCancel_Click() {
  if (on_unload) on_unload();
}

// Refuses the close while the procedure has the page disabled.
bool AxisDirectionPage::Form_Unload() { return Busy(); }

void AxisDirectionPage::SetEnabled(bool enabled) {
  form().enabled = enabled;
  host_.Changed();
}

void AxisDirectionPage::cmdAS_Click() {
  if (host_.ParametersLoaded == kFalse) {
    host_.Box(kReloadMessage, MessageIcon::Exclamation);
    return;
  }
  // Every step, from the switch to open loop to the close loop, is one
  // action: a line lost between two of them ends the procedure.
  const DriveLink::Action action(host_.link());
  SetEnabled(false);
  RunProcedure();
  ClosingSteps();
}

// Returns true once the close loop dialog has been shown, even if closing the loop failed, because
// CloseLoop reports that itself.
bool AxisDirectionPage::RunProcedure() {
  if (!OpenLoop() || !MotorType()) return false;
  SetEnabled(false);
  if (!WriteDirections()) return false;
  host_.Box("Saving the coordinate parameters to KERV has finished successfully!\r\n"
            "Please push OK button and reload parameters from KERV automatically.",
            MessageIcon::None);
  form().caption = "Loading all parameters from KERV........Please wait.";
  host_.Changed();
  if (!Realign() || !Reload()) return false;
  host_.Box("Please select OK button and start close loop procedure automatically.", MessageIcon::Information);
  form().caption = "Start close loop procedure......";
  host_.Changed();
  CloseLoop();
  return true;
}

bool AxisDirectionPage::Taken(const std::string& line, std::int16_t timeout) {
  return host_.ExchangeTaken(line, host_.link().Exchange(line, timeout));
}

bool AxisDirectionPage::OpenLoop() {
  std::string& state = ServoState(host_.table());
  // A drive already recorded as in open loop needs neither the question nor the command.
  if (state == "2") return true;
  if (host_.Box("This function must be executed in open loop mode.\r\nDo you want to change to open loop mode now?",
                MessageIcon::None, MessageButtons::YesNo) != MessageAnswer::Yes)
    return false;
  if (!Taken("FX 2\r", 10)) return false;
  ServoState(host_.table()) = "2";
  FormState& main = host_.Main();
  // The main window's three servo boxes are set to match the open loop that the drive has just
  // accepted.
  main["chkSVON"].value = 0;
  main["chkOpenLoop"].value = 1;
  main["chkMotorFree"].value = 0;
  host_.Changed();
  return true;
}

bool AxisDirectionPage::MotorType() {
  host_.ProcedureMode = 1;
  if (show_motor_type_) show_motor_type_();
  // Read before the reset to 0. Without a dialog callback the mode is still 1, and the procedure
  // stops here.
  const std::int16_t mode = host_.ProcedureMode;
  host_.ProcedureMode = 0;
  // The dialog leaves 2 only after a good write.
  return mode != 1;
}

// Puts the chosen directions into the table and sends them from there. With X positive and Y
// negative the line is AS 1 -1; an axis with neither option set keeps the element it had.
bool AxisDirectionPage::WriteDirections() {
  ParameterGroup* as = host_.table().Find("AS");
  if (as && as->size() < 3) as->resize(3);
  for (const AxisOptions& axis : kAxes) {
    if (!as) break;
    if (form()[axis.positive].value == 1) (*as)[axis.element] = "1";
    else if (form()[axis.negative].value == 1) (*as)[axis.element] = "-1";
  }
  std::string line = "AS " + GroupElement(as, 1) + " " + GroupElement(as, 2);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return Taken(line + "\r", 5);
}

bool AxisDirectionPage::Realign() { return Taken("SL\r", 20); }

bool AxisDirectionPage::Reload() {
  // The load's outcome is read from ParametersLoaded, so a failed load also resets the main
  // window's state before the procedure ends.
  host_.Load_KERV_Parameters(LoadProgressTarget::kAxisDirections);
  if (host_.ParametersLoaded != kFalse) return true;
  host_.Box("Loading parameters from KERV is failure!", MessageIcon::Critical);
  host_.Reset_Object_State();
  return false;
}

void AxisDirectionPage::CloseLoop() {
  host_.ProcedureMode = 33;
  servo_.ShowCloseLoopDialogModal();
  host_.ProcedureMode = 0;
  if (servo_.CloseLoopFailed == kTrue) {
    host_.Main()["chkSVON"].value = 0;
    host_.Box("The procedure of setting up coordinate parameters is failure!", MessageIcon::Critical);
  } else {
    host_.Box("The VOLQ is in close loop mode now!\r\n"
              "The procedure of setting up coordinate parameters has finished successfully!",
              MessageIcon::None);
  }
}

void AxisDirectionPage::ClosingSteps() {
  servo_.ResyncServoBoxes();
  host_.ParametersSaved = kFalse;
  form().caption = std::string(kAxisDirectionsCaption);
  SetEnabled(true);
}

}  // namespace drivara2::setup
