// Start-up with the drive probe, and the shutdown.
#include <charconv>
#include <optional>

#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/firmware_probe.h"
#include "drivara2_host/jog_controls.h"
#include "drivara2_host/plausibility.h"
#include "drivara2_host/rs232_settings.h"

namespace drivara2 {
namespace {

using platform::ui::MessageAnswer;
using platform::ui::MessageButtons;
using platform::ui::MessageIcon;

// A stored port number: decimal digits with an optional sign, blanks around
// them allowed, within 16 bits. Anything else names no port.
std::optional<int> StoredPortNumber(const std::string& text) {
  // " +3 " gives 3, and "-1" gives -1, which is left for SetPortNumber to judge. "3x", blanks
  // alone and "40000", which does not fit 16 bits, give no number.
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  // std::from_chars takes a minus sign but no plus, so the plus is stepped over here. A lone "+"
  // leaves an empty range, which fails below.
  if (*begin == '+') ++begin;
  std::int16_t value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // Both tests are needed: "3x" is read as 3 without an error, and only the end position shows the
  // leftover "x".
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

// Puts modes, controls and the capture into their start state and then probes the drive. The start
// values must be set before ProbeDrive, because the probe and a load inside it overwrite some of
// them, such as ProgramMode and ParametersLoaded.
void Drivara2Host::Form_Load() {
  ++busy_depth_;  // the probe runs before the window takes input
  const DriveLink::Action action(link_);  // a line lost during start-up ends it
  DataSelect_Initial();
  ParametersLoaded = kFalse;
  capture_.setup.DataCaptured = 0;
  MotionMode = "STEP";
  Main()["optMotion_Step"].value = 1;
  for (const char* box : {"txtDistance_X", "txtDistance_Y"})  // design texts
    if (Main()[box].text.empty()) Main()[box].text = "0";
  Motion_Mode_Display(*this);
  link_.SetReceiveMode(receive_mode::kIdle);
  link_.SetExchangeSeconds(10);
  link_.TerminalOpen = kFalse;
  ProcedureMode = 0;
  ProgramMode = std::string(kMotorMainProgram);
  ParametersSaved = kFalse;
  table_.AllCommand_String_Analysis("FA 0 0");
  capture_.SetStartupValues();
  Drivara2_Object(ParametersLoaded);

  ProbeDrive();
  Main()["sstabMain"].value = 0;
  --busy_depth_;
  Changed();
}

// Called when the port could not be set up or opened. Rs232Settings_OK enables the same menu
// entries again once the port is open.
void Drivara2Host::PortUnusable() {
  Drivara2_Object(ParametersLoaded);
  for (const char* menu : {"mnuLoadParameters", "mnuFileLoadParam", "mnuCom_Terminal"})
    Main()[menu].enabled = false;
  Changed();
}

// Opens the port with the stored settings, identifies the firmware and offers a load if the main
// program answers. A port error is shown and ends in PortUnusable before anything is sent to the
// drive.
void Drivara2Host::ProbeDrive() {
  platform::SerialPort& port = link_.MSComm1();
  std::string settings = settings_.Get("Settings");
  if (settings.empty()) settings = std::string(kDefaultSettings);
  if (const platform::SerialError e = port.SetSettings(settings); e.failed()) {
    Box(e.description, MessageIcon::Critical);
    PortUnusable();
    return;
  }

  platform::SerialError error;
  const std::string stored_port = settings_.Get("CommPort");
  // Without a stored number, the port keeps the one it already has.
  if (!stored_port.empty()) {
    const std::optional<int> number = StoredPortNumber(stored_port);
    if (!number)
      error = {platform::serial_error::kNoSuchPort, "invalid port number"};
    else
      error = port.SetPortNumber(*number);
  }
  // A bad number skips the opening and keeps its error, so that a failed number and a failed
  // opening share the messages below.
  if (!error.failed()) {
    port.SetInputLength(1);
    port.SetInputMode(platform::InputMode::kText);
    port.SetReceiveThreshold(0);
    error = port.Open();
  }
  if (error.failed()) {
    if (error.code == platform::serial_error::kNoSuchPort)
      Box("Connecting port doesn't exist!", MessageIcon::Critical);
    else if (error.code == platform::serial_error::kPortInUse)
      Box("Connecting port is used by other application programs!", MessageIcon::Critical);
    else
      Box(error.description, MessageIcon::Critical);
    PortUnusable();
    return;
  }

  Main()["StatusBar1"].text = StatusPanelText(port);
  FormState& splash = Form("frmSplash");
  splash.visible = true;
  Changed();

  FirmwareProbeSteps steps;
  // Called within ProbeFirmware, between the answered wake-up and the "ID" query, so the splash
  // text changes while the probe is still going on.
  steps.after_wake = [&] {
    splash["labDisplay"].text = "Check the software of KERV.";
    Changed();
  };
  const FirmwareProbe probe = ProbeFirmware(link_, steps);
  splash.visible = false;
  ExchangeResult = probe.firmware == Firmware::kNone ? -1 : 0;
  if (probe.firmware == Firmware::kNone) {
    SayUnanswered(probe.result, OnLineFault::kKeepLoaded);
  } else {
    const bool main_firmware = probe.firmware == Firmware::kMainProgram;
    ProgramMode = std::string(main_firmware ? kMotorMainProgram : kMonitorProgram);
    Changed();
    if (main_firmware) {
      ExchangeResult = Firmware_Version_Check();
      // The order of the conditions matters: the question appears only after a version check that
      // did not fail.
      if (ExchangeResult != -1 &&
          Box("Do you want to load all parameters from KERV now?", MessageIcon::None,
              MessageButtons::YesNo) == MessageAnswer::Yes)
        Load_KERV_Parameters(LoadProgressTarget::kStatusWindow);
    }
  }
  Drivara2_Object(ParametersLoaded);
}

// Passes the dialog's result on to the caller. The link is told about the port whatever that
// result is, and the menu entries are enabled only if the port is open now.
bool Drivara2Host::Rs232Settings_OK(Rs232SettingsDialog& dialog) {
  const bool unload = dialog.cmdOK_Click(link_.MSComm1(), Main()["StatusBar1"], settings_, messages_);
  link_.PortReopened();
  if (link_.MSComm1().IsOpen())
    for (const char* menu : {"mnuLoadParameters", "mnuFileLoadParam", "mnuCom_Terminal"}) Main()[menu].enabled = true;
  Changed();
  return unload;
}

// Returns true, with the port left as it is, while the host is busy or the main window is
// disabled, and false once the port is closed. The save question needs a main program with loaded
// parameters that were not saved since. A failed "WE" is reported but does not hold up the
// closing.
bool Drivara2Host::Form_Unload() {
  if (Busy() || !Main().enabled) return true;
  if (ProgramMode == kMotorMainProgram && ParametersSaved == kFalse && ParametersLoaded == kTrue &&
      Box("Do you want to save parameters to KERV EEPROM??", MessageIcon::Information,
          MessageButtons::YesNo) == MessageAnswer::Yes) {
    SetMainEnabled(false);
    const platform::PeerResult saved = link_.Exchange("WE\r", 6);
    ExchangeResult = saved.ok() ? 0 : -1;
    if (saved.ok())
      Box("Saving parameters to EEPROM successfully!", MessageIcon::None);
    else if (saved.outcome == platform::PeerOutcome::kRefused)
      Box(RefusedCommandText("WE\r"), MessageIcon::Critical);
    else
      SayUnanswered(saved, OnLineFault::kKeepLoaded);
    SetMainEnabled(true);
  }
  if (link_.MSComm1().IsOpen()) link_.MSComm1().Close();
  return false;
}

}  // namespace drivara2
