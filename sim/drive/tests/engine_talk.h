#pragma once
// Test support: talks to a drive engine on a clock the test moves.
#include <string>

#include "kerv_sim/drive_engine.h"

namespace kerv_sim::testing {

class EngineTalk {
 public:
  explicit EngineTalk(DriveConfig config = {}) : engine(std::move(config)) {}
  // Sends bytes at the current time and returns what the drive sent back.
  std::string Send(const std::string& bytes) {
    engine.Receive(bytes, now);
    return engine.TakeOutput();
  }
  // Moves the clock and returns what the drive sent meanwhile.
  std::string Wait(std::uint64_t ms) {
    now += ms;
    engine.Advance(now);
    return engine.TakeOutput();
  }
  DriveEngine engine;
  std::uint64_t now = 0;
};

}  // namespace kerv_sim::testing
