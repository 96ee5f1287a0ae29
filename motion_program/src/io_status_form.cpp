/*
 * Handles the I/O lamp window: clicks switch outputs or invert the logic of inputs, and hover
 * texts explain both. ClickLamp checks the index and passes outputs to SwitchOutput, which
 * repaints the lamp itself once the library accepts. Sensor inputs go to ToggleLogic, which edits
 * the program's settings and machine record in place and leaves the lamp to the status timer. Both
 * report a refused library call as a status row. Load attaches the form to the program, which can
 * then drive its home lamps.
 */
#include "movanta/io_status_form.h"

#include "movanta/program.h"

namespace movanta {

namespace {

bool IsOutput(IoSignal signal) { return signal == IoSignal::ServoOn || signal == IoSignal::PositionReady; }

// Without with_disable every value but 0 reads as closed: a 2 gives "Disable" for an over-travel
// input but "Normal Close" for a home sensor.
const char* LogicText(std::int16_t logic, bool with_disable) {
  if (logic == 0) return "Normal Open";
  if (logic == 1 || !with_disable) return "Normal Close";
  return "Disable";
}

}  // namespace

IoStatusForm::IoStatusForm(Program& program) : program_(program) {
  // Both lamps of a pair are shown at first: the outputs look off, the
  // inputs on, until the status timer first paints them.
  for (int s = 0; s < kIoSignalCount; ++s) {
    for (LampPair& pair : lamps_[static_cast<std::size_t>(s)]) pair.on_above = !IsOutput(static_cast<IoSignal>(s));
  }
}

// Position ready and emergency stop have one lamp each; for the other signals the lamp index is
// the axis number.
int IoStatusForm::LampCount(IoSignal signal) {
  return signal == IoSignal::PositionReady || signal == IoSignal::EmergencyStop ? 1 : kAxes;
}

// Nothing is checked here: the signal's numeric value picks the row, and the index has to be in
// range already.
const LampPair& IoStatusForm::Lamp(IoSignal signal, int index) const {
  return lamps_[static_cast<std::size_t>(signal)][static_cast<std::size_t>(index)];
}

LampPair& IoStatusForm::Lamp(IoSignal signal, int index) {
  return lamps_[static_cast<std::size_t>(signal)][static_cast<std::size_t>(index)];
}

void IoStatusForm::Load() {
  loaded_ = true;
  // The program is given this object's address, so the form must stay alive for as long as it is
  // attached.
  program_.AttachIoLamps(this);
}

// Finished wins over Homing when both are visible, and Idle is the answer when neither is, even if
// the idle lamp itself is hidden.
HomeLamp IoStatusForm::HomeLampShown() const {
  if (HomeLampVisible(HomeLamp::Finished)) return HomeLamp::Finished;
  if (HomeLampVisible(HomeLamp::Homing)) return HomeLamp::Homing;
  return HomeLamp::Idle;
}

void IoStatusForm::ClickLamp(IoSignal signal, int index, LampFace face) {
  // The signals with a single lamp accept only index 0. This check also guards the settings and
  // records that ToggleLogic indexes by axis.
  if (index < 0 || index >= LampCount(signal)) return;
  switch (signal) {
    case IoSignal::ServoOn:
    case IoSignal::PositionReady: SwitchOutput(signal, index, face); return;
    case IoSignal::HomeSensor:
    case IoSignal::OverTravelPlus:
    case IoSignal::OverTravelMinus: ToggleLogic(signal, index); return;
    // The emergency stop lamp only displays; a click on it changes nothing.
    case IoSignal::EmergencyStop: return;
  }
}

// The off lamp switches the output on, the on lamp off. The lamp follows
// only an output the library reports switched.
void IoStatusForm::SwitchOutput(IoSignal signal, int index, LampFace face) {
  Library& library = program_.library();
  const bool switch_on = face == LampFace::Off;
  // Only the servo calls use the axis; position ready is switched for the whole card.
  const auto axis = static_cast<std::uint16_t>(index);
  QMX_RESULT result = QMX_OK;
  // The call's name is kept for the refusal row, as in " QMX_SetServoOn SVON2 Refused (-5) ".
  const char* call = "";
  if (signal == IoSignal::ServoOn) {
    call = switch_on ? "QMX_SetServoOn" : "QMX_SetServoOff";
    result = switch_on ? library.QMX_SetServoOn(axis, kCard) : library.QMX_SetServoOff(axis, kCard);
  } else {
    call = switch_on ? "QMX_EnablePosReady" : "QMX_DisablePosReady";
    result = switch_on ? library.QMX_EnablePosReady(kCard) : library.QMX_DisablePosReady(kCard);
  }
  if (result != QMX_OK) {
    const std::string output = signal == IoSignal::ServoOn ? "SVON" + std::to_string(index) : std::string("PRD");
    program_.AppendStatus(" " + std::string(call) + " " + output + " Refused (" + std::to_string(result) + ") ");
    // Leaving before Show keeps the lamp at its old face, in step with an output that did not
    // switch.
    return;
  }
  Lamp(signal, index).Show(switch_on ? LampFace::On : LampFace::Off);
}

// Inverts an input's logic while the axes stand still. The library reports
// the input by the new logic, so the lamp changes at the status timer's
// next tick. The new logic stays only when the library takes the record.
void IoStatusForm::ToggleLogic(IoSignal signal, int axis) {
  Library& library = program_.library();
  // Any answer but QMX_STOPPED, an error included, ends the click without a status row.
  if (library.QMX_GetMotionStatus(kGroup) != QMX_STOPPED) return;
  const auto a = static_cast<std::size_t>(axis);
  Settings& s = program_.settings_;
  MACH_PARAM& record = program_.records_[a];
  // These are references, so the assignments below change the program's own setting and record.
  // The last branch takes whatever is left, so only the three sensor signals may be passed in.
  std::int16_t& logic = signal == IoSignal::HomeSensor       ? s.SensorMode[a]
                        : signal == IoSignal::OverTravelPlus ? s.OverTravelUp[a]
                                                             : s.OverTravelDown[a];
  std::uint16_t& field = signal == IoSignal::HomeSensor       ? record.HomeConfig.wSensorMode
                         : signal == IoSignal::OverTravelPlus ? record.wOverTravelUpSensorMode
                                                              : record.wOverTravelDownSensorMode;
  // Both old values are saved before either is overwritten, because a refusal must put back the
  // setting and the record together or they would disagree.
  const std::int16_t old_logic = logic;
  const std::uint16_t old_field = field;
  // Only 0 becomes 1; every other value becomes 0, so a disabled over-travel input with 2 turns to
  // normal open.
  logic = logic == 0 ? 1 : 0;
  field = static_cast<std::uint16_t>(logic);
  // The axis's whole record is sent, so its other fields go along as they stand.
  const QMX_RESULT result = library.QMX_SetMachParam(&record, static_cast<std::uint16_t>(axis), kCard);
  if (result != QMX_OK) {
    logic = old_logic;
    field = old_field;
    program_.AppendStatus(" QMX_SetMachParam Axis" + std::to_string(axis) + " Refused (" + std::to_string(result) + ") ");
    return;
  }
  // Reached only once the record was accepted; a refused change returns above without an update.
  library.QMX_UpdateMachParam();
}

// For the sensor inputs the index is the axis and is used unchecked. The text comes from the
// settings, so it follows a toggle at once, before the lamp is repainted.
std::string IoStatusForm::HoverText(IoSignal signal, int index) const {
  const auto a = static_cast<std::size_t>(index);
  const Settings& s = program_.settings_;
  switch (signal) {
    case IoSignal::ServoOn:
    case IoSignal::PositionReady: return "Click to Set/Unset";
    case IoSignal::HomeSensor: return LogicText(s.SensorMode[a], false);
    case IoSignal::OverTravelPlus: return LogicText(s.OverTravelUp[a], true);
    case IoSignal::OverTravelMinus: return LogicText(s.OverTravelDown[a], true);
    case IoSignal::EmergencyStop: return "";
  }
  return "";
}

// A frame's text says what a click does, whereas the text of an input's lamp says which logic is
// in force.
std::string IoStatusForm::HoverText(IoFrame frame) {
  switch (frame) {
    case IoFrame::ServoOn:
    case IoFrame::PositionReady: return "Click to Set/Unset";
    case IoFrame::HomeSensor:
    case IoFrame::OverTravelPlus:
    case IoFrame::OverTravelMinus: return "Click to Change Logic";
  }
  return "";
}

}  // namespace movanta
