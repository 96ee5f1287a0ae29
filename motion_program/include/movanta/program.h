#pragma once
// The operator program without its windows: the program-wide values, the
// main window's controls as plain state, and every handler of the main
// window. Each run mode has a model of its own (line move and Repeat, jog,
// homing, the command program's run); the program chooses the mode and hands
// Run, Stop and the timers' ticks to it. The views (views/) show this state
// and hand operator input to the handlers; tests drive the same handlers
// headless.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "movanta/button_state.h"
#include "movanta/function.h"
#include "movanta/homing_mode.h"
#include "movanta/io_status_lamps.h"
#include "movanta/jog_mode.h"
#include "movanta/library.h"
#include "movanta/line_move_mode.h"
#include "movanta/motion_window_controls.h"
#include "movanta/motion_values.h"
#include "movanta/program_run.h"
#include "movanta/program_state.h"
#include "movanta/settings.h"
#include "platform/ui/message_service.h"

namespace movanta {

class ParameterForm;
class ProgramWindow;
class EditorForm;
class PathCanvas;
class MotionForm;
class IoStatusForm;

// A child window whose content comes later: it is loaded, shown and closed.
struct WindowSlot {
  bool loaded = false;
  bool shown = false;
};

class Program {
 public:
  Program(Library& library, platform::ui::MessageService& messages, std::filesystem::path settings_file);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Main window load: the start-up sequence.
  void Load();

  // Operator input on a main-window button. A gray face takes none unless
  // the control lets it (the program lets every main button's).
  void ButtonDown(MainButton button);
  void ButtonUp(MainButton button);
  // A whole press: down, then up unless the press ended the program.
  void Press(MainButton button);

  // The motion column (run_buttons.cpp).
  void picCmdRun_MouseDown();
  void picCmdStop_MouseDown();
  void picCmdStop_MouseUp();
  void picCmdHold_MouseDown();
  void picCmdConti_MouseDown();
  void picCmdAbort_MouseDown();
  void picCmdReset_MouseDown();
  void picCmdReset_MouseUp();

  // The timers' ticks (encoder_tick.cpp, homing_mode.cpp, status_tick.cpp,
  // line_move_mode.cpp); QTimers on the UI thread call them.
  void tmrEncoder_Timer();
  void tmrHome_Timer() { homing_.Tick(); }
  void tmrStatus_Timer();
  // The Repeat refill: tops up the forward-back pairs of a repeated line
  // move while Repeat stays ticked.
  void tmrRepeat_Timer() { line_move_.RefillTick(); }
  bool RepeatRefilling() const { return line_move_.Refilling(); }
  const WindowTimer& HomeTimer() const { return homing_.Timer(); }
  const WindowTimer& RepeatTimer() const { return line_move_.RefillTimer(); }

  // What Run, Stop and the position timer act on, and the option last
  // chosen in the motion window.
  RunModes RunMode() const { return run_mode_; }
  MotionOptions MotionOption() const { return motion_option_; }
  void SelectMode(RunModes mode, MotionOptions option) {
    run_mode_ = mode;
    motion_option_ = option;
  }
  // Stop was pressed since the last Run.
  bool StopRequested() const { return stop_requested_; }

  // The models of the run modes.
  HomingMode& Homing() { return homing_; }
  const HomingMode& Homing() const { return homing_; }
  LineMoveMode& LineMove() { return line_move_; }
  const LineMoveMode& LineMove() const { return line_move_; }
  JogMode& Jog() { return jog_; }
  const JogMode& Jog() const { return jog_; }
  ProgramRun& CommandRun() { return program_run_; }
  const ProgramRun& CommandRun() const { return program_run_; }
  bool ProgramRunning() const { return program_run_.Running(); }

  // An axis moves, is held or dwells, or a program runs: a move, jog or
  // program the program started has not been seen to end, a homing is
  // watched or a Repeat refill runs.
  bool InMotion();
  // A move, jog or program was taken by the library.
  void NoteMotionStarted() { motion_started_ = true; }
  // A button that would close the motion or program window (and with it
  // Stop and the read-outs), re-apply, reset or zero the counters; its press
  // does nothing while InMotion. The controls that stop motion are not.
  static bool HidesStopOrResets(MainButton button);
  // After the library refused `refused` (a move, jog, homing or program):
  // when the group holds an error, a box says so (for a limit switch, which
  // side) and what frees the axes; when the library cannot give the group's
  // error, the box says why. False when no box was shown (no error held).
  bool ExplainRefusal(const std::string& refused);
  // The "Move Refused" box with `notice`.
  void ShowRefusal(const std::string& notice);

  // The motion and I/O windows' models as the timers, Run and Stop reach
  // them; null while that window does not exist, and then what would go to
  // its controls is skipped. A window's model attaches itself at its load;
  // closing the motion window forgets it (the I/O window is never closed).
  void AttachMotionControls(MotionWindowControls* controls) { motion_controls_ = controls; }
  void AttachIoLamps(IoStatusLamps* lamps) { io_lamps_ = lamps; }
  MotionWindowControls* MotionControls() { return motion_controls_; }
  IoStatusLamps* IoLamps() { return io_lamps_; }

