#pragma once
// The tuning host's serial command channel to the drive: one port, one
// exchange at a time, waits that keep the event loop running, and the receive
// handler that sorts input by the receive mode.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "drive_link/capture_block.h"
#include "drive_link/command_channel.h"
#include "drive_link/parameter_table.h"
#include "drive_link/terminal_text_box.h"
#include "platform/serial_port.h"
#include "platform/tick_source.h"

namespace drivara2 {

// What the two busy dialogs let the wait do when their Cancel has run out:
// stop the dialog's own once-a-second counter.
struct BusyDialogHooks {
  std::function<void()> stop_servo_timer_process;
  std::function<void()> stop_home_timer_process;
};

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

  // Exchanges never nest. Every wait on the channel (Send_Command,
  // Send_Command_Line, PumpUntil, Delay_Time) holds the one exchange slot
  // while it processes events; a Send_Command, Send_Command_Line or PumpUntil
  // started meanwhile (by a timer or a click handled inside the wait) is
  // refused at once, touches neither the port nor the channel, and is logged
  // as a warning under "drivara2.link".
  bool ExchangeRunning() const { return exchange_slot_held_; }

  // Sends one line and waits for the reply that ends with ">", or for the
  // time-out in whole seconds (0 and 1 end on the first tick). Returns 0 with
  // the reply in channel.ReplyText, or -1 on time-out, on a busy dialog's
  // cancel, when the line cannot be written, or when another exchange holds
  // the slot; -1 leaves the port idle.
  // Input already waiting when the exchange starts is stale: it is discarded.
  // A port whose line was lost (the drive's end hung up or failed) is closed
  // and opened again first, once per exchange, so that a drive that came
  // back is reached; a port that does not open fails the exchange.
  std::int16_t Send_Command(DriveCommandLine command, std::int16_t timeout);
  // The same, but the reply ends at the first LF (or at ">"), and the busy
  // dialogs' cancel counters do not end the wait.
  std::int16_t Send_Command_Line(DriveCommandLine command, std::int16_t timeout);

  // How an exchange of a page that keeps its own wait ended.
  enum class PageExchangeEnd { kReplied, kTimedOut, kAbandoned };
  // The exchange of Send_Command for a page that stands in front of no busy
  // dialog: the cancel counters are not watched, and `abandon`, when given,
  // is asked on every pass of the wait and ends it at once (the port idle,
  // the timer off; a late reply is discarded by the next exchange). The
  // time-out is the caller's own, never one left by an earlier exchange.
  PageExchangeEnd PageExchange(DriveCommandLine command, std::int16_t timeout,
                               const std::function<bool()>& abandon = {});

  // One tick of the command timer.
  void Command_Timer_Timer();
  void EnableCommandTimer(bool enable);

  // Waits, processing events, for at least the given milliseconds. The pause
  // holds the exchange slot when it is free (the paste and the download
  // pause between their writes), and waits all the same when it is not.
  void Delay_Time(const std::int32_t& milliseconds);

  // Pumps events until `done` holds; `done` carries the wait's bound (a
  // watchdog timer of the caller's own). Returns false at once, without
  // pumping, when another wait holds the exchange slot; such a caller checks
  // ExchangeRunning() before it sets a receive mode or writes.
  bool PumpUntil(const std::function<bool()>& done);
  // The same, bounded by `seconds` of the command timer (0 and 1: the first
  // tick): the wait loops of exchanges that do not go through Send_Command
  // (the bulk read) use it. True when `done` came first.
  bool PumpUntil(const std::function<bool()>& done, std::int16_t seconds);

  // For a transfer holding the slot (RunHoldingSlot): pumps events until
  // `done` holds or `seconds` of the command timer have passed. The wait sets
  // the channel's time-out itself and keeps the timer running to its end,
  // whatever a handler run inside it does. True when `done` came first.
  bool WaitTicks(const std::function<bool()>& done, std::int16_t seconds);

  // Runs `body` holding the exchange slot, for a transfer that drives the
  // port itself between its own bounded waits (the firmware download). Its
  // waits pump events directly; exchanges started meanwhile are refused.
  // Returns false, without running it, when another wait holds the slot.
  bool RunHoldingSlot(const std::function<void()>& body);

  // Reads and discards whatever input is waiting; returns it (also logged).
  std::string DiscardStaleInput();

  // The receive notification of the port.
  void MSComm1_Receive(int comm_event);

  CommandChannel channel;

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
  std::int16_t RunExchange(DriveCommandLine command, std::int16_t timeout, std::uint8_t mode,
                           bool watch_cancel_counters, const std::function<bool()>& abandon = {},
                           bool* abandoned = nullptr);
  void EndExchangeIdle();
  void ReopenLostPort();
  // Receive mode 0 and no more notifications: input waits in the port.
  void ReturnToIdle();
  void TakeCaptureBytes();
  void AppendToTerminal(const std::string& text);

  platform::SerialPort& port_;
  std::unique_ptr<platform::TickSource> command_timer_;
  bool exchange_slot_held_ = false;
  bool reopen_lost_port_ = false;  // closed here after its line was lost
};

}  // namespace drivara2
