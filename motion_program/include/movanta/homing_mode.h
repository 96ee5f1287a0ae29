#pragma once
// Home mode of the motion window: the home speeds and orders, Run and Stop
// in home mode, and tmrHome, which watches the homing run and gives the
// home group back when it ends.
#include <array>
#include <cstdint>

#include "movanta/library.h"
#include "movanta/program_state.h"

namespace movanta {

class Program;

class HomingMode {
 public:
  static constexpr std::int32_t kSpeedDefault = 300;
  // The library refuses a home speed under one pulse per card cycle: about
  // this many pulses per second at the 5 ms cycle the apply asks for (the
  // card's real cycle decides).
  static constexpr std::int32_t kSpeedOnePulseACycle = 200;

  explicit HomingMode(Program& program) : program_(program) {}

  // Pulses per second, and the order of each axis (kNotHomed: not homed).
  const std::array<std::int32_t, kAxes>& Speeds() const { return speed_; }
  const std::array<std::int32_t, kAxes>& Orders() const { return order_; }
  void SetSpeed(int axis, std::int32_t speed) { speed_[static_cast<std::size_t>(axis)] = speed; }
  void SetOrder(int axis, std::int32_t order) { order_[static_cast<std::size_t>(axis)] = order; }
  // The start-up values: the default speed, no axis ordered.
  void Reset();

  void Run();
  void Stop();
  // tmrHome's tick.
  void Tick();
  const WindowTimer& Timer() const { return timer_; }
  // Another mode or window took over: the watch ends without a word.
  void StopWatching() { timer_.enabled = false; }

 private:
  void ControlsBack();
  void EnableGroup();
  void EndWatch(std::int32_t code);
  void EndWithoutOrigin();

  Program& program_;
  std::array<std::int32_t, kAxes> speed_{kSpeedDefault, kSpeedDefault, kSpeedDefault, kSpeedDefault};
  std::array<std::int32_t, kAxes> order_{kNotHomed, kNotHomed, kNotHomed, kNotHomed};
  WindowTimer timer_{100, false};
  QMX_RESULT refusal_ = 0;  // QMX_GoHome's refusal, for the tick to end on
  // Stop aborted the run: its end is a stop, not a finish (the library
  // reads an aborted run as finished).
  bool stopped_ = false;
};

}  // namespace movanta
