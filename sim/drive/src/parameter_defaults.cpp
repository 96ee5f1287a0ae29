// The simulated drive's parameter groups with their element counts and
// power-on values. Counts follow what the host's pages edit (CLS 8, GSS 7,
// GP 10, LT 5, RF 5, SD 5, NS 5, LMT 4, PX 4, the gains 5 and more); the rest
// are small plausible counts. The values pass the host's plausibility checks
// (PX 4 = 640, TI 1 = 250, MX = 1 1 1, soft limits set, power-on mask 25) and
// the setup pages' entry rules (field weakening starts below its final
// velocity, currents and forces within 0..1, options hold an option's text).
#include "parameter_defaults.h"

namespace kerv_sim {

const std::vector<GroupDefault>& GroupDefaults() {
  static const std::vector<GroupDefault> defaults = {
      {"SD", "0 1 1 0 0"},  // element 1: 0 stand-alone, 1 pulse commands
      {"ST1", "0 0 0 0"},
      {"ST2", "0 0 0 0"},
      {"ST3", "0 0 0 0"},
      {"ER", "1000 1000 1000"},
      {"FR", "0 0"},  // homing result of X and Y, 1 = success
      {"CLS", "10 1 0.5 20 100 2 5 10"},  // calibration during motion "1", filter factor within 0..1
      {"NN0", "12 0.98"},  // sensor offset and amplitude ratio
      {"NN1", "-8 1.01"},
      {"NN2", "5 0.99"},
      {"NN3", "-3 1.02"},
      {"NN4", "7 1"},
      {"NN5", "-11 0.97"},
      {"LNP", "5 0"},  // element 1: sub-period tolerance
      {"DM1", "0 0 0 0"},
      {"DM2", "0 0 0 0"},
      {"DM3", "0 0 0 0"},
      {"DM4", "0 0 0 0"},
      {"PX", "1 1 1 640"},  // sensor directions, mechanical pitch
      {"MX", "1 1 1"},
      {"RF", "1 1 0.9646 0 113"},  // motor type VOLQX1: constant and code
      {"AS", "1 1"},
      {"AM", "0 0 0"},
      {"SF0", "0 0 0 0"},
      {"SF1", "0 0 0 0"},
      {"SF2", "0 0 0 0"},
      {"SF3", "0 0 0 0"},
      {"LT", "100 200 1 0.5 30"},  // starts below the final velocity; currents within 0..1
      {"NB", "0 0"},
      {"MM", "0 0"},
      {"GSS", "0.5 0.3 100 10 20 50 50"},  // forces within 0..1, homing velocity 20
      {"GP", "1 1 10 10 0 0 1 1 0 0"},  // directions "1", homing mode "1" (nearest grid zero)
      {"CD1", "0 0 0"},
      {"CD2", "0 0 0"},
      {"CD3", "0 0 0"},
      {"TI", "250"},  // interrupt time in microseconds
      {"DS", "0 0"},
      {"KX", "10 2 0 0 0 0"},
      {"KY", "10 2 0 0 0 0"},
      {"KF", "8 1 0 0 0 0"},
      {"RP", "25"},  // power-on mask: close loop, homing, alignment
      {"IO", "0 0"},
      {"SP", "0 0"},
      {"INP", "10 100"},
      {"FX", "0"},  // servo state: 0 free, 1 close loop, 2 open loop
      {"LMT", "1000000 -1000000 1000000 -1000000"},
      {"NS", "1 2 3 8004 4"},  // capture signals 1-3, samples + 4, period multiple
      {"KV", "0 0 0"},
      {"NPS", "100 200 300"},  // sub-period values of X1, X2, Y
      {"PS", "0 0"},
      {"FA", "100 1"},  // stand-alone velocity and acceleration
  };
  return defaults;
}

}  // namespace kerv_sim
