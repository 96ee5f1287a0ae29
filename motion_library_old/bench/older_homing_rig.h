#pragma once
// The older build's side of the homing benchmark: the six-axis homing run of
// homing_bench.h on one six-axis card through the card driver on the lockstep
// simulated card. Its own translation unit, so that no source sees both
// builds' chief headers. Without `homing`, the same system standing idle
// (the baseline).
#include <memory>

namespace pelmor::bench {

class OlderHomingRig {
 public:
  explicit OlderHomingRig(bool homing = true);
  ~OlderHomingRig();
  OlderHomingRig(const OlderHomingRig&) = delete;
  OlderHomingRig& operator=(const OlderHomingRig&) = delete;
  bool ok() const;
  void Tick();
  // Aborts the run and starts it again, past its start and ramp up.
  void Restart();
  // Homing: the run goes on, and every axis has moved on since it started.
  // Idle: every axis stands.
  bool Steady() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelmor::bench
