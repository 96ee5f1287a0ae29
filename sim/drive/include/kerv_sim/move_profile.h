#pragma once
// The command path of a move "PR"/"PA": from a start to an end position with
// the stand-alone feed (FA element 1 velocity in mm/s, element 2
// acceleration in m/s^2): accelerate, cruise, decelerate; a triangle when the
// move is too short to reach the velocity. Without a usable velocity or
// acceleration the command steps at once.
namespace kerv_sim {

class MoveProfile {
 public:
  MoveProfile() = default;
  MoveProfile(double from_um, double to_um, double velocity_mm_s, double acceleration_m_s2);

  double Position(double t_s) const;  // um
  double Velocity(double t_s) const;  // um/s
  double Acceleration(double t_s) const;  // um/s^2
  double Duration() const { return 2 * ramp_s_ + cruise_s_; }

 private:
  double from_ = 0, to_ = 0;
  double direction_ = 1;
  double top_velocity_ = 0;  // um/s reached
  double acceleration_ = 0;  // um/s^2
  double ramp_s_ = 0, cruise_s_ = 0;
  bool step_ = true;
};

}  // namespace kerv_sim
