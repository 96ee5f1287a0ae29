#pragma once
// What a simulated device behind a serial line offers its transport: bytes in,
// bytes out and timed work, on a clock the caller supplies (milliseconds,
// never decreasing). The drive and the DSP board's monitor both sit behind
// the same pseudo-terminal transport through this.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kerv_sim {

class LineEngine {
 public:
  virtual ~LineEngine() = default;

  virtual void Receive(std::string_view bytes, std::uint64_t now_ms) = 0;
  // Runs what is due by now.
  virtual void Advance(std::uint64_t now_ms) = 0;
  virtual std::optional<std::uint64_t> NextDeadline() const = 0;
  virtual std::string TakeOutput() = 0;
  // Called whenever output or deadlines may have changed.
  virtual void SetActivityListener(std::function<void()> listener) = 0;
};

}  // namespace kerv_sim
