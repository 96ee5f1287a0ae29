#pragma once
// One axis of the simulated drive: a mass with viscous and dry friction and
// a constant load, moved by the force of a position loop with the drive's
// own gains, stepped once per control period.
//
// Units are those the drive reports: positions in micrometres, forces in
// newtons. The loop force is
//   P x 0.2 N/um x error + I x 5 N/(um s) x integral of the error
//   + D x 0.002 N/(um/s) x (command velocity - velocity),
// held within +-2000 N (the integral stops growing while the force is held),
// then passed through the force filter f := a f + (1 - a) force with a the
// filter element (0 no filtering, held below 1).
namespace kerv_sim {

// KX, KY or KF elements 1 to 3 and 5.
struct AxisGains {
  double p = 0;
  double i = 0;
  double d = 0;
  double filter = 0;
};

struct AxisPhysics {
  double mass_kg = 2.0;
  double viscous_n_s_per_m = 20.0;
  double dry_friction_n = 1.0;  // opposes motion; none at rest
  double load_n = 0.2;          // constant, against the positive direction
};

class AxisLoop {
 public:
  explicit AxisLoop(AxisPhysics physics = {}) : physics_(physics) {}

  // At rest on `command_um`, in equilibrium with the load: the integral holds
  // the load where there is one, otherwise the error that P needs.
  void Settle(double command_um, const AxisGains& gains);
  // One control period of `dt_s` toward `command_um`, which moves at
  // `command_velocity_um_s`; `disturbance_n` pushes the mass besides.
  void Step(double command_um, double command_velocity_um_s, double dt_s, const AxisGains& gains,
            double disturbance_n = 0);

  double position() const { return position_; }
  double velocity() const { return velocity_; }
  double error() const { return error_; }          // command - position after the period
  double old_error() const { return old_error_; }  // the same one period earlier
  double force() const { return force_; }
  const AxisPhysics& physics() const { return physics_; }

 private:
  AxisPhysics physics_;
  double position_ = 0;
  double velocity_ = 0;
  double integral_ = 0;
  double error_ = 0;
  double old_error_ = 0;
  double force_ = 0;
};

}  // namespace kerv_sim
