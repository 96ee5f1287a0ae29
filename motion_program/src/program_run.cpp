// A run of the command program: Run queues every row at once, Stop aborts,
// the position timer draws the trace and ends the run once the group stands.
#include "movanta/program_run.h"

#include "movanta/path_canvas.h"
#include "movanta/program.h"
#include "movanta/program_window.h"

namespace movanta {

void ProgramRun::ClearTrace() {
  command_pulses_ = {};
  trace_point_ = {};
}

void ProgramRun::WindowButtonsBlue(bool blue) {
  if (movanta::ProgramWindow* window = program_.ProgramWindowIfLoaded()) {
    window->ClearBlue = blue;
    window->DeleteBlue = blue;
    window->EditorBlue = blue;
  }
}

void ProgramRun::Run() {
  Program& p = program_;
  p.LineMove().SetRepeat(false);
  p.library().QMX_SetIncrease(kGroup);
  movanta::ProgramWindow* window = p.ProgramWindowIfLoaded();
  if (window == nullptr || window->Lines().empty()) {
    p.AppendStatus(" No Function in ListBox");
    return;
  }
  running_ = true;
  WindowButtonsBlue(false);
  // A Parameter press mid-run would hide Stop while the program moves on.
  p.Face({MainButton::Parameter, MainButton::Motion}, false);
  if (const auto refusal = RunProgram(p.library(), window->Rows())) {
    // RunProgram has aborted what it queued: end the run as Stop does.
    p.AppendStatus(RefusalText(*refusal));
    running_ = false;
    WindowButtonsBlue(true);
    p.ExplainRefusal("The program run");
    return;
  }
  p.NoteMotionStarted();
  p.SetEncoderInterval(kTracePaceMs);
}

void ProgramRun::Stop() {
  running_ = false;
  WindowButtonsBlue(true);
  program_.library().QMX_AbortMotionEx(0.0, kGroup);
}

void ProgramRun::Tick() {
  Program& p = program_;
  Library& library = p.library();
  movanta::ProgramWindow* window = p.ProgramWindowIfLoaded();
  // At rest the trace has nothing to add: drawing the same point again
  // would only have the picture painted again for nothing.
  if (window != nullptr && command_pulses_ != trace_point_) p.Canvas().Line(trace_point_, command_pulses_, kTraceColour);
  trace_point_ = command_pulses_;
  if (running_) {
    CUR_COMMAND command{};
    library.QMX_GetCurCommand(&command, kGroup);
    highlight_row_ = command.nCommandIndex - 1;
    if (window != nullptr) window->Highlight(highlight_row_);
  }
  const QMX_RESULT status = library.QMX_GetMotionStatus(kGroup);
  if (status == QMX_STOPPED) {
    p.Face({MainButton::Run, MainButton::Reset, MainButton::Motion, MainButton::Parameter}, true);
    p.Face({MainButton::Stop}, false);
    running_ = false;
    library.QMX_ResetCommandIndex(kGroup);
    WindowButtonsBlue(true);
    p.SetEncoderInterval(kRestPaceMs);
  } else if (status == QMX_MOVING) {
    p.Face({MainButton::Motion}, false);
    if (p.LastErrorCode() == 0) p.Face({MainButton::Reset}, false);
  }
}

}  // namespace movanta
