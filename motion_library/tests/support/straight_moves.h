#pragma once
// Test interpolators: every motion command runs straight to its targets at its
// speed field (units per second), in whole cycles, and ends exactly on them.
// A stop holds the group at once where it stands.
#include "interpolators.h"

namespace qmx::test {

class StraightMoves final : public Interpolators {
 public:
  int Jog(GroupKernel& k) override { return Move(k); }
  int PointToPoint(GroupKernel& k) override {
    k.axisResults[0] = Move(k);
    return k.axisResults[0];
  }
  int Line(GroupKernel& k) override { return Move(k); }
  int Arc(GroupKernel& k) override { return Move(k); }
  int Helix(GroupKernel& k) override { return Move(k); }
  void DecelerateToStop(GroupKernel& k, std::uint16_t) override;
  void ReplanPath(GroupKernel&) override { ++replans; }
  void ReplanPointToPoint(GroupKernel&) override { ++replans; }

  int replans = 0;

 private:
  static int Move(GroupKernel& k);
};

}  // namespace qmx::test
