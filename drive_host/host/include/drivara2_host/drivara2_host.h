#pragma once
// The tuning host's program-wide state and the main window's routines as
// plain C++: start-up and the drive probe, the parameter load, its
// plausibility check and the save, the parameter text file, the window state
// and the shutdown. The Qt window is a view over this; tests drive it
// without a screen.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drivara2_host/capture_data.h"
#include "drive_link/drive_link.h"
#include "drivara2_host/form_state.h"
#include "drive_link/parameter_table.h"
#include "drivara2_host/rs232_settings.h"
#include "drivara2_host/settings_store.h"
#include "platform/tick_source.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/message_service.h"

namespace drivara2 {

inline constexpr std::string_view kMotorMainProgram = "Motor_Main_Program";
inline constexpr std::string_view kMonitorProgram = "Monitor_Program";
inline constexpr std::string_view kCommunicationError =
    "Communication Error! Please check the KERV power and RS232 transfer line.";
inline constexpr std::string_view kLinkBusy =
    "KERV is busy with another exchange. Please try again when it has ended.";
inline constexpr std::string_view kMainCaption = "Drivara 2";
inline constexpr std::string_view kDefaultSettings = "9600,o,8,2";

// Which progress bar a parameter load drives.
enum class LoadProgressTarget : std::int16_t {
  kStatusWindow = 0,  // frmStatusBar, shown for the load (start-up)
  kMainWindow = 1,    // prbDrivara2 (load menu)
  kTerminal = 2,      // prbTerminal of frmTerminal
  kAxisDirections = 3,  // prbAS of frmSettings_Coordinate, shown for the load
};

// The gain boxes of the main window by axis (1 X = KX, 2 Y = KY, 3 rotary =
// KF) and element (1 P, 2 I, 3 D), at [axis - 1][element - 1].
inline constexpr const char* kGainGroups[3] = {"KX", "KY", "KF"};
inline constexpr const char* kGainBoxes[3][3] = {{"txtMain_X_P", "txtMain_X_I", "txtMain_X_D"},
                                                 {"txtMain_Y_P", "txtMain_Y_I", "txtMain_Y_D"},
                                                 {"txtMain_R_P", "txtMain_R_I", "txtMain_R_D"}};

// The main window's controls and menu entries.
extern const std::vector<std::string_view> kMainWindowControls;
// The menu entries that follow the loaded state.
extern const std::vector<std::string_view> kDriveDependentMenus;

// The drive answered the exchange (a refusal is an answer too): the line works.
inline bool Answered(const platform::PeerResult& r) {
  return r.outcome == platform::PeerOutcome::kDone || r.outcome == platform::PeerOutcome::kRefused;
}

// What a failed line does to the loaded parameters.
enum class OnLineFault { kKeepLoaded, kUnload };

class Drivara2Host {
 public:
  Drivara2Host(DriveLink& link, ParameterTable& table, CaptureData& capture,
               platform::ui::MessageService& messages, platform::ui::FileDialogService& files,
               SettingsStore& settings, std::unique_ptr<platform::TickSource> timer1 = nullptr);
  ~Drivara2Host();
  Drivara2Host(const Drivara2Host&) = delete;
  Drivara2Host& operator=(const Drivara2Host&) = delete;

  // --- Program-wide state.
  std::string ProgramMode{kMotorMainProgram};
  std::int16_t ParametersLoaded = kFalse;
  std::int16_t ParametersSaved = kFalse;
  std::int16_t ProcedureMode = 0;
  std::string FirmwareVersionLine;
  std::vector<std::string> GroupList;
  std::int16_t ExchangeResult = 0;  // the main window's last exchange: 0 or -1
  std::string MotionMode = "STEP";

  // --- Windows as the operator sees them.
  FormState& Form(std::string_view name);  // "frmDrivara2", "frmSplash", "frmStatusBar", ...
  FormState& Main() { return Form("frmDrivara2"); }
  // The view re-reads the forms (a routine changed what is shown).
  std::function<void()> on_changed;
  // Windows that other parts of the program provide, by menu entry name
  // ("mnuParameter_TKX" -> the compensation editor); an entry without one
  // does nothing.
  std::map<std::string, std::function<void()>, std::less<>> window_openers;

  // --- Start-up and shutdown.
  void Form_Load();
  // Returns true when the window must stay open (an exchange is running).
  bool Form_Unload();

