#pragma once
// The PC's parallel port as the terminal reaches it: three requests of its
// port driver (a block clocked out bit by bit, one register written, one
// register read) at the data, status and control registers base, base + 1
// and base + 2. A backend answers only at those three addresses.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform::parallel {

// The most a block request carries.
inline constexpr std::size_t kMaxBlockBytes = 4000;

class ParallelPort {
 public:
  virtual ~ParallelPort() = default;
  // The register base (data register) the port answers at.
  virtual void SetBase(std::uint16_t base) = 0;
  // Clocks 1..kMaxBlockBytes bytes out as 32-bit little-endian words in the
  // bit-pair encoding of lpt_encoding.h (an incomplete last word padded with
  // zero bytes). False: nothing or not all of it went out.
  virtual bool SendBlock(std::span<const std::uint8_t> block) = 0;
  // Writes the low byte of `value` to the register at `address`.
  virtual bool WriteRegister(std::uint16_t address, std::uint8_t value) = 0;
  // The register at `address` (its byte in the low 8 bits of the answer).
  virtual std::optional<std::uint32_t> ReadRegister(std::uint16_t address) = 0;
};

}  // namespace platform::parallel
