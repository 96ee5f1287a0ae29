// The library's interpolators behind the dispatcher.
#include "arc.h"
#include "decelerate_to_stop.h"
#include "helix.h"
#include "interpolators.h"
#include "jog.h"
#include "library_state.h"
#include "line.h"
#include "point_to_point.h"
#include "speed_override.h"

namespace qmx {
namespace {

// Holds no data of its own: the state of a motion is in the group passed in, so one object can
// serve several groups.
class LibraryInterpolators final : public Interpolators {
 public:
  int Jog(GroupKernel& k) override { return InterpolateJog(k); }
  int PointToPoint(GroupKernel& k) override { return InterpolatePointToPoint(k); }
  int Line(GroupKernel& k) override { return InterpolateLine(k); }
  int Arc(GroupKernel& k) override { return InterpolateArc(k); }
  int Helix(GroupKernel& k) override { return InterpolateHelix(k); }
  // The qualified name is needed because the member hides the free function; without it the call
  // would recurse into itself.
  void DecelerateToStop(GroupKernel& k, std::uint16_t runningCode) override { qmx::DecelerateToStop(k, runningCode); }
  void ReplanPath(GroupKernel& k) override { ReplanPathForOverride(k); }
  void ReplanPointToPoint(GroupKernel& k) override { ReplanPointToPointForOverride(k); }
};

}  // namespace

Interpolators& DefaultInterpolators() {
  static LibraryInterpolators interpolators;
  return interpolators;
}

// The pointer is loaded again on each call, so an installed set takes effect at the next call.
Interpolators& ActiveInterpolators() {
  Interpolators* installed = State().interpolators.Load();
  return installed ? *installed : DefaultInterpolators();
}

// Ownership stays with the caller, whose object must outlive its use. Null brings the defaults
// back.
void InstallInterpolators(Interpolators* interpolators) { State().interpolators.Store(interpolators); }

}  // namespace qmx
