#pragma once
// The tuning host's serial command channel to the drive: one port, one
// exchange at a time with a typed outcome, waits that keep the event loop
// running (user input held meanwhile), and the receive handler that sorts
// input by the receive mode.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "drive_link/capture_block.h"
#include "drive_link/command_channel.h"
#include "drive_link/parameter_table.h"
#include "drive_link/terminal_text_box.h"
#include "platform/lost_line.h"
#include "platform/peer_outcome.h"
#include "platform/serial_port.h"
#include "platform/tick_source.h"

namespace drivara2 {

// What the two busy dialogs let the wait do when their Cancel has run out:
// stop the dialog's own once-a-second counter.
struct BusyDialogHooks {
  std::function<void()> stop_servo_timer_process;
  std::function<void()> stop_home_timer_process;
};

// Where a reply ends.
enum class ReplyEnd {
  kPrompt,  // at ">"
  kLine,    // at the first LF, or at ">"
};

// How an exchange waits besides its time-out.
struct ExchangeWait {
  ReplyEnd end = ReplyEnd::kPrompt;
  // A busy dialog's Cancel that has run out (its counter at 10) ends the
  // wait as a time-out. Off for a page that stands in front of no busy
  // dialog, and for line replies.
  bool watch_cancel_counters = true;
  // Asked on every pass of the wait; true ends it at once (kAbandoned; the
  // port idle, the timer off; a late reply is discarded by the next
  // exchange).
  std::function<bool()> abandon;
};

// The wait of a reply that ends at the first LF.
inline ExchangeWait LineReply() { return {ReplyEnd::kLine, false, {}}; }
// The wait of a page that stands in front of no busy dialog; `abandon` as
// in ExchangeWait.
inline ExchangeWait PageWait(std::function<bool()> abandon = {}) {
  return {ReplyEnd::kPrompt, false, std::move(abandon)};
}

// What ends a wait that its condition has not ended: `seconds` of the
// command timer (0 and 1: the first tick), or, when `expired` is given, the
// caller's own watchdog (the command timer then stays off).
struct WaitBound {
  std::int16_t seconds = 0;
  std::function<bool()> expired;
};
inline WaitBound Seconds(std::int16_t seconds) { return {seconds, {}}; }
inline WaitBound Watchdog(std::function<bool()> expired) { return {0, std::move(expired)}; }

// How a wait takes the one exchange slot.
enum class SlotPolicy {
  kTake,  // takes it; refused with kBusy when another wait holds it
  kHeld,  // the caller holds it already (a transfer inside RunHoldingSlot)
};

// The reason of an exchange refused because another one holds the slot.
inline constexpr std::string_view kSlotTakenReason = "another exchange is waiting on the drive channel";

// The answer (trailing CR and LF dropped) ends in "?": the drive refused the
// line.
bool IsRefusalReply(std::string_view reply);

class DriveLink {
 public:
  // `command_timer` is the 1000 ms timer that counts exchange seconds; a Qt
  // timer of the default interval when none is given.
  explicit DriveLink(platform::SerialPort& port,
                     std::unique_ptr<platform::TickSource> command_timer = nullptr);
  ~DriveLink();
  DriveLink(const DriveLink&) = delete;
  DriveLink& operator=(const DriveLink&) = delete;

  platform::SerialPort& MSComm1() { return port_; }

  // Exchanges never nest. Every wait on the channel (Exchange, Wait,
  // Delay_Time) holds the one exchange slot while it processes events; an
  // Exchange or Wait started meanwhile (by a timer handled inside the wait)
  // is refused at once, touches neither the port nor the channel, and is
  // logged as a warning under "drivara2.link". Each wait is a LinkWait: the
  // program's views decide what the windows do with input meanwhile.
  bool ExchangeRunning() const { return exchange_slot_held_; }

  // Sends one line and waits for its reply, or for the time-out in whole
  // seconds (0 and 1 end on the first tick). The outcome tells apart:
  //   kDone         the reply, in `reply` (the end mark excluded);
  //   kRefused      the drive answered with a refusal (its answer ends in
  //                 "?"); the answer is in `reply`;
  //   kTimedOut     no complete reply in time, or a busy dialog's Cancel ran
  //                 out; `reply` holds what came;
  //   kWriteFailed  the port refused the line (`reason` says why);
  //   kLineLost     the line was lost and the port did not open again;
  //   kAbandoned    `abandon` ended the wait;
  //   kBusy         another wait held the slot (`reason` is
  //                 kSlotTakenReason): nothing was written.
  // Every end but kDone and kRefused leaves the port idle. Input already
  // waiting when the exchange starts is stale: it is discarded. A port whose
  // line was lost (the drive's end hung up or failed) is closed and opened
  // again first, once per exchange, so that a drive that came back is
  // reached.
  platform::PeerResult Exchange(DriveCommandLine command, std::int16_t timeout,
                                const ExchangeWait& wait = {});

  // Writes bytes that wait for no reply of their own (a terminal key, a
  // paste, the bulk read's queries, a transfer's bytes) under the same
  // lost-line rule as an exchange. kDone, kWriteFailed with the port's
  // reason, or kLineLost; the caller looks at it.
  platform::PeerResult Send(std::string_view bytes);
  // A busy dialog's Cancel: a bare CR straight to the port, inside the
  // exchange that waits (never reopening the port under it).
  platform::PeerResult SendAbort();

  // The program opened the port itself (the RS-232 settings): a loss of the
  // line noticed before is mended.
  void PortReopened() { lost_line_.PortReopened(); }