  // The handlers (the apply chain calls the Motion one).
  void picCmdParameter_MouseDown();
  void picCmdMotion_MouseDown();
  void picCmdTesting_MouseDown();
  void picCmdTesting_MouseUp();
  void picCmdExit_MouseDown();
  void picCmdExit_MouseUp();

  // Status list: appends the row and selects it.
  // The list keeps its newest kStatusRowLimit rows.
  void AppendStatus(const std::string& text);
  static constexpr std::size_t kStatusRowLimit = 10000;
  const std::vector<std::string>& StatusRows() const { return status_rows_; }
  int StatusSelected() const { return static_cast<int>(status_rows_.size()) - 1; }

  // The parameter window, created and loaded on first touch.
  ParameterForm& Parameter();
  ParameterForm* ParameterIfLoaded() { return parameter_.get(); }
  // Closing destroys only the window's controls; the object goes once the
  // handler that closed it has returned (ReleaseClosedWindows).
  void CloseParameterWindow();
  void ReleaseClosedWindows();
  void CloseMotionWindow();
  void CloseProgramWindow();
  const WindowSlot& MotionWindow() const { return motion_window_; }
  // The motion window's content, created and loaded on first touch (code
  // that touches a control of the closed window loads it), there until the
  // window closes.
  MotionForm& Motion();
  MotionForm* MotionIfLoaded() { return motion_.get(); }
  // The I/O window: created and loaded on first touch, open until the end.
  IoStatusForm& IoStatus();
  IoStatusForm* IoStatusIfLoaded() { return io_status_.get(); }
  void ShowIoStatusWindow();
  const WindowSlot& ProgramWindow() const { return program_window_; }
  // The program window's content, there while the window is loaded.
  movanta::ProgramWindow* ProgramWindowIfLoaded() { return program_content_.get(); }
  // Where the program window's picture draws; the view sets its raster.
  void SetPathCanvas(PathCanvas* canvas);
  PathCanvas& Canvas() { return *canvas_; }
  // The editor, created on first touch; Cancel closes it.
  EditorForm& Editor();
  EditorForm* EditorIfLoaded() { return editor_.get(); }
  void CloseEditor();
  // The program window's Editor button.
  void picCmdEditor_MouseDown();

  // Writes "Parameter.txt"; a failure is shown as a message.
  void WriteSettings();
  // Ends the program with the status; later input is ignored.
  void End(int status);
  bool Ended() const { return ended_; }
  void OnEnd(std::function<void(int status)> handler) { on_end_ = std::move(handler); }

  ButtonControl& Button(MainButton button) { return buttons_[static_cast<std::size_t>(button)]; }
  const ButtonControl& Button(MainButton button) const { return buttons_[static_cast<std::size_t>(button)]; }
  bool CoolBar2Visible() const { return cool_bar2_visible_; }

  Library& library() { return library_; }
  platform::ui::MessageService& messages() { return messages_; }
  const std::filesystem::path& SettingsFile() const { return settings_file_; }

  // Program-wide values the windows and tests read.
  const Settings& settings() const { return settings_; }  // the settings variables, PulseWidth among them
  const std::array<MACH_PARAM, kAxes>& records() const { return records_; }  // refilled at every apply
  // The Motion button's window is up (not merely loaded by code touching it).
  bool MotionWindowOpen() const { return motion_window_open_; }
  // An encoder type was chosen: the position timer reads the encoders.
  bool EncoderReadOn() const { return encoder_read_on_; }
  // The positions the position timer last read: encoder pulses, command
  // position in units.
  const std::array<std::int32_t, kAxes>& EncoderValue() const { return encoder_value_; }
  const std::array<double, kAxes>& CommandPos() const { return command_pos_; }
  // The command program's rows (program window); 0 while it is closed.
  int RowCount() const;
  // The software-limit reaction: reported once until Reset, and the error
  // code it last read.
  bool LimitReported() const { return limit_reported_; }
  std::int32_t LastErrorCode() const { return last_error_code_; }
  const WindowTimer& EncoderTimer() const { return tmr_encoder_; }
  const WindowTimer& StatusTimer() const { return tmr_status_; }
  // The windows set the position timer's pace (fast for the program
  // window's trace) and start it.
  void SetEncoderInterval(int interval_ms) { tmr_encoder_.interval_ms = interval_ms; }
  void StartEncoderTimer() { tmr_encoder_.enabled = true; }

  // Test arrangements: a state the windows or the card would have led to,
  // set without going through them.
  void ArrangeSettings(const std::function<void(Settings&)>& change) { change(settings_); }
  void ArrangeRecord(int axis, const std::function<void(MACH_PARAM&)>& change) {
    change(records_[static_cast<std::size_t>(axis)]);
  }
  void ArrangeMotionWindowOpen(bool open) { motion_window_open_ = open; }
  void ArrangeEncoderReadOn(bool on) { encoder_read_on_ = on; }
  // What the position timer keeps when the library leaves its out-values alone.
  void ArrangeReadPositions(const std::array<double, kAxes>& command_units,
                            const std::array<std::int32_t, kAxes>& encoder_pulses) {
    command_pos_ = command_units;
    encoder_value_ = encoder_pulses;
  }
  void ArrangeLimitState(bool reported, std::int32_t last_error_code) {
    limit_reported_ = reported;
    last_error_code_ = last_error_code;
  }

