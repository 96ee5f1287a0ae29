#pragma once
// Puts a simulated device (the drive, the DSP board's monitor) behind a
// pseudo-terminal and publishes the terminal as COMk in the directory named by
// MCP_COM_DIR (or a given one), so that a host opens it like a serial port. Runs on the Qt event loop of the thread
// that creates it.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "kerv_sim/line_engine.h"
#include "platform/pseudo_terminal.h"
#include "platform/serial_settings.h"

class QSocketNotifier;

namespace kerv_sim {

struct PtyOptions {
  std::string link_dir;  // empty: the directory named by MCP_COM_DIR
  int port = 0;          // 0: the lowest k without a COMk entry; else 1 to 255
  // Paces both directions as the line would at these settings; none: as fast
  // as the terminal takes the bytes.
  std::optional<platform::SerialSettings> pace;
};

class PtyDriveTransport {
 public:
  PtyDriveTransport(LineEngine& engine, PtyOptions options = {});
  ~PtyDriveTransport();
  PtyDriveTransport(const PtyDriveTransport&) = delete;
  PtyDriveTransport& operator=(const PtyDriveTransport&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  const std::string& slave_path() const { return pty_.slave_path(); }
  const std::string& link_path() const { return link_path_; }

  // Bytes taken from the host's side of the terminal and given to it since
  // start.
  std::uint64_t bytes_from_host() const { return bytes_from_host_; }
  std::uint64_t bytes_to_host() const { return bytes_to_host_; }

  // Output waiting for a host that does not read is bounded; bytes beyond it
  // are lost and counted here.
  static constexpr std::size_t kMostQueuedToHost = 256 * 1024;
  std::uint64_t bytes_lost() const { return bytes_lost_; }

 private:
  struct Timed {
    std::uint64_t due_us;
    char byte;
  };
  void ReadFromHost();
  // Queues the drive's output for the host, sent from `since_us` on.
  void TakeEngineOutput(std::uint64_t since_us);
  void WriteToHost();
  void Service();
  void Reschedule();
  std::size_t RoomForHostBytes() const;
  std::uint64_t NowUs() const;
  std::uint64_t NowMs() const { return NowUs() / 1000; }

  LineEngine& engine_;
  PtyOptions options_;
  std::string error_;
  platform::PseudoTerminal pty_;
  int port_ = 0;
  std::string link_path_;
  std::uint64_t start_us_ = 0;
  std::uint64_t char_us_ = 0;  // time of one character on a paced line
  std::uint64_t rx_free_us_ = 0, tx_free_us_ = 0;
  std::deque<Timed> rx_;  // from the host, not yet at the drive
  std::deque<Timed> tx_;  // from the drive, not yet on the terminal
  std::string write_buf_;
  std::uint64_t bytes_from_host_ = 0, bytes_to_host_ = 0, bytes_lost_ = 0;
  bool servicing_ = false;
  std::unique_ptr<QSocketNotifier> read_watch_;
  std::unique_ptr<QSocketNotifier> write_watch_;
  int timer_fd_ = -1;                        // the pacing timer (timerfd, microseconds)
  std::unique_ptr<QSocketNotifier> timer_;   // its expiry on the event loop
};

}  // namespace kerv_sim
