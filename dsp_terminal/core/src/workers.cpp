#include "comtera/workers.h"

#include <vector>

#include "comtera/serial_reader.h"

namespace comtera {

Workers::Workers(platform::TimedSerialPort& port, TransferShared& shared, NotificationSink notify,
                 MessageBox box, Timings timings)
    : port_(port),
      shared_(shared),
      notify_(std::move(notify)),
      box_(std::move(box)),
      timings_(timings),
      line_rule_(platform::LostLineAccessOf(port_,
                                            [this] {
                                              return open_ ? open_() : port_.Open(port_.PortNumber());
                                            }),
                 [this](const std::string& text) { reports_.push_back(text); }) {}

Workers::~Workers() { Exit(); }

void Workers::Start() {
  if (transfer_thread_.joinable()) return;
  quit_.Reset();
  port_.ClearInterrupt();
  transfer_thread_ = std::thread([this] { TransferLoop(); });
  reader_thread_ = std::thread([this] { ReaderLoop(); });
}

void Workers::Exit() {
  if (!transfer_thread_.joinable() && !reader_thread_.joinable()) return;
  quit_.Set();
  cancel_requested_ = true;
  port_.Interrupt();  // a read, write or pause in progress ends now
  if (reader_thread_.joinable()) reader_thread_.join();
  if (transfer_thread_.joinable()) transfer_thread_.join();
}

bool Workers::StartTransfer(TransferMode mode, TransferFile file, const TransferSettings& settings) {
  if (transfer_running_.exchange(true)) return false;
  next_mode_ = mode;
  next_file_ = std::move(file);
  next_settings_ = settings;
  shared_.transfer_mode = static_cast<int>(mode);
  // From here a Cancel counts, even before the thread has woken.
  cancel_requested_ = false;
  port_.ClearInterrupt();
  transfer_start_.Set();
  return true;
}

void Workers::CancelTransfer() {
  if (!transfer_running_) return;
  cancel_requested_ = true;
  port_.Interrupt();
}

std::unique_lock<PortMutex> Workers::TakePort() {
  std::unique_lock lock(port_mutex_, std::defer_lock);
  (void)lock.try_lock_for(std::chrono::milliseconds(timings_.take_port_ms));
  return lock;
}

void Workers::IdleWait() {
  const std::uint32_t ms = std::max<std::uint32_t>(timings_.normal.read_total_constant, 1);
  // Pause ends at once while the port is interrupted (a transfer's Cancel
  // not cleared yet): then wait on the quit event instead.
  if (!port_.Pause(ms)) quit_.Wait(std::chrono::milliseconds(ms));
}

std::vector<std::string> Workers::TakeReports() {
  line_pending_ = line_rule_.Pending();
  std::vector<std::string> taken;
  taken.swap(reports_);
  return taken;
}

void Workers::Say(const std::vector<std::string>& texts) const {
  if (!report_) return;
  for (const auto& t : texts) report_(t);
}

void Workers::ReaderLoop() {
  SerialReaderMachine machine(shared_, notify_, [this](bool outside) {
    if (outside) {
      outside_block_.Set();
    } else {
      outside_block_.Reset();
    }
  });
  std::vector<std::uint8_t> buffer(kReceiveBufferSize);
  for (;;) {
    WaitAny(hub_, {&quit_, &reader_run_});
    if (quit_.IsSet()) return;
    std::size_t n = 0;
    bool idle = false;
    std::vector<std::string> reports;
    {
      std::unique_lock lock(port_mutex_, std::defer_lock);
      if (!lock.try_lock_for(std::chrono::milliseconds(timings_.normal.read_total_constant)))
        continue;
      // A hung-up line is ready at once on every read: noticed here, it is
      // closed and left until the next keystroke or transfer opens it again.
      if (line_rule_.Notice() || !port_.IsOpen() || port_.Interrupted()) {
        idle = true;
      } else {
        const auto chunk = static_cast<std::size_t>(receive_chunk_.load());
        n = port_.Read(buffer.data(), std::min(chunk, buffer.size()));
        if (n == 0) line_rule_.Notice();
      }
      reports = TakeReports();
    }
    Say(reports);
    // A block cut short by the loss ends here, and text held back is shown.
    machine.OnRead(buffer.data(), n);
    // Nothing to read: wait as long as a read would, not in a busy loop.
    if (idle) IdleWait();
  }
}

void Workers::TransferLoop() {
  TransferRunner runner(port_, shared_, notify_, box_, timings_);
  for (;;) {
    const auto hit = WaitAny(hub_, {&quit_, &transfer_start_});
    if (!hit || *hit == 0) break;
    reader_run_.Reset();
    TransferFile file = std::move(next_file_);
    const TransferMode mode = next_mode_;
    const TransferSettings settings = next_settings_;
    {
      auto port = TakePort();
      const std::function<bool()> cancelled = [this] {
        return cancel_requested_.load() || quit_.IsSet();
      };
      if (!port.owns_lock()) {
        // Nothing was sent: said as the failure it is, box and History.
        const std::string said = "Loading not started: the port is busy (not let go of within " +
                                 std::to_string(timings_.take_port_ms) + " ms)";
        box_(said);
        notify_({NotificationCode::kEnded, 0, said, {}});
      } else if (port_.Pause(timings_.before_transfer_ms) && !cancelled()) {
        runner.Run(mode, file, settings, cancelled);
      } else {
        // Cancelled or quitting before it began.
        notify_({NotificationCode::kEnded, static_cast<long>(TransferEnd::kCancelled), {}, {}});
      }
      file.Close();
      shared_.transfer_mode = 0;
      shared_.cancel_flag = 0;
      if (!quit_.IsSet()) port_.ClearInterrupt();
      std::vector<std::string> reports;
      if (port.owns_lock()) {
        line_rule_.Notice();  // the transfer's line may have hung up
        reports = TakeReports();
        port.unlock();
      }
      Say(reports);
    }
    transfer_running_ = false;
    reader_run_.Set();
  }
}

platform::PeerResult Workers::WriteTypedByte(std::uint8_t byte, std::uint32_t delay_ms) {
  const platform::PeerResult dropped{platform::PeerOutcome::kBusy, "a block is arriving", {}};
  if (!outside_block_.IsSet()) return dropped;
  std::unique_lock lock(port_mutex_, std::defer_lock);
  if (!lock.try_lock_for(std::chrono::milliseconds(timings_.normal.read_total_constant * 2)))
    return {platform::PeerOutcome::kBusy, "the port is busy", {}};
  platform::PeerResult result = line_rule_.BeforeUse();
  if (result.ok()) {
    if (delay_ms > 0) port_.Pause(delay_ms);
    result = port_.Send(&byte, 1);
    if (result.outcome == platform::PeerOutcome::kLineLost) line_rule_.Notice();
  }
  const auto reports = TakeReports();
  lock.unlock();
  Say(reports);
  return result;
}

platform::PeerResult Workers::ReopenLostLine() {
  std::unique_lock lock(port_mutex_, std::defer_lock);
  if (!lock.try_lock_for(std::chrono::milliseconds(timings_.normal.read_total_constant * 2)))
    return {platform::PeerOutcome::kBusy, "the port is busy", {}};
  line_rule_.Notice();
  platform::PeerResult result{};
  if (line_rule_.Pending()) result = line_rule_.BeforeUse();
  const auto reports = TakeReports();
  lock.unlock();
  Say(reports);
  return result;
}

void Workers::DiscardInput() {
  std::unique_lock lock(port_mutex_, std::defer_lock);
  if (!lock.try_lock_for(std::chrono::milliseconds(timings_.normal.read_total_constant * 2))) return;
  std::vector<char> discard(static_cast<std::size_t>(input_queue_.load()));
  port_.Read(discard.data(), discard.size());
}

std::string Workers::ReopenPort(const std::function<void(platform::TimedSerialPort&)>& reopen,
                                bool* taken) {
  if (taken) *taken = false;
  if (transfer_running_) return {};  // the transfer owns the port (the frame is disabled meanwhile)
  reader_run_.Reset();
  std::string drained;
  {
    // The reader lets go of the port within one read's time-out.
    std::unique_lock lock(port_mutex_, std::defer_lock);
    (void)lock.try_lock_for(std::chrono::milliseconds(timings_.normal.read_total_constant * 2 + 1));
    if (lock.owns_lock()) {
      if (taken) *taken = true;
      std::vector<char> waiting(static_cast<std::size_t>(input_queue_.load()));
      const auto saved = port_.Timeouts();
      port_.SetTimeouts({platform::kNoLimit, 0, 0, saved.write_total_multiplier,
                         saved.write_total_constant});
      drained.assign(waiting.data(), port_.Read(waiting.data(), waiting.size()));
      port_.SetTimeouts(saved);
      reopen(port_);
      line_rule_.PortReopened();  // a line opened afresh is no loss to mend
      line_pending_ = line_rule_.Pending();
    }
  }
  reader_run_.Set();
  return drained;
}

}  // namespace comtera
