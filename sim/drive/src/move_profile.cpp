/*
 * Models a straight move with equal ramps around an optional cruise, in micrometres and seconds.
 * The constructor fixes the phase times, and the three queries choose the phase from t. While
 * step_ holds, the target is reached at once.
 */
#include "kerv_sim/move_profile.h"

#include <cmath>

namespace kerv_sim {

MoveProfile::MoveProfile(double from_um, double to_um, double velocity_mm_s, double acceleration_m_s2)
    : from_(from_um), to_(to_um) {
  const double distance = std::fabs(to_um - from_um);
  direction_ = to_um < from_um ? -1 : 1;
  const double v = velocity_mm_s * 1e3;
  const double a = acceleration_m_s2 * 1e6;
  // The negated comparisons also catch NaN.
  if (!(v > 0) || !(a > 0) || !std::isfinite(v) || !std::isfinite(a) || distance == 0) return;
  step_ = false;
  acceleration_ = a;
  // At 100 mm/s and 10 m/s2 both ramps together take 1000 um. A 4000 um move ramps for 0.01 s and
  // cruises for 0.03 s; a 500 um move peaks at about 70.7 mm/s.
  if (v * v / a >= distance) {  // never reaches the velocity
    ramp_s_ = std::sqrt(distance / a);
    top_velocity_ = a * ramp_s_;
    cruise_s_ = 0;
  } else {
    ramp_s_ = v / a;
    top_velocity_ = v;
    cruise_s_ = (distance - v * v / a) / v;
  }
}

double MoveProfile::Position(double t) const {
  if (step_ || t >= Duration()) return to_;
  if (t <= 0) return from_;
  double s;
  if (t < ramp_s_) {
    s = 0.5 * acceleration_ * t * t;
  } else if (t < ramp_s_ + cruise_s_) {
    s = 0.5 * acceleration_ * ramp_s_ * ramp_s_ + top_velocity_ * (t - ramp_s_);
  } else {
    // Measured back from the end, so the position meets to_ without a jump.
    const double left = Duration() - t;
    s = std::fabs(to_ - from_) - 0.5 * acceleration_ * left * left;
  }
  return from_ + direction_ * s;
}

double MoveProfile::Velocity(double t) const {
  if (step_ || t <= 0 || t >= Duration()) return 0;
  if (t < ramp_s_) return direction_ * acceleration_ * t;
  if (t < ramp_s_ + cruise_s_) return direction_ * top_velocity_;
  return direction_ * acceleration_ * (Duration() - t);
}

double MoveProfile::Acceleration(double t) const {
  if (step_ || t <= 0 || t >= Duration()) return 0;
  if (t < ramp_s_) return direction_ * acceleration_;
  if (t < ramp_s_ + cruise_s_) return 0;
  return -direction_ * acceleration_;
}

}  // namespace kerv_sim
