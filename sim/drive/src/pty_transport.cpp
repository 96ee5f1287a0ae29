#include "kerv_sim/pty_transport.h"

#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/com_port_path.h"

namespace kerv_sim {

PtyDriveTransport::PtyDriveTransport(LineEngine& engine, PtyOptions options)
    : engine_(engine), options_(std::move(options)), start_us_(platform::NowUs()) {
  std::string dir = options_.link_dir;
  if (dir.empty()) {
    const char* env = std::getenv(platform::kComPortDirEnv);
    dir = env ? env : "";
  }
  if (dir.empty()) {
    error_ = std::string("no directory for the COM link: set ") + platform::kComPortDirEnv;
    return;
  }
  if (!pty_.ok()) {
    error_ = pty_.error();
    return;
  }
  if (options_.port < 0 || options_.port > 255) {
    error_ = "no COM number " + std::to_string(options_.port) + ": COM numbers run from 1 to 255";
    return;
  }

  for (int k = options_.port > 0 ? options_.port : 1; k <= 255; ++k) {
    const std::string link = dir + "/" + platform::ComPortLinkName(k);
    struct stat target {};
    if (::stat(link.c_str(), &target) != 0 && errno == ENOENT) {
      ::unlink(link.c_str());  // left behind by a simulator that is gone
    }
    if (::symlink(pty_.slave_path().c_str(), link.c_str()) == 0) {
      port_ = k;
      link_path_ = link;
      break;
    }
    if (errno != EEXIST || options_.port > 0) {
      error_ = "cannot publish " + link + ": " + std::strerror(errno);
      return;
    }
  }
  if (port_ == 0) {
    error_ = "no free COM number in " + dir;
    return;
  }

  if (options_.pace) {
    const auto& s = *options_.pace;
    char_us_ = (1'000'000ull * static_cast<unsigned>(s.BitsPerCharacter()) + s.baud - 1) /
               static_cast<unsigned>(s.baud);
  }
  // The pacing timer counts microseconds: at 9600 baud a character takes
  // 1.146 ms, and a timer of whole milliseconds would stretch every one.
  timer_fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timer_fd_ < 0) {
    error_ = std::string("cannot create the pacing timer: ") + std::strerror(errno);
    return;
  }
  timer_ = std::make_unique<QSocketNotifier>(timer_fd_, QSocketNotifier::Read);
  QObject::connect(timer_.get(), &QSocketNotifier::activated, [this] {
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t n = ::read(timer_fd_, &expirations, sizeof expirations);
    Service();
  });
  read_watch_ = std::make_unique<QSocketNotifier>(pty_.master(), QSocketNotifier::Read);
  QObject::connect(read_watch_.get(), &QSocketNotifier::activated, [this] { ReadFromHost(); });
  write_watch_ = std::make_unique<QSocketNotifier>(pty_.master(), QSocketNotifier::Write);
  write_watch_->setEnabled(false);
  QObject::connect(write_watch_.get(), &QSocketNotifier::activated, [this] { WriteToHost(); });
  engine_.SetActivityListener([this] { Service(); });
  Service();
}

PtyDriveTransport::~PtyDriveTransport() {
  engine_.SetActivityListener(nullptr);
  read_watch_.reset();
  write_watch_.reset();
  timer_.reset();
  if (timer_fd_ >= 0) ::close(timer_fd_);
  if (!link_path_.empty()) ::unlink(link_path_.c_str());
}

std::uint64_t PtyDriveTransport::NowUs() const { return platform::NowUs() - start_us_; }

