#pragma once
// A timed port on an in-memory line and a clock the test drives, for the
// worker threads' tests: bytes injected arrive as input, bytes written are
// logged, writes can fail and the line can hang up. Waits (read time-outs,
// pauses) run on the virtual clock and end only when the test advances it
// past them, so a test can count what a thread does per virtual second.
//
// Like a real tty, a hung-up line is ready at once: a read on it returns 0
// without waiting. That is the device's behaviour the callers must cope with.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/timed_serial_port.h"

namespace platform {

class FakeTimedSerialPort final : public TimedSerialPort {
 public:
  FakeTimedSerialPort();
  ~FakeTimedSerialPort() override;

  SerialError Open(int port) override;
  void Close() override;
  bool IsOpen() const override;
  bool LineLost() const override;
  std::string LineLossReason() const override;
  SerialError Configure(const SerialSettings& settings, const LineControl& control) override;
  std::size_t Read(void* buffer, std::size_t size) override;
  WriteResult Write(const void* data, std::size_t size) override;
  std::size_t BytesWaiting() const override;
  void Interrupt() override;
  void ClearInterrupt() override;
  bool Interrupted() const override;
  bool Pause(std::uint32_t ms) override;

  // --- The test's side (any thread).
  // Which port numbers exist (1 and 2 unless set).
  void SetExistingPorts(std::set<int> ports);
  void InjectInput(std::string_view bytes);
  std::string TakeWritten();
  // Writes take nothing (a short count, as at a write time-out) until "".
  void FailWrites(bool fail);
  // The peer goes away: the open line is lost until closed and opened again;
  // opens fail as for a missing port until PeerBack().
  void HangUp();
  // The open line fails with `reason` (a device error): lost as after a
  // hang-up until closed and opened again; opens still succeed.
  void FailLine(std::string reason);
  void PeerBack();
  // Settings the line refuses from now on (Configure fails).
  void RefuseSettings(bool refuse);

  std::int64_t NowMs() const;
  // Moves the virtual clock on; waits that end by then return.
  void Advance(std::int64_t ms);
  // Reads so far, and reads since virtual time `from_ms`.
  long Reads() const;
  long ReadsSince(std::int64_t from_ms) const;
  int Opens() const;

  // Waits (bounded by `limit` of real time) until `threads` threads wait on
  // the virtual clock and none of those waits is due, or until more than
  // `max_reads` reads were made in all (a thread reading in a loop without
  // waiting never settles). True when the threads settled.
  bool WaitSettled(int threads, long max_reads,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));

 private:
  // Waits on the virtual clock until `deadline_ms` (-1: none) or `done`
  // holds; false when interrupted.
  bool WaitVirtual(std::unique_lock<std::mutex>& lock, std::int64_t deadline_ms,
                   const std::function<bool()>& done);
  bool Settled(int threads) const;
  void LoseLine(std::string reason, bool peer_away);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t now_ms_ = 0;
  std::multimap<std::int64_t, int> waits_;  // deadline (-1: none) of each waiting thread
  std::set<int> existing_{1, 2};
  bool open_ = false;
  bool lost_ = false;
  std::string loss_reason_;
  bool peer_away_ = false;
  bool fail_writes_ = false;
  bool refuse_settings_ = false;
  bool interrupted_ = false;
  int opens_ = 0;
  std::string input_;
  std::string written_;
  std::map<std::int64_t, long> reads_at_;  // virtual time -> reads made then
  long reads_ = 0;
};

}  // namespace platform
