// The main window's state: what Drivara2_Object fills and switches, the
// reset after a failed exchange, and the enabled state around exchanges.
#include "drivara2_host/drivara2_host.h"

#include <cmath>
#include <limits>

#include "drivara2_host/plausibility.h"
#include "drivara2_host/rs232_settings.h"
#include "platform/number_text.h"

namespace drivara2 {
namespace {

using platform::ui::MessageAnswer;
using platform::ui::MessageButtons;
using platform::ui::MessageIcon;

double Value(const ParameterTable& table, std::string_view keyword, std::size_t element) {
  return platform::LeadingNumberValue(GroupElement(table.Find(keyword), element));
}

// Rounded to a whole number (halves to even) and held within [low, high].
std::int64_t RoundHeld(double value, std::int64_t low, std::int64_t high) {
  // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. NaN fails the next comparison
  // and comes back as `low`, and both bounds are tested before the cast, so the cast cannot
  // overflow.
  const double r = std::nearbyint(value);
  if (!(r > static_cast<double>(low))) return low;
  if (r >= static_cast<double>(high)) return high;
  return static_cast<std::int64_t>(r);
}


}  // namespace

// The main window's controls and menu entries, by the names its routines use.
const std::vector<std::string_view> kMainWindowControls = {
    "picMain", "labDataDisplay", "sstabMain", "StatusBar1", "prbDrivara2",
    // tab "Setup Motion" and the jog frame
    "freHomeSetting", "optMotion_Step", "optMotion_PR", "optMotion_PA", "labTitle_X", "labTitle_Y",
    "txtDistance_X", "txtDistance_Y", "labX_Tani", "labY_Tani", "txtFA_P1", "txtFA_P2", "cmdGoHome",
    "chkSVON", "chkMotorFree", "chkOpenLoop", "freMoveDirection", "cmdMove_Left", "cmdMove_UP",
    "cmdMove_Down", "cmdMove_Right",
    // tab "Setup Capturing"
    "NSDataCombo1", "NSDataCombo2", "NSDataCombo3", "txtTotalDataNumber", "txtSamplingTime",
    "cmdNSSetup", "cmdCB", "cmdPlot",
    // tab "Setup Graph"
    "labTitle_Red", "labTitle_Green", "labTitle_Yellow", "txtMul_Data1", "txtMul_Data2", "txtMul_Data3",
    "txtOff_Data1", "txtOff_Data2", "txtOff_Data3", "chkDifference_Data1", "chkDifference_Data2",
    "chkDifference_Data3", "cmdOffsetChange_Data1", "cmdOffsetChange_Data2", "cmdOffsetChange_Data3",
    "TMin", "TMax", "YMin", "YMax", "chkGrid_X", "chkGrid_Y", "cmdFocus", "cmdSave", "cmdLissajous",
    // tab "Pos. Gains"
    "txtMain_X_P", "txtMain_X_I", "txtMain_X_D", "txtMain_Y_P", "txtMain_Y_I", "txtMain_Y_D",
    "txtMain_R_P", "txtMain_R_I", "txtMain_R_D",
    // menus
    "mnuFile", "mnuLoadParameters", "mnuSaveParameters", "mnuFileLoadParam", "mnuFileSaveParam", "mnuExit",
    "mnuParameter", "mnuCommon", "mnuParameter_PID", "mnuParameter_Pulse", "mnuParameter_InPosition",
    "mnuParameter_ER", "mnuParameter_SoftLimit", "mnuAdvance", "mnuParameter_LT", "mnuParameter_Homing",
    "mnuParameter_Boot", "mnuParameter_TKX", "mnuParameter_Coordinate", "mnuParameter_Filter",
    "mnuDemoProgram", "mnuWE_Command", "mnuMonitor", "mnuMonitor_Status", "mnuMonitor_ADCDisplay",
    "mnuInitialize", "mnuInitialize_MotorParameter", "mnuInitinalize_Motor_Single", "mnuInitinalize_Motor",
    "mnuCom", "mnuCom_Terminal", "mnuCom_Setting", "mnuTool", "mnuToolFunction", "mnuCirclePlot", "mnuAbout"};

// Drivara2_Object switches these entries together, on only while parameters are loaded. The
// entries that load parameters and those of the port menu are not in the list, so a failed
// exchange does not disable the way back to a connection.
const std::vector<std::string_view> kDriveDependentMenus = {
    "mnuWE_Command",          "mnuParameter_PID",       "mnuParameter_Pulse",
    "mnuParameter_InPosition", "mnuParameter_ER",       "mnuParameter_SoftLimit",
    "mnuParameter_LT",        "mnuParameter_Homing",    "mnuParameter_Boot",
    "mnuParameter_TKX",       "mnuParameter_Coordinate", "mnuParameter_Filter",
    "mnuDemoProgram",         "mnuMonitor_Status",      "mnuMonitor_ADCDisplay",
    "mnuInitialize_MotorParameter", "mnuInitinalize_Motor_Single", "mnuInitinalize_Motor",
    "mnuSaveParameters",      "mnuFileSaveParam"};

Drivara2Host::Drivara2Host(DriveLink& link, ParameterTable& table, CaptureData& capture,
                           platform::ui::MessageService& messages,
                           platform::ui::FileDialogService& files, SettingsStore& settings,
                           std::unique_ptr<platform::TickSource> timer1)
    : link_(link),
      table_(table),
      capture_(capture),
      messages_(messages),
      files_(files),
      settings_(settings),
      timer1_(std::move(timer1)) {
  // A caller may pass its own tick source; without one the countdown runs on the Qt timer.
  if (!timer1_) timer1_ = std::make_unique<platform::QtTickSource>();
  timer1_->SetOnTick([this] { Timer1_Timer(); });
  FormState& main = Main();
  main.DeclareAll(kMainWindowControls);
  Form("frmSplash").Declare("labDisplay");
  Form("frmStatusBar").Declare("ProgressBar1");
  // The other progress bars a parameter load drives.
  Form("frmTerminal").Declare("prbTerminal");
  Form("frmSettings_Coordinate").Declare("prbAS");
  main.caption = std::string(kMainCaption);
  main["cmdPlot"].enabled = false;  // disabled until a capture is started
  Form("frmSplash")["labDisplay"].text = "Check the communication between PC and KERV";
  Form("frmStatusBar").caption = "Receiving parameter data from KERV";
  // The link calls this whenever it reports a change of its port, and the status bar text is then
  // built anew from the port itself. The closure captures the host, so the destructor must clear
  // it.
  link_.port_state_changed = [this] { Main()["StatusBar1"].text = StatusPanelText(link_.MSComm1()); };
}

// The link is only referenced and may outlive the host; its callback goes first, then the
// countdown timer stops.
Drivara2Host::~Drivara2Host() {
  link_.port_state_changed = nullptr;
  timer1_->Stop();
}

// Creates a form at its first request, so callers need no order of registration. The constructor
// holds the main form's reference while it creates others, so forms_ must keep its entries in
// place when it grows.
FormState& Drivara2Host::Form(std::string_view name) {
  auto it = forms_.find(name);
  if (it == forms_.end()) it = forms_.emplace(std::string(name), FormState(std::string(name))).first;
  return it->second;
}

void Drivara2Host::Changed() {
  if (on_changed) on_changed();
}

MessageAnswer Drivara2Host::Box(std::string_view text, MessageIcon icon, MessageButtons buttons) {
  Changed();  // the screen shows the state the box speaks of
  return messages_.Show({std::string(text), "Drivara2", icon, buttons});
}

void Drivara2Host::CommunicationErrorBox() { Box(kCommunicationError, MessageIcon::Critical); }

void Drivara2Host::LinkBusyBox() { Box(kLinkBusy, MessageIcon::Exclamation); }

// Stays silent for outcomes that are not a lack of answer. A busy link gets its own box and leaves
// the loaded state alone, since nothing was sent; a time-out or a dead line gets the communication
// error box, and resets the window only when the caller asks for kUnload.
void Drivara2Host::SayUnanswered(const platform::PeerResult& result, OnLineFault on_fault) {
  switch (result.outcome) {
    case platform::PeerOutcome::kDone:
    case platform::PeerOutcome::kRefused:
    case platform::PeerOutcome::kAbandoned: return;
    case platform::PeerOutcome::kBusy: LinkBusyBox(); return;
    case platform::PeerOutcome::kTimedOut:
    case platform::PeerOutcome::kWriteFailed:
    case platform::PeerOutcome::kLineLost:
      CommunicationErrorBox();
      if (on_fault == OnLineFault::kUnload) Reset_Object_State();
      return;
  }
}

// The line end is cut for display only: "FX 1" with its CR LF is shown as "FX 1" inside the
// quotes.
std::string Drivara2Host::RefusedCommandText(const DriveCommandLine& command) {
  std::string shown = command;
  while (!shown.empty() && (shown.back() == '\r' || shown.back() == '\n')) shown.pop_back();
  return "KERV refused the command \"" + shown + "\"!!";
}

// A refusal names the line and keeps the parameters loaded, because the drive did answer. Other
// failures go to SayUnanswered, where a time-out or a dead line drops the loaded state; an
// abandoned exchange returns false without a box.
bool Drivara2Host::ExchangeTaken(const DriveCommandLine& command, const platform::PeerResult& result) {
  if (result.ok()) return true;
  if (result.outcome == platform::PeerOutcome::kRefused)
    Box(RefusedCommandText(command), MessageIcon::Critical);
  else
    SayUnanswered(result, OnLineFault::kUnload);
  return false;
}

// With kTrue the table's values are copied into the capture set-up and the controls before the
// controls are enabled. With any other value only the enabling changes, and the texts and
// selections stay as they were.
void Drivara2Host::Drivara2_Object(std::int16_t loaded) {
  FormState& main = Main();
  if (loaded == kTrue) {
    PlotChannel* channels = capture_.channels.data();
    std::int16_t count = 0;
    for (int k = 1; k <= 3; ++k) {
      // A signal the lists do not hold reads as none.
      std::int64_t signal = RoundHeld(Value(table_, "NS", static_cast<std::size_t>(k)), -1, 24);
      // The hold to -1..24 leaves one place on each side of the valid 0..23, so a number too large
      // or too small is still recognised here: 30 is held at 24 and then becomes 0.
      if (signal < 0 || signal > 23) signal = 0;
      main["NSDataCombo" + std::to_string(k)].list_index = static_cast<int>(signal);
      channels[k].SignalNumber = static_cast<std::int16_t>(signal);
      if (signal != 0) ++count;
    }
    // NS element 4 counts four values more than the box shows: 8004 displays as 8000 and gives
    // 32000 bytes at four bytes a value.
    const double values = Value(table_, "NS", 4) - 4;
    capture_.setup.ByteCount = static_cast<std::int32_t>(RoundHeld(
        values * 4, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    main["txtTotalDataNumber"].text = platform::DecimalText(values);
    // The factor turns microseconds into seconds: a TI of 250 and an NS element 5 of 4 give 0.001
    // s.
    capture_.setup.SamplingPeriod = Value(table_, "TI", 1) * Value(table_, "NS", 5) * 1e-6;
    // Only the shown text is rounded to five decimals; the set-up keeps the full period for the
    // countdown.
    main["txtSamplingTime"].text =
        platform::DecimalText(std::nearbyint(capture_.setup.SamplingPeriod * 1e5) / 1e5);
    // Counts the selected signals wherever they stand among the three lists. With none selected it
    // is 0, which CaptureCountdownSeconds has to catch before dividing.
    capture_.setup.ChannelCount = count;

    for (int axis = 0; axis < 3; ++axis)
      for (std::size_t e = 1; e <= 3; ++e)
        main[kGainBoxes[axis][e - 1]].text = GroupElement(table_.Find(kGainGroups[axis]), e);

    // Mode "0" enables and fills the feed boxes, while "1" disables them and keeps their texts.
    // Any other text, also a missing element, changes neither.
    const std::string& mode = GroupElement(table_.Find("SD"), 1);
    if (mode == "0") {
      main["txtFA_P1"].enabled = true;
      main["txtFA_P2"].enabled = true;
      main["txtFA_P1"].text = GroupElement(table_.Find("FA"), 1);
      main["txtFA_P2"].text = GroupElement(table_.Find("FA"), 2);
    } else if (mode == "1") {
      main["txtFA_P1"].enabled = false;
      main["txtFA_P2"].enabled = false;
    }

    const std::string& servo = GroupElement(table_.Find("FX"), 1);
    // The three boxes are set as one, so exactly one is checked; a servo state outside "0" to "2"
    // leaves them untouched.
    if (servo == "0" || servo == "1" || servo == "2") {
      main["chkMotorFree"].value = servo == "0";
      main["chkSVON"].value = servo == "1";
      main["chkOpenLoop"].value = servo == "2";
    }
  }
  const bool on = loaded == kTrue;
  for (const char* name : {"cmdGoHome", "cmdNSSetup", "chkSVON", "chkMotorFree", "chkOpenLoop"})
    main[name].enabled = on;
  for (std::string_view menu : kDriveDependentMenus) main[menu].enabled = on;
  // Even a successful load disables plotting; only Start_Capture_Countdown enables it again.
  main["cmdPlot"].enabled = false;
  Changed();
}

// The flags fall before the controls are switched, so a handler run by the change notice already
// sees the parameters as not loaded.
void Drivara2Host::Reset_Object_State() {
  ParametersLoaded = kFalse;
  ParametersSaved = kFalse;
  Drivara2_Object(ParametersLoaded);
}

// A hidden window keeps its enabled state, so neither is altered behind the user's back while it
// is not shown.
void Drivara2Host::Enable_Main_Forms(bool enable) {
  FormState& main = Main();
  if (main.visible) main.enabled = enable;
  FormState& monitor = Form("frmMonitor_Status");
  if (monitor.visible) monitor.enabled = enable;
  Changed();
}

void Drivara2Host::SetMainEnabled(bool enable) {
  // Handlers nest (the file reader runs the save handler): the window comes
  // back only when the outermost one is done. Each handler is one action on
  // the link: a line lost in it ends it.
  if (enable) {
    // An enable without a matching disable is ignored, so the depth never goes below 0. Two nested
    // handlers take it 0, 1, 2, 1, 0, and the link action ends only at the last step.
    if (busy_depth_ > 0 && --busy_depth_ == 0) handler_action_.reset();
  } else if (busy_depth_++ == 0) {
    handler_action_.emplace(link_);
  }
  const bool on = busy_depth_ == 0;
  // Set directly because Enable_Main_Forms skips a main window that is not visible.
  Main().enabled = on;
  Enable_Main_Forms(on);
}

void Drivara2Host::DataSelect_Initial() {
  FormState& main = Main();
  for (int k = 1; k <= 3; ++k) {
    FormControl& list = main["NSDataCombo" + std::to_string(k)];
    // Each list's index equals its signal number, which lets Drivara2_Object use the number from
    // NS as the index without a lookup. The two texts below are start texts only; the capture
    // set-up is not changed here.
    list.items.assign(CaptureSignalList().begin(), CaptureSignalList().begin() + kCaptureSignalCount);
    list.list_index = 0;
  }
  main["txtTotalDataNumber"].text = "8000";
  main["txtSamplingTime"].text = "0.00025";
}

void Drivara2Host::Start_Capture_Countdown() {
  // Taken from the set-up as it stands now, so the channel count, byte count and period have to be
  // in place before this call. The plot button is enabled at once, while the countdown is still
  // running.
  capture_.setup.Countdown = CaptureCountdownSeconds(capture_.setup);
  timer1_->Start();
  Main()["cmdPlot"].enabled = true;
  Changed();
}

void Drivara2Host::Timer1_Timer() {
  // The timer stops itself on the first tick that finds the countdown at 0 or below.
  if (!CountdownTick(capture_.setup)) timer1_->Stop();
}

void Drivara2Host::OpenRegisteredWindow(std::string_view menu_entry) {
  const auto it = window_openers.find(menu_entry);
  // An entry with no opener, or with an empty one, does nothing.
  if (it != window_openers.end() && it->second) it->second();
}

void Drivara2Host::mnuInitinalize_Motor_Click() {
  // Only mode "1" is refused; with any other text in SD element 1 the window opens.
  if (GroupElement(table_.Find("SD"), 1) == "1") {
    Box("This function must be executed in the stand-alone mode.", MessageIcon::Exclamation);
    return;
  }
  OpenRegisteredWindow("mnuInitinalize_Motor");
}

}  // namespace drivara2