  // One action of the user (a menu command, a button, a committed box, a
  // page's OK or one of its steps) or one transfer: a line lost inside it
  // ends the rest of it. Every later write and exchange of the action
  // returns kLineLost at once, writing nothing and opening nothing, even when
  // the drive is back meanwhile; the line is opened again at the first use
  // after the outermost action ended. A use outside any action is an action
  // of its own. Actions nest. This scope is the one way to open an action.
  class Action {
   public:
    explicit Action(DriveLink& link) : link_(link) { ++link_.action_depth_; }
    ~Action() { link_.EndAction(); }
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

   private:
    DriveLink& link_;
  };
  // The action under way met a lost line.
  bool LineLostInAction() const { return action_line_lost_; }

  // One tick of the command timer.
  void Command_Timer_Timer();
  void EnableCommandTimer(bool enable);

  // Waits, processing events, for at least the given milliseconds. The pause
  // holds the exchange slot when it is free (the paste and the download
  // pause between their writes), and waits all the same when it is not.
  void Delay_Time(const std::int32_t& milliseconds);

  // The one wait on the channel for what is not an Exchange (the bulk read,
  // the capture block, the firmware download's answers); an Exchange waits
  // in the same loop, its cancel and time-out looked at before its reply.
  // It pumps events
  // until `done` holds, the line hangs up or `bound` has passed, looking at
  // them in that order on every pass:
  //   kDone      `done` held;
  //   kLineLost  the line hung up (noticed: the port closed and said once,
  //              the action ends);
  //   kTimedOut  the bound passed;
  //   kBusy      (SlotPolicy::kTake only) another wait held the slot: nothing
  //              was pumped, and the refusal is logged. Such a caller checks
  //              ExchangeRunning() before it sets a receive mode or writes.
  platform::PeerOutcome Wait(const std::function<bool()>& done, const WaitBound& bound, SlotPolicy slot);

  // Runs `body` holding the exchange slot, for a transfer that drives the
  // port itself between its own bounded waits (the firmware download, whose
  // waits take SlotPolicy::kHeld), as one action. Exchanges started
  // meanwhile are refused. Returns false, without running it, when another
  // wait holds the slot.
  bool RunHoldingSlot(const std::function<void()>& body);

  // Reads and discards whatever input is waiting; returns it (also logged).
  std::string DiscardStaleInput();

  // The receive notification of the port.
  void MSComm1_Receive(int comm_event);

  // The state of the exchange in flight, for what watches it (tests, the
  // bulk read's progress); changed only through the calls below.
  const CommandChannel& Channel() const { return channel_; }
  // The text gathered by the last exchange (or the one in flight).
  const std::string& ReplyText() const { return channel_.ReplyText; }
  std::uint8_t ReceiveMode() const { return channel_.ReceiveMode; }
  // For the transfers that drive the port themselves (the bulk read, the
  // capture block, the firmware download) and the pages that stop them.
  void SetReceiveMode(std::uint8_t mode) { channel_.ReceiveMode = mode; }
  // Receive mode 0 and no more notifications: input waits in the port.
  void ReturnToIdle();
  // The time-out, in seconds, that the next bulk wait takes over.
  std::int16_t ExchangeSeconds() const { return channel_.TickLimit; }
  void SetExchangeSeconds(std::int16_t seconds) { channel_.TickLimit = seconds; }
  // The busy dialogs' cancel counters (see CommandChannel): the dialogs count
  // in them; the waiting exchange gives up at 10.
  std::int16_t& ServoCancelTicks() { return channel_.ServoCancelTicks; }
  std::int16_t& HomeCancelTicks() { return channel_.HomeCancelTicks; }

  // Idle input goes to the terminal's text box while it is open.
  std::int16_t TerminalOpen = kFalse;
  TerminalTextBox* txtRS232C = nullptr;

  // Bulk parameter read.
  std::string BulkReplyText;
  std::int16_t BulkReplyComplete = kFalse;

  // Firmware download.
  std::int16_t FlashEraseDone = kFalse;
  std::int16_t FlashEraseFailed = kFalse;
  std::int16_t FlashProgramDone = kFalse;
  std::int16_t FlashProgramReady = kFalse;
  std::string FlashProgramLog;

  // Capture download.
  CaptureDownloadState capture;

  BusyDialogHooks busy_dialogs;
  // Called when a lost port was closed or an attempt to open it again ended,
  // so that what shows the port's state follows it.
  std::function<void()> port_state_changed;
  // Debugging trace (stale input, for example); Qt's debug log by default.
  std::function<void(const std::string&)> debug_log;

 private:
  platform::PeerResult EndExchangeIdle(platform::PeerOutcome outcome, std::string reason);
  // Before a use of the line: a lost one is opened again (see LostLineRule).
  platform::PeerResult ReadyLine();
  // A write or a wait found the line lost: closed, and said once.
  void NoticeLostLine();
  void EndAction();
  // The loop of every wait: `verdict` ends it with its outcome, else a hung
  // up line, else the bound. The command timer runs for a bound in seconds.
  platform::PeerOutcome RunWait(const std::function<std::optional<platform::PeerOutcome>()>& verdict,
                                const WaitBound& bound);
  void TakeCaptureBytes();
  void AppendToTerminal(const std::string& text);

  CommandChannel channel_;
  platform::SerialPort& port_;
  std::unique_ptr<platform::TickSource> command_timer_;
  bool exchange_slot_held_ = false;
  platform::LostLineRule lost_line_;
  int action_depth_ = 0;
  bool action_used_line_ = false;
  bool action_line_lost_ = false;
};

}  // namespace drivara2
