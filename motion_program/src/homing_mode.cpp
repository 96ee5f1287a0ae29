// Run and Stop in home mode, and tmrHome, which watches the homing run and
// gives the home group back when it ends.
#include <utility>

#include "movanta/homing_mode.h"
#include "movanta/program.h"

namespace movanta {

namespace {
constexpr QMX_RESULT kHomingFinished = 1;
constexpr QMX_RESULT kHomingRunning = 0;
constexpr std::int32_t kNotUsed = 255;  // homing order of the V and W axes
}  // namespace

void HomingMode::Reset() {
  speed_.fill(kSpeedDefault);
  order_.fill(kNotHomed);
}

void HomingMode::Run() {
  Program& p = program_;
  IoStatusLamps* lamps = p.IoLamps();
  p.LineMove().SetRepeat(false);
  p.Face({MainButton::Stop}, true);
  stopped_ = false;
  if (lamps != nullptr) {
    lamps->SetHomeLampVisible(HomeLamp::Idle, false);
    lamps->SetHomeLampVisible(HomeLamp::Finished, false);
    lamps->SetHomeLampVisible(HomeLamp::Homing, true);
  }
  std::array<double, kAxes> speed{};
  for (int i = 0; i < kAxes; ++i) {
    if (MotionWindowControls* window = p.MotionControls()) {
      if (window->HomeSpeedText(i).empty()) {
        window->SetHomeSpeedText(i, std::to_string(kSpeedDefault));
        p.AppendStatus(" HomeSpeed" + std::to_string(i) + "must be larger than 200 ");
      }
      window->SetHomeSpeedEnabled(i, false);
      window->SetHomeOrderEnabled(i, false);
    }
    speed[i] = speed_[i] / kPulsesPerUnit;
  }
  bool ordered = false;
  for (std::int32_t order : order_) ordered = ordered || order != kNotHomed;
  if (ordered) {
    const QMX_RESULT result =
        p.library().QMX_GoHome(speed[0], speed[1], speed[2], speed[3], 0.0, 0.0, order_[0], order_[1], order_[2],
                               order_[3], kNotUsed, kNotUsed, kCard);
    // A refused start (too slow for one pulse a cycle, the group busy) ends
    // the watch at its first tick, after the Run release, instead of waiting
    // for a homing that never runs.
    if (result < 0) {
      // A refusal while the group holds an error (a limit switch met) is
      // said in a box too: the status row soon scrolls away.
      program_.ExplainRefusal("The homing");
      refusal_ = result;
      timer_.enabled = true;
      return;
    }
    p.AppendStatus(" Run Home ... ");
    timer_.enabled = true;
    return;
  }
  p.messages().Show({.text = " Home Order Must Be Set ! ",
                     .caption = "Error",
                     .icon = platform::ui::MessageIcon::Critical});
  p.AppendStatus(" Home Order Must Be Set ! ");
  if (lamps != nullptr) {
    lamps->SetHomeLampVisible(HomeLamp::Homing, false);
    lamps->SetHomeLampVisible(HomeLamp::Idle, true);
  }
  p.Face({MainButton::Run}, true);
  p.Face({MainButton::Stop}, false);
  EnableGroup();
  p.EnableOptions({ModeOption::Jog, ModeOption::GeneralMotion});
  p.Face({MainButton::Testing, MainButton::Parameter}, true);
}

// Every home-speed box and order list enabled again.
void HomingMode::EnableGroup() {
  if (MotionWindowControls* window = program_.MotionControls()) {
    for (int i = 0; i < kAxes; ++i) {
      window->SetHomeSpeedEnabled(i, true);
      window->SetHomeOrderEnabled(i, true);
    }
  }
}

void HomingMode::Stop() {
  EnableGroup();
  // Once stopped, the run stays stopped until the next Run: a second Stop
  // before the run has wound down is told no homing runs (-10), and an abort
  // that timed out leaves the run winding down; neither makes its end a
  // finish. The abort's outcome only decides whether a row says it timed out.
  stopped_ = true;
  if (const QMX_RESULT abort = program_.library().QMX_AbortGoHome(); abort == QMX_TIMEOUT) {
    program_.AppendStatus(" Home Stop Timed Out: " + std::to_string(abort) + " ");
  }
  program_.EnableOptions({ModeOption::Jog, ModeOption::GeneralMotion});
  program_.AppendStatus(" Home Stop ... ");
}

// The controls and faces at the end of homing: Run again, the home group
// as the orders stand, the other modes offered.
void HomingMode::ControlsBack() {
  timer_.enabled = false;
  program_.Face({MainButton::Run}, true);
  program_.Face({MainButton::Stop}, false);
  if (MotionWindowControls* window = program_.MotionControls()) {
    for (int i = 0; i < kAxes; ++i) {
      const bool ordered = order_[i] != kNotHomed;
      window->SetHomeSpeedEnabled(i, ordered);
      window->SelectHomeOrderEntry(i, ordered ? order_[i] + 1 : 0);
    }
    for (int i = 0; i < kAxes; ++i) window->SetHomeOrderEnabled(i, true);
  }
  program_.EnableOptions({ModeOption::Jog, ModeOption::GeneralMotion});
}

// A homing that did not start or that the library gave up: the code in the
// status list.
void HomingMode::EndWatch(std::int32_t code) {
  EndWithoutOrigin();
  // With orders from the lists, -5 means a home speed under the library's
  // lowest: that lowest is said.
  program_.AppendStatus(" Home Failed: " + std::to_string(code) + " " +
                        (code == QMX_BAD_ARGUMENT ? "(HomeSpeed Too Low: At Least One Pulse Per Card Cycle, About " +
                                                        std::to_string(kSpeedOnePulseACycle) + " Pulses/s) "
                                                  : ""));
}

// A homing that ended without an origin (failed, refused or stopped): the
// lamp back to idle. Stop has said its own row.
void HomingMode::EndWithoutOrigin() {
  stopped_ = false;
  ControlsBack();
  if (IoStatusLamps* lamps = program_.IoLamps()) {
    lamps->SetHomeLampVisible(HomeLamp::Finished, false);
    lamps->SetHomeLampVisible(HomeLamp::Homing, false);
    lamps->SetHomeLampVisible(HomeLamp::Idle, true);
  }
  program_.Face({MainButton::Testing, MainButton::Parameter}, true);
}

void HomingMode::Tick() {
  Program& p = program_;
  IoStatusLamps* lamps = p.IoLamps();
  if (refusal_ != 0) {
    EndWatch(std::exchange(refusal_, 0));
    return;
  }
  const QMX_RESULT home = p.library().QMX_GetGoHomeStatus();
  if (stopped_ && home != kHomingRunning) {
    EndWithoutOrigin();
  } else if (home == kHomingFinished) {
    if (lamps != nullptr) {
      lamps->SetHomeLampVisible(HomeLamp::Homing, false);
      lamps->SetHomeLampVisible(HomeLamp::Finished, true);
    }
    ControlsBack();
    p.AppendStatus(" Home Finish ... ");
    p.Face({MainButton::Testing, MainButton::Parameter}, true);
  } else if (home == kHomingRunning) {
    if (p.library().QMX_GetMotionStatus(kGroup) == QMX_STOPPED) {
      p.EnableOptions({ModeOption::GeneralMotion, ModeOption::Jog});
      p.Face({MainButton::Testing, MainButton::Parameter}, true);
    } else {
      if (lamps != nullptr) {
        lamps->SetHomeLampVisible(HomeLamp::Finished, false);
        lamps->SetHomeLampVisible(HomeLamp::Homing, true);
      }
      if (MotionWindowControls* window = p.MotionControls()) {
        window->SetOptionEnabled(ModeOption::GeneralMotion, false);
        window->SetOptionEnabled(ModeOption::Jog, false);
      }
      p.Face({MainButton::Testing, MainButton::Parameter}, false);
    }
  } else if (home == QMX_FAILED) {
    EndWatch(home);
  }
}

}  // namespace movanta
