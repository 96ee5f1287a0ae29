// Run in line-move mode: one line move, or with Repeat a refill on the event
// loop that keeps a few forward-back pairs queued ahead of the running one.
#include "movanta/line_move_mode.h"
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

void LineMoveMode::Run() {
  Program& p = program_;
  Library& library = p.library();
  MotionWindowControls* window = p.MotionControls();
  if (window != nullptr) {
    window->SetOptionEnabled(ModeOption::Jog, false);
    window->SetOptionEnabled(ModeOption::Home, false);
    for (LineBox box : {LineBox::DestinationX, LineBox::DestinationY, LineBox::DestinationZ, LineBox::Speed,
                        LineBox::Delay}) {
      const std::string text = window->LineBoxText(box);
      if (text.empty() || (IsDestination(box) && text == "-")) window->SetLineBoxText(box, "0");
    }
    if (window->RepeatFaceVisible(RepeatFace::Ticked)) repeat_on_ = true;
  }
  // Without the window its boxes would show the remembered values.
  const auto value = [&](LineBox box, double remembered) {
    return window != nullptr ? ParseNumber(window->LineBoxText(box)).value_or(0.0) : remembered;
  };
  run_.target = {value(LineBox::DestinationX, memory_.x) / kPulsesPerUnit,
                 value(LineBox::DestinationY, memory_.y) / kPulsesPerUnit,
                 value(LineBox::DestinationZ, memory_.z) / kPulsesPerUnit, 0.0};
  const double delay_s = window != nullptr ? ParseWhole<std::int32_t>(window->LineBoxText(LineBox::Delay)).value_or(0)
                                           : memory_.delay;
  run_.delay_ms = static_cast<std::uint32_t>(std::max(0.0, delay_s) * kMsPerSecond);
  run_.feed_speed = value(LineBox::Speed, memory_.speed) / kPulsesPerUnit;
  // A refused speed would leave the move at the one set before.
  if (const double set = library.QMX_SetFeedSpeed(run_.feed_speed, kGroup); set < 0) {
    EndSingleMove("QMX_SetFeedSpeed", static_cast<std::int32_t>(set));
    return;
  }
  if (p.settings().CoordinateMode == 1) {
    auto& s = run_.start;
    library.QMX_GetCurPos(&s[0], &s[1], &s[2], &s[3], &s[4], &s[5], kGroup);
  }

  if (!repeat_on_) {
    const auto& t = run_.target;
    if (const QMX_RESULT queued = library.QMX_Line(t[0], t[1], t[2], t[3], 0.0, 0.0, kGroup, kAllAxes);
        queued < 0) {
      EndSingleMove("QMX_Line", queued);
      return;
    }
    p.NoteMotionStarted();
    p.AppendStatus(" Run Line Motion ... ");
    return;
  }
  p.NoteMotionStarted();
  p.Face({MainButton::Run}, false);
  p.Face({MainButton::Stop}, true);
  if (window != nullptr) window->SetRepeatFaceVisible(RepeatFace::Unticked, false);
  // One refill at most: a Run while it runs goes on with the new values.
  refill_.active = true;
  timer_.enabled = true;
  RefillTick();
}

void LineMoveMode::RefillTick() {
  if (!refill_.active) return;
  if (!repeat_on_) {  // unticked: what is queued runs on until Stop
    EndRefill();
    return;
  }
  // Stop queues nothing more until Repeat is unticked; nor does another mode,
  // whose Run clears the Stop.
  if (program_.StopRequested() || program_.RunMode() != RunModes::LineMove) return;
  // Pairs run to their end leave the list; the running command's index tells
  // which. A group at rest has run them all.
  Library& library = program_.library();
  if (library.QMX_GetMotionStatus(kGroup) == QMX_STOPPED) {
    refill_.pairs.clear();
  } else {
    CUR_COMMAND command{};
    if (library.QMX_GetCurCommand(&command, kGroup) >= 0) {
      for (std::size_t i = 0; i < refill_.pairs.size(); ++i) {
        if (refill_.pairs[i].Holds(command.nCommandIndex)) {
          refill_.pairs.erase(refill_.pairs.begin(), refill_.pairs.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
      }
    }
  }
  while (refill_.pairs.size() < kRepeatPairsAhead) {
    if (!QueuePair()) return;
  }
}

// Queues forward move, dwell, return move, dwell. A refusal ends the queuing
// as Stop does; a zero delay's refused dwell is expected (it queues none).
bool LineMoveMode::QueuePair() {
  Library& library = program_.library();
  const auto& t = run_.target;
  const auto& s = run_.start;
  QueuedPair pair;
  bool first = true;
  const auto queued = [&](const char* call, QMX_RESULT result) {
    if (result < 0) {
      if (run_.delay_ms == 0 && result == QMX_BAD_ARGUMENT) return true;
      EndQueuing(call, result);
      return false;
    }
    if (first) pair.first = result;
    first = false;
    pair.last = result;
    return true;
  };
  const bool relative = program_.settings().CoordinateMode == 0;
  if (!queued("QMX_Line", library.QMX_Line(t[0], t[1], t[2], t[3], 0.0, 0.0, kGroup, kAllAxes))) return false;
  if (!queued("QMX_DelayMotion", library.QMX_DelayMotion(run_.delay_ms, kGroup))) return false;
  const QMX_RESULT back = relative ? library.QMX_Line(-t[0], -t[1], -t[2], -t[3], 0.0, 0.0, kGroup, kAllAxes)
                                   : library.QMX_Line(s[0], s[1], s[2], s[3], 0.0, 0.0, kGroup, kAllAxes);
  if (!queued("QMX_Line", back)) return false;
  if (!queued("QMX_DelayMotion", library.QMX_DelayMotion(run_.delay_ms, kGroup))) return false;
  refill_.pairs.push_back(pair);
  return true;
}

void LineMoveMode::EndQueuing(const char* call, std::int32_t code) {
  program_.picCmdStop_MouseDown();
  program_.AppendStatus(std::string(" Repeat Stopped: ") + call + " Refused " + std::to_string(code) + " ");
  program_.ExplainRefusal("The repeated line move");
}

void LineMoveMode::EndSingleMove(const char* call, std::int32_t code) {
  program_.picCmdStop_MouseDown();
  program_.AppendStatus(std::string(" Line Motion Stopped: ") + call + " Refused " + std::to_string(code) + " ");
  program_.ExplainRefusal("The line move");
}

void LineMoveMode::TickFaces(QMX_RESULT status) {
  Program& p = program_;
  if (status == QMX_STOPPED) {
    p.Face({MainButton::Run, MainButton::Reset}, true);
    p.Face({MainButton::Stop}, false);
    p.EnableOptions({ModeOption::Jog, ModeOption::Home});
    p.Face({MainButton::Testing, MainButton::Parameter}, true);
  } else if (status == QMX_MOVING) {
    p.Face({MainButton::Testing, MainButton::Parameter}, false);
    if (p.LastErrorCode() == 0) p.Face({MainButton::Reset}, false);
  }
}

void LineMoveMode::EndRefill() {
  refill_ = {};
  timer_.enabled = false;
}

}  // namespace movanta
