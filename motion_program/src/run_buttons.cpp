// The motion column: Run, Stop, Hold, Continue, Abort and Reset.
#include "movanta/program.h"
#include "movanta/program_window.h"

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

void Program::ProgramButtonsBlue(bool blue) {
  if (movanta::ProgramWindow* window = ProgramWindowIfLoaded()) {
    window->ClearBlue = blue;
    window->DeleteBlue = blue;
    window->EditorBlue = blue;
  }
}

void Program::picCmdRun_MouseDown() {
  Face({MainButton::Stop}, true);
  tmrEncoder.enabled = true;
  StopRequested = false;
  ProgramRunning = false;
  switch (RunMode) {
    case RunModes::LineMove: RunLineMove(); return;
    case RunModes::Home: RunHome(); return;
    case RunModes::CommandProgram: break;
    default: return;
  }

  RepeatOn = false;
  library_.QMX_SetIncrease(kGroup);
  movanta::ProgramWindow* window = ProgramWindowIfLoaded();
  if (window == nullptr || window->Lines().empty()) {
    AppendStatus(" No Function in ListBox");
    return;
  }
  ProgramRunning = true;
  ProgramButtonsBlue(false);
  // A Parameter press mid-run would hide Stop while the program moves on.
  Face({MainButton::Parameter, MainButton::Motion}, false);
  if (const auto refusal = RunProgram(library_, window->Rows())) {
    // RunProgram has aborted what it queued: end the run as Stop does.
    AppendStatus(RefusalText(*refusal));
    ProgramRunning = false;
    ProgramButtonsBlue(true);
  }
}

void Program::EnableOptions(std::initializer_list<ModeOption> options) {
  if (motion_controls_ == nullptr) return;
  for (ModeOption option : options) motion_controls_->SetOptionEnabled(option, true);
}

void Program::picCmdStop_MouseDown() {
  StopRequested = true;
  switch (RunMode) {
    case RunModes::LineMove:
      library_.QMX_AbortMotionEx(0.0, kGroup);
      EnableOptions({ModeOption::Jog, ModeOption::Home});
      AppendStatus(" Stop Motion ... ");
      break;
    case RunModes::Home: StopHome(); break;
    case RunModes::CommandProgram:
      ProgramRunning = false;
      ProgramButtonsBlue(true);
      library_.QMX_AbortMotionEx(0.0, kGroup);
      break;
    default: break;
  }
}

void Program::picCmdStop_MouseUp() { Face({MainButton::Run}, true); }

void Program::picCmdHold_MouseDown() {
  Face({MainButton::Conti, MainButton::Abort}, true);
  library_.QMX_HoldMotion(kGroup);
  AppendStatus(" Jog Hold ... ");
}

void Program::picCmdConti_MouseDown() {
  Face({MainButton::Abort}, false);
  Face({MainButton::Hold}, true);
  library_.QMX_ContiMotion(kGroup);
  AppendStatus(" Jog Continue ... ");
}

void Program::picCmdAbort_MouseDown() {
  Face({MainButton::Conti}, false);
  Face({MainButton::Hold}, true);
  if (motion_controls_ != nullptr) {
    motion_controls_->SetJogButtonEnabled(JogButton::Negative, true);
    motion_controls_->SetJogButtonEnabled(JogButton::Positive, true);
  }
  library_.QMX_AbortMotionEx(0.0, kGroup);
  AppendStatus(" Jog Abort... ");
  EnableOptions({ModeOption::GeneralMotion, ModeOption::Home});
}

void Program::picCmdReset_MouseDown() {
  Face({MainButton::Reset}, false);
  library_.QMX_ResetMotion();
  LimitReported = false;
  LastErrorCode = 0;
  if (MotionWindowOpen && motion_controls_ != nullptr) {
    if (motion_controls_->OptionEnabled(ModeOption::Jog)) {
      Face({MainButton::Hold, MainButton::Abort, MainButton::Conti}, false);
    }
    if (motion_controls_->OptionEnabled(ModeOption::GeneralMotion)) {
      Face({MainButton::Run}, true);
      Face({MainButton::Stop}, false);
    }
  }
  if (ProgramWindowOpen) {
    CommandPulses = {};
    TracePoint = {};
  }
}

void Program::picCmdReset_MouseUp() { Face({MainButton::Reset}, true); }

}  // namespace movanta
