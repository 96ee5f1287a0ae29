// Run in line-move mode: one line move, or with Repeat a refill on the event
// loop that keeps a few forward-back pairs queued ahead of the running one.
#include "movanta/program.h"
#include "number_text.h"

namespace movanta {

namespace {
constexpr std::uint32_t kAllAxes = 63;
constexpr double kMsPerSecond = 1000.0;

bool IsDestination(LineBox box) {
  return box == LineBox::DestinationX || box == LineBox::DestinationY || box == LineBox::DestinationZ;
}
}  // namespace

void Program::RunLineMove() {
  MotionWindowControls* window = motion_controls_;
  if (window != nullptr) {
    window->SetOptionEnabled(ModeOption::Jog, false);
    window->SetOptionEnabled(ModeOption::Home, false);
    for (LineBox box : {LineBox::DestinationX, LineBox::DestinationY, LineBox::DestinationZ, LineBox::Speed,
                        LineBox::Delay}) {
      const std::string text = window->LineBoxText(box);
      if (text.empty() || (IsDestination(box) && text == "-")) window->SetLineBoxText(box, "0");
    }
    if (window->RepeatFaceVisible(RepeatFace::Ticked)) RepeatOn = true;
  }
  // Without the window its boxes would show the remembered values.
  const auto value = [&](LineBox box, double remembered) {
    return window != nullptr ? ParseNumber(window->LineBoxText(box)).value_or(0.0) : remembered;
  };
  line_run.target = {value(LineBox::DestinationX, line_move.x) / kPulsesPerUnit,
                     value(LineBox::DestinationY, line_move.y) / kPulsesPerUnit,
                     value(LineBox::DestinationZ, line_move.z) / kPulsesPerUnit, 0.0};
  const double delay_s = window != nullptr ? ParseWhole<std::int32_t>(window->LineBoxText(LineBox::Delay)).value_or(0)
                                           : line_move.delay;
  line_run.delay_ms = static_cast<std::uint32_t>(std::max(0.0, delay_s) * kMsPerSecond);
  line_run.feed_speed = value(LineBox::Speed, line_move.speed) / kPulsesPerUnit;
  // A refused speed would leave the move at the one set before.
  if (const double set = library_.QMX_SetFeedSpeed(line_run.feed_speed, kGroup); set < 0) {
    EndLineMove("QMX_SetFeedSpeed", static_cast<std::int32_t>(set));
    return;
  }
  if (settings.CoordinateMode == 1) {
    auto& s = line_run.start;
    library_.QMX_GetCurPos(&s[0], &s[1], &s[2], &s[3], &s[4], &s[5], kGroup);
  }

  if (!RepeatOn) {
    const auto& t = line_run.target;
    if (const QMX_RESULT queued = library_.QMX_Line(t[0], t[1], t[2], t[3], 0.0, 0.0, kGroup, kAllAxes);
        queued < 0) {
      EndLineMove("QMX_Line", queued);
      return;
    }
    AppendStatus(" Run Line Motion ... ");
    return;
  }
  Face({MainButton::Run}, false);
  Face({MainButton::Stop}, true);
  if (window != nullptr) window->SetRepeatFaceVisible(RepeatFace::Unticked, false);
  // One refill at most: a Run while it runs goes on with the new values.
  repeat_.active = true;
  tmrRepeat.enabled = true;
  tmrRepeat_Timer();
}

void Program::tmrRepeat_Timer() {
  if (!repeat_.active) return;
  if (!RepeatOn) {  // unticked: what is queued runs on until Stop
    EndRepeatRefill();
    return;
  }
  // Stop queues nothing more until Repeat is unticked; nor does another mode,
  // whose Run clears the Stop.
  if (StopRequested || RunMode != RunModes::LineMove) return;
  // Pairs run to their end leave the list; the running command's index tells
  // which. A group at rest has run them all.
  if (library_.QMX_GetMotionStatus(kGroup) == QMX_STOPPED) {
    repeat_.pairs.clear();
  } else {
    CUR_COMMAND command{};
    if (library_.QMX_GetCurCommand(&command, kGroup) >= 0) {
      for (std::size_t i = 0; i < repeat_.pairs.size(); ++i) {
        if (repeat_.pairs[i].Holds(command.nCommandIndex)) {
          repeat_.pairs.erase(repeat_.pairs.begin(), repeat_.pairs.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
      }
    }
  }
  while (repeat_.pairs.size() < kRepeatPairsAhead) {
    if (!QueueRepeatPair()) return;
  }
}

// Queues forward move, dwell, return move, dwell. A refusal ends the queuing
// as Stop does; a zero delay's refused dwell is expected (it queues none).
bool Program::QueueRepeatPair() {
  const auto& t = line_run.target;
  const auto& s = line_run.start;
  QueuedPair pair;
  bool first = true;
  const auto queued = [&](const char* call, QMX_RESULT result) {
    if (result < 0) {
      if (line_run.delay_ms == 0 && result == QMX_BAD_ARGUMENT) return true;
      EndRepeatQueuing(call, result);
      return false;
    }
    if (first) pair.first = result;
    first = false;
    pair.last = result;
    return true;
  };
  const bool relative = settings.CoordinateMode == 0;
  if (!queued("QMX_Line", library_.QMX_Line(t[0], t[1], t[2], t[3], 0.0, 0.0, kGroup, kAllAxes))) return false;
  if (!queued("QMX_DelayMotion", library_.QMX_DelayMotion(line_run.delay_ms, kGroup))) return false;
  const QMX_RESULT back = relative ? library_.QMX_Line(-t[0], -t[1], -t[2], -t[3], 0.0, 0.0, kGroup, kAllAxes)
                                   : library_.QMX_Line(s[0], s[1], s[2], s[3], 0.0, 0.0, kGroup, kAllAxes);
  if (!queued("QMX_Line", back)) return false;
  if (!queued("QMX_DelayMotion", library_.QMX_DelayMotion(line_run.delay_ms, kGroup))) return false;
  repeat_.pairs.push_back(pair);
  return true;
}

void Program::EndRepeatQueuing(const char* call, std::int32_t code) {
  picCmdStop_MouseDown();
  AppendStatus(std::string(" Repeat Stopped: ") + call + " Refused " + std::to_string(code) + " ");
}

void Program::EndLineMove(const char* call, std::int32_t code) {
  picCmdStop_MouseDown();
  AppendStatus(std::string(" Line Motion Stopped: ") + call + " Refused " + std::to_string(code) + " ");
}

void Program::EndRepeatRefill() {
  repeat_ = {};
  tmrRepeat.enabled = false;
}

}  // namespace movanta
