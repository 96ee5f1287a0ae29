#include "kerv_sim/axis_loop.h"

#include <algorithm>
#include <cmath>

namespace kerv_sim {
namespace {

constexpr double kP = 0.2;     // N per um and unit of P
constexpr double kI = 5.0;     // N per um s and unit of I
constexpr double kD = 0.002;   // N per um/s and unit of D
constexpr double kMostForce = 2000.0;
constexpr double kDryFrictionSpeed = 100.0;  // um/s over which dry friction builds up

double Filter(const AxisGains& g) { return std::clamp(g.filter, 0.0, 0.99); }

}  // namespace

void AxisLoop::Settle(double command_um, const AxisGains& gains) {
  velocity_ = 0;
  integral_ = 0;
  error_ = 0;
  if (gains.i > 0) {
    integral_ = physics_.load_n / (kI * gains.i);
  } else if (gains.p > 0) {
    error_ = physics_.load_n / (kP * gains.p);
  }
  position_ = command_um - error_;
  old_error_ = error_;
  force_ = (gains.i > 0 || gains.p > 0) ? physics_.load_n : 0.0;
}

void AxisLoop::Step(double command_um, double command_velocity_um_s, double dt_s, const AxisGains& gains,
                    double disturbance_n) {
  const double error = command_um - position_;
  integral_ += error * dt_s;
  double wanted = kP * gains.p * error + kI * gains.i * integral_ +
                  kD * gains.d * (command_velocity_um_s - velocity_);
  if (std::fabs(wanted) > kMostForce) {
    integral_ -= error * dt_s;  // no wind-up while the force is held
    wanted = std::copysign(kMostForce, wanted);
  }
  const double a = Filter(gains);
  force_ = a * force_ + (1 - a) * wanted;
  const double net = force_ - physics_.load_n + disturbance_n -
                     physics_.viscous_n_s_per_m * velocity_ * 1e-6 -
                     physics_.dry_friction_n * std::tanh(velocity_ / kDryFrictionSpeed);
  velocity_ += net / physics_.mass_kg * 1e6 * dt_s;
  position_ += velocity_ * dt_s;
  old_error_ = error_;
  error_ = command_um - position_;
}

}  // namespace kerv_sim
