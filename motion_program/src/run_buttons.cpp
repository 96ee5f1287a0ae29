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
  if (RunMode != RunModes::CommandProgram) return;  // line move and homing come with the motion window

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

void Program::picCmdStop_MouseDown() {
  StopRequested = true;
  if (RunMode != RunModes::CommandProgram) return;
  ProgramRunning = false;
  ProgramButtonsBlue(true);
  library_.QMX_AbortMotionEx(0.0, kGroup);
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
  library_.QMX_AbortMotionEx(0.0, kGroup);
  AppendStatus(" Jog Abort... ");
}

void Program::picCmdReset_MouseDown() {
  Face({MainButton::Reset}, false);
  library_.QMX_ResetMotion();
  LimitReported = false;
  LastErrorCode = 0;
  if (ProgramWindowOpen) {
    CommandPulses = {};
    TracePoint = {};
  }
}

void Program::picCmdReset_MouseUp() { Face({MainButton::Reset}, true); }

}  // namespace movanta