  // --- Parameters.
  void Load_KERV_Parameters(LoadProgressTarget target);
  std::int16_t Important_Parameter_Check();
  std::int16_t PowerOn_Setting_Check();
  // A line the drive refuses ("?") ends the save with a box naming it, no
  // "WE", ExchangeResult -1 and the group read back from the drive.
  void Save_KERV_Parameters();
  std::int16_t Firmware_Version_Check();
  void mnuLoadParameters_Click();
  void mnuSaveParameters_Click();
  void mnuWE_Command_Click();
  void mnuFileSaveParam_Click();
  void mnuFileLoadParam_Click();
  void mnuInitinalize_Motor_Click();
  // A menu entry whose window another part provides.
  void OpenRegisteredWindow(std::string_view menu_entry);
  // OK of the RS-232 settings dialog: applies its choices to the port; an
  // open port makes the entries that need the drive available again. True
  // when the dialog is to be unloaded.
  bool Rs232Settings_OK(Rs232SettingsDialog& dialog);

  // --- Window state.
  void Drivara2_Object(std::int16_t loaded);
  void Reset_Object_State();
  void Enable_Main_Forms(bool enable);
  // The main window's own enabled state and Enable_Main_Forms together, as
  // every handler does around an exchange; the outermost handler holds one
  // DriveLink::Action meanwhile.
  void SetMainEnabled(bool enable);
  // An exchange or procedure is running: the window takes no input.
  bool Busy() const { return busy_depth_ > 0; }

  // --- Capture set-up shared with the capture.
  void DataSelect_Initial();
  void Start_Capture_Countdown();
  void Timer1_Timer();
  platform::TickSource& Timer1() { return *timer1_; }

  DriveLink& link() { return link_; }
  ParameterTable& table() { return table_; }
  CaptureData& capture() { return capture_; }
  platform::ui::MessageService& messages() { return messages_; }
  platform::ui::FileDialogService& files() { return files_; }
  SettingsStore& settings() { return settings_; }

  // Shows a box titled "Drivara2".
  platform::ui::MessageAnswer Box(std::string_view text, platform::ui::MessageIcon icon,
                                  platform::ui::MessageButtons buttons = platform::ui::MessageButtons::Ok);
  void CommunicationErrorBox();
  // The link was busy (another exchange held it): the action did not reach
  // the drive, and nothing is unloaded.
  void LinkBusyBox();
  // Says once what became of an exchange the drive did not answer: a busy
  // link in its own box, the loaded state kept; a dead line or a time-out in
  // the communication box, with Reset_Object_State when `on_fault` says so;
  // nothing for a wait the operator cancelled. An answer says nothing.
  void SayUnanswered(const platform::PeerResult& result, OnLineFault on_fault);
  // Says what became of an exchange that did not go through, once: a line
  // the drive refused in a box naming it, the loaded state kept; otherwise
  // as SayUnanswered, unloading on a line fault. True when the drive took
  // the line.
  bool ExchangeTaken(const DriveCommandLine& command, const platform::PeerResult& result);
  static std::string RefusedCommandText(const DriveCommandLine& command);
  void Changed();
  // Reads the servo state ("FX") into the FX group; the exchange's outcome,
  // nothing said (the caller says it, as SayUnanswered does).
  platform::PeerResult QueryServoState();

 private:
  // A start-up that found no usable port: drive-dependent controls off and
  // the entries that need the drive off; the RS-232 dialog stays available.
  void PortUnusable();
  void ProbeDrive();
  // The group queries of a load, as one action: kDone, or what ended it.
  platform::PeerOutcome BulkRead(LoadProgressTarget target, int last_index);
  void SetLoadProgress(LoadProgressTarget target, int value);
  void EndLoadProgress(LoadProgressTarget target);
  // Sends a repair line; false after the communication error box.
  bool SendRepair(const std::string& line);
  // After the drive refused a group's line: the group as the drive holds it.
  void ReadBackRefusedGroup(const std::string& keyword);

  DriveLink& link_;
  ParameterTable& table_;
  CaptureData& capture_;
  platform::ui::MessageService& messages_;
  platform::ui::FileDialogService& files_;
  SettingsStore& settings_;
  std::unique_ptr<platform::TickSource> timer1_;
  std::map<std::string, FormState, std::less<>> forms_;
  int busy_depth_ = 0;
  // The action on the link of the outermost handler that disabled the window.
  std::optional<DriveLink::Action> handler_action_;
  // Index into GroupList of the line the last save's drive refused; npos when
  // none was.
  std::size_t save_refused_at_ = std::string::npos;
};

}  // namespace drivara2
