#pragma once
// The drive's signal capture: "CB" records with the set-up of the NS group,
// "O" sends the record as a binary block of C32Float samples, channels
// interleaved (sample 1 of every channel, then sample 2, ...).
#include <string>
#include <vector>

#include "kerv_sim/capture_signal.h"

namespace kerv_sim {

class CaptureRecorder {
 public:
  // Takes the set-up: NS elements 1-3 signals (0 none), 4 samples + 4,
  // 5 period multiple; TI element 1 the base period in microseconds.
  void Record(const std::vector<std::string>& ns, const std::string& ti);
  // Marker 0x00, the 16-bit little-endian byte count, the samples.
  std::string BlockBody() const;

 private:
  std::vector<int> signals_{1, 2, 3};
  long values_ = 8000;
  double period_s_ = 0.001;
};

}  // namespace kerv_sim
