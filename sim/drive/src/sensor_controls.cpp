// Control commands for the sensors as mounted and the alignment's
// sub-period offsets.
#include <cmath>

#include "kerv_sim/sim_control.h"

namespace kerv_sim {

// An empty result means the command belongs to another handler; a wrong count or value is still
// answered here. The three values are collected in a local array first, so a bad third one leaves
// the engine unchanged. Directions are compared as text, which refuses "+1".
std::optional<std::string> RunSensorControl(DriveEngine& engine, const std::vector<std::string>& w) {
  if (w.empty() || (w[0] != "sensors" && w[0] != "ff-offset")) return std::nullopt;
  if (w.size() != 4) return "usage: " + w[0] + " X1 X2 Y\n";
  if (w[0] == "sensors") {
    std::array<int, 3> directions{};
    for (std::size_t i = 0; i < 3; ++i) {
      if (w[i + 1] != "1" && w[i + 1] != "-1") return "bad value " + w[i + 1] + " (1 or -1)\n";
      directions[i] = w[i + 1] == "1" ? 1 : -1;
    }
    engine.SetSensorDirections(directions);
    return "sensors " + w[1] + " " + w[2] + " " + w[3] + "\n";
  }
  std::array<double, 3> offsets{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<double> v = NumberValue(w[i + 1]);
    // A word that is no finite number and one beyond a billion either way get the same answer.
    if (!v || std::abs(*v) > 1e9) return "bad value " + w[i + 1] + "\n";
    offsets[i] = *v;
  }
  engine.SetSubPeriodOffsets(offsets);
  return "ff-offset " + w[1] + " " + w[2] + " " + w[3] + "\n";
}

}  // namespace kerv_sim