void PtyDriveTransport::ReadFromHost() {
  char buf[4096];
  std::string got;
  for (std::size_t room = RoomForHostBytes(); got.size() < room;) {
    const ssize_t n = ::read(pty_.master(), buf, std::min(sizeof buf, room - got.size()));
    if (n > 0) {
      got.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  if (got.empty()) return;
  bytes_from_host_ += got.size();
  if (char_us_ == 0) {
    engine_.Receive(got, NowMs());
  } else {
    const std::uint64_t now = NowUs();
    for (char c : got) {
      rx_free_us_ = std::max(rx_free_us_, now) + char_us_;
      rx_.push_back({rx_free_us_, c});
    }
  }
  Service();
}

void PtyDriveTransport::Service() {
  if (servicing_) return;  // the engine reports activity while this runs
  servicing_ = true;
  const std::uint64_t now = NowUs();
  while (!rx_.empty() && rx_.front().due_us <= now) {
    const Timed t = rx_.front();
    rx_.pop_front();
    engine_.Receive(std::string_view(&t.byte, 1), t.due_us / 1000);
    // The drive answers a character when it arrived, not when this late
    // wake-up got to it.
    TakeEngineOutput(t.due_us);
  }
  engine_.Advance(NowMs());
  TakeEngineOutput(now);
  while (!tx_.empty() && tx_.front().due_us <= now) {
    write_buf_ += tx_.front().byte;
    tx_.pop_front();
  }
  WriteToHost();
  Reschedule();
  servicing_ = false;
}

void PtyDriveTransport::TakeEngineOutput(std::uint64_t since_us) {
  std::string out = engine_.TakeOutput();
  if (out.empty()) return;
  // A host that writes without reading: what the line cannot hold any more is
  // lost, as at a receiver whose buffer has overrun.
  const std::size_t queued = write_buf_.size() + tx_.size();
  const std::size_t room = queued < kMostQueuedToHost ? kMostQueuedToHost - queued : 0;
  if (out.size() > room) {
    bytes_lost_ += out.size() - room;
    out.resize(room);
    if (out.empty()) return;
  }
  bytes_to_host_ += out.size();
  if (char_us_ == 0) {
    write_buf_ += out;
    return;
  }
  for (char c : out) {
    tx_free_us_ = std::max(tx_free_us_, since_us) + char_us_;
    tx_.push_back({tx_free_us_, c});
  }
}

void PtyDriveTransport::WriteToHost() {
  while (!write_buf_.empty()) {
    const ssize_t n = ::write(pty_.master(), write_buf_.data(), write_buf_.size());
    if (n > 0) {
      write_buf_.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // the terminal is full; the write watch resumes
  }
  if (write_watch_) write_watch_->setEnabled(!write_buf_.empty());
}

std::size_t PtyDriveTransport::RoomForHostBytes() const {
  // A paced line holds what it carries in a moment, like a UART's buffer; the
  // rest waits in the terminal, and a host writing faster than the line then
  // finds it full. Unpaced, one read is bounded so that a host that never
  // stops writing cannot keep the simulator from its other work.
  constexpr std::size_t kPacedBacklog = 1024;
  constexpr std::size_t kReadAtOnce = 64 * 1024;
  if (char_us_ == 0) return kReadAtOnce;
  return rx_.size() < kPacedBacklog ? kPacedBacklog - rx_.size() : 0;
}

void PtyDriveTransport::Reschedule() {
  read_watch_->setEnabled(RoomForHostBytes() > 0);
  std::optional<std::uint64_t> next;
  auto consider = [&](std::uint64_t due) { next = next ? std::min(*next, due) : due; };
  if (!rx_.empty()) consider(rx_.front().due_us);
  if (!tx_.empty()) consider(tx_.front().due_us);
  if (const auto deadline = engine_.NextDeadline()) consider(*deadline * 1000);
  itimerspec when{};  // all zero: disarmed
  if (next) {
    const std::uint64_t now = NowUs();
    // Due now: the shortest wait there is (a zero time would disarm).
    const std::uint64_t wait_us = std::min<std::uint64_t>(*next > now ? *next - now : 0, 1ull << 40);
    when.it_value.tv_sec = static_cast<time_t>(wait_us / 1000000u);
    when.it_value.tv_nsec = wait_us == 0 ? 1 : static_cast<long>(wait_us % 1000000u) * 1000L;
  }
  ::timerfd_settime(timer_fd_, 0, &when, nullptr);
}

}  // namespace kerv_sim
