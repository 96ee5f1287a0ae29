// The motion column: Run, Stop, Hold, Continue, Abort and Reset. Run and
// Stop go to the model of the run mode; Hold, Continue and Abort are the
// jog's.
#include "movanta/program.h"

namespace movanta {

void Program::Face(std::initializer_list<MainButton> buttons, bool blue) {
  for (MainButton b : buttons) {
    if (blue) {
      Button(b).control.SetPicBlue(true);
    } else {
      Button(b).control.SetPicGray(true);
    }
  }
}

void Program::picCmdRun_MouseDown() {
  Face({MainButton::Stop}, true);
  tmr_encoder_.enabled = true;
  // Cleared before the model starts, so InMotion again counts a Repeat refill as motion.
  stop_requested_ = false;
  program_run_.MarkStopped();
  switch (run_mode_) {
    case RunModes::LineMove: line_move_.Run(); return;
    case RunModes::Home: homing_.Run(); return;
    case RunModes::CommandProgram: program_run_.Run(); return;
    // Jog has no run of its own: only the lines above the switch take effect.
    default: return;
  }
}

void Program::EnableOptions(std::initializer_list<ModeOption> options) {
  // Null while the motion window is closed, since CloseMotionWindow clears it; a Stop then leaves
  // the options alone.
  if (motion_controls_ == nullptr) return;
  for (ModeOption option : options) motion_controls_->SetOptionEnabled(option, true);
}

void Program::picCmdStop_MouseDown() {
  // Set before the abort, so a refill still pending no longer keeps InMotion true; the coasting
  // axes do so until the group stands.
  stop_requested_ = true;
  switch (run_mode_) {
    case RunModes::LineMove:
      library_.QMX_AbortMotionEx(0.0, kGroup);
      EnableOptions({ModeOption::Jog, ModeOption::Home});
      AppendStatus(" Stop Motion ... ");
      break;
    case RunModes::Home: homing_.Stop(); break;
    case RunModes::CommandProgram: program_run_.Stop(); break;
    default: break;
  }
}

void Program::picCmdStop_MouseUp() { Face({MainButton::Run}, true); }

void Program::picCmdHold_MouseDown() { jog_.Hold(); }

void Program::picCmdConti_MouseDown() { jog_.Continue(); }

void Program::picCmdAbort_MouseDown() { jog_.Abort(); }

void Program::picCmdReset_MouseDown() {
  Face({MainButton::Reset}, false);
  library_.QMX_ResetMotion();
  limit_reported_ = false;
  last_error_code_ = 0;
  if (motion_window_open_ && motion_controls_ != nullptr) {
    // The two tests are independent: with both options enabled, both sets of faces change.
    if (motion_controls_->OptionEnabled(ModeOption::Jog)) {
      Face({MainButton::Hold, MainButton::Abort, MainButton::Conti}, false);
    }
    if (motion_controls_->OptionEnabled(ModeOption::GeneralMotion)) {
      Face({MainButton::Run}, true);
      Face({MainButton::Stop}, false);
    }
  }
  // The reset zeroes the counters. If the trace kept its old point, the next Tick would draw a
  // line from there back to the origin.
  if (program_window_open_) program_run_.ClearTrace();
}

void Program::picCmdReset_MouseUp() { Face({MainButton::Reset}, true); }

}  // namespace movanta
