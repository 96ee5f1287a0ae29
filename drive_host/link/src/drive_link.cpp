#include "drive_link/drive_link.h"

#include <QDebug>
#include <QLoggingCategory>
#include <limits>

#include "platform/event_pump.h"

namespace drivara2 {
namespace {

Q_LOGGING_CATEGORY(lcDriveLink, "drivara2.link", QtInfoMsg)

std::string Printable(const std::string& bytes) {
  std::string out;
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
    : port_(port), command_timer_(std::move(command_timer)) {
  if (!command_timer_) command_timer_ = std::make_unique<platform::QtTickSource>();
  command_timer_->SetOnTick([this] { Command_Timer_Timer(); });
  debug_log = [](const std::string& text) { qCDebug(lcDriveLink) << text.c_str(); };
  // The receive handler takes one character per read.
  port_.SetInputLength(1);
  port_.SetReceiveHandler([this](int comm_event) { MSComm1_Receive(comm_event); });
}

DriveLink::~DriveLink() {
  port_.SetReceiveHandler(nullptr);
  command_timer_->Stop();
}

std::int16_t DriveLink::Send_Command(DriveCommandLine command, std::int16_t timeout) {
  return RunExchange(std::move(command), timeout, receive_mode::kCommandReply, true);
}

std::int16_t DriveLink::Send_Command_Line(DriveCommandLine command, std::int16_t timeout) {
  return RunExchange(std::move(command), timeout, receive_mode::kLineReply, false);
}

DriveLink::PageExchangeEnd DriveLink::PageExchange(DriveCommandLine command, std::int16_t timeout,
                                                   const std::function<bool()>& abandon) {
  bool abandoned = false;
  const std::int16_t result =
      RunExchange(std::move(command), timeout, receive_mode::kCommandReply, false, abandon, &abandoned);
  if (abandoned) return PageExchangeEnd::kAbandoned;
  return result == 0 ? PageExchangeEnd::kReplied : PageExchangeEnd::kTimedOut;
}

std::int16_t DriveLink::RunExchange(DriveCommandLine command, std::int16_t timeout, std::uint8_t mode,
                                    bool watch_cancel_counters, const std::function<bool()>& abandon,
                                    bool* abandoned) {
  const ExchangeSlot slot(exchange_slot_held_);
  if (!slot.taken()) {
    LogRefusedWait(mode == receive_mode::kLineReply ? "Send_Command_Line" : "Send_Command", Printable(command));
    return -1;
  }
  channel.ReplyComplete = kFalse;
  channel.ReplyText.clear();
  ReopenLostPort();
  // Left over from an earlier exchange (a late prompt, unsolicited text): it
  // must not be taken as the start of this reply.
  DiscardStaleInput();
  channel.ReceiveMode = mode;
  port_.SetReceiveThreshold(1);
  if (port_.Write(command).failed()) {
    EndExchangeIdle();
    return -1;
  }
  channel.TickLimit = timeout;
  channel.TickCount = 0;
  channel.TimedOut = kFalse;
  EnableCommandTimer(true);

  bool failed = false;
  platform::PumpEventsUntil([&] {
    // The exchange's own time-out: a handler run inside the wait does not
    // stop the count.
    if (!command_timer_->IsActive()) command_timer_->Start();
    if (abandon && abandon()) {
      if (abandoned) *abandoned = true;
      failed = true;
      return true;
    }
    if (watch_cancel_counters) {
      if (channel.ServoCancelTicks == 10) {
        channel.ServoCancelTicks = -1;
        if (busy_dialogs.stop_servo_timer_process) busy_dialogs.stop_servo_timer_process();
        channel.TimedOut = kTrue;
      }
      if (channel.HomeCancelTicks == 10) {
        channel.HomeCancelTicks = -1;
        if (busy_dialogs.stop_home_timer_process) busy_dialogs.stop_home_timer_process();
        channel.TimedOut = kTrue;
      }
    }
    if (channel.TimedOut == kTrue) {
      failed = true;
      return true;
    }
    return channel.ReplyComplete != kFalse;
  });

  if (failed) {
    EndExchangeIdle();
    return -1;
  }
  EnableCommandTimer(false);
  return 0;
}

void DriveLink::ReopenLostPort() {
  if (port_.IsOpen() && port_.LineLost()) {
    qCWarning(lcDriveLink) << "the drive's line was lost: the port is opened again";
    port_.Close();
    reopen_lost_port_ = true;
  }
  if (!reopen_lost_port_) return;
  if (!port_.IsOpen()) {
    const platform::SerialError e = port_.Open();
    if (e.failed()) qCWarning(lcDriveLink).noquote() << "opening the port again failed:" << e.description.c_str();
  }
  if (port_.IsOpen()) reopen_lost_port_ = false;
  if (port_state_changed) port_state_changed();
}

void DriveLink::EndExchangeIdle() {
  EnableCommandTimer(false);
  ReturnToIdle();
}

void DriveLink::ReturnToIdle() {
  channel.ReceiveMode = receive_mode::kIdle;
  port_.SetReceiveThreshold(0);
}

void DriveLink::Command_Timer_Timer() {
  if (channel.TickCount < std::numeric_limits<std::int16_t>::max()) ++channel.TickCount;
  if (channel.TickCount >= channel.TickLimit) channel.TimedOut = kTrue;
}

void DriveLink::EnableCommandTimer(bool enable) {
  if (enable)
    command_timer_->Start();
  else
    command_timer_->Stop();
}

void DriveLink::Delay_Time(const std::int32_t& milliseconds) {
  const ExchangeSlot slot(exchange_slot_held_);  // waits also when it is not taken
  platform::PumpEventsForMs(milliseconds);
}

bool DriveLink::PumpUntil(const std::function<bool()>& done) {
  const ExchangeSlot slot(exchange_slot_held_);
  if (!slot.taken()) {
    LogRefusedWait("wait", "");
    return false;
  }
  platform::PumpEventsUntil(done);
  return true;
}

bool DriveLink::PumpUntil(const std::function<bool()>& done, std::int16_t seconds) {
  const ExchangeSlot slot(exchange_slot_held_);
  if (!slot.taken()) {
    LogRefusedWait("wait", "");
    return false;
  }
  return WaitTicks(done, seconds);
}

bool DriveLink::WaitTicks(const std::function<bool()>& done, std::int16_t seconds) {
  channel.TickLimit = seconds;
  channel.TickCount = 0;
  channel.TimedOut = kFalse;
  EnableCommandTimer(true);
  bool came = false;
  platform::PumpEventsUntil([&] {
    if (!command_timer_->IsActive()) command_timer_->Start();
    came = done();
    return came || channel.TimedOut == kTrue;
  });
  EnableCommandTimer(false);
  return came;
}

bool DriveLink::RunHoldingSlot(const std::function<void()>& body) {
  const ExchangeSlot slot(exchange_slot_held_);
  if (!slot.taken()) {
    LogRefusedWait("transfer", "");
    return false;
  }
  body();
  return true;
}

std::string DriveLink::DiscardStaleInput() {
  if (!port_.IsOpen()) return {};
  const int saved_length = port_.InputLength();
  port_.SetInputLength(0);
  std::string stale = port_.Input();
  port_.SetInputLength(saved_length);
  if (!stale.empty() && debug_log)
    debug_log("stale input discarded before an exchange: \"" + Printable(stale) + "\"");
  return stale;
}

}  // namespace drivara2