  // Program-wide values the program and its windows keep.
  double library_max_speed() const { return library_max_speed_; }  // MaxSpeed / 3000
  // The MaxSpeed the library last took.
  const std::optional<double>& held_max_speed() const { return held_max_speed_; }
  const std::array<double, kAxes>& library_high_limit() const { return library_high_limit_; }
  const std::array<double, kAxes>& library_low_limit() const { return library_low_limit_; }
  bool ParameterWindowOpen() const { return parameter_window_open_; }
  bool ProgramWindowOpen() const { return program_window_open_; }
  bool SystemStarted() const { return system_started_; }
  bool FirstApplyDone() const { return first_apply_done_; }
  std::int16_t EditorKind() const { return editor_kind_; }  // the editor's last chosen kind
  // The read-outs under "Command" and "Actual".
  const std::array<std::string, kAxes>& CommandText() const { return command_text_; }
  const std::array<std::string, kAxes>& ActualText() const { return actual_text_; }

 private:
  // The mode models drive the main window's faces and the motion window's
  // options as the program's own handlers do; the apply chain and the
  // editor keep their program-wide values here.
  friend class HomingMode;
  friend class LineMoveMode;
  friend class JogMode;
  friend class ProgramRun;
  friend class ParameterForm;
  friend class EditorForm;
  friend class MotionForm;    // the motion window's profile choices are settings
  friend class IoStatusForm;  // so are the I/O window's sensor logics, with their records

  void ShowParameterWindow();
  void ShowMotionWindow();
  void ShowProgramWindow();
  void SetVisible(std::initializer_list<MainButton> buttons, bool visible);
  void Face(std::initializer_list<MainButton> buttons, bool blue);
  void SoftwareLimitReaction();
  bool PressRefusedWhileMoving(MainButton button);
  std::optional<LimitSide> ActiveLimitSide(std::int32_t error_code);
  void ShowSettingsFileError(const char* action, const std::error_code& error, const char* outcome);
  void EnableOptions(std::initializer_list<ModeOption> options);

  Library& library_;
  platform::ui::MessageService& messages_;
  std::filesystem::path settings_file_;
  std::array<ButtonControl, kMainButtonCount> buttons_;
  bool cool_bar2_visible_ = false;
  std::vector<std::string> status_rows_;
  std::unique_ptr<ParameterForm> parameter_;
  std::vector<std::unique_ptr<ParameterForm>> closed_windows_;
  WindowSlot motion_window_;
  WindowSlot program_window_;
  std::unique_ptr<PathCanvas> null_canvas_;
  PathCanvas* canvas_;
  std::unique_ptr<movanta::ProgramWindow> program_content_;
  std::unique_ptr<MotionForm> motion_;
  std::unique_ptr<MotionForm> closed_motion_;
  std::unique_ptr<IoStatusForm> io_status_;
  std::unique_ptr<EditorForm> editor_;
  std::unique_ptr<EditorForm> closed_editor_;
  MotionWindowControls* motion_controls_ = nullptr;
  IoStatusLamps* io_lamps_ = nullptr;
  bool ended_ = false;
  std::function<void(int)> on_end_;
  double library_max_speed_ = 0;
  std::optional<double> held_max_speed_;
  std::array<double, kAxes> library_high_limit_{};
  std::array<double, kAxes> library_low_limit_{};
  bool parameter_window_open_ = false;
  bool program_window_open_ = false;
  bool system_started_ = false;
  bool first_apply_done_ = false;
  std::int16_t editor_kind_ = 0;
  std::array<std::string, kAxes> command_text_{"0", "0", "0", "0"};
  std::array<std::string, kAxes> actual_text_{"0", "0", "0", "0"};
  std::uint16_t emergency_stop_state_ = 0;  // kept between status ticks
  RunModes run_mode_ = RunModes::None;
  MotionOptions motion_option_ = MotionOptions::None;
  bool stop_requested_ = false;
  bool motion_started_ = false;
  // A press refused while moving: its release is refused too.
  std::array<bool, kMainButtonCount> press_refused_{};
  // The command program's rows while the program window is closed.
  CommandProgram kept_rows_;
  std::vector<std::string> kept_lines_;
  Settings settings_;
  std::array<MACH_PARAM, kAxes> records_{};
  bool motion_window_open_ = false;
  bool encoder_read_on_ = false;
  std::array<std::int32_t, kAxes> encoder_value_{};
  bool limit_reported_ = false;
  std::int32_t last_error_code_ = 0;
  std::array<double, kAxes> command_pos_{};
  WindowTimer tmr_encoder_{200, false};
  WindowTimer tmr_status_{200, false};
  HomingMode homing_{*this};
  LineMoveMode line_move_{*this};
  JogMode jog_{*this};
  ProgramRun program_run_{*this};
};

// The caption of each main-window button.
const char* ButtonCaption(MainButton button);

}  // namespace movanta
