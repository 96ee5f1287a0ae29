/*
 * Runs the waits on the drive's serial line in the window thread. An exchange takes the one slot,
 * readies the line, drops stale input, arms the receive mode, writes, and then pumps events in
 * RunWait until the receive handler, the command timer, a cancel or a hang-up changes the shared
 * channel state. Exchange, Wait and transfers share the slot flag and that loop, so a handler run
 * by the pump cannot start a second exchange. Around them, the action flags keep a line lost
 * midway from being reopened before the outermost action ends.
 */
#include "drive_link/drive_link.h"

#include <QDebug>
#include <QLoggingCategory>
#include <limits>
#include <optional>

#include "drive_link/link_wait.h"
#include "platform/event_pump.h"

namespace drivara2 {
namespace {

Q_LOGGING_CATEGORY(lcDriveLink, "drivara2.link", QtInfoMsg)

std::string Printable(const std::string& bytes) {
  std::string out;
  // Unsigned, because a byte from 128 up would be negative as a signed char and index the digits
  // wrongly. CR (13) becomes \x0D.
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Holds the exchange slot for one wait; `taken` is false when another wait
// already held it.
class ExchangeSlot {
 public:
  // taken_ reads the flag before the body sets it, so just the first holder gets true. A refused
  // holder leaves the flag set when it dies, since it belongs to the outer wait.
  explicit ExchangeSlot(bool& held) : held_(held), taken_(!held) { held_ = true; }
  ~ExchangeSlot() {
    if (taken_) held_ = false;
  }
  ExchangeSlot(const ExchangeSlot&) = delete;
  ExchangeSlot& operator=(const ExchangeSlot&) = delete;
  bool taken() const { return taken_; }

 private:
  bool& held_;
  bool taken_;
};

void LogRefusedWait(const char* what, const std::string& line) {
  qCWarning(lcDriveLink).noquote() << what << "refused: another exchange is waiting on the drive channel"
                                   << (line.empty() ? QString() : '"' + QString::fromStdString(line) + '"');
}

}  // namespace

DriveLink::DriveLink(platform::SerialPort& port, std::unique_ptr<platform::TickSource> command_timer)
    : port_(port),
      command_timer_(std::move(command_timer)),
      lost_line_(platform::LostLineAccessOf(port),
                 [](const std::string& text) { qCWarning(lcDriveLink).noquote() << text.c_str(); }) {
  if (!command_timer_) command_timer_ = std::make_unique<platform::QtTickSource>();
  command_timer_->SetOnTick([this] { Command_Timer_Timer(); });
  debug_log = [](const std::string& text) { qCDebug(lcDriveLink) << text.c_str(); };
  // The receive handler takes one character per read.
  port_.SetInputLength(1);
  port_.SetReceiveHandler([this](int comm_event) { MSComm1_Receive(comm_event); });
}

DriveLink::~DriveLink() {
  // The handler and the tick callback both capture this object; the port is only referenced and
  // may live on, so it must not keep a handler into a destroyed link.
  port_.SetReceiveHandler(nullptr);
  command_timer_->Stop();
}

bool IsRefusalReply(std::string_view reply) {
  while (!reply.empty() && (reply.back() == '\r' || reply.back() == '\n')) reply.remove_suffix(1);
  // "KX?" followed by CR LF is a refusal; an empty answer is not.
  return !reply.empty() && reply.back() == '?';
}

platform::PeerResult DriveLink::Exchange(DriveCommandLine command, std::int16_t timeout, const ExchangeWait& wait) {
  using platform::PeerOutcome;
  // The slot comes before any change to the channel: a refused nested exchange must leave the
  // outer one's reply and flags as they are.
  const ExchangeSlot slot(exchange_slot_held_);
  if (!slot.taken()) {
    LogRefusedWait("Exchange", Printable(command));
    return {PeerOutcome::kBusy, std::string(kSlotTakenReason), {}};
  }
  const LinkWait::Scope waiting;
  channel_.ReplyComplete = kFalse;
  channel_.ReplyText.clear();
  if (platform::PeerResult ready = ReadyLine(); !ready.ok()) return EndExchangeIdle(ready.outcome, ready.reason);
  // Left over from an earlier exchange (a late prompt, unsolicited text): it
  // must not be taken as the start of this reply.
  DiscardStaleInput();
  // Mode and threshold are set before the write because the answer may arrive while Send still
  // runs. RunWait does not clear ReplyComplete, so such an early reply still counts.
  channel_.ReceiveMode = wait.end == ReplyEnd::kLine ? receive_mode::kLineReply : receive_mode::kCommandReply;
  port_.SetReceiveThreshold(1);
  if (platform::PeerResult sent = port_.Send(command); !sent.ok()) {
    if (sent.outcome == PeerOutcome::kLineLost) NoticeLostLine();
    return EndExchangeIdle(sent.outcome, sent.reason);
  }
  const bool watch_cancel_counters = wait.watch_cancel_counters && wait.end == ReplyEnd::kPrompt;
  const PeerOutcome ended = RunWait(
      [&]() -> std::optional<PeerOutcome> {
        if (wait.abandon && wait.abandon()) return PeerOutcome::kAbandoned;
        if (watch_cancel_counters) {
          if (channel_.ServoCancelTicks == 10) {
            // Moving from 10 to -1 makes this fire once per cancel; the shared TimedOut flag then
            // ends the wait like an expired timer.
            channel_.ServoCancelTicks = -1;
            if (busy_dialogs.stop_servo_timer_process) busy_dialogs.stop_servo_timer_process();
            channel_.TimedOut = kTrue;
          }
          if (channel_.HomeCancelTicks == 10) {
            channel_.HomeCancelTicks = -1;
            if (busy_dialogs.stop_home_timer_process) busy_dialogs.stop_home_timer_process();
            channel_.TimedOut = kTrue;
          }
        }
        // A time-out due in the pass that completes the reply wins.
        if (channel_.TimedOut == kTrue) return PeerOutcome::kTimedOut;
        if (channel_.ReplyComplete != kFalse) return PeerOutcome::kDone;
        return std::nullopt;
      },
      Seconds(timeout));

  if (ended != PeerOutcome::kDone) {
    platform::PeerResult r = EndExchangeIdle(ended, ended == PeerOutcome::kLineLost ? "the drive's line hung up" : "");
    // EndExchangeIdle returns an empty reply, so the partial text is added here.
    r.reply = channel_.ReplyText;
    return r;
  }
  if (IsRefusalReply(channel_.ReplyText)) return {PeerOutcome::kRefused, "refused by the drive", channel_.ReplyText};
  return {PeerOutcome::kDone, {}, channel_.ReplyText};
}

platform::PeerResult DriveLink::ReadyLine() {
  using platform::PeerOutcome;
  if (action_depth_ > 0) {
    if (action_line_lost_) return {PeerOutcome::kLineLost, "the line was lost earlier in this action", {}};
    // Hung up between two steps of the action: it ends here, without a reopen.
    if (action_used_line_ && port_.IsOpen() && port_.LineLost()) {
      NoticeLostLine();
      return {PeerOutcome::kLineLost, "the drive's line hung up", {}};
    }
  }
  // Read before BeforeUse, which may mend the line and so hide that it was lost.
  const bool was_lost = lost_line_.Pending() || (port_.IsOpen() && port_.LineLost());
  platform::PeerResult ready = lost_line_.BeforeUse();
  // What shows the port's state follows a close and each attempt to open it.
  if (was_lost && port_state_changed) port_state_changed();
  if (action_depth_ > 0) {
    action_used_line_ = true;
    if (ready.outcome == PeerOutcome::kLineLost) action_line_lost_ = true;
  }
  return ready;
}

void DriveLink::NoticeLostLine() {
  lost_line_.Notice();
  // Marked before the callback runs, so a use of the line from inside it already sees the action
  // as ended.
  if (action_depth_ > 0) action_line_lost_ = true;
  if (port_state_changed) port_state_changed();
}

void DriveLink::EndAction() {
  if (action_depth_ > 0) --action_depth_;
  // With two nested actions, the end of the inner one (depth 2 to 1) keeps the loss; the flags
  // clear at depth 0.
  if (action_depth_ == 0) {
    action_used_line_ = false;
    action_line_lost_ = false;
  }
}

platform::PeerResult DriveLink::Send(std::string_view bytes) {
  // The slot is not checked here, so a transfer that holds it can write through this call.
  if (platform::PeerResult ready = ReadyLine(); !ready.ok()) return ready;
  platform::PeerResult sent = port_.Send(bytes);
  if (sent.outcome == platform::PeerOutcome::kLineLost) NoticeLostLine();
  return sent;
}

platform::PeerResult DriveLink::SendAbort() {
  // Goes past ReadyLine, and a lost line is only logged: noticing it is left to the LineLost test
  // of the wait in progress.
  platform::PeerResult sent = port_.Send("\r");
  if (!sent.ok())
    qCWarning(lcDriveLink).noquote() << "the abort did not reach the drive:"
                                     << QString::fromStdString(std::string(platform::DescribeOutcome(sent.outcome)))
                                     << QString::fromStdString(sent.reason);
  return sent;
}

platform::PeerResult DriveLink::EndExchangeIdle(platform::PeerOutcome outcome, std::string reason) {
  EnableCommandTimer(false);
  ReturnToIdle();
  return {outcome, std::move(reason), {}};
}

void DriveLink::ReturnToIdle() {
  channel_.ReceiveMode = receive_mode::kIdle;
  port_.SetReceiveThreshold(0);
}

void DriveLink::Command_Timer_Timer() {
  // Stops at 32767: a wrap to a negative count would put the limit out of reach. With a limit of 3
  // the third tick sets TimedOut; 0 and 1 both end on the first.
  if (channel_.TickCount < std::numeric_limits<std::int16_t>::max()) ++channel_.TickCount;
  if (channel_.TickCount >= channel_.TickLimit) channel_.TimedOut = kTrue;
}

void DriveLink::EnableCommandTimer(bool enable) {
  if (enable)
    command_timer_->Start();
  else
    command_timer_->Stop();
}

void DriveLink::Delay_Time(const std::int32_t& milliseconds) {
  const ExchangeSlot slot(exchange_slot_held_);  // waits also when it is not taken
  const LinkWait::Scope waiting;
  platform::PumpEventsForMs(milliseconds);
}

platform::PeerOutcome DriveLink::Wait(const std::function<bool()>& done, const WaitBound& bound, SlotPolicy slot) {
  const auto verdict = [&]() -> std::optional<platform::PeerOutcome> {
    if (done()) return platform::PeerOutcome::kDone;
    return std::nullopt;
  };
  // Returns before a slot is built: the caller's own hold would make it look taken and refuse the
  // wait.
  if (slot == SlotPolicy::kHeld) return RunWait(verdict, bound);
  const ExchangeSlot taken(exchange_slot_held_);
  if (!taken.taken()) {
    LogRefusedWait("wait", "");
    return platform::PeerOutcome::kBusy;
  }
  return RunWait(verdict, bound);
}

platform::PeerOutcome DriveLink::RunWait(const std::function<std::optional<platform::PeerOutcome>()>& verdict,
                                         const WaitBound& bound) {
  using platform::PeerOutcome;
  const LinkWait::Scope waiting;
  // With a caller's watchdog the timer is neither started nor stopped here, and TimedOut is not
  // read.
  const bool on_command_timer = !bound.expired;
  if (on_command_timer) {
    // Count and flag are reset before the timer starts, or what an earlier wait left would end
    // this one at once.
    channel_.TickLimit = bound.seconds;
    channel_.TickCount = 0;
    channel_.TimedOut = kFalse;
    EnableCommandTimer(true);
  }
  PeerOutcome ended = PeerOutcome::kTimedOut;
  platform::PumpEventsUntil([&] {
    // The wait's own bound: a handler run inside the wait does not stop the count.
    if (on_command_timer && !command_timer_->IsActive()) command_timer_->Start();
    // Asked before the line test, so a reply completed just before a hang-up is still delivered.
    if (const std::optional<PeerOutcome> said = verdict()) {
      ended = *said;
      return true;
    }
    // A line that hung up brings nothing more: the wait ends now, not at its bound.
    if (port_.IsOpen() && port_.LineLost()) {
      ended = PeerOutcome::kLineLost;
      return true;
    }
    const bool expired = on_command_timer ? channel_.TimedOut == kTrue : bound.expired();
    if (expired) ended = PeerOutcome::kTimedOut;
    return expired;
  });
  if (on_command_timer) EnableCommandTimer(false);
  if (ended == PeerOutcome::kLineLost) NoticeLostLine();
  return ended;
}

bool DriveLink::RunHoldingSlot(const std::function<void()>& body) {
  // Destroyed in reverse order: the wait ends, then the action, and the slot is freed last.
  const ExchangeSlot slot(exchange_slot_held_);
  if (!slot.taken()) {
    LogRefusedWait("transfer", "");
    return false;
  }
  const Action action(*this);
  const LinkWait::Scope waiting;
  body();
  return true;
}

std::string DriveLink::DiscardStaleInput() {
  if (!port_.IsOpen()) return {};
  const int saved_length = port_.InputLength();
  // Length 0 reads the whole buffer at once; the saved length is put back because the receive
  // handler counts on one character per read.
  port_.SetInputLength(0);
  std::string stale = port_.Input();
  port_.SetInputLength(saved_length);
  if (!stale.empty() && debug_log)
    debug_log("stale input discarded before an exchange: \"" + Printable(stale) + "\"");
  return stale;
}

}  // namespace drivara2
