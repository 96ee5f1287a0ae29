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

// Each tick reads the positions first, so the texts, the program trace and the limit check below
// all work on fresh values.
void Program::tmrEncoder_Timer() {
  if (encoder_read_on_) {
    for (int i = 0; i < kAxes; ++i) {
      // The local starts from the last reading, so a call that writes nothing leaves the previous
      // count on show.
      std::int32_t value = encoder_value_[i];
      library_.QMX_GetENCValue(&value, static_cast<std::uint16_t>(i), kCard);
      encoder_value_[i] = value;
    }
  }
  for (int i = 0; i < kAxes; ++i) actual_text_[i] = FormatNumber(encoder_value_[i]);

  // v and w only fill the call's last two axis slots and are dropped; the fourth axis is written
  // straight into command_pos_.
  double x = command_pos_[0], y = command_pos_[1], z = command_pos_[2], v = 0, w = 0;
  library_.QMX_GetCurPos(&x, &y, &z, &command_pos_[3], &v, &w, kGroup);
  command_pos_[0] = x;
  command_pos_[1] = y;
  command_pos_[2] = z;
  std::array<std::int32_t, kAxes> pulses{};
  for (int i = 0; i < kAxes; ++i) {
    command_text_[i] = FormatNumber(command_pos_[i] * kPulsesPerUnit);
    // Pulses are parsed back from the formatted text, so the trace uses the figure on display;
    // text that cannot be parsed counts as 0.
    pulses[i] = ParseWhole<std::int32_t>(command_text_[i]).value_or(0);
  }
  program_run_.SetCommandPulses({double(pulses[0]), double(pulses[1])});

  switch (run_mode_) {
    case RunModes::LineMove:
      line_move_.TickFaces(library_.QMX_GetMotionStatus(kGroup));
      // The limit check follows TickFaces because that call may enable Testing and Parameter
      // again, and a fresh limit report has to switch them off in the same tick.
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
  if (settings_.CheckOTX != 1 && settings_.CheckOTY != 1 && settings_.CheckOTZ != 1 && settings_.CheckOTU != 1) return;
  last_error_code_ = library_.QMX_GetErrorCode(kGroup);
  if (last_error_code_ < kOverTravelX || last_error_code_ > kOverTravelZ) return;
  // The flag makes the reaction happen once: later ticks with the same error neither abort again
  // nor add another status row while it stays set.
  if (limit_reported_) return;
  switch (run_mode_) {
    case RunModes::LineMove: Face({MainButton::Testing, MainButton::Parameter, MainButton::Stop}, false); break;
    case RunModes::Jog: Face({MainButton::Testing, MainButton::Parameter, MainButton::Hold}, false); break;
    default: Face({MainButton::Parameter, MainButton::Stop}, false); break;
  }
  Face({MainButton::Reset}, true);
  // A jog gets the faces and the status row but no abort from here; the other modes that reach
  // this line are aborted.
  if (run_mode_ != RunModes::Jog) library_.QMX_AbortMotionEx(0.0, kGroup);
  AppendStatus("Over Software Limit ");
  limit_reported_ = true;
}

}  // namespace movanta
