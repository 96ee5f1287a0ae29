// The interpolators until the path planner is in: a motion command finishes
// at once where the group stands, and a stop holds the group at once.
#include "interpolators.h"
#include "kernel.h"
#include "library_state.h"

namespace qmx {
namespace {

class PendingInterpolators final : public Interpolators {
 public:
  int Jog(GroupKernel& k) override { return Finish(k); }
  int PointToPoint(GroupKernel& k) override {
    Finish(k);
    k.axisResults[0] = -1;
    return -1;
  }
  int Line(GroupKernel& k) override { return Finish(k); }
  int Arc(GroupKernel& k) override {
    Finish(k);
    return 1;
  }
  int Helix(GroupKernel& k) override { return Finish(k); }
  void DecelerateToStop(GroupKernel& k, std::uint16_t) override {
    SetGroupState(k, kGroupHeld);
    SetGroupStatusBits(k, kStatusCommandFinished, 0);
  }
  void ReplanPath(GroupKernel&) override {}
  void ReplanPointToPoint(GroupKernel&) override {}

 private:
  static int Finish(GroupKernel& k) {
    k.previousOutput = k.outputPosition;
    k.commandDone = 1;
    SetGroupStatusBits(k, kStatusCommandFinished, 0);
    return -1;
  }
};

}  // namespace

Interpolators& DefaultInterpolators() {
  static PendingInterpolators interpolators;
  return interpolators;
}

Interpolators& ActiveInterpolators() {
  Interpolators* installed = State().interpolators;
  return installed ? *installed : DefaultInterpolators();
}

void InstallInterpolators(Interpolators* interpolators) { State().interpolators = interpolators; }

}  // namespace qmx
