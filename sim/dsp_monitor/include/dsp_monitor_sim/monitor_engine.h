#pragma once
// The simulated DSP board's monitor behind its RS-232 line: bytes in, bytes
// and timed events out, on a clock the caller supplies (milliseconds).
//
// Every byte is echoed (a NUL is not); CR, LF, ";" and NUL each end a line,
// which is recorded and answered with CR LF and the prompt. Commands:
// "EF n" erases n bytes of flash; a "PF" right after it then takes exactly n
// bytes, raw and unechoed, into flash (a flash write that stops short ends
// after the byte time-out); "L" takes raw, unechoed bytes into RAM until the line
// has been idle for the idle gap after its first byte. The board can also send capture blocks
// (0x00, u16 count, data) cut into timed pieces, and misbehave on request.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kerv_sim/line_engine.h"

namespace dsp_monitor_sim {

struct MonitorLine {
  std::uint64_t time_ms;
  std::string text;  // without its line end
  char end;          // the byte that ended it
};

struct HostByte {
  std::uint64_t time_ms;
  std::uint8_t byte;
};

struct MonitorFaults {
  bool mute = false;                // sends nothing at all
  // Upper-case command word: echo, no answer. The answer to "PF" and "L" is
  // the one that ends their load.
  std::string no_prompt_after;
  std::string late_prompt_after;    // command word whose answer comes late
  std::uint64_t late_prompt_ms = 0;
  std::size_t mute_after_lines = 0;  // goes mute once this many lines are answered (0: never)
  bool chatter = false;             // an endless stream of text lines
  std::uint64_t chatter_interval_ms = 10;
};

// A capture block as the board sends it: the pieces after the given byte
// offsets (into marker, count and data) are sent `gap_ms` apart; a stall
// stops the block for good after that many bytes.
struct BlockPlan {
  std::vector<std::uint8_t> data;
  std::vector<std::size_t> splits;
  std::uint64_t gap_ms = 100;
  std::optional<std::size_t> stall_after;
  // What follows the block: CR LF and the prompt in use unless set.
  std::optional<std::string> text_after;
};

class DspMonitorEngine final : public kerv_sim::LineEngine {
 public:
  DspMonitorEngine();
  ~DspMonitorEngine() override;

  void Receive(std::string_view bytes, std::uint64_t now_ms) override;
  void Advance(std::uint64_t now_ms) override;
  std::optional<std::uint64_t> NextDeadline() const override;
  std::string TakeOutput() override;
  void SetActivityListener(std::function<void()> listener) override {
    listener_ = std::move(listener);
  }

  // --- Controls.
  void SetPrompt(char prompt) { prompt_ = prompt; }
  char Prompt() const { return prompt_; }
  void SetEraseMs(std::uint64_t ms) { erase_ms_ = ms; }
  void SetRamIdleGapMs(std::uint64_t ms) { ram_idle_gap_ms_ = ms; }
  // How long a flash write may wait for its next byte before the monitor
  // gives it up and goes back to its command line.
  void SetFlashByteTimeoutMs(std::uint64_t ms) { flash_byte_timeout_ms_ = ms; }
  // The clock that tells how long ago the caller's clock was last seen
  // (microseconds; platform::NowUs unless set), so that something started
  // from a control command is timed from the command.
  void SetWallClock(std::function<std::uint64_t()> now_us) { wall_us_ = std::move(now_us); }
  MonitorFaults& Faults() { return faults_; }
  void SendBlock(const BlockPlan& plan);
  void SendText(const std::string& text);
  // Bytes that are never the prompt or a block marker.
  void SendJunk(std::size_t count);
  // Back to the command line from any state; pending sends are dropped.
  void Reset();

  // --- Inspection.
  const std::vector<MonitorLine>& Lines() const { return lines_; }
  const std::vector<HostByte>& HostLog() const { return host_log_; }
  const std::vector<std::uint8_t>& Flash() const { return flash_; }
  const std::vector<std::uint8_t>& Ram() const { return ram_; }
  std::uint32_t ErasedLength() const { return erased_; }
  bool TakingData() const { return state_ != State::kCommand; }

 private:
  enum class State { kCommand, kFlashData, kRamData };

  void TakeByte(std::uint8_t b);
  void EndLine(char end);
  void Answer(const std::string& word);
  void WatchRamIdle(std::uint64_t generation);
  void WatchFlashIdle(std::uint64_t generation, std::uint64_t session);
  void Sync(std::uint64_t now_ms);
  // The caller's clock now, from its last reading and the wall clock since.
  std::uint64_t NowFromWall() const;
  void Emit(const std::string& bytes);
  void At(std::uint64_t due, std::function<void()> action);
  void Notify();
  void Chatter();

  std::function<void()> listener_;
  char prompt_ = '>';
  std::uint64_t erase_ms_ = 0;
  std::uint64_t ram_idle_gap_ms_ = 200;
  std::uint64_t flash_byte_timeout_ms_ = 500;
  std::function<std::uint64_t()> wall_us_;
  std::optional<std::uint64_t> synced_wall_us_;
  MonitorFaults faults_;

  std::uint64_t now_ms_ = 0;
  State state_ = State::kCommand;
  std::string line_;
  std::string output_;
  std::uint32_t erased_ = 0;
  std::uint32_t flash_expected_ = 0;
  std::vector<std::uint8_t> flash_;
  std::vector<std::uint8_t> ram_;
  std::uint64_t ram_last_byte_ms_ = 0;
  std::uint64_t flash_last_byte_ms_ = 0;
  std::uint64_t flash_session_ = 0;
  std::vector<MonitorLine> lines_;
  std::vector<HostByte> host_log_;
  std::multimap<std::uint64_t, std::function<void()>> events_;
  std::uint64_t chatter_count_ = 0;
  bool chatter_running_ = false;
  std::uint32_t junk_seed_ = 12345;
  std::uint64_t generation_ = 0;  // Reset drops what was scheduled before it
};

}  // namespace dsp_monitor_sim
