// tmrEncoder: read-outs, faces by the motion status, the command program's
// live trace and highlight, and the software-limit reaction.
#include "movanta/program.h"
#include "movanta/program_window.h"
#include "number_text.h"

namespace movanta {

namespace {
constexpr std::int32_t kOverTravelX = 0xF301;
constexpr std::int32_t kOverTravelZ = 0xF303;
}  // namespace

void Program::tmrEncoder_Timer() {
  if (EncoderReadOn) {
    for (int i = 0; i < kAxes; ++i) {
      std::int32_t value = EncoderValue[i];
      library_.QMX_GetENCValue(&value, static_cast<std::uint16_t>(i), kCard);
      EncoderValue[i] = value;
    }
  }
  for (int i = 0; i < kAxes; ++i) actual_text_[i] = FormatNumber(EncoderValue[i]);

  double x = CommandPos[0], y = CommandPos[1], z = CommandPos[2], v = 0, w = 0;
  library_.QMX_GetCurPos(&x, &y, &z, &CommandPos[3], &v, &w, kGroup);
  CommandPos[0] = x;
  CommandPos[1] = y;
  CommandPos[2] = z;
  std::array<std::int32_t, kAxes> pulses{};
  for (int i = 0; i < kAxes; ++i) {
    command_text_[i] = FormatNumber(CommandPos[i] * kPulsesPerUnit);
    pulses[i] = ParseWhole<std::int32_t>(command_text_[i]).value_or(0);
  }
  program_run_.SetCommandPulses({double(pulses[0]), double(pulses[1])});

  switch (run_mode_) {
    case RunModes::LineMove:
      line_move_.TickFaces(library_.QMX_GetMotionStatus(kGroup));
      SoftwareLimitReaction();
      return;
    case RunModes::Jog:
      jog_.TickFaces(library_.QMX_GetMotionStatus(kGroup));
      SoftwareLimitReaction();
      return;
    case RunModes::CommandProgram: break;
    default: return;  // homing: tmrHome watches it
  }

  command_text_[0] = FormatNumber(pulses[0]);
  command_text_[1] = FormatNumber(pulses[1]);
  program_run_.Tick();
  SoftwareLimitReaction();
}

void Program::SoftwareLimitReaction() {
  if (settings.CheckOTX != 1 && settings.CheckOTY != 1 && settings.CheckOTZ != 1 && settings.CheckOTU != 1) return;
  LastErrorCode = library_.QMX_GetErrorCode(kGroup);
  if (LastErrorCode < kOverTravelX || LastErrorCode > kOverTravelZ) return;
  if (LimitReported) return;
  switch (run_mode_) {
    case RunModes::LineMove: Face({MainButton::Testing, MainButton::Parameter, MainButton::Stop}, false); break;
    case RunModes::Jog: Face({MainButton::Testing, MainButton::Parameter, MainButton::Hold}, false); break;
    default: Face({MainButton::Parameter, MainButton::Stop}, false); break;
  }
  Face({MainButton::Reset}, true);
  if (run_mode_ != RunModes::Jog) library_.QMX_AbortMotionEx(0.0, kGroup);
  AppendStatus("Over Software Limit ");
  LimitReported = true;
}

}  // namespace movanta
