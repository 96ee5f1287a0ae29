#pragma once
// The machine behind one card: per axis a physical position driven by the
// card's pulse output (or its position loop), with switches and index marks
// fixed in the stage's coordinates.
#include <array>
#include <cstdint>

#include "marvek_sim/config.h"

namespace marvek_sim {

struct AxisDrive {
  std::int32_t pulses = 0;  // put out by the pulse generator this cycle
  bool servo_on = false;
  bool follows_loop = false;  // driven by its D/A command instead of pulses
  std::int32_t dac_code = 0;
};

class Stage {
 public:
  explicit Stage(const CardConfig& config);

  void Cycle(const AxisDrive drive[kAxesPerCard], std::uint64_t cycle_ticks);
  // Moves an axis by hand, as an operator pushing it would.
  void Push(int axis, std::int64_t pulses);

  std::int64_t Position(int axis) const { return position_[axis]; }  // 1/65536 pulse
  std::int64_t WholePosition(int axis) const;
  bool LimitPlusPressed(int axis) const;
  bool LimitMinusPressed(int axis) const;
  bool HomeSensing(int axis) const;
  const AxisConfig& Axis(int axis) const { return config_.axes[axis]; }

 private:
  void UpdateLagFactors(std::uint64_t cycle_ticks);

  CardConfig config_;
  std::array<std::int64_t, kAxesPerCard> position_{};
  std::array<std::int64_t, kAxesPerCard> target_{};  // where the drive has been told to be
  std::array<std::int64_t, kAxesPerCard> lag_factor_{};  // per cycle, 1/65536
  std::uint64_t lag_cycle_ticks_ = 0;
};

}  // namespace marvek_sim
