/*
 * Holds the state and behaviour of the parameter window: lists, number boxes, check pictures and
 * option buttons for each axis, plus one speed box. A change to a control is written straight into
 * the program's settings, by ListChanged for lists and BoxChanged for boxes, and the latter also
 * keeps the limits and speed in the library's unit. Load must fill the controls from the settings
 * before they are used. ApplyDown then hands the values to the motion library, starting it the
 * first time, and ApplyUp saves them and closes the window.
 */
#include "movanta/parameter_form.h"

#include <algorithm>

#include "movanta/program.h"
#include "number_text.h"

namespace movanta {

namespace {

// Rows are picked by casting a ListKind to an index, so their order must follow that enumeration.
// Within a row the position of an entry is the value stored in the settings, so reordering entries
// changes the meaning of saved files. Pulse width is the exception: its position leads to a code
// in kPulseWidthCodes, which must stay parallel to the row.
const std::array<std::vector<std::string>, kListKinds>& ListItems() {
  static const std::array<std::vector<std::string>, kListKinds> items = {{
      {"Normal Open", "Normal Close", "Not Configured"},     // OverTravelUp
      {"Normal Open", "Normal Close", "Not Configured"},     // OverTravelDown
      {"A/B", "CW/CCW", "Pulse Direction"},                 // EncoderType
      {"Step/Dir", "CW/CCW", "A/B"},                        // PulseMode
      {"300 ns", "600 ns", "1000 ns", "2000 ns", "3000 ns"},  // PulseWidth
      {"Normal", "Home Sensor Only", "Index Sensor Only"},  // HomeType
      {"Normal Open", "Normal Close"},                      // SensorMode
      {"0", "1"},                                           // FindHome
      {"0", "1"},                                           // LeftHome
  }};
  return items;
}

// These are positions in the rows above and must move along with the entries they point to.
constexpr int kNotConfigured = 2;
constexpr int kIndexSensorOnly = 2;
constexpr int kPulseWidthDefaultEntry = 1;  // "600 ns"

// Keys that a box lets through, and its length limit.
struct BoxRule {
  bool minus;
  int max_length;
};
BoxRule RuleOf(BoxKind kind) {
  switch (kind) {
    case BoxKind::MaxSpeed: return {false, 7};
    case BoxKind::HighLimit: return {false, 8};
    case BoxKind::LowLimit: return {true, 9};
  }
  // Reached only by a kind outside the three cases; a limit of 0 lets nothing but backspace
  // through.
  return {false, 0};
}

// Finds the list position of a stored code, or -1 for a code the list doesn't offer. Callers must
// test for -1 before using it as an index.
int PulseWidthEntry(std::int16_t code) {
  const auto found = std::find(kPulseWidthCodes.begin(), kPulseWidthCodes.end(), code);
  return found == kPulseWidthCodes.end() ? -1 : static_cast<int>(found - kPulseWidthCodes.begin());
}

}  // namespace

// Gives a reference, so callers both read and set the flag through it. The flags are four separate
// variables rather than an array, and an axis other than 0 to 2 ends at CheckOTU.
std::int32_t& SoftwareLimitFlag(Settings& settings, int axis) {
  switch (axis) {
    case 0: return settings.CheckOTX;
    case 1: return settings.CheckOTY;
    case 2: return settings.CheckOTZ;
    default: return settings.CheckOTU;
  }
}

// Gives each axis its own copy of the list entries and wires the copy button. The handlers capture
// this, so the form must stay at the same address for as long as the button can call them.
ParameterForm::ParameterForm(Program& program) : program_(program) {
  for (AxisControls& axis : axes_) {
    for (int k = 0; k < kListKinds; ++k) axis.lists[static_cast<std::size_t>(k)].items = ListItems()[static_cast<std::size_t>(k)];
  }
  copy_button_.control.SetCaption("Copy");
  copy_button_.control.OnMouseDown([this](auto&, auto&, auto&, auto&) { Copy(); });
  copy_button_.control.OnMouseUp([this](auto&, auto&, auto&, auto&) { copy_button_.control.SetPicBlue(true); });
}

const ListControl& ParameterForm::List(ListKind kind, int axis) const {
  return Axis(axis).lists[static_cast<std::size_t>(kind)];
}

const NumberBox& ParameterForm::Box(BoxKind kind, int axis) const {
  // The const_cast lets both accessors share one switch. MutableBox itself changes nothing, and
  // the result goes out as const again.
  return const_cast<ParameterForm*>(this)->MutableBox(kind, axis);
}

NumberBox& ParameterForm::MutableBox(BoxKind kind, int axis) {
  switch (kind) {
    // There is one speed box for all axes, so the axis is ignored here; callers pass 0.
    case BoxKind::MaxSpeed: return max_speed_;
    case BoxKind::HighLimit: return Controls(axis).high_limit;
    case BoxKind::LowLimit: return Controls(axis).low_limit;
  }
  return max_speed_;
}

void ParameterForm::Load() {
  tab_ = 0;
  // Filling a control writes back into program_.settings_, so the values are shown from a copy
  // that those writes can't alter halfway.
  const Settings stored = program_.settings_;
  SetText(BoxKind::MaxSpeed, 0, FormatNumber(stored.MaxSpeed));
  for (int i = 0; i < kAxes; ++i) ShowAxisValues(i, stored);
  // Pulse widths have their own pass because ShowAxisValues leaves them out: the settings hold
  // codes, which must first be turned into list positions. Passing true replaces a code the list
  // doesn't know.
  for (int i = 0; i < kAxes; ++i) SelectPulseWidth(i, true);
  for (int i = 0; i < kAxes; ++i) ShowABSwap(i);
  for (int i = 0; i < kAxes; ++i) ShowSoftwareLimit(i);
  for (int i = 0; i < kAxes; ++i) SelectCheckMode(i);
}

// Shows the limits and all lists but the pulse width. Each call below also stores its value in
// program_.settings_, so values should be a copy and not that object itself.
void ParameterForm::ShowAxisValues(int axis, const Settings& values) {
  const auto i = static_cast<std::size_t>(axis);
  SetText(BoxKind::HighLimit, axis, FormatNumber(values.HighLimit[i]));
  SetText(BoxKind::LowLimit, axis, FormatNumber(values.LowLimit[i]));
  SelectValue(ListKind::OverTravelUp, axis, values.OverTravelUp[i]);
  SelectValue(ListKind::OverTravelDown, axis, values.OverTravelDown[i]);
  SelectValue(ListKind::EncoderType, axis, values.EncoderType[i]);
  SelectValue(ListKind::PulseMode, axis, values.PulseMode[i]);
  SelectValue(ListKind::HomeType, axis, values.HomeType[i]);
  SelectValue(ListKind::SensorMode, axis, values.SensorMode[i]);
  SelectValue(ListKind::FindHome, axis, values.FindHome[i]);
  SelectValue(ListKind::LeftHome, axis, values.LeftHome[i]);
}

// ---- lists ----------------------------------------------------------------

std::int16_t& ParameterForm::ListValue(ListKind kind, int axis) {
  Settings& s = program_.settings_;
  const auto i = static_cast<std::size_t>(axis);
  switch (kind) {
    case ListKind::OverTravelUp: return s.OverTravelUp[i];
    case ListKind::OverTravelDown: return s.OverTravelDown[i];
    case ListKind::EncoderType: return s.EncoderType[i];
    case ListKind::PulseMode: return s.PulseMode[i];
    case ListKind::PulseWidth: return s.PulseWidth[i];
    case ListKind::HomeType: return s.HomeType[i];
    case ListKind::SensorMode: return s.SensorMode[i];
    case ListKind::FindHome: return s.FindHome[i];
    case ListKind::LeftHome: return s.LeftHome[i];
  }
  // Only a kind outside the cases above gets here; a reference still has to be returned.
  return s.PulseMode[i];
}

// Ignores an index the list doesn't have. Unlike SetText, it runs ListChanged even when the index
// stays the same, so what depends on the entry, such as the enabled state of other controls, is
// brought up to date each time.
void ParameterForm::SelectIndex(ListKind kind, int axis, int index) {
  ListControl& list = Controls(axis).lists[static_cast<std::size_t>(kind)];
  if (index < 0 || index >= static_cast<int>(list.items.size())) return;
  list.index = index;
  ListChanged(kind, axis);
}

void ParameterForm::SelectValue(ListKind kind, int axis, int value) {
  const int count = static_cast<int>(List(kind, axis).items.size());
  // The replacement isn't only shown: SelectIndex stores it in the settings too. A SensorMode of
  // 2, for example, lies past its two entries and becomes 0, "Normal Open".
  if (value < 0 || value >= count) {
    // A hand-edited file: the key's default stands in for the stored value.
    const Settings defaults;
    const auto i = static_cast<std::size_t>(axis);
    switch (kind) {
      case ListKind::PulseMode: value = defaults.PulseMode[i]; break;
      case ListKind::PulseWidth: value = kPulseWidthDefaultEntry; break;
      default: value = 0; break;
    }
  }
  SelectIndex(kind, axis, value);
}

// Stores the chosen entry and updates what hangs on it. It trusts the index to be within the list,
// which SelectIndex has checked.
void ParameterForm::ListChanged(ListKind kind, int axis) {
  AxisControls& c = Controls(axis);
  const int index = c.lists[static_cast<std::size_t>(kind)].index;
  switch (kind) {
    case ListKind::PulseWidth:
      // Stores the code rather than the position: choosing "1000 ns" at index 2 stores
      // kPulseWidthCodes[2].
      ListValue(kind, axis) = kPulseWidthCodes[static_cast<std::size_t>(index)];
      return;
    case ListKind::HomeType:
      ListValue(kind, axis) = static_cast<std::int16_t>(index);
      // LeftHome can't be chosen while homing uses the index sensor only; its stored value stays
      // as it is.
      c.lists[static_cast<std::size_t>(ListKind::LeftHome)].enabled = index != kIndexSensorOnly;
      return;
    case ListKind::OverTravelUp:
    case ListKind::OverTravelDown: {
      ListValue(kind, axis) = static_cast<std::int16_t>(index);
      // Either list may have changed, so both are looked at. Up at 2 with Down at 0 keeps the
      // limit check controls enabled; only 2 and 2 disables them. While an axis is being filled,
      // Up is judged against the old Down, and the call for Down then settles the state.
      const bool both_unconfigured = c.lists[static_cast<std::size_t>(ListKind::OverTravelUp)].index == kNotConfigured &&
                                     c.lists[static_cast<std::size_t>(ListKind::OverTravelDown)].index == kNotConfigured;
      c.limit_check_frame_enabled = !both_unconfigured;
      c.direction.enabled = !both_unconfigured;
      c.no_direction.enabled = !both_unconfigured;
      return;
    }
    case ListKind::EncoderType:
      ListValue(kind, axis) = static_cast<std::int16_t>(index);
      // Set on every selection of an encoder type, including those made by Load and Copy.
      program_.encoder_read_on_ = true;
      return;
    default:
      ListValue(kind, axis) = static_cast<std::int16_t>(index);
      return;
  }
}

// Shows the stored code as a list entry. For an unknown code, replace_unknown decides: true stores
// and selects the 600 ns entry, as Load needs for a code from the file, while false leaves both
// the setting and the list alone.
void ParameterForm::SelectPulseWidth(int axis, bool replace_unknown) {
  const auto i = static_cast<std::size_t>(axis);
  const int entry = PulseWidthEntry(program_.settings_.PulseWidth[i]);
  if (entry >= 0) {
    SelectIndex(ListKind::PulseWidth, axis, entry);
  } else if (replace_unknown) {
    program_.settings_.PulseWidth[i] = kPulseWidthCodes[kPulseWidthDefaultEntry];
    SelectIndex(ListKind::PulseWidth, axis, kPulseWidthDefaultEntry);
  }
}

// ---- number boxes ---------------------------------------------------------

bool ParameterForm::KeyPress(BoxKind kind, int axis, char key, std::size_t length, std::size_t selected) {
  const BoxRule rule = RuleOf(kind);
  // The limit is put on the box at each key press, so the box and the key check work from the same
  // rule.
  MutableBox(kind, axis).max_length = rule.max_length;
  return NumberKeyPasses(key, rule.minus, rule.max_length, length, selected);
}

void ParameterForm::SetText(BoxKind kind, int axis, const std::string& text) {
  NumberBox& box = MutableBox(kind, axis);
  // This early return ends the mutual calls with BoxChanged. "007" is stored as 7 and rewritten to
  // "7"; that text is parsed once more, formats to itself, and stops here.
  if (box.text == text) return;
  box.text = text;
  BoxChanged(kind, axis);
}

// Takes the box's text into the settings, in pulses, and into the library value, divided by
// kPulsesPerUnit. Both must change together, since ApplyDown sends the library value while the
// file gets the one in the settings.
void ParameterForm::BoxChanged(BoxKind kind, int axis) {
  const std::string text = MutableBox(kind, axis).text;
  // An empty box, or a lone minus in a lower limit, is a number still being typed. The settings
  // keep the last valid value and the text isn't touched.
  if (text.empty() || (kind == BoxKind::LowLimit && text == "-")) return;
  const std::optional<double> value = ParseNumber(text);
  if (!value) {
    program_.messages().Show(
        {.text = "Error", .caption = "Error", .icon = platform::ui::MessageIcon::Critical});
    // This goes through BoxChanged again, so 0 is also stored as the value.
    SetText(kind, axis, "0");
    return;
  }
  const auto i = static_cast<std::size_t>(axis);
  switch (kind) {
    case BoxKind::MaxSpeed:
      program_.settings_.MaxSpeed = *value;
      program_.library_max_speed_ = *value / kPulsesPerUnit;
      break;
    case BoxKind::HighLimit:
      program_.settings_.HighLimit[i] = *value;
      program_.library_high_limit_[i] = *value / kPulsesPerUnit;
      break;
    case BoxKind::LowLimit:
      program_.settings_.LowLimit[i] = *value;
      program_.library_low_limit_[i] = *value / kPulsesPerUnit;
      break;
  }
  // Rewrites the text in its normal form, such as "50" for "050".
  SetText(kind, axis, FormatNumber(*value));
}

// ---- check pictures and options ---------------------------------------------

void ParameterForm::ShowABSwap(int axis) {
  AxisControls& c = Controls(axis);
  const std::int16_t swap = program_.settings_.ABPhaseSwap[static_cast<std::size_t>(axis)];
  // A value other than 0 or 1 leaves the picture and caption as they were. CheckedHover is the
  // checked face for this box, since FrameMove resets only the software limit pictures and
  // ClickABPhase tests for exactly this face.
  if (swap == 1) {
    c.ab_swap = CheckFace::CheckedHover;
    c.ab_swap_caption_enabled = true;
  } else if (swap == 0) {
    c.ab_swap = CheckFace::Unchecked;
    c.ab_swap_caption_enabled = false;
  }
}

// Sets the picture and unlocks or locks both limit boxes. It doesn't touch the stored flag; that
// is up to the caller.
void ParameterForm::SetSoftwareLimit(int axis, bool on) {
  AxisControls& c = Controls(axis);
  c.software_limit = on ? CheckFace::CheckedHover : CheckFace::Unchecked;
  c.high_limit.enabled = on;
  c.low_limit.enabled = on;
}

void ParameterForm::ShowSoftwareLimit(int axis) {
  const std::int32_t flag = SoftwareLimitFlag(program_.settings_, axis);
  if (flag == 0 || flag == 1) SetSoftwareLimit(axis, flag == 1);
}

// All axes share one CheckLimitSwitchMode, so the click methods ignore the axis and set the
// buttons of every axis. A mode other than 0 or 1 leaves the buttons alone.
void ParameterForm::SelectCheckMode(int axis) {
  if (program_.settings_.CheckLimitSwitchMode == 0) ClickDirection(axis);
  if (program_.settings_.CheckLimitSwitchMode == 1) ClickNoDirection(axis);
}

void ParameterForm::ClickABPhase(int axis) {
  AxisControls& c = Controls(axis);
  const bool checked = c.ab_swap == CheckFace::CheckedHover;
  c.ab_swap = checked ? CheckFace::Unchecked : CheckFace::CheckedHover;
  program_.settings_.ABPhaseSwap[static_cast<std::size_t>(axis)] = checked ? 0 : 1;
  c.ab_swap_caption_enabled = !checked;
}

void ParameterForm::PressSoftwareLimitCheck(int axis) {
  // Only the hover face counts as checked. The pointer has to pass through SoftwareLimitCheckMove
  // first, which turns Checked into CheckedHover; a press on a plain Checked face would set the
  // flag to 1 again.
  const bool checked = Controls(axis).software_limit == CheckFace::CheckedHover;
  SoftwareLimitFlag(program_.settings_, axis) = checked ? 0 : 1;
  SetSoftwareLimit(axis, !checked);
}

// Gives the picture its hover face while keeping checked or unchecked; FrameMove undoes it for all
// axes once the pointer is over the frame.
void ParameterForm::SoftwareLimitCheckMove(int axis) {
  CheckFace& face = Controls(axis).software_limit;
  if (face == CheckFace::Unchecked) {
    face = CheckFace::UncheckedHover;
  } else if (face == CheckFace::Checked) {
    face = CheckFace::CheckedHover;
  }
}

void ParameterForm::FrameMove() {
  for (AxisControls& c : axes_) {
    if (c.software_limit == CheckFace::UncheckedHover) {
      c.software_limit = CheckFace::Unchecked;
    } else if (c.software_limit == CheckFace::CheckedHover) {
      c.software_limit = CheckFace::Checked;
    }
  }
}

void ParameterForm::ClickDirection(int) {
  program_.settings_.CheckLimitSwitchMode = 0;
  for (AxisControls& c : axes_) {
    c.direction.selected = true;
    c.no_direction.selected = false;
  }
}

void ParameterForm::ClickNoDirection(int) {
  program_.settings_.CheckLimitSwitchMode = 1;
  for (AxisControls& c : axes_) {
    c.direction.selected = false;
    c.no_direction.selected = true;
  }
}

// ---- apply ------------------------------------------------------------------

namespace {

// The axis's record from the values: 3000 pulses per revolution of one unit,
// so the library's unit is 3000 pulses.
MACH_PARAM& FillRecord(const Program& program, const Settings& s, MACH_PARAM& r, int axis) {
  const auto a = static_cast<std::size_t>(axis);
  r.wDirection = 0;
  r.wRPM = 30000;
  r.dwPPR = 3000;
  r.dfPitch = 1.0;
  r.dfGearRatio = 1.0;
  // The limits come from the program and not from the settings because BoxChanged has already
  // converted them to the library's unit there.
  r.dfHighLimit = program.library_high_limit()[a];
  r.dfLowimit = program.library_low_limit()[a];
  r.dfHighLimitMargin = 0.0;
  r.dfLowLimitMargin = 0.0;
  r.wPulseMode = static_cast<std::uint16_t>(s.PulseMode[a]);
  r.wPulseWidth = static_cast<std::uint16_t>(s.PulseWidth[a]);
  r.wCommandMode = 0;
  r.HomeConfig.wType = static_cast<std::uint16_t>(s.HomeType[a]);
  r.HomeConfig.wPhase0Dir = static_cast<std::uint16_t>(s.FindHome[a]);
  r.HomeConfig.wPhase1Dir = static_cast<std::uint16_t>(s.LeftHome[a]);
  r.HomeConfig.wSensorMode = static_cast<std::uint16_t>(s.SensorMode[a]);
  r.HomeConfig.dfOffset = 0.0;
  r.EncoderConfig.wType = static_cast<std::uint16_t>(s.EncoderType[a]);
  r.EncoderConfig.wAInverse = 0;
  r.EncoderConfig.wBInverse = 0;
  r.EncoderConfig.wCInverse = 0;
  r.EncoderConfig.wABSwap = static_cast<std::uint16_t>(s.ABPhaseSwap[a]);
  r.wOverTravelUpSensorMode = static_cast<std::uint16_t>(s.OverTravelUp[a]);
  r.wOverTravelDownSensorMode = static_cast<std::uint16_t>(s.OverTravelDown[a]);
  return r;
}

}  // namespace

// Sends everything to the library in a fixed order: group, speed, one record per axis, then either
// an update of the running system or its first start. Refused speeds and records are reported in
// the status text without stopping the rest; only a failed start ends the program.
void ParameterForm::ApplyDown() {
  Library& library = program_.library();
  apply_border_ = true;

  // Apply can run repeatedly, so groups from an earlier round are closed before the group is
  // created anew.
  library.QMX_CloseAllGroups();
  library.QMX_CreateGroup(0, 1, 2, 3, -1, -1, kCard);
  if (const QMX_RESULT result = library.QMX_SetSysMaxSpeed(program_.library_max_speed_); result != QMX_OK) {
    program_.AppendStatus(" QMX_SetSysMaxSpeed Refused (" + std::to_string(result) + ") ");
    // Back to what the library still holds (the settings' own default when
    // it never took one), in the box too.
    const double held = program_.held_max_speed_.value_or(Settings{}.MaxSpeed);
    // With no speed accepted so far, the library has nothing to fall back on and is given the
    // default. held is in the unit of the settings, hence the division.
    if (!program_.held_max_speed_) library.QMX_SetSysMaxSpeed(held / kPulsesPerUnit);
    program_.held_max_speed_ = held;
    // Through BoxChanged this also brings the stored speed and library_max_speed_ back to the held
    // value, so the refused one isn't saved by ApplyUp.
    SetText(BoxKind::MaxSpeed, 0, FormatNumber(held));
  } else {
    program_.held_max_speed_ = program_.settings_.MaxSpeed;
  }
  for (int i = 0; i < kAxes; ++i) {
    MACH_PARAM& r = FillRecord(program_, program_.settings_, program_.records_[static_cast<std::size_t>(i)], i);
    const QMX_RESULT result = library.QMX_SetMachParam(&r, static_cast<std::uint16_t>(i), kCard);
    if (result != QMX_OK) {
      program_.AppendStatus(" QMX_SetMachParam Axis" + std::to_string(i) + " Refused (" + std::to_string(result) + ") ");
    }
  }

  // Shared by both branches, which call it only after the records have taken effect through
  // QMX_UpdateMachParam or a successful QMX_InitSystem.
  const auto checks = [&] {
    const Settings& s = program_.settings_;
    library.QMX_SetOverTravelCheck(s.CheckOTX, s.CheckOTY, s.CheckOTZ, s.CheckOTU, 0, 0, kGroup);
    library.QMX_EnableLimitSwitchCheck(s.CheckLimitSwitchMode);
    library.QMX_SetUnit(1, kGroup);
  };
  if (program_.first_apply_done_) {
    library.QMX_UpdateMachParam();
    if (program_.settings_.CoordinateMode == 0) library.QMX_SetIncrease(kGroup);
    if (program_.settings_.CoordinateMode == 1) library.QMX_SetAbsolute(kGroup);
    checks();
  } else {
    program_.parameter_window_open_ = false;
    // Set before the outcome of the start is known; whether the system really runs is told by
    // system_started_ further down.
    program_.first_apply_done_ = true;
    program_.Button(MainButton::Parameter).control.SetPicBlue(true);
    CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0x240, 0, 0}};
    const QMX_RESULT result = library.QMX_InitSystem(5, cards, 1);
    if (result != QMX_OK) {
      // The library has shown why; say what it means and keep the entries.
      program_.messages().Show({.text = "QMX_InitSystem returned " + std::to_string(result) +
                                        ": the motion card could not be started. The program ends.",
                                .caption = "Error",
                                .icon = platform::ui::MessageIcon::Critical});
      program_.WriteSettings();
      program_.End(1);
      // Without this return the code below would go on to the motion window although no card was
      // started.
      return;
    }
    program_.AppendStatus(" Initialize Successful  ");
    checks();
    program_.system_started_ = true;
    program_.Button(MainButton::Motion).visible = true;
    program_.Button(MainButton::Testing).visible = true;
    program_.Button(MainButton::Testing).control.SetPicBlue(true);
  }

  program_.picCmdMotion_MouseDown();
  program_.Button(MainButton::Motion).control.SetPicGray(true);
}

