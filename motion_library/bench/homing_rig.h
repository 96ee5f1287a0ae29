#pragma once
// The newer build's six-axis homing run (homing_bench.h) on one six-axis card
// through the card driver on the lockstep simulated card; without `homing`,
// the same system standing idle (the baseline).
#include <cstdint>

#include "bench_system.h"

namespace qmx::bench {

class HomingRig {
 public:
  explicit HomingRig(bool homing = true);
  bool ok() const { return ok_; }
  void Tick() { system_.Tick(); }
  // Aborts the run and starts it again, past its start and ramp up.
  void Restart();
  // Homing: the run goes on, and every axis has moved on since it started.
  // Idle: every axis stands.
  bool Steady() const;

 private:
  bool Start();

  BenchSystem system_;
  std::int64_t startedAt_[6]{};
  bool homing_;
  bool ok_ = false;
};

}  // namespace qmx::bench
