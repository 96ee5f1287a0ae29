#pragma once
// Every pause and time-out of the terminal's threads in one table, so that
// tests can run them shortened (one test runs the real ones).
#include <cstdint>

#include "platform/timed_serial_port.h"

namespace comtera {

struct Timings {
  // The port's time-outs while no transfer runs.
  platform::ComTimeouts normal{5, 0, 50, 100, 100};
  std::uint32_t before_transfer_ms = 1000;  // the reader stops, the board settles
  std::uint32_t symbol_prompt_ms = 3000;    // prompt waits of a Symbol send
  std::uint32_t program_prompt_ms = 5000;   // prompt waits of the flash and RAM loads
  std::uint32_t binary_first_prompt_ms = 3000;
  std::uint32_t program_echo_interval_ms = 100;
  // Waits the time-outs leave without limit end after these.
  std::uint32_t program_wait_cap_ms = 5000;  // flash and RAM loads
  std::uint32_t binary_wait_cap_ms = 3000;   // Binary send
  // How long taking the port from the reader, or a thread's end, may take.
  std::uint32_t take_port_ms = 2000;
  // A flash or RAM load is over when the monitor answers its end: the wait
  // for that answer after the last write, plus the time the line takes at
  // its speed to pass on what it may still hold (its output buffer).
  std::uint32_t load_end_ms = 5000;
  std::uint32_t line_buffer_bytes = 4096;

  // All but the port's own time-outs divided by `divisor` (the line's
  // buffer too, so that its time shortens alike).
  Timings Shortened(std::uint32_t divisor) const {
    Timings t = *this;
    for (std::uint32_t* v : {&t.before_transfer_ms, &t.symbol_prompt_ms,
                             &t.program_prompt_ms, &t.binary_first_prompt_ms,
                             &t.program_wait_cap_ms, &t.binary_wait_cap_ms, &t.load_end_ms,
                             &t.line_buffer_bytes})
      *v /= divisor;
    return t;
  }
};

}  // namespace comtera
