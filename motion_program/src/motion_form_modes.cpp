// The motion window's jog and home modes, the jog buttons, the lists, the
// coordinate mode and the acceleration settings.
#include <cmath>

#include "movanta/motion_form.h"
#include "movanta/program.h"
#include "number_text.h"

namespace movanta {

namespace {

// The library's acceleration shape codes.
constexpr std::int8_t kTrapezoid = 'T';
constexpr std::int8_t kSCurve = 'S';

// Interpolation cycles of the 5 ms period the apply gave the library.
constexpr double kCycleMs = 5.0;

}  // namespace

// Turns the window to jogging. Choosing the entries in the two jog lists does part of the work:
// ListChanged stores the mode and axis, opens the matching boxes and enables both jog buttons.
void MotionForm::optJog_Click() {
  MutableList(MotionList::JogMode).enabled = true;
  MutableList(MotionList::Axis).enabled = true;
  program_.Homing().StopWatching();

  const JogValues& v = program_.Jog().Values();
  MutableBox(MotionBox::JogDistance).enabled = v.JogMode == JogModes::Distance;
  // The cast needs JogModes to be numbered in the order of the list's items, Distance first.
  SelectIndex(MotionList::JogMode, static_cast<int>(v.JogMode));
  // Entering jog mode starts at axis 0 again, and ListChanged passes that on to the jog.
  SelectIndex(MotionList::Axis, 0);
  MutableBox(MotionBox::JogSpeed).enabled = true;

  program_.SelectMode(RunModes::Jog, MotionOptions::Jog);

  for (MainButton b : {MainButton::Hold, MainButton::Conti, MainButton::Abort}) {
    program_.Button(b).visible = true;
    program_.Button(b).control.SetPicGray(true);
  }
  program_.Button(MainButton::Run).visible = false;
  program_.Button(MainButton::Stop).visible = false;

  MutableOption(ModeOption::Jog).selected = true;
  MutableOption(ModeOption::GeneralMotion).selected = false;
  MutableOption(ModeOption::Home).selected = false;
  SetLineBoxesEnabled(false);
  ShowRepeatFace0();
  SetHomeControlsEnabled(false);

  // Jog distances are relative: the fixed " Relative" beneath the list shows.
  EnableAccelerationGroup(true);
  MutableList(MotionList::CoordinateMode).visible = false;
  coordinate_caption_enabled_ = true;
}

// Turns the window to homing. The acceleration group and the coordinate list are closed here,
// though the list stays visible, and Run and Stop take the place of the jog's three buttons.
void MotionForm::optHome_Click() {
  EnableAccelerationGroup(false);
  MutableList(MotionList::CoordinateMode).visible = true;
  MutableList(MotionList::CoordinateMode).enabled = false;
  coordinate_caption_enabled_ = false;

  program_.SelectMode(RunModes::Home, MotionOptions::Home);

  program_.Button(MainButton::Run).visible = true;
  program_.Button(MainButton::Run).control.SetPicBlue(true);
  program_.Button(MainButton::Stop).visible = true;
  program_.Button(MainButton::Stop).control.SetPicGray(true);
  for (MainButton b : {MainButton::Hold, MainButton::Conti, MainButton::Abort}) program_.Button(b).visible = false;

  MutableOption(ModeOption::Home).selected = true;
  MutableOption(ModeOption::GeneralMotion).selected = false;
  MutableOption(ModeOption::Jog).selected = false;
  ShowHomeOrders();

  SetLineBoxesEnabled(false);
  ShowRepeatFace0();
  // Disabling the jog buttons also ends a jog that is still held.
  SetJogControlsEnabled(false);
  MutableList(MotionList::Axis).enabled = false;
}

// Shows each stored order and opens the speed box only for an axis that is homed. Order 2 selects
// index 3, whose item value is 2 again, so the store made by ListChanged changes nothing.
void MotionForm::ShowHomeOrders() {
  for (int i = 0; i < kAxes; ++i) {
    const std::int32_t order = program_.Homing().Orders()[static_cast<std::size_t>(i)];
    MutableBox(HomeSpeedBox(i)).enabled = order != kNotHomed;
    SelectIndex(HomeOrderList(i), order == kNotHomed ? 0 : order + 1);
    MutableList(HomeOrderList(i)).enabled = true;
  }
}

// ---- lists --------------------------------------------------------------------

void MotionForm::SelectIndex(MotionList list, int index) {
  MotionListBox& control = MutableList(list);
  // An index outside the list, such as a bad stored setting, changes neither the list nor the
  // library. ListChanged can therefore index item_values without a check of its own.
  if (index < 0 || index >= static_cast<int>(control.items.size())) return;
  control.index = index;
  // Runs even if the index is the same as before, so choosing an entry again applies it again.
  ListChanged(list);
}

void MotionForm::ListChanged(MotionList list) {
  const int index = MutableList(list).index;
  Library& library = program_.library();
  switch (list) {
    case MotionList::JogMode: {
      const bool distance = index == 0;
      program_.Jog().SetJogMode(distance ? JogModes::Distance : JogModes::Continuous);
      MutableBox(MotionBox::JogSpeed).enabled = true;
      MutableBox(MotionBox::JogDistance).enabled = distance;
      MutableList(list).tool_tip = distance ? "QMX_JogSpace" : "QMX_JogConti";
      // A finished jog leaves its buttons disabled; choosing a mode, or an axis below, makes both
      // usable again.
      SetJogButtonsEnabled(true);
      return;
    }
    case MotionList::Axis:
      program_.Jog().SetAxis(static_cast<std::uint8_t>(index));
      SetJogButtonsEnabled(true);
      return;
    case MotionList::HomeOrder0:
    case MotionList::HomeOrder1:
    case MotionList::HomeOrder2:
    case MotionList::HomeOrder3: {
      // Relies on the four HomeOrder values being consecutive: HomeOrder2 gives axis 2.
      const int axis = static_cast<int>(list) - static_cast<int>(MotionList::HomeOrder0);
      program_.Homing().SetOrder(axis, MutableList(list).item_values[static_cast<std::size_t>(index)]);
      MutableBox(HomeSpeedBox(axis)).enabled = index != 0;
      return;
    }
    case MotionList::CoordinateMode:
      // RunLineMove and the Repeat refill read this too: 0 sends the negated distances for the way
      // back, 1 returns to the position read at the start.
      program_.settings_.CoordinateMode = static_cast<std::int16_t>(index);
      if (index == 0) {
        library.QMX_SetIncrease(kGroup);
        MutableList(list).tool_tip = "QMX_SetIncrease";
      } else {
        MutableList(list).tool_tip = "QMX_SetAbsolute";
        library.QMX_SetAbsolute(kGroup);
      }
      return;
    case MotionList::AccelerationCurve:
      program_.settings_.AccelerationCurve = static_cast<std::int16_t>(index);
      library.QMX_SetAccType(index == 0 ? kTrapezoid : kSCurve, kGroup);
      return;
    case MotionList::DecelerationCurve:
      program_.settings_.DecelerationCurve = static_cast<std::int16_t>(index);
      library.QMX_SetDecType(index == 0 ? kTrapezoid : kSCurve, kGroup);
      return;
  }
}

// ---- acceleration and deceleration times --------------------------------------

void MotionForm::TimeBoxChanged(MotionBox box, const std::string& text) {
  // An emptied box keeps the stored time and sends nothing to the library.
  if (text.empty()) return;
  const std::optional<std::int32_t> value = ParseWhole<std::int32_t>(text);
  if (!value) {
    program_.messages().Show({.text = "Error", .caption = "Error", .icon = platform::ui::MessageIcon::Critical});
    // The nested change stores the 0 as the time, so this call stops here.
    SetText(box, "0");
    return;
  }
  Rewrite(box, FormatNumber(*value));
  // The library refuses 0 steps and keeps its earlier ones.
  const auto steps = static_cast<std::int32_t>(std::lround(*value / kCycleMs));
  // The setting keeps the time as typed while the library gets whole cycles: 150 becomes 30 steps,
  // 153 gives 30.6 and so 31, and 2 gives 0.4 and so 0.
  if (box == MotionBox::AccTime) {
    program_.settings_.AccTime = *value;
    program_.library().QMX_SetAccStep(steps, kGroup);
  } else {
    program_.settings_.DecTime = *value;
    program_.library().QMX_SetDecStep(steps, kGroup);
  }
}

// ---- jog ----------------------------------------------------------------------

void MotionForm::JogDown(JogButton button) {
  // One jog at a time: a second press while a button is held does nothing.
  if (!MutableJog(button).enabled || held_) return;
  // Recorded before the jog starts, because JogUp acts only on the button named here.
  held_ = button;
  MutableOption(ModeOption::GeneralMotion).enabled = false;
  MutableOption(ModeOption::Home).enabled = false;
  program_.Button(MainButton::Hold).control.SetPicBlue(true);
  MutableJog(button == JogButton::Negative ? JogButton::Positive : JogButton::Negative).enabled = false;

  // The distance text can be set directly, as its change handler does nothing. The speed goes
  // through SetText so that the 0 is also stored for the jog.
  if (MutableBox(MotionBox::JogDistance).text.empty()) MutableBox(MotionBox::JogDistance).text = "0";
  if (MutableBox(MotionBox::JogSpeed).text.empty()) SetText(MotionBox::JogSpeed, "0");
  // Read from the box itself, so the distance does not depend on the box having lost the focus
  // first. The direction travels separately as -1 or 1.
  const double distance = ParseNumber(MutableBox(MotionBox::JogDistance).text).value_or(0.0) / kPulsesPerUnit;
  program_.Jog().Start(button == JogButton::Negative ? -1 : 1, distance);
}

void MotionForm::JogUp(JogButton button) {
  // Lets a release and a loss both arrive for one press: the first clears held_, and the second
  // finds no match and returns.
  if (held_ != button) return;
  // Cleared before the button is disabled and the jog released, so a loss reported during those
  // steps does not release twice.
  held_.reset();
  MutableJog(button).enabled = false;
  program_.Jog().Release();
}

// A release taken by a modal box, a window losing activation, a button
// hidden, disabled or destroyed: the jog ends as on a release, so a
// continuous jog never runs on without a hand on its button.
void MotionForm::JogLost(JogButton button) { JogUp(button); }

void MotionForm::JogMove(JogButton button) {
  MutableJog(button).tool_tip = program_.Jog().Values().JogMode == JogModes::Distance ? " QMX_JogSpace " : " QMX_JogConti ";
}

}  // namespace movanta
