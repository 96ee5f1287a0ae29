/*
 * Tracks each axis in fixed-point pulses, advanced once per Cycle, and derives the switch states
 * from the whole-pulse position when asked. The target is where the drive was told to go, and the
 * position closes in on it by the axis's response.
 */
#include "stage.h"

#include <cmath>

#include "fixed_point.h"

namespace marvek_sim {

Stage::Stage(const CardConfig& config) : config_(config) {
  for (int a = 0; a < kAxesPerCard; ++a) position_[a] = target_[a] = config.axes[a].start_position * kOnePulse;
}

std::int64_t Stage::WholePosition(int axis) const { return WholePulses(position_[axis]); }
bool Stage::LimitPlusPressed(int axis) const { return WholePosition(axis) >= Axis(axis).limit_plus; }
bool Stage::LimitMinusPressed(int axis) const { return WholePosition(axis) <= Axis(axis).limit_minus; }
bool Stage::HomeSensing(int axis) const {
  const std::int64_t p = WholePosition(axis);
  return p >= Axis(axis).home_low && p <= Axis(axis).home_high;
}

// Shifts position and target alike, so the remaining gap is unchanged and the lag does not pull
// the axis back.
void Stage::Push(int axis, std::int64_t pulses) {
  position_[axis] += pulses * kOnePulse;
  target_[axis] += pulses * kOnePulse;
}

// Ticks are 100 ns: 50000 make 5 ms, which with a 5 ms lag closes about 0.632 of the gap per
// cycle. Zero lag closes it all.
void Stage::UpdateLagFactors(std::uint64_t cycle_ticks) {
  lag_cycle_ticks_ = cycle_ticks;
  const double cycle_ms = static_cast<double>(cycle_ticks) / 10000.0;
  for (int a = 0; a < kAxesPerCard; ++a) {
    const double tau = config_.axes[a].lag_ms;
    const double factor = tau > 0 ? 1.0 - std::exp(-cycle_ms / tau) : 1.0;
    lag_factor_[a] = static_cast<std::int64_t>(factor * kOnePulse);
  }
}

void Stage::Cycle(const AxisDrive drive[kAxesPerCard], std::uint64_t cycle_ticks) {
  if (cycle_ticks != lag_cycle_ticks_) UpdateLagFactors(cycle_ticks);
  for (int a = 0; a < kAxesPerCard; ++a) {
    const AxisConfig& axis = config_.axes[a];
    const AxisDrive& d = drive[a];
    // A stalled axis never moves; a drive that needs its servo ignores
    // commands while the servo output is off.
    const bool driven = axis.response != Response::Stalled && (d.servo_on || !axis.moves_only_with_servo);
    if (d.follows_loop) {
      if (driven)
        position_[a] += static_cast<std::int64_t>(std::llround(d.dac_code * axis.loop_velocity_per_code * kOnePulse));
      target_[a] = position_[a];
      continue;
    }
    if (!driven) {
      // Dropping the gap means pulses that arrive while undriven are lost, not made up once the
      // servo is on.
      target_[a] = position_[a];
      continue;
    }
    target_[a] += std::int64_t{d.pulses} * kOnePulse;
    if (axis.response == Response::Ideal) {
      position_[a] = target_[a];
      continue;
    }
    // First-order lag, which always ends exactly on the target.
    const std::int64_t gap = target_[a] - position_[a];
    // The product carries the fraction bits twice, so a long gap could overflow 64 bits.
    std::int64_t step = static_cast<std::int64_t>((static_cast<__int128>(gap) * lag_factor_[a]) >> kFractionBits);
    // A gap of 1 at factor one half shifts to 0 and would never close.
    if (step == 0 && gap != 0) step = gap > 0 ? 1 : -1;
    position_[a] += step;
  }
}

}  // namespace marvek_sim