void ParameterForm::ApplyUp() {
  program_.Button(MainButton::Parameter).control.SetPicBlue(true);
  apply_border_ = false;
  // Saving waits for the release, so the file gets the settings as ApplyDown left them, with a
  // refused speed already replaced.
  program_.WriteSettings();
  program_.Button(MainButton::Testing).control.SetPicBlue(true);
  program_.CloseParameterWindow();
}

// ---- copy -------------------------------------------------------------------

void ParameterForm::CopyButtonDown() { copy_button_.Down(); }

void ParameterForm::CopyButtonUp() { copy_button_.Up(); }

// Asks first, then copies in two stages: all settings of axis 0 into the others, and only then the
// controls. The speed, the coordinate mode and the limit switch mode aren't copied, as they exist
// once for all axes.
void ParameterForm::Copy() {
  const platform::ui::MessageAnswer answer = program_.messages().Show(
      {.text = " Do you want to copy the parameters of Axis0 to other axes ?\r\n"
               "This will overwrite the parameters of other axes. ",
       .caption = "Copy Parameters to Other Axes",
       .buttons = platform::ui::MessageButtons::OkCancel});
  if (answer == platform::ui::MessageAnswer::Ok) {
    Settings& s = program_.settings_;
    for (std::size_t i = 1; i < kAxes; ++i) {
      s.HighLimit[i] = s.HighLimit[0];
      s.LowLimit[i] = s.LowLimit[0];
      s.OverTravelUp[i] = s.OverTravelUp[0];
      s.OverTravelDown[i] = s.OverTravelDown[0];
      s.EncoderType[i] = s.EncoderType[0];
      s.ABPhaseSwap[i] = s.ABPhaseSwap[0];
      s.PulseMode[i] = s.PulseMode[0];
      s.FindHome[i] = s.FindHome[0];
      s.LeftHome[i] = s.LeftHome[0];
      s.HomeType[i] = s.HomeType[0];
      s.SensorMode[i] = s.SensorMode[0];
      s.PulseWidth[i] = s.PulseWidth[0];
      // CheckOTX is the flag of axis 0; the helper finds its counterpart for axes 1 to 3.
      SoftwareLimitFlag(program_.settings_, static_cast<int>(i)) = s.CheckOTX;
    }
    // A second copy, for the same reason as in Load: the controls write into s while they are
    // being filled.
    const Settings copied = s;
    for (int i = 1; i < kAxes; ++i) {
      ShowAxisValues(i, copied);
      SelectPulseWidth(i, false);
    }
    for (int i = 1; i < kAxes; ++i) {
      ShowABSwap(i);
      ShowSoftwareLimit(i);
      SelectCheckMode(i);
    }
  }
  // Runs after Cancel as well, so the button doesn't stay in its pressed look.
  copy_button_.control.SetPicBlue(true);
}

}  // namespace movanta
