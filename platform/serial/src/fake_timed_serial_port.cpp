/*
 * Simulates a serial port with blocking reads and pauses whose time moves by Advance instead of
 * the real clock. One mutex guards the state and one condition variable wakes the waiters. A
 * thread that blocks in Read or Pause registers its deadline through WaitVirtual; the controlling
 * thread calls WaitSettled to see that the expected number of threads are asleep before it moves
 * the clock or injects input. After Interrupt, waits end and reads and writes do nothing until
 * ClearInterrupt.
 */
#include "platform/fake_timed_serial_port.h"

#include <algorithm>
#include <cstring>

#include "platform/com_port_path.h"

namespace platform {

FakeTimedSerialPort::FakeTimedSerialPort() = default;

FakeTimedSerialPort::~FakeTimedSerialPort() = default;

SerialError FakeTimedSerialPort::Open(int port) {
  std::lock_guard lock(mutex_);
  if (open_) return {serial_error::kPortInUse, ComPortLinkName(port) + " is open already"};
  if (peer_away_ || !existing_.count(port)) return {serial_error::kNoSuchPort, ComPortLinkName(port) + " does not exist"};
  open_ = true;
  lost_ = false;
  ++opens_;
  SetPortNumberOpened(port);
  changed_.notify_all();
  return {};
}

// Unread input goes with the line, while written_ and loss_reason_ outlive the close and can still
// be asked for.
void FakeTimedSerialPort::Close() {
  std::lock_guard lock(mutex_);
  open_ = false;
  lost_ = false;
  input_.clear();
  changed_.notify_all();
}

bool FakeTimedSerialPort::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

bool FakeTimedSerialPort::LineLost() const {
  std::lock_guard lock(mutex_);
  return open_ && lost_;
}

std::string FakeTimedSerialPort::LineLossReason() const {
  std::lock_guard lock(mutex_);
  return loss_reason_;
}

SerialError FakeTimedSerialPort::Configure(const SerialSettings& settings, const LineControl& control) {
  {
    std::lock_guard lock(mutex_);
    if (!open_) return {serial_error::kPortNotOpen, "the port is not open"};
    if (refuse_settings_)
      return {serial_error::kInvalidSettings, "Port settings " + settings.ToString() + " refused"};
  }
  SetSettingsApplied(settings, control);
  return {};
}

std::size_t FakeTimedSerialPort::Read(void* buffer, std::size_t size) {
  std::unique_lock lock(mutex_);
  ++reads_;
  ++reads_at_[now_ms_];
  changed_.notify_all();
  if (!open_ || interrupted_ || size == 0 || lost_) return 0;
  const ComTimeouts t = Timeouts();
  // No interval limit with both totals zero makes the read a poll: it takes what is there and does
  // not wait.
  const bool at_once = t.read_interval == kNoLimit && t.read_total_multiplier == 0 &&
                       t.read_total_constant == 0;
  if (input_.empty() && !at_once) {
    // With interval and multiplier both kNoLimit, the constant alone bounds the wait for the first
    // byte. Otherwise the bound grows with the request: multiplier 10, size 5 and constant 100
    // give 150 ms, so a read begun at 1000 waits until 1150 at the latest.
    const bool first_byte = t.read_interval == kNoLimit && t.read_total_multiplier == kNoLimit;
    const std::uint64_t total =
        first_byte ? t.read_total_constant
                   : std::uint64_t{t.read_total_multiplier} * size + t.read_total_constant;
    // A total of zero means no time limit, which WaitVirtual takes as a negative deadline.
    const std::int64_t deadline = total == 0 ? -1 : now_ms_ + static_cast<std::int64_t>(total);
    WaitVirtual(lock, deadline, [this] { return !input_.empty() || lost_ || !open_; });
  }
  // The wait released the mutex, so the port may have been closed or lost meanwhile. After a
  // timeout the input is simply empty and the copy below yields 0 bytes.
  if (!open_ || lost_) return 0;
  const std::size_t n = std::min(size, input_.size());
  std::memcpy(buffer, input_.data(), n);
  input_.erase(0, n);
  return n;
}

WriteResult FakeTimedSerialPort::Write(const void* data, std::size_t size) {
  std::lock_guard lock(mutex_);
  if (!open_ || lost_ || fail_writes_ || interrupted_) return {};
  written_.append(static_cast<const char*>(data), size);
  changed_.notify_all();
  return {size, true};
}

std::size_t FakeTimedSerialPort::BytesWaiting() const {
  std::lock_guard lock(mutex_);
  return open_ && !lost_ ? input_.size() : 0;
}

void FakeTimedSerialPort::Interrupt() {
  std::lock_guard lock(mutex_);
  interrupted_ = true;
  changed_.notify_all();
}

void FakeTimedSerialPort::ClearInterrupt() {
  std::lock_guard lock(mutex_);
  interrupted_ = false;
}

bool FakeTimedSerialPort::Interrupted() const {
  std::lock_guard lock(mutex_);
  return interrupted_;
}

// Nothing but the clock or an interrupt ends this wait; false means interrupted.
bool FakeTimedSerialPort::Pause(std::uint32_t ms) {
  std::unique_lock lock(mutex_);
  return WaitVirtual(lock, now_ms_ + ms, [] { return false; });
}

bool FakeTimedSerialPort::WaitVirtual(std::unique_lock<std::mutex>& lock, std::int64_t deadline_ms,
                                      const std::function<bool()>& done) {
  // Settled counts these entries, so the entry goes in before the notification. The mutex stays
  // held until the wait below releases it, so WaitSettled cannot see the entry before this thread
  // sleeps.
  const auto entry = waits_.emplace(deadline_ms, 0);
  changed_.notify_all();
  changed_.wait(lock, [&] {
    return interrupted_ || done() || (deadline_ms >= 0 && now_ms_ >= deadline_ms);
  });
  waits_.erase(entry);
  changed_.notify_all();
  return !interrupted_;
}

void FakeTimedSerialPort::InjectInput(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  if (open_ && !lost_) input_.append(bytes);
  changed_.notify_all();
}

std::string FakeTimedSerialPort::TakeWritten() {
  std::lock_guard lock(mutex_);
  std::string out;
  out.swap(written_);
  return out;
}

void FakeTimedSerialPort::FailWrites(bool fail) {
  std::lock_guard lock(mutex_);
  fail_writes_ = fail;
}

void FakeTimedSerialPort::HangUp() { LoseLine("the peer hung up", true); }

void FakeTimedSerialPort::FailLine(std::string reason) { LoseLine(std::move(reason), false); }

// Only an open port is marked lost. peer_away_ is set but not cleared here, so FailLine after
// HangUp leaves the peer away until PeerBack.
void FakeTimedSerialPort::LoseLine(std::string reason, bool peer_away) {
  std::lock_guard lock(mutex_);
  lost_ = open_;
  loss_reason_ = std::move(reason);
  if (peer_away) peer_away_ = true;
  input_.clear();
  changed_.notify_all();
}

void FakeTimedSerialPort::SetExistingPorts(std::set<int> ports) {
  std::lock_guard lock(mutex_);
  existing_ = std::move(ports);
}

void FakeTimedSerialPort::PeerBack() {
  std::lock_guard lock(mutex_);
  peer_away_ = false;
}

void FakeTimedSerialPort::RefuseSettings(bool refuse) {
  std::lock_guard lock(mutex_);
  refuse_settings_ = refuse;
}

std::int64_t FakeTimedSerialPort::NowMs() const {
  std::lock_guard lock(mutex_);
  return now_ms_;
}

void FakeTimedSerialPort::Advance(std::int64_t ms) {
  std::lock_guard lock(mutex_);
  now_ms_ += ms;
  changed_.notify_all();
}

long FakeTimedSerialPort::Reads() const {
  std::lock_guard lock(mutex_);
  return reads_;
}

long FakeTimedSerialPort::ReadsSince(std::int64_t from_ms) const {
  std::lock_guard lock(mutex_);
  long n = 0;
  for (auto it = reads_at_.lower_bound(from_ms); it != reads_at_.end(); ++it) n += it->second;
  return n;
}

int FakeTimedSerialPort::Opens() const {
  std::lock_guard lock(mutex_);
  return opens_;
}

// Needs mutex_ held. A wait whose deadline has passed stays in waits_ until its thread wakes, so
// it counts as unsettled: once the clock reaches 1150, a wait until 1150 must leave first.
bool FakeTimedSerialPort::Settled(int threads) const {
  if (static_cast<int>(waits_.size()) != threads) return false;
  return std::none_of(waits_.begin(), waits_.end(),
                      [this](const auto& w) { return w.first >= 0 && w.first <= now_ms_; });
}

// The limit is real time, not the simulated clock. A read count above max_reads ends the wait
// early, so a thread that reads in a tight loop is noticed without using up the limit.
bool FakeTimedSerialPort::WaitSettled(int threads, long max_reads, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, limit, [&] { return Settled(threads) || reads_ > max_reads; });
  return Settled(threads);
}

}  // namespace platform
