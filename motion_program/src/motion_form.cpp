// The motion window: its controls at design, the load, the line mode, the
// number boxes and the Repeat check. Jog, home, coordinate mode and the
// acceleration settings are in motion_form_modes.cpp.
#include "movanta/motion_form.h"

#include <algorithm>
#include <cmath>

#include "movanta/program.h"
#include "number_text.h"

namespace movanta {

namespace {

constexpr const char* kOverMaxSpeed = " Over MaxSpeed";

// What a box lets through, its length limit, and its text at design.
struct BoxDesign {
  // Whether a minus sign may be typed; true for the three destinations only.
  bool minus;
  // Characters, not a value range; it is applied on key presses, so text set by code does not pass
  // through it.
  int max_length;
  const char* text;
  const char* tool_tip;
};

BoxDesign DesignOf(MotionBox box) {
  switch (box) {
    case MotionBox::Speed: return {false, 7, "0", "QMX_SetFeedSpeed"};
    case MotionBox::DestX:
    case MotionBox::DestY:
    case MotionBox::DestZ: return {true, 8, "0", "QMX_Line"};
    case MotionBox::Delay: return {false, 5, "0", "QMX_DelayMotion"};
    case MotionBox::JogSpeed:
    case MotionBox::JogDistance: return {false, 7, "0", ""};
    case MotionBox::HomeSpeed0:
    case MotionBox::HomeSpeed1:
    case MotionBox::HomeSpeed2:
    case MotionBox::HomeSpeed3: return {false, 7, "300", ""};
    case MotionBox::AccTime: return {false, 5, "150", "QMX_SetAccStep"};
    case MotionBox::DecTime: return {false, 5, "150", "QMX_SetDecStep"};
  }
  return {false, 0, "", ""};
}

}  // namespace

// Program asks for line boxes by LineBox; this maps them to the window's own box list, which also
// holds the jog, home and time boxes.
MotionBox MotionForm::BoxOf(LineBox box) {
  switch (box) {
    case LineBox::DestinationX: return MotionBox::DestX;
    case LineBox::DestinationY: return MotionBox::DestY;
    case LineBox::DestinationZ: return MotionBox::DestZ;
    case LineBox::Speed: return MotionBox::Speed;
    case LineBox::Delay: return MotionBox::Delay;
  }
  return MotionBox::Speed;
}

namespace {

// Relies on the four HomeSpeed values standing next to each other in the enumeration, as does
// HomeAxisOf, which turns HomeSpeed2 into axis 2 by subtraction.
bool IsHomeSpeed(MotionBox box) { return box >= MotionBox::HomeSpeed0 && box <= MotionBox::HomeSpeed3; }
int HomeAxisOf(MotionBox box) { return static_cast<int>(box) - static_cast<int>(MotionBox::HomeSpeed0); }

}  // namespace

// The factors reduce to jog_speed / 15000 percent: 150000 gives 10, 1500000 gives 100, and
// anything above that stays at 100.
double JogSpeedRatioOf(std::int32_t jog_speed) {
  const double ratio = static_cast<double>(jog_speed) / 3000.0 * 60.0 / 30000.0 * 100.0;
  return std::min(ratio, 100.0);
}

std::string MotionForm::HomeSpeedZeroLine(int axis) {
  return " HomeSpeed" + std::to_string(axis) + " must be larger than 200 ";
}

std::string MotionForm::HomeSpeedNoNumberLine(int axis) {
  return " HomeSpeed" + std::to_string(axis) + " must be larger than 300 ";
}

// Any box other than JogSpeed is named as a home speed, so pass only JogSpeed or one of the four
// home speed boxes.
std::string MotionForm::SpeedLimitedLine(MotionBox box, std::int32_t limit, const char* limit_name) {
  const std::string name = box == MotionBox::JogSpeed ? "JogSpeed" : "HomeSpeed" + std::to_string(HomeAxisOf(box));
  return " " + name + " Runs At " + FormatNumber(limit) + " (" + limit_name + ") ";
}

// Fields are set directly, not through SetText or SelectIndex, so no change handler runs and the
// design texts do not overwrite the program's remembered values. Load later puts those values in
// through the handlers.
MotionForm::MotionForm(Program& program) : program_(program) {
  // At design the options and the mode groups' boxes and lists are
  // disabled; the axis list, the jog buttons, the Repeat check and the
  // coordinate and acceleration groups are not.
  for (int b = 0; b < kMotionBoxCount; ++b) {
    const auto box = static_cast<MotionBox>(b);
    const BoxDesign design = DesignOf(box);
    MotionTextBox& control = MutableBox(box);
    control.text = design.text;
    control.tool_tip = design.tool_tip;
    control.enabled = box == MotionBox::AccTime || box == MotionBox::DecTime;
  }
  MutableBox(MotionBox::Delay).right_aligned = true;

  // The order matters: ListChanged takes index 0 as Distance and any other as Continuous.
  MutableList(MotionList::JogMode).items = {"Distance", "Continuous"};
  MutableList(MotionList::Axis).items = {"0", "1", "2", "3"};
  MutableList(MotionList::Axis).enabled = true;
  for (int i = 0; i < kAxes; ++i) {
    MotionListBox& order = MutableList(HomeOrderList(i));
    order.items = {"None", "0", "1", "2", "3"};
    // Runs parallel to the items: position 0, "None", carries kNotHomed, and position 3, shown as
    // "2", carries order 2. ListChanged stores the value found here, not the position.
    order.item_values = {kNotHomed, 0, 1, 2, 3};
  }
  MotionListBox& coordinate = MutableList(MotionList::CoordinateMode);
  // The position itself is stored as CoordinateMode: 0 is relative, 1 absolute.
  coordinate.items = {"Relative", "Absoulte"};
  coordinate.enabled = true;
  for (MotionList curve : {MotionList::AccelerationCurve, MotionList::DecelerationCurve}) {
    MutableList(curve).items = {"Trapezoid", "S-Curve"};
    MutableList(curve).enabled = true;
  }
  MutableList(MotionList::AccelerationCurve).tool_tip = "QMX_SetAccType";
  MutableList(MotionList::DecelerationCurve).tool_tip = "QMX_SetDecType";
  MutableOption(ModeOption::Home).tool_tip = "QMX_GoHome";
}

// Sets up the mode first, then fills the boxes and lists, then hands the window to the program and
// applies the acceleration settings. Most values go in through SetText and SelectIndex, so the
// change handlers store them back and set colours and enabling as an edit would.
void MotionForm::Load() {
  program_.SetEncoderInterval(200);

  switch (program_.MotionOption()) {
    case MotionOptions::None:
    case MotionOptions::GeneralMotion:
      MutableOption(ModeOption::GeneralMotion).enabled = true;
      optGeneralMotion_Click();
      break;
    case MotionOptions::Jog: MutableOption(ModeOption::Jog).enabled = true; break;
    case MotionOptions::Home:
      MutableOption(ModeOption::Home).enabled = true;
      optHome_Click();
      program_.Button(MainButton::Testing).control.SetPicBlue(true);
      break;
  }
  for (ModeOptionControl& option : options_) option.enabled = true;

  // A live reference, not a copy. Filling a box can write to this same memory through
  // LineBoxChanged or SpeedBoxChanged, but each box touches its own field only, so the fields read
  // further down still hold their remembered values.
  const LineMoveMemory& line = program_.LineMove().Memory();
  SetText(MotionBox::Speed, FormatNumber(line.speed));
  SetText(MotionBox::DestX, FormatNumber(line.x));
  SetText(MotionBox::DestY, FormatNumber(line.y));
  SetText(MotionBox::DestZ, FormatNumber(line.z));
  SetText(MotionBox::JogSpeed, FormatNumber(program_.Jog().Values().JogSpeed));
  SetText(MotionBox::JogDistance, FormatNumber(program_.Jog().Values().JogDistance));
  SetText(MotionBox::Delay, FormatNumber(line.delay));

  for (int i = 0; i < kAxes; ++i) {
    const std::int32_t order = program_.Homing().Orders()[static_cast<std::size_t>(i)];
    // The inverse of item_values: order 0 sits at index 1 because "None" takes index 0.
    // SelectIndex also runs ListChanged, which enables the speed box of an axis that has an order.
    SelectIndex(HomeOrderList(i), order == kNotHomed ? 0 : order + 1);
  }
  for (int i = 0; i < kAxes; ++i) SetText(HomeSpeedBox(i), FormatNumber(program_.Homing().Speeds()[static_cast<std::size_t>(i)]));
  // Showing the orders enabled the ordered axes' speed boxes; line-move mode
  // keeps the home group disabled.
  if (program_.MotionOption() == MotionOptions::None || program_.MotionOption() == MotionOptions::GeneralMotion) {
    SetHomeControlsEnabled(false);
  }

  const std::int16_t coordinate = program_.settings().CoordinateMode;
  // A stored value other than 0 or 1 sends neither call, and SelectIndex then ignores it as out of
  // range, leaving the list as it was.
  if (coordinate == 0) program_.library().QMX_SetIncrease(kGroup);
  if (coordinate == 1) program_.library().QMX_SetAbsolute(kGroup);
  SelectIndex(MotionList::CoordinateMode, coordinate);

  program_.StartEncoderTimer();
  program_.ShowIoStatusWindow();
  // Comes after the line boxes are filled: with a window present, RunLineMove takes target, speed
  // and delay from the boxes instead of from the remembered values.
  program_.AttachMotionControls(this);

  // Applied as an edit or a choice does, even where the box already holds
  // the time: the library gets the settings at every load.
  MutableBox(MotionBox::AccTime).text = FormatNumber(program_.settings().AccTime);
  BoxChanged(MotionBox::AccTime);
  MutableBox(MotionBox::DecTime).text = FormatNumber(program_.settings().DecTime);
  BoxChanged(MotionBox::DecTime);
  // SelectIndex has no test for an unchanged index, so the curve reaches the library even if the
  // list already shows it.
  SelectIndex(MotionList::AccelerationCurve, program_.settings().AccelerationCurve);
  SelectIndex(MotionList::DecelerationCurve, program_.settings().DecelerationCurve);
  loaded_ = true;
}

void MotionForm::ClickOption(ModeOption option) {
  switch (option) {
    case ModeOption::GeneralMotion: optGeneralMotion_Click(); break;
    case ModeOption::Jog: optJog_Click(); break;
    case ModeOption::Home: optHome_Click(); break;
  }
}

// Turns the window to line moves. The three mode methods share the options, boxes and main
// buttons, so each must also undo what the other two left enabled, visible or selected.
void MotionForm::optGeneralMotion_Click() {
  // Only the Motion button's window takes the mode; code that merely touches
  // the window leaves it.
  if (program_.MotionWindowOpen()) {
    program_.SelectMode(RunModes::LineMove, MotionOptions::GeneralMotion);
  }
  program_.Button(MainButton::Run).visible = true;
  program_.Button(MainButton::Stop).visible = true;
  program_.Button(MainButton::Stop).control.SetPicGray(true);
  // These three buttons serve jog mode, which in turn hides Run and Stop.
  for (MainButton b : {MainButton::Hold, MainButton::Conti, MainButton::Abort}) program_.Button(b).visible = false;

  MutableOption(ModeOption::GeneralMotion).selected = true;
  MutableOption(ModeOption::Jog).selected = false;
  MutableOption(ModeOption::Home).selected = false;
  MutableList(MotionList::Axis).enabled = false;
  for (MotionBox b : {MotionBox::Speed, MotionBox::DestX, MotionBox::DestY, MotionBox::DestZ}) MutableBox(b).enabled = true;

  // Only a repeated move queues a dwell, so the Delay box is open only while Repeat is on. The
  // faces are set from the stored Repeat because jog and home mode show the check as unticked
  // without changing it.
  if (program_.LineMove().Repeat()) {
    SetRepeatFaces(false, true);
    MutableBox(MotionBox::Delay).enabled = true;
  } else {
    SetRepeatFaces(true, false);
    MutableBox(MotionBox::Delay).enabled = false;
  }
  SetText(MotionBox::Delay, FormatNumber(program_.LineMove().Memory().delay));

  // Also ends a jog whose button is still held, since disabling that button goes through JogLost.
  SetJogControlsEnabled(false);
  program_.Homing().StopWatching();
  SetHomeControlsEnabled(false);

  EnableAccelerationGroup(true);
  MutableList(MotionList::CoordinateMode).visible = true;
  MutableList(MotionList::CoordinateMode).enabled = true;
  coordinate_caption_enabled_ = true;
}

// ---- boxes ------------------------------------------------------------------

bool MotionForm::KeyPress(MotionBox box, char key, std::size_t length, std::size_t selected) {
  const BoxDesign design = DesignOf(box);
  // The limit is put on the control at each key press, from the same design entry the key filter
  // uses: 8 characters for a destination, 5 for the delay.
  MutableBox(box).max_length = design.max_length;
  return NumberKeyPasses(key, design.minus, design.max_length, length, selected);
}

// The way for code to change a box as an edit does: the text is stored first, then the change
// handler runs. An unchanged text returns early, so the handler does not run again; a caller that
// needs it to must call BoxChanged itself, as Load does for the times. Handlers may call this on
// their own box: the corrected text parses, so the nested call does not correct it again.
void MotionForm::SetText(MotionBox box, const std::string& text) {
  MotionTextBox& control = MutableBox(box);
  if (control.text == text) return;
  control.text = text;
  BoxChanged(box);
}

// Takes the text from the control, so the new text must be in place before the call.
void MotionForm::BoxChanged(MotionBox box) {
  // A copy, because the handlers receive it by reference and may rewrite the box's own text while
  // they hold it.
  const std::string text = MutableBox(box).text;
  switch (box) {
    case MotionBox::Speed:
    case MotionBox::JogSpeed:
    case MotionBox::HomeSpeed0:
    case MotionBox::HomeSpeed1:
    case MotionBox::HomeSpeed2:
    case MotionBox::HomeSpeed3: SpeedBoxChanged(box, text); return;
    case MotionBox::DestX:
    case MotionBox::DestY:
    case MotionBox::DestZ:
    case MotionBox::Delay: LineBoxChanged(box, text); return;
    case MotionBox::AccTime:
    case MotionBox::DecTime: TimeBoxChanged(box, text); return;
    case MotionBox::JogDistance: return;  // taken on losing the focus
  }
}

void MotionForm::LineBoxChanged(MotionBox box, const std::string& text) {
  // An emptied delay becomes 0 at once, unlike a destination, because LostFocus does nothing for
  // this box.
  if (box == MotionBox::Delay && text.empty()) {
    SetText(box, "0");
    return;
  }
  if (text.empty() || text == "-") return;  // kept until the box loses the focus
  const std::optional<std::int32_t> value = ParseWhole<std::int32_t>(text);
  // The nested change stores the 0: for "1x" in DestX, SetText writes "0", LineBoxChanged runs
  // again and sets line.x to 0, and this outer call then has nothing left to store.
  if (!value) {
    SetText(box, "0");
    return;
  }
  LineMoveMemory& line = program_.LineMove().Memory();
  // Values are remembered as typed; RunLineMove does the division by kPulsesPerUnit when a run
  // starts.
  switch (box) {
    case MotionBox::DestX: line.x = *value; break;
    case MotionBox::DestY: line.y = *value; break;
    case MotionBox::DestZ: line.z = *value; break;
    default:
      line.delay = *value;
      return;  // the delay box keeps its text
  }
  Rewrite(box, FormatNumber(*value));
}

// The line, jog and home speed boxes: over MaxSpeed is red and logged once
// per change. The line speed keeps what was typed, the jog and home speeds
// store MaxSpeed.
void MotionForm::SpeedBoxChanged(MotionBox box, const std::string& text) {
  // While the box is empty the last stored speed stays in force. Leaving the box settles it: 0 for
  // the line and jog speeds, 300 for a home speed.
  if (text.empty()) return;
  const std::optional<std::int32_t> value = ParseWhole<std::int32_t>(text);
  if (!value) {
    // A pasted text: a home speed box waits for its focus-loss check.
    if (!IsHomeSpeed(box)) SetText(box, "0");
    return;
  }
  const double max_speed = program_.settings().MaxSpeed;
  // Strictly above: with a MaxSpeed of 5000, 5000 stays yellow and 5001 turns red.
  const bool over = *value > max_speed;
  MotionTextBox& control = MutableBox(box);
  control.colour = over ? BoxColour::Red : BoxColour::Yellow;
  if (over) program_.AppendStatus(kOverMaxSpeed);
  // MaxSpeed is a double but speeds are stored whole, so a limit of 4999.6 is stored as 5000.
  const std::int32_t capped = static_cast<std::int32_t>(std::lround(max_speed));
  if (box == MotionBox::Speed) {
    program_.LineMove().Memory().speed = *value;
    Rewrite(box, FormatNumber(*value));
    return;
  }
  // Over the limit the box goes on showing what was typed while the lower speed is stored. With
  // MaxSpeed 5000, a home speed of 8000 stays in the box in red, 5000 is stored, and the status
  // line names the speed that applies.
  const std::int32_t stored = over ? capped : *value;
  if (!over) Rewrite(box, FormatNumber(*value));
  if (over) program_.AppendStatus(SpeedLimitedLine(box, capped, "MaxSpeed"));
  // Only a notice: the stored speed is not lowered here, and JogSpeedRatioOf is what holds the
  // ratio at 100. A speed over both limits logs both lines.
  if (box == MotionBox::JogSpeed && stored > kJogSpeedAtFullRatio) {
    program_.AppendStatus(SpeedLimitedLine(box, kJogSpeedAtFullRatio, "100 % Speed Ratio"));
  }
  if (box == MotionBox::JogSpeed) {
    program_.Jog().SetSpeed(stored);
  } else {
    // BoxChanged sends only speed boxes here, and the line and jog speeds are already dealt with,
    // so the box is a home speed and the axis lies in 0 to 3.
    program_.Homing().SetSpeed(HomeAxisOf(box), stored);
  }
}

// Settles what the change handlers let stand during typing, such as an empty box or a lone minus
// sign. Replacements made with SetText run the change handler, so the stored value follows the
// text.
void MotionForm::LostFocus(MotionBox box) {
  const std::string text = MutableBox(box).text;
  switch (box) {
    case MotionBox::Speed:
    case MotionBox::JogSpeed:
      if (text.empty()) SetText(box, "0");
      return;
    case MotionBox::DestX:
    case MotionBox::DestY:
    case MotionBox::DestZ:
      if (text.empty() || text == "-") SetText(box, "0");
      return;
    case MotionBox::JogDistance: {
      // The jog distance is stored here and not while typing; a text that is no whole number
      // counts as 0.
      const std::int32_t distance = ParseWhole<std::int32_t>(text).value_or(0);
      program_.Jog().SetDistance(distance);
      Rewrite(box, FormatNumber(distance));
      return;
    }
    case MotionBox::HomeSpeed0:
    case MotionBox::HomeSpeed1:
    case MotionBox::HomeSpeed2:
    case MotionBox::HomeSpeed3: HomeSpeedCheck(HomeAxisOf(box)); return;
    // Nothing is left to settle: the delay was corrected at each change, and an emptied time box
    // leaves the last stored time in force.
    case MotionBox::Delay:
    case MotionBox::AccTime:
    case MotionBox::DecTime: return;
  }
}

// No check against 200 or 300 is made: only 0 and a text that is no number
// are put back to 300.
void MotionForm::HomeSpeedCheck(int axis) {
  const MotionBox box = HomeSpeedBox(axis);
  const std::optional<double> value = ParseNumber(MutableBox(box).text);
  // So "50" stays as it is, "0" goes on to the first replacement, and an empty box to the second.
  if (value && *value != 0) return;
  if (value) {
    // The change handler stores the new speed, which is lower than 300 if MaxSpeed is.
    SetText(box, "300");
    program_.AppendStatus(HomeSpeedZeroLine(axis));
    return;
  }
  SetText(box, "300");
  // Comes after SetText so that the default, and not what the change handler stored, is the speed
  // that remains.
  program_.Homing().SetSpeed(axis, HomingMode::kSpeedDefault);
  program_.AppendStatus(HomeSpeedNoNumberLine(axis));
}

// ---- the Repeat check ---------------------------------------------------------

void MotionForm::SetRepeatFaces(bool face0_visible, bool face1_visible) {
  // The check is drawn as two faces: face 1 is the ticked one, face 0 the unticked one.
  repeat_.face0_visible = face0_visible;
  repeat_.face1_visible = face1_visible;
}

// Changes the picture only. The stored Repeat is left alone, so going back to line moves can show
// it again.
void MotionForm::ShowRepeatFace0() { SetRepeatFaces(true, false); }

bool MotionForm::RepeatFaceVisible(RepeatFace face) const {
  return face == RepeatFace::Ticked ? repeat_.face1_visible : repeat_.face0_visible;
}

// Changes one face and leaves the other, so a caller that wants a proper swap must set both. The
// click handler and RunLineMove judge by the ticked face.
void MotionForm::SetRepeatFaceVisible(RepeatFace face, bool visible) {
  (face == RepeatFace::Ticked ? repeat_.face1_visible : repeat_.face0_visible) = visible;
}

void MotionForm::chkRepeat_MouseDown() {
  // In jog and home mode the faces do not mirror the stored Repeat, so a click there would toggle
  // from the wrong state.
  if (program_.RunMode() != RunModes::LineMove) return;
  if (repeat_.face1_visible) {
    SetRepeatFaces(true, false);
    program_.LineMove().SetRepeat(false);
    MutableBox(MotionBox::Delay).enabled = false;
  } else {
    SetRepeatFaces(false, true);
    program_.LineMove().SetRepeat(true);
    MutableBox(MotionBox::Delay).enabled = true;
  }
}

// ---- groups -------------------------------------------------------------------

void MotionForm::SetLineBoxesEnabled(bool enabled) {
  // Includes Delay, which in line-move mode depends on Repeat; optGeneralMotion_Click therefore
  // enables its boxes one by one instead of calling this.
  for (MotionBox b : {MotionBox::Speed, MotionBox::Delay, MotionBox::DestX, MotionBox::DestY, MotionBox::DestZ}) {
    MutableBox(b).enabled = enabled;
  }
}

// The axis list is not part of this group; the mode methods set it themselves.
void MotionForm::SetJogControlsEnabled(bool enabled) {
  MutableList(MotionList::JogMode).enabled = enabled;
  MutableBox(MotionBox::JogSpeed).enabled = enabled;
  MutableBox(MotionBox::JogDistance).enabled = enabled;
  SetJogButtonsEnabled(enabled);
}

void MotionForm::SetJogButtonsEnabled(bool enabled) {
  SetJogButtonEnabled(JogButton::Negative, enabled);
  SetJogButtonEnabled(JogButton::Positive, enabled);
}

void MotionForm::SetJogButtonEnabled(JogButton button, bool enabled) {
  MutableJog(button).enabled = enabled;
  // A disabled button cannot keep the mouse: its jog ends as on release.
  if (!enabled && held_ == button) JogLost(button);
}

// Treats the four axes alike. ShowHomeOrders is the one that opens a speed box only where the axis
// has an order.
void MotionForm::SetHomeControlsEnabled(bool enabled) {
  for (int i = 0; i < kAxes; ++i) {
    MutableBox(HomeSpeedBox(i)).enabled = enabled;
    MutableList(HomeOrderList(i)).enabled = enabled;
  }
}

// Covers the curves and times only; the coordinate list and its caption are left to the caller.
void MotionForm::EnableAccelerationGroup(bool enabled) {
  acceleration_enabled_ = enabled;
  for (MotionList l : {MotionList::AccelerationCurve, MotionList::DecelerationCurve}) MutableList(l).enabled = enabled;
  for (MotionBox b : {MotionBox::AccTime, MotionBox::DecTime}) MutableBox(b).enabled = enabled;
}

}  // namespace movanta
