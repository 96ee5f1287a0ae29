#include "drivara2_host/servo_procedures.h"

#include "drivara2_host/drivara2_host.h"
#include "drive_link/link_wait.h"
#include "platform/event_pump.h"

namespace drivara2 {
namespace {

using platform::ui::MessageIcon;

constexpr std::string_view kCancelledCloseLoop =
    "Close loop procedure is failure!\r\nPlease check the KERV power and RS232 transfer line.";

// The handler frame: the window takes no input while the exchange runs.
class MainDisabled {
 public:
  explicit MainDisabled(Drivara2Host& host) : host_(host) { host_.SetMainEnabled(false); }
  ~MainDisabled() { host_.SetMainEnabled(true); }
  MainDisabled(const MainDisabled&) = delete;
  MainDisabled& operator=(const MainDisabled&) = delete;

 private:
  Drivara2Host& host_;
};

std::string& ServoState(Drivara2Host& host) {
  static ParameterGroup none;
  ParameterGroup* found = host.table().Find("FX");
  ParameterGroup& fx = found ? *found : none;
  if (fx.size() < 2) fx.resize(2);
  return fx[1];
}

const char* BoxOfState(std::string_view state) {
  if (state == "0") return "chkMotorFree";
  if (state == "1") return "chkSVON";
  if (state == "2") return "chkOpenLoop";
  return nullptr;
}

}  // namespace

CloseLoopOutcome JudgeCloseLoop(const platform::PeerResult& result, std::int16_t servo_cancel_ticks,
                                bool cancel_pressed) {
  switch (result.outcome) {
    case platform::PeerOutcome::kDone:
    case platform::PeerOutcome::kRefused: break;
    case platform::PeerOutcome::kBusy: return CloseLoopOutcome::kBusy;
    case platform::PeerOutcome::kWriteFailed:
    case platform::PeerOutcome::kLineLost: return CloseLoopOutcome::kLineFault;
    case platform::PeerOutcome::kTimedOut:
    case platform::PeerOutcome::kAbandoned:
      return servo_cancel_ticks == -1 ? CloseLoopOutcome::kCancelledMute : CloseLoopOutcome::kTimedOut;
  }
  const std::string& reply = result.reply;
  // What the drive answers after Cancel is the text of an aborted procedure.
  if (cancel_pressed || reply.find("bad") != std::string::npos || reply.find('?') != std::string::npos)
    return CloseLoopOutcome::kRefused;
  return CloseLoopOutcome::kReached;
}

ServoProcedures::ServoProcedures(Drivara2Host& host, const TickSourceFactory& make_timer)
    : host_(host),
      svon_(BusyDialogKind::kCloseLoop, host, make_timer),
      home_(BusyDialogKind::kHoming, host, make_timer) {
  svon_.on_timer_as = [this] { CloseLoop_Finish("FX 1\r", 3600); };
}

ServoProcedures::~ServoProcedures() = default;

void ServoProcedures::ResyncServoBoxes() {
  const std::string state = ServoState(host_);
  if (BoxOfState(state) == nullptr) return;
  FormState& main = host_.Main();
  for (std::string_view s : {"0", "1", "2"}) main[BoxOfState(s)].value = s == state;
  host_.Changed();
}

void ServoProcedures::SetServoState(std::string_view state) {
  ServoState(host_) = std::string(state);
  ResyncServoBoxes();
}

bool ServoProcedures::ReadServoState() {
  const platform::PeerResult read = host_.QueryServoState();
  if (Answered(read)) return true;
  host_.SayUnanswered(read, OnLineFault::kUnload);
  return false;
}

void ServoProcedures::FreeOrOpen(std::string_view box, std::string_view command, std::string_view message,
                                 std::string_view new_state) {
  MainDisabled frame(host_);
  FormState& main = host_.Main();
  const int value = main[box].value;
  if (value == 0) {  // clicked while checked: stays checked, nothing sent
    main[box].value = 1;
    host_.Changed();
    return;
  }
  if (value != 1) return;
  const std::string previous = ServoState(host_);
  for (std::string_view other : {"chkMotorFree", "chkSVON", "chkOpenLoop"})
    if (other != box) main[other].value = 0;
  host_.Changed();
  const std::string line = std::string(command) + "\r";
  if (!host_.ExchangeTaken(line, host_.link().Exchange(line, 5))) {
    const char* restore = BoxOfState(previous);
    if (restore != nullptr && restore != box) main[restore].value = 1;
    host_.Changed();
    return;
  }
  host_.Box(message, MessageIcon::None);
  ServoState(host_) = std::string(new_state);
}

void ServoProcedures::chkMotorFree_MouseUp() {
  FreeOrOpen("chkMotorFree", "FX 0", "The VOLQ motor is free now.", "0");
}

void ServoProcedures::chkOpenLoop_MouseUp() {
  FreeOrOpen("chkOpenLoop", "FX 2", "The VOLQ motor is open loop now.", "2");
}

bool ServoProcedures::RecordCloseLoop(CloseLoopOutcome outcome) {
  switch (outcome) {
    case CloseLoopOutcome::kCancelledMute:
      host_.Box(kCancelledCloseLoop, MessageIcon::Critical);
      host_.Reset_Object_State();
      host_.link().ServoCancelTicks() = 0;
      break;
    case CloseLoopOutcome::kTimedOut:
    case CloseLoopOutcome::kRefused:
      host_.Box(kCloseLoopFailure, MessageIcon::Critical);
      break;
    case CloseLoopOutcome::kReached:
      ServoState(host_) = "1";
      return true;
    case CloseLoopOutcome::kBusy:
      host_.LinkBusyBox();  // nothing was sent: the servo state stands
      return false;
    case CloseLoopOutcome::kLineFault:
      host_.CommunicationErrorBox();
      host_.Reset_Object_State();
      break;
  }
  ServoState(host_) = "2";  // whatever the drive did
  return false;
}

bool ServoProcedures::CloseLoopBehindDialog() {
  svon_.Form_Load();
  const platform::PeerResult result = host_.link().Exchange("FX 1\r", 3600);
  svon_.Form_Unload();
  return RecordCloseLoop(JudgeCloseLoop(result, host_.link().ServoCancelTicks(), svon_.CancelPressed()));
}

void ServoProcedures::chkSVON_MouseUp() {
  MainDisabled frame(host_);
  FormState& main = host_.Main();
  const int value = main["chkSVON"].value;
  if (value == 0) main["chkSVON"].value = 1;
  if (value == 1) {
    main["chkMotorFree"].value = 0;
    main["chkOpenLoop"].value = 0;
    if (CloseLoopBehindDialog()) host_.Box("The VOLQ motor is in close loop mode now.", MessageIcon::None);
  }
  ResyncServoBoxes();
}

void ServoProcedures::CloseLoop_Finish(const DriveCommandLine& command, std::int16_t timeout) {
  CloseLoopFailed = kFalse;
  const platform::PeerResult result = host_.link().Exchange(command, timeout);
  svon_.Form_Unload();
  const CloseLoopOutcome outcome =
      JudgeCloseLoop(result, host_.link().ServoCancelTicks(), svon_.CancelPressed());
  CloseLoopFailed = RecordCloseLoop(outcome) ? kFalse : kTrue;
}

void ServoProcedures::ShowCloseLoopDialogModal() {
  svon_.Form_Load();
  // Without ProcedureMode 33 nothing would ever unload it, so it is not
  // waited on and goes again at once.
  if (host_.ProcedureMode != 33) {
    svon_.Form_Unload();
    return;
  }
  // Ends when the dialog unloads itself, after Timer_AS and the close loop's
  // own bounded wait; or, with no close loop under way, when its Cancel has
  // run out, or by the dialog's own clock after the close loop's time-out,
  // Cancel's ten seconds and one more. The dialog's own wait is no exchange:
  // it must leave the exchange slot free for the close loop that Timer_AS
  // sends from inside it.
  constexpr std::int64_t kLimitSeconds = 3600 + 10 + 1;
  std::int16_t& cancel = host_.link().ServoCancelTicks();
  const LinkWait::Scope waiting;  // only the dialog takes input meanwhile
  platform::PumpEventsUntil(
      [&] { return !svon_.Loaded() || cancel == 10 || svon_.SecondsShown() > kLimitSeconds; });
  if (!svon_.Loaded()) return;
  // The close loop never ran.
  svon_.Form_Unload();
  const bool cancelled = cancel == 10;
  if (cancelled) cancel = -1;
  CloseLoopFailed = RecordCloseLoop(cancelled ? CloseLoopOutcome::kCancelledMute : CloseLoopOutcome::kTimedOut)
                        ? kFalse
                        : kTrue;
}

void ServoProcedures::cmdGoHome_Click() {
  if (host_.ParametersLoaded == kFalse) {
    host_.Box("Please download the parameters from KERV once.", MessageIcon::Exclamation);
    return;
  }
  MainDisabled frame(host_);
  home_.Form_Load();
  const platform::PeerResult result = host_.link().Exchange("GS\r", 600);
  home_.Form_Unload();
  if (!Answered(result)) {
    host_.SayUnanswered(result, OnLineFault::kUnload);
    return;
  }
  const std::string& reply = host_.link().ReplyText();
  // What the drive answers after Cancel is the text of an aborted homing.
  if (home_.CancelPressed() || reply.find('?') != std::string::npos || reply.find("Err") != std::string::npos)
    host_.Box(kHomingFailure, MessageIcon::Critical);
  else if (reply.find("OK") != std::string::npos)
    host_.Box("The VOLQ has finished homing procedure successfully!", MessageIcon::None);
  if (ReadServoState()) ResyncServoBoxes();
}

}  // namespace drivara2
