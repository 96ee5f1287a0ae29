#pragma once
// A parallel port without hardware: every register access is logged with its
// time, the status register answers a byte the caller sets, and a block
// request clocks its words out to the data register byte by byte exactly as
// writing the registers one by one would. Requests can be made to fail.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/parallel/parallel_port.h"

namespace parallel_port_sim {

enum class Access { kWrite, kRead, kBlockByte };

struct RegisterAccess {
  std::uint64_t time_us;
  Access kind;
  std::uint16_t address;
  std::uint8_t value;
  friend bool operator==(const RegisterAccess&, const RegisterAccess&) = default;
};

class SimulatedParallelPort final : public platform::parallel::ParallelPort {
 public:
  // `now_us`: the clock of the log (default: platform::NowUs).
  explicit SimulatedParallelPort(std::function<std::uint64_t()> now_us = {});

  void SetBase(std::uint16_t base) override { base_ = base; }
  bool SendBlock(std::span<const std::uint8_t> block) override;
  bool WriteRegister(std::uint16_t address, std::uint8_t value) override;
  std::optional<std::uint32_t> ReadRegister(std::uint16_t address) override;

  // --- Controls.
  void SetStatus(std::uint8_t status) { status_ = status; }
  // Requests after this many more succeed fail (nothing: never).
  void FailAfter(std::optional<std::size_t> requests) { fail_after_ = requests; }

  // --- Inspection.
  std::uint16_t Base() const { return base_; }
  const std::vector<RegisterAccess>& Log() const { return log_; }
  // Every byte the data register took, by either path.
  std::vector<std::uint8_t> DataBytes() const;
  // The program words those bytes carry.
  std::vector<std::uint32_t> Words() const;
  // The sizes of the block requests that arrived.
  const std::vector<std::size_t>& Blocks() const { return blocks_; }
  std::size_t Requests() const { return requests_; }
  void ClearLog();

 private:
  bool Fails();
  bool Known(std::uint16_t address) const { return address >= base_ && address <= base_ + 2; }
  void Note(Access kind, std::uint16_t address, std::uint8_t value);

  std::function<std::uint64_t()> now_us_;
  std::uint16_t base_ = 0x378;
  std::uint8_t data_ = 0;
  std::uint8_t status_ = 0x78;  // no line active: busy high (inverted), ack, select, paper-out low
  std::uint8_t control_ = 0xC4;
  std::optional<std::size_t> fail_after_;
  std::size_t requests_ = 0;
  std::vector<RegisterAccess> log_;
  std::vector<std::size_t> blocks_;
};

}  // namespace parallel_port_sim
