// Run and Stop in home mode, and tmrHome, which watches the homing run and
// gives the home group back when it ends.
#include <utility>

#include "movanta/program.h"

namespace movanta {

namespace {
constexpr QMX_RESULT kHomingFinished = 1;
constexpr QMX_RESULT kHomingRunning = 0;
constexpr std::int32_t kHomeSpeedDefault = 300;
constexpr std::int32_t kNotUsed = 255;  // homing order of the V and W axes
}  // namespace

void Program::RunHome() {
  RepeatOn = false;
  Face({MainButton::Stop}, true);
  if (io_lamps_ != nullptr) {
    io_lamps_->SetHomeLampVisible(HomeLamp::Idle, false);
    io_lamps_->SetHomeLampVisible(HomeLamp::Finished, false);
    io_lamps_->SetHomeLampVisible(HomeLamp::Homing, true);
  }
  std::array<double, kAxes> speed{};
  for (int i = 0; i < kAxes; ++i) {
    if (MotionWindowControls* window = motion_controls_) {
      if (window->HomeSpeedText(i).empty()) {
        window->SetHomeSpeedText(i, std::to_string(kHomeSpeedDefault));
        AppendStatus(" HomeSpeed" + std::to_string(i) + "must be larger than 200 ");
      }
      window->SetHomeSpeedEnabled(i, false);
      window->SetHomeOrderEnabled(i, false);
    }
    speed[i] = HomeSpeed[i] / kPulsesPerUnit;
  }
  bool ordered = false;
  for (std::int32_t order : HomeOrder) ordered = ordered || order != kNotHomed;
  if (ordered) {
    const QMX_RESULT result =
        library_.QMX_GoHome(speed[0], speed[1], speed[2], speed[3], 0.0, 0.0, HomeOrder[0], HomeOrder[1],
                            HomeOrder[2], HomeOrder[3], kNotUsed, kNotUsed, kCard);
    // A refused start (too slow for one pulse a cycle, the group busy) ends
    // the watch at its first tick, after the Run release, instead of waiting
    // for a homing that never runs.
    if (result < 0) {
      home_refusal_ = result;
      tmrHome.enabled = true;
      return;
    }
    AppendStatus(" Run Home ... ");
    tmrHome.enabled = true;
    return;
  }
  messages_.Show({.text = " Home Order Must Be Set ! ",
                  .caption = "Error",
                  .icon = platform::ui::MessageIcon::Critical});
  AppendStatus(" Home Order Must Be Set ! ");
  if (io_lamps_ != nullptr) {
    io_lamps_->SetHomeLampVisible(HomeLamp::Homing, false);
    io_lamps_->SetHomeLampVisible(HomeLamp::Idle, true);
  }
  Face({MainButton::Run}, true);
  Face({MainButton::Stop}, false);
  EnableHomeGroup();
  EnableOptions({ModeOption::Jog, ModeOption::GeneralMotion});
  Face({MainButton::Testing, MainButton::Parameter}, true);
}

// Every home-speed box and order list enabled again.
void Program::EnableHomeGroup() {
  if (MotionWindowControls* window = motion_controls_) {
    for (int i = 0; i < kAxes; ++i) {
      window->SetHomeSpeedEnabled(i, true);
      window->SetHomeOrderEnabled(i, true);
    }
  }
}

void Program::StopHome() {
  EnableHomeGroup();
  library_.QMX_AbortGoHome();
  EnableOptions({ModeOption::Jog, ModeOption::GeneralMotion});
  AppendStatus(" Home Stop ... ");
}

// The controls and faces at the end of homing: Run again, the home group
// as the orders stand, the other modes offered.
void Program::HomeControlsBack() {
  tmrHome.enabled = false;
  Face({MainButton::Run}, true);
  Face({MainButton::Stop}, false);
  if (MotionWindowControls* window = motion_controls_) {
    for (int i = 0; i < kAxes; ++i) {
      const bool ordered = HomeOrder[i] != kNotHomed;
      window->SetHomeSpeedEnabled(i, ordered);
      window->SelectHomeOrderEntry(i, ordered ? HomeOrder[i] + 1 : 0);
    }
    for (int i = 0; i < kAxes; ++i) window->SetHomeOrderEnabled(i, true);
  }
  EnableOptions({ModeOption::Jog, ModeOption::GeneralMotion});
}

// A homing that did not start or that the library gave up: the lamp back
// to idle and the code in the status list.
void Program::EndHomeWatch(std::int32_t code) {
  HomeControlsBack();
  if (io_lamps_ != nullptr) {
    io_lamps_->SetHomeLampVisible(HomeLamp::Finished, false);
    io_lamps_->SetHomeLampVisible(HomeLamp::Homing, false);
    io_lamps_->SetHomeLampVisible(HomeLamp::Idle, true);
  }
  AppendStatus(" Home Failed: " + std::to_string(code) + " ");
  Face({MainButton::Testing, MainButton::Parameter}, true);
}

void Program::tmrHome_Timer() {
  if (home_refusal_ != 0) {
    EndHomeWatch(std::exchange(home_refusal_, 0));
    return;
  }
  const QMX_RESULT home = library_.QMX_GetGoHomeStatus();
  if (home == kHomingFinished) {
    if (io_lamps_ != nullptr) {
      io_lamps_->SetHomeLampVisible(HomeLamp::Homing, false);
      io_lamps_->SetHomeLampVisible(HomeLamp::Finished, true);
    }
    HomeControlsBack();
    AppendStatus(" Home Finish ... ");
    Face({MainButton::Testing, MainButton::Parameter}, true);
  } else if (home == kHomingRunning) {
    if (library_.QMX_GetMotionStatus(kGroup) == QMX_STOPPED) {
      EnableOptions({ModeOption::GeneralMotion, ModeOption::Jog});
      Face({MainButton::Testing, MainButton::Parameter}, true);
    } else {
      if (io_lamps_ != nullptr) {
        io_lamps_->SetHomeLampVisible(HomeLamp::Finished, false);
        io_lamps_->SetHomeLampVisible(HomeLamp::Homing, true);
      }
      if (motion_controls_ != nullptr) {
        motion_controls_->SetOptionEnabled(ModeOption::GeneralMotion, false);
        motion_controls_->SetOptionEnabled(ModeOption::Jog, false);
      }
      Face({MainButton::Testing, MainButton::Parameter}, false);
    }
  } else if (home == QMX_FAILED) {
    EndHomeWatch(home);
  }
}

}  // namespace movanta
