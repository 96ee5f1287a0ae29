#pragma once
// The main window's servo boxes (motor free, open loop, close loop) and its
// homing button, with the busy dialogs that stand in front of the long
// procedures, and the close-loop finish the axis-direction page runs through
// ProcedureMode 33.
#include <cstdint>
#include <string>

#include "drivara2_host/busy_dialog.h"
#include "drive_link/command_channel.h"
#include "platform/peer_outcome.h"

namespace drivara2 {

class Drivara2Host;

// How a close loop ended, judged the same way wherever one is run.
enum class CloseLoopOutcome {
  kReached,       // prompt, no "bad" nor "?", no Cancel
  kRefused,       // prompt with "bad" or "?", or any reply after Cancel
  kTimedOut,      // no prompt in time
  kCancelledMute, // Cancel, and the drive stayed mute for 10 seconds
  kLineFault,     // the line failed: nothing more will come
  kBusy,          // another exchange held the link: nothing was sent
};
// `cancel_pressed`: the busy dialog's Cancel ran during the exchange.
CloseLoopOutcome JudgeCloseLoop(const platform::PeerResult& result, std::int16_t servo_cancel_ticks,
                                bool cancel_pressed);

inline constexpr std::string_view kCloseLoopFailure = "Close loop procedure is failure!";
inline constexpr std::string_view kHomingFailure = "Homing procedure is failure!";

class ServoProcedures {
 public:
  explicit ServoProcedures(Drivara2Host& host, const TickSourceFactory& make_timer = QtTickSourceFactory());
  ~ServoProcedures();
  ServoProcedures(const ServoProcedures&) = delete;
  ServoProcedures& operator=(const ServoProcedures&) = delete;

  // Run after the box has toggled its value (mouse release or keyboard).
  void chkMotorFree_MouseUp();
  void chkOpenLoop_MouseUp();
  void chkSVON_MouseUp();
  void cmdGoHome_Click();

  // Sends the close loop, unloads the close-loop dialog and records the
  // outcome in FX element 1 and CloseLoopFailed; the servo boxes are left to
  // the caller.
  void CloseLoop_Finish(const DriveCommandLine& command, std::int16_t timeout);
  // What a page does with ProcedureMode 33: shows the close-loop dialog and
  // waits until it has unloaded itself (bounded by the close loop's time-out).
  void ShowCloseLoopDialogModal();
  // The close loop ("FX 1", up to an hour) behind the close-loop dialog,
  // judged and recorded as RecordCloseLoop does; true when reached.
  bool CloseLoopBehindDialog();

  // Checks the box that stands for FX element 1, unchecks the other two.
  void ResyncServoBoxes();
  // FX element 1 := `state` ("0", "1" or "2") and the boxes to match.
  void SetServoState(std::string_view state);
  // Reads the servo state ("FX") into the FX group; false when the drive
  // did not answer, said as SayUnanswered does (a busy link in its own box,
  // nothing unloaded; a dead line or a time-out unloads).
  bool ReadServoState();

  // Applies the judgement: boxes, reset, FX element 1; true when reached.
  bool RecordCloseLoop(CloseLoopOutcome outcome);

  std::int16_t CloseLoopFailed = kFalse;
  BusyDialog& SvonDialog() { return svon_; }
  BusyDialog& HomeDialog() { return home_; }

 private:
  void SetServoOnly(std::string_view box, std::string_view state);
  void FreeOrOpen(std::string_view box, std::string_view command, std::string_view message,
                  std::string_view new_state);

  Drivara2Host& host_;
  BusyDialog svon_;
  BusyDialog home_;
};

}  // namespace drivara2
