/*
 * Keeps three register values and a log in place of a real port. SendBlock, WriteRegister and
 * ReadRegister first pass Fails, which counts the request and applies the FailAfter budget; a
 * refused request leaves registers and log alone. DataBytes and Words are worked out from the log,
 * so ClearLog empties them as well.
 */
#include "parallel_port_sim/simulated_parallel_port.h"

#include "platform/clock.h"
#include "platform/parallel/lpt_encoding.h"

namespace parallel_port_sim {

using platform::parallel::kIdleByte;
using platform::parallel::kMaxBlockBytes;

SimulatedParallelPort::SimulatedParallelPort(std::function<std::uint64_t()> now_us)
    : now_us_(now_us ? std::move(now_us) : [] { return platform::NowUs(); }) {}

// Called before the address and size checks, so requests refused there use up the budget too.
// After FailAfter(1) one request passes and later ones fail until the budget is set anew.
bool SimulatedParallelPort::Fails() {
  ++requests_;
  if (!fail_after_) return false;
  if (*fail_after_ == 0) return true;
  --*fail_after_;
  return false;
}

void SimulatedParallelPort::Note(Access kind, std::uint16_t address, std::uint8_t value) {
  log_.push_back({now_us_(), kind, address, value});
}

bool SimulatedParallelPort::SendBlock(std::span<const std::uint8_t> block) {
  if (Fails() || block.empty() || block.size() > kMaxBlockBytes) return false;
  blocks_.push_back(block.size());
  for (const std::uint8_t b : platform::parallel::EncodeBlock(block)) Note(Access::kBlockByte, base_, b);
  Note(Access::kBlockByte, base_, kIdleByte);
  data_ = kIdleByte;
  return true;
}

bool SimulatedParallelPort::WriteRegister(std::uint16_t address, std::uint8_t value) {
  if (Fails() || !Known(address)) return false;
  Note(Access::kWrite, address, value);
  if (address == base_) data_ = value;
  if (address == base_ + 2) control_ = value;
  return true;
}

std::optional<std::uint32_t> SimulatedParallelPort::ReadRegister(std::uint16_t address) {
  if (Fails() || !Known(address)) return std::nullopt;
  const std::uint8_t v = address == base_ ? data_ : address == base_ + 1 ? status_ : control_;
  Note(Access::kRead, address, v);
  return v;
}

std::vector<std::uint8_t> SimulatedParallelPort::DataBytes() const {
  std::vector<std::uint8_t> out;
  // Compared with the present base: after SetBase, bytes logged at the old address no longer
  // count.
  for (const auto& a : log_)
    if (a.kind != Access::kRead && a.address == base_) out.push_back(a.value);
  return out;
}

std::vector<std::uint32_t> SimulatedParallelPort::Words() const {
  return platform::parallel::DecodeWords(DataBytes());
}

void SimulatedParallelPort::ClearLog() {
  log_.clear();
  blocks_.clear();
}

}  // namespace parallel_port_sim
