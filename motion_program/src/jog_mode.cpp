// Jogs from the motion window's arrows, and Hold, Continue and Abort.
#include "movanta/jog_mode.h"

#include "movanta/held_error.h"
#include "movanta/program.h"

namespace movanta {

void JogMode::SetSpeed(std::int32_t speed) {
  values_.JogSpeed = speed;
  values_.JogSpeedRatio = JogSpeedRatioOf(speed);
}

void JogMode::Start(int sign, double distance) {
  const auto axis = static_cast<std::int8_t>(values_.JogAxis);
  Library& library = program_.library();
  const QMX_RESULT result = values_.JogMode == JogModes::Distance
                                ? library.QMX_JogSpace(sign * distance, values_.JogSpeedRatio, axis, kGroup)
                                : library.QMX_JogConti(sign, values_.JogSpeedRatio, axis, kGroup);
  // A refusal for a held error is said, and so is a continuous jog from
  // its limit or beyond it (the library's -3: it would run the wrong way);
  // one while the group still moves or at a speed of 0 passes without a
  // word, as before.
  if (result < 0) {
    if (!program_.ExplainRefusal("The jog") && result == QMX_TIMEOUT && values_.JogMode == JogModes::Continuous) {
      program_.ShowRefusal(JogAtLimitNotice(values_.JogAxis, sign));
    }
    return;
  }
  program_.NoteMotionStarted();
}

void JogMode::Release() {
  if (values_.JogMode == JogModes::Continuous) program_.library().QMX_AbortMotionEx(0.0, kGroup);
}

void JogMode::Hold() {
  program_.Face({MainButton::Conti, MainButton::Abort}, true);
  program_.library().QMX_HoldMotion(kGroup);
  program_.AppendStatus(" Jog Hold ... ");
}

void JogMode::Continue() {
  program_.Face({MainButton::Abort}, false);
  program_.Face({MainButton::Hold}, true);
  program_.library().QMX_ContiMotion(kGroup);
  program_.AppendStatus(" Jog Continue ... ");
}

void JogMode::Abort() {
  program_.Face({MainButton::Conti}, false);
  program_.Face({MainButton::Hold}, true);
  if (MotionWindowControls* window = program_.MotionControls()) {
    window->SetJogButtonEnabled(JogButton::Negative, true);
    window->SetJogButtonEnabled(JogButton::Positive, true);
  }
  program_.library().QMX_AbortMotionEx(0.0, kGroup);
  program_.AppendStatus(" Jog Abort... ");
  program_.EnableOptions({ModeOption::GeneralMotion, ModeOption::Home});
}

void JogMode::TickFaces(QMX_RESULT status) {
  Program& p = program_;
  if (status == QMX_STOPPED) {
    p.Face({MainButton::Hold}, false);
    p.Face({MainButton::Reset}, true);
    if (MotionWindowControls* window = p.MotionControls()) {
      window->SetJogButtonEnabled(JogButton::Negative, true);
      window->SetJogButtonEnabled(JogButton::Positive, true);
    }
    p.EnableOptions({ModeOption::GeneralMotion, ModeOption::Home});
    p.Face({MainButton::Testing, MainButton::Parameter}, true);
  } else if (status == QMX_MOVING) {
    if (p.LastErrorCode() == 0) p.Face({MainButton::Reset}, false);
    p.Face({MainButton::Testing, MainButton::Parameter}, false);
  }
}

}  // namespace movanta
