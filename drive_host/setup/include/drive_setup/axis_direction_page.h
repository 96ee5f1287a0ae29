#pragma once
// The axis-direction page (frmSettings_Coordinate): its OK runs the whole
// procedure that changes the counting directions in group AS: open loop,
// the motor type written through the motor-type dialog, the AS write, the
// drive's realignment ("SL"), a reload of every group, and the close loop
// behind the close-loop dialog; the closing steps run on every path once the
// page was disabled.
#include <functional>

#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/servo_procedures.h"

namespace drivara2::setup {

inline constexpr std::string_view kAxisDirectionsCaption = "Axis directions settings";

class AxisDirectionPage {
 public:
  // `show_motor_type` shows the motor-type dialog modally and returns when it
  // has closed.
  AxisDirectionPage(Drivara2Host& host, ServoProcedures& servo, std::function<void()> show_motor_type);

  // The page's controls live with the host's forms: the reload drives prbAS.
  FormState& form() { return host_.Form("frmSettings_Coordinate"); }

  void Form_Load();
  void cmdAS_Click();
  void cmdCancel_Click();
  // True when the close is refused (the procedure runs).
  bool Form_Unload();
  bool Busy() { return !form().enabled; }

  std::function<void()> on_unload;

 private:
  // Steps 3 to 13; false where the procedure ends early.
  bool RunProcedure();
  bool OpenLoop();
  bool MotorType();
  bool WriteDirections();
  bool Realign();
  bool Reload();
  void CloseLoop();
  void ClosingSteps();
  void SetEnabled(bool enabled);
  // One exchange; false when it did not go through (said once).
  bool Taken(const std::string& line, std::int16_t timeout);

  Drivara2Host& host_;
  ServoProcedures& servo_;
  std::function<void()> show_motor_type_;
};

}  // namespace drivara2::setup
