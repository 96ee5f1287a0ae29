/*
 * Turns presses of the main buttons into window changes, timer switching and library calls. A
 * press goes from ButtonDown through the control to a lambda that asks PressRefusedWhileMoving,
 * and from there to a picCmd handler, which updates the run mode, the button faces and the flags
 * telling which window is open. Load reads the settings and leaves the parameter window showing;
 * Exit closes the windows, writes the settings and ends the program. Forms are built on first use,
 * and a closed parameter, editor or motion form is parked until a later press destroys it, because
 * the closing call may come from the form itself.
 */
#include "movanta/program.h"

#include <utility>

#include "movanta/editor_form.h"
#include "movanta/held_error.h"
#include "movanta/io_status_form.h"
#include "movanta/motion_form.h"
#include "movanta/parameter_form.h"
#include "movanta/program_window.h"

namespace movanta {

namespace {
// QMX_GetVersion receives only a pointer, so it cannot check the size: the array has to hold the
// whole text and its terminating zero.
constexpr std::size_t kVersionBufferSize = 64;  // the library's text is "5.01"

// The picture of a program window that no view shows.
class NullCanvas final : public PathCanvas {
 public:
  void Clear() override {}
  void Line(const Point&, const Point&, Rgb) override {}
  void Circle(const Point&, double, Rgb) override {}
  void Arc(const Point&, double, double, double, Rgb) override {}
  void Label(const Point&, const std::string&, Rgb, Anchor) override {}
};
}  // namespace

// The switch has no default, so a compiler can warn when a new button lacks a caption. The empty
// text after it serves values outside the enumeration.
const char* ButtonCaption(MainButton button) {
  switch (button) {
    case MainButton::Parameter: return "Parameter";
    case MainButton::Motion: return "Motion";
    case MainButton::Testing: return "Testing";
    case MainButton::Exit: return "Exit";
    case MainButton::Run: return "Run";
    case MainButton::Stop: return "Stop";
    case MainButton::Hold: return "Hold";
    case MainButton::Conti: return "Continue";
    case MainButton::Abort: return "Abort";
    case MainButton::Reset: return "Reset";
  }
  return "";
}

// null_canvas_ must be declared before canvas_ in the class, since members are initialised in
// declaration order and canvas_ takes its pointer. The handlers set below capture this, so the
// object has to stay at one address.
Program::Program(Library& library, platform::ui::MessageService& messages, std::filesystem::path settings_file)
    : library_(library),
      messages_(messages),
      settings_file_(std::move(settings_file)),
      null_canvas_(std::make_unique<NullCanvas>()),
      canvas_(null_canvas_.get()) {
  for (int b = 0; b < kMainButtonCount; ++b) {
    // The loop casts 0 to kMainButtonCount - 1 to MainButton, so the enumerators must be numbered
    // without gaps.
    Button(static_cast<MainButton>(b)).control.SetCaption(ButtonCaption(static_cast<MainButton>(b)));
    // Gray means "not available now", not "inert": a press on it reaches
    // the handler, so Abort or Stop always reaches whatever moves; the
    // handlers of the buttons that would hide Stop refuse it while moving.
    Button(static_cast<MainButton>(b)).control.SetGrayFaceTakesInput(true);
  }
  // Shown at design: Parameter, Exit and Reset.
  SetVisible({MainButton::Motion, MainButton::Testing, MainButton::Run, MainButton::Stop, MainButton::Hold,
              MainButton::Conti, MainButton::Abort},
             false);
  // A press refused while moving: its release is refused too and shows
  // again the face the press found (a release shows the gray face).
  const auto on = [this](MainButton b, void (Program::*down)(), void (Program::*up)()) {
    // The captures are copies, because the parameters of the helper lambda are gone long before
    // the first press arrives.
    Button(b).control.OnMouseDown([this, b, down](auto&, auto&, auto&, auto&) {
      if (!PressRefusedWhileMoving(b)) (this->*down)();
    });
    Button(b).control.OnMouseUp([this, b, up](auto&, auto&, auto&, auto&) {
      // The exchange reads the refusal and clears it in one step, so one refused press swallows
      // one release and the next pair works normally.
      if (std::exchange(press_refused_[static_cast<std::size_t>(b)], false)) {
        Button(b).ShowFaceBeforePress();
      } else if (up != nullptr) {
        (this->*up)();
      }
    });
  };
  // A null release handler means that letting go does nothing, except to restore the face after a
  // refused press.
  on(MainButton::Parameter, &Program::picCmdParameter_MouseDown, nullptr);
  on(MainButton::Motion, &Program::picCmdMotion_MouseDown, nullptr);
  on(MainButton::Testing, &Program::picCmdTesting_MouseDown, &Program::picCmdTesting_MouseUp);
  on(MainButton::Exit, &Program::picCmdExit_MouseDown, &Program::picCmdExit_MouseUp);
  on(MainButton::Run, &Program::picCmdRun_MouseDown, nullptr);
  on(MainButton::Stop, &Program::picCmdStop_MouseDown, &Program::picCmdStop_MouseUp);
  on(MainButton::Hold, &Program::picCmdHold_MouseDown, nullptr);
  on(MainButton::Conti, &Program::picCmdConti_MouseDown, nullptr);
  on(MainButton::Abort, &Program::picCmdAbort_MouseDown, nullptr);
  on(MainButton::Reset, &Program::picCmdReset_MouseDown, &Program::picCmdReset_MouseUp);
}

// Defined here, where the included headers complete the form types: a unique_ptr member needs the
// complete type to delete its object.
Program::~Program() = default;

void Program::SetVisible(std::initializer_list<MainButton> buttons, bool visible) {
  for (MainButton b : buttons) Button(b).visible = visible;
}

// Builds the start-up state in order: settings from the file, then the parameter form filled from
// them, then that form shown. A file that cannot be read gives a message, not a failed start.
void Program::Load() {
  char version[kVersionBufferSize] = {};
  library_.QMX_GetVersion(version);

  for (int i = 0; i < kAxes; ++i) {
    settings_.PulseWidth[i] = 24;
    encoder_value_[i] = 0;
  }
  homing_.Reset();
  line_move_.Memory() = {};

  // The reader gives each key's default for a missing or unreadable value;
  // the stored pulse widths replace the 24 above.
  std::vector<std::string> out_of_range;
  std::error_code read_error;
  settings_ = ReadParameterFile(settings_file_, &out_of_range, &read_error);
  if (read_error) ShowSettingsFileError("read", read_error, " The program starts with its defaults.");
  for (const std::string& key : out_of_range) AppendStatus(" Parameter.txt " + key + " Out Of Range: Default Used ");
  // The settings count in pulses, the library in units: with 3000 pulses per unit a stored 60000
  // becomes 20.
  library_max_speed_ = settings_.MaxSpeed / kPulsesPerUnit;

  // Setting a box's text also writes to settings_, so the form is filled from a copy that its own
  // handlers cannot change halfway.
  const Settings stored = settings_;
  for (int i = 0; i < kAxes; ++i) {
    ParameterForm& form = Parameter();
    form.SetText(BoxKind::MaxSpeed, 0, FormatNumber(stored.MaxSpeed));
    form.ShowAxisValues(i, stored);
    // The click comes after the axis values are shown. A mode other than 0 or 1 clicks neither
    // option.
    if (settings_.CheckLimitSwitchMode == 0) form.ClickDirection(i);
    if (settings_.CheckLimitSwitchMode == 1) form.ClickNoDirection(i);
  }

  // The handler is called directly, past the control and the refusal check, so the gray face of a
  // pressed button has to be set by hand on the next line.
  picCmdParameter_MouseDown();
  Button(MainButton::Parameter).control.SetPicGray(true);
}

// Parked windows are destroyed before the handler runs, not after it. A window that this press
// closes is therefore still alive when control returns to it, even if the press came from inside
// that window.
void Program::ButtonDown(MainButton button) {
  if (ended_) return;
  ReleaseClosedWindows();
  ButtonControl& b = Button(button);
  if (b.visible) b.Down();
}

// Visibility is tested again at the release: a handler that hides its own button on the way down
// gets no release.
void Program::ButtonUp(MainButton button) {
  if (ended_) return;
  ButtonControl& b = Button(button);
  if (b.visible) b.Up();
}

void Program::Press(MainButton button) {
  ButtonDown(button);
  ButtonUp(button);
}

// Picks the buttons that are refused during motion: Parameter and Exit hide Stop, Reset and the
// release of Testing call QMX_ResetMotion, and Motion takes the program window away. A value
// outside the enumeration counts as refused too.
bool Program::HidesStopOrResets(MainButton button) {
  switch (button) {
    case MainButton::Parameter:
    case MainButton::Motion:
    case MainButton::Testing:
    case MainButton::Exit:
    case MainButton::Reset: return true;
    case MainButton::Run:
    case MainButton::Stop:
    case MainButton::Hold:
    case MainButton::Conti:
    case MainButton::Abort: return false;
  }
  return true;
}

// Asking can change the state: motion_started_ stays set after Stop until the group reports
// QMX_STOPPED, and this call then clears it. With no motion noted the library is not asked at all.
bool Program::InMotion() {
  // A Repeat refill after Stop queues nothing until the next Run.
  if (program_run_.Running() || homing_.Timer().enabled || (line_move_.Refilling() && !stop_requested_)) return true;
  // Stop and Abort leave the axes coasting to a halt: the group says when.
  if (motion_started_ && library_.QMX_GetMotionStatus(kGroup) == QMX_STOPPED) motion_started_ = false;
  return motion_started_;
}

// The answer is stored for the release as well as returned. It is written on each press, so an old
// refusal cannot outlast a new press that was accepted.
bool Program::PressRefusedWhileMoving(MainButton button) {
  bool& refused = press_refused_[static_cast<std::size_t>(button)];
  refused = HidesStopOrResets(button) && InMotion();
  return refused;
}

// Returns false, and shows nothing, when HeldErrorNotice has no text for the held code; the result
// tells the caller whether the user has seen an explanation.
bool Program::ExplainRefusal(const std::string& refused) {
  const std::int32_t code = library_.QMX_GetErrorCode(kGroup);
  const std::string notice = HeldErrorNotice(refused, code, ActiveLimitSide(code));
  if (notice.empty()) return false;
  ShowRefusal(notice);
  return true;
}

void Program::ShowRefusal(const std::string& notice) {
  messages_.Show({.text = notice, .caption = "Move Refused", .icon = platform::ui::MessageIcon::Exclamation});
}

// The held code names the axis, not the side: the side is the switch active
// now (the axis stopped on it and stays there until Reset).
std::optional<LimitSide> Program::ActiveLimitSide(std::int32_t error_code) {
  // The limit switch codes are taken as consecutive by axis: QMX_ERROR_LIMIT_SWITCH_X + 2 gives
  // axis 2. Other codes fall outside 0 to kAxes - 1 and have no side.
  const std::int32_t axis = error_code - QMX_ERROR_LIMIT_SWITCH_X;
  if (axis < 0 || axis >= kAxes) return std::nullopt;
  // Positive is asked first and wins if both switches are active. A query that fails counts as an
  // inactive switch.
  for (LimitSide side : {LimitSide::Positive, LimitSide::Negative}) {
    std::uint16_t state = 0;
    if (library_.QMX_GetLimitSwitchStatus(&state, static_cast<std::uint16_t>(side), static_cast<std::uint16_t>(axis),
                                          kCard) == QMX_OK &&
        state == 1) {
      return side;
    }
  }
  return std::nullopt;
}

void Program::AppendStatus(const std::string& text) {
  // A limit switch held for hours logs a row per tick: the oldest go.
  if (status_rows_.size() >= kStatusRowLimit) {
    // Makes room for the row about to be added: at exactly kStatusRowLimit rows one goes, at three
    // above it four go, so the list ends at the limit.
    status_rows_.erase(status_rows_.begin(), status_rows_.begin() + (status_rows_.size() - kStatusRowLimit + 1));
  }
  status_rows_.push_back(text);
}

// The pointer is set before Load runs, so code that Load calls finds this form instead of building
// a second one. Editor, Motion and IoStatus keep the same order.
ParameterForm& Program::Parameter() {
  if (!parameter_) {
    parameter_ = std::make_unique<ParameterForm>(*this);
    parameter_->Load();
  }
  return *parameter_;
}

// Moving the form out leaves parameter_ empty, so the next Parameter call builds and loads a fresh
// one while the old object waits in closed_windows_.
void Program::CloseParameterWindow() {
  if (!parameter_) return;
  parameter_->Hide();
  closed_windows_.push_back(std::move(parameter_));
}

// Destroys the parked forms, so it must not run while a handler of one of them is still on the
// call stack.
void Program::ReleaseClosedWindows() {
  closed_windows_.clear();
  closed_editor_.reset();
  closed_motion_.reset();
}

// The canvas is borrowed, and the caller must set another, or null, before destroying it. Null
// selects the canvas that draws nothing, which spares the drawing code a pointer test.
void Program::SetPathCanvas(PathCanvas* canvas) { canvas_ = canvas ? canvas : null_canvas_.get(); }

EditorForm& Program::Editor() {
  if (!editor_) {
    editor_ = std::make_unique<EditorForm>(*this);
    editor_->Load();
  }
  return *editor_;
}

// Cancel closes the editor from its own handler: the object goes once that
// handler has returned.
void Program::CloseEditor() {
  // Without the test, a second call would move an empty pointer over closed_editor_ and destroy
  // the parked editor, possibly inside its own handler.
  if (editor_) closed_editor_ = std::move(editor_);
}

void Program::picCmdEditor_MouseDown() {
  // The program window's buttons are inert while a program runs.
  if (program_run_.Running()) return;
  Editor();
  if (motion_window_open_) {
    CloseMotionWindow();
    motion_window_open_ = false;
  }
}

void Program::ShowParameterWindow() { Parameter().Show(); }

MotionForm& Program::Motion() {
  if (!motion_) {
    motion_ = std::make_unique<MotionForm>(*this);
    motion_window_.loaded = true;
    motion_->Load();
  }
  return *motion_;
}

void Program::ShowMotionWindow() {
  Motion();
  motion_window_.shown = true;
}

// Its values are the program's; the object goes once the handler that
// closed the window has returned. The Repeat check goes with the window: its
// refill ends too.
void Program::CloseMotionWindow() {
  motion_window_ = {};
  // Cleared before the form is parked, so EnableOptions and the Reset handler see that there are
  // no options to work on.
  motion_controls_ = nullptr;
  line_move_.EndRefill();
  // Exit can call this twice in one press; the test keeps the second call from destroying the form
  // that the first one parked.
  if (motion_) closed_motion_ = std::move(motion_);
}

IoStatusForm& Program::IoStatus() {
  if (!io_status_) {
    io_status_ = std::make_unique<IoStatusForm>(*this);
    io_status_->Load();
  }
  return *io_status_;
}

void Program::ShowIoStatusWindow() { IoStatus(); }
void Program::ShowProgramWindow() {
  if (!program_content_) {
    program_content_ = std::make_unique<movanta::ProgramWindow>(*this);
    program_content_->Load();
    // Has to follow Load, which empties the rows. Restore then redraws the picture from the kept
    // rows, and does nothing when there are none.
    program_content_->Restore(kept_rows_, kept_lines_);
  }
  program_window_ = {true, true};
}
// The rows stay for the session: the window shows them again when it opens.
void Program::CloseProgramWindow() {
  program_window_ = {};
  // The rows are copied only from a loaded window, so a second close keeps what the first one
  // saved.
  if (program_content_) {
    kept_rows_ = program_content_->Rows();
    kept_lines_ = program_content_->Lines();
  }
  program_content_.reset();
}

// Counts the rows of the loaded window: while it is closed the answer is 0, even if kept_rows_
// holds rows.
int Program::RowCount() const {
  return program_content_ ? static_cast<int>(program_content_->Rows().size()) : 0;
}

// Stops both timers and the homing watch before the form appears, then closes whichever other
// window is open. The status rows only log; the update call comes with a later apply.
void Program::picCmdParameter_MouseDown() {
  parameter_window_open_ = true;
  tmr_encoder_.enabled = false;
  tmr_status_.enabled = false;
  homing_.StopWatching();

  ShowParameterWindow();
  Button(MainButton::Motion).control.SetPicGray(true);
  Button(MainButton::Testing).control.SetPicGray(true);
  cool_bar2_visible_ = false;
  Button(MainButton::Reset).visible = false;

  if (motion_window_open_) {
    motion_window_open_ = false;
    CloseMotionWindow();
    AppendStatus(" Must Update Machine Parameter");
    AppendStatus(" Call QMX_UpdateMachParam");
  }
  if (program_window_open_) {
    program_window_open_ = false;
    CloseProgramWindow();
    AppendStatus(" Must Update Machine Parameter ");
    AppendStatus(" Call QMX_UpdateMachParam");
  }
  SetVisible({MainButton::Run, MainButton::Stop, MainButton::Hold, MainButton::Abort, MainButton::Conti}, false);
}

void Program::picCmdMotion_MouseDown() {
  tmr_status_.enabled = true;
  // A starting value: the switch at the end replaces it when the remembered option is Jog or Home.
  run_mode_ = RunModes::LineMove;
  Button(MainButton::Reset).visible = true;

  if (program_window_open_) {
    Button(MainButton::Testing).control.SetPicBlue(true);
    program_window_open_ = false;
    CloseProgramWindow();
    program_run_.ClearHighlight();
  }
  motion_window_open_ = true;
  if (parameter_window_open_) {
    // This press can come from the apply of the parameter form itself, which is why that form is
    // parked and not deleted here.
    CloseParameterWindow();
    parameter_window_open_ = false;
    Button(MainButton::Parameter).control.SetPicBlue(true);
  }
  ShowMotionWindow();
  cool_bar2_visible_ = true;

  // The remembered option again: choosing it runs its handler (unless the
  // load already chose it), then the mode follows it.
  MotionForm& window = Motion();
  const auto choose = [&window](ModeOption option) {
    if (!window.Option(option).selected) window.ClickOption(option);
  };
  switch (motion_option_) {
    case MotionOptions::GeneralMotion:
      choose(ModeOption::GeneralMotion);
      run_mode_ = RunModes::LineMove;
      break;
    case MotionOptions::Jog:
      choose(ModeOption::Jog);
      run_mode_ = RunModes::Jog;
      break;
    case MotionOptions::Home:
      choose(ModeOption::Home);
      run_mode_ = RunModes::Home;
      break;
    case MotionOptions::None: run_mode_ = RunModes::LineMove; break;
  }
}

void Program::picCmdTesting_MouseDown() {
  homing_.StopWatching();
  run_mode_ = RunModes::CommandProgram;
  program_window_open_ = true;

  if (motion_window_open_) {
    CloseMotionWindow();
    motion_window_open_ = false;
    Button(MainButton::Motion).control.SetPicBlue(true);
  }
  if (parameter_window_open_) {
    CloseParameterWindow();
    parameter_window_open_ = false;
    Button(MainButton::Parameter).control.SetPicBlue(true);
  }
  ShowProgramWindow();
  cool_bar2_visible_ = true;
  // The read-outs are shown again: they follow the card.
  tmr_encoder_.enabled = true;
  Button(MainButton::Reset).visible = true;
  Button(MainButton::Run).visible = true;
  Button(MainButton::Run).control.SetPicBlue(true);
  Button(MainButton::Stop).visible = true;
  Button(MainButton::Stop).control.SetPicGray(true);
  Button(MainButton::Testing).control.SetPicGray(true);
  // These three act on the jog, not on a command program, so they stay hidden beside Run and Stop.
  SetVisible({MainButton::Hold, MainButton::Conti, MainButton::Abort}, false);
}

// Tick takes nCommandIndex - 1 as the row to highlight, so the index is reset here before rows are
// queued: command 1 then marks row 0. A refused press skips this, which keeps the reset away from
// moving axes.
void Program::picCmdTesting_MouseUp() {
  library_.QMX_ResetMotion();
  library_.QMX_ResetCommandIndex(kGroup);
}

void Program::picCmdExit_MouseDown() {
  tmr_encoder_.enabled = false;
  tmr_status_.enabled = false;
  // Exit itself is not in the list: ButtonUp drops the release of a hidden button, and that
  // release writes the settings and ends the program.
  SetVisible({MainButton::Motion, MainButton::Testing, MainButton::Run, MainButton::Stop, MainButton::Hold,
              MainButton::Abort, MainButton::Conti, MainButton::Reset},
             false);
  if (motion_window_open_) {
    CloseMotionWindow();
    motion_window_open_ = false;
  }
  if (program_window_open_) {
    CloseProgramWindow();
    program_window_open_ = false;
  }
  if (parameter_window_open_) {
    CloseParameterWindow();
    parameter_window_open_ = false;
    Button(MainButton::Parameter).control.SetPicBlue(true);
  }
  if (system_started_) library_.QMX_CloseSystem();
  // Both closes run whatever the open flags say and do no harm when repeated, so a window that was
  // loaded without its flag is closed as well.
  CloseMotionWindow();
  CloseProgramWindow();
}

// The settings are written before End reports the status. A failed write shows a message, yet the
// program still ends with 0.
void Program::picCmdExit_MouseUp() {
  WriteSettings();
  End(0);
}

void Program::WriteSettings() {
  if (const std::error_code error = WriteParameterFile(settings_, settings_file_)) {
    ShowSettingsFileError("write", error, "");
  }
}

// The outcome follows the full stop directly, so a text that is not empty has to begin with its
// own space.
void Program::ShowSettingsFileError(const char* action, const std::error_code& error, const char* outcome) {
  messages_.Show({.text = std::string("Cannot ") + action + " the settings file " + settings_file_.string() + ": " +
                          error.message() + "." + outcome,
                  .caption = "Error",
                  .icon = platform::ui::MessageIcon::Exclamation});
}

// The first status wins: after End(1) a later End(0) is ignored. The flag is set before the
// callback, so a press or a second End made from inside it does nothing.
void Program::End(int status) {
  if (ended_) return;
  ended_ = true;
  if (on_end_) on_end_(status);
}

}  // namespace movanta
