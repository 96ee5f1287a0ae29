// A motion command whose targets are not positions the card's pulse counters
// can hold is refused with -5: nothing is queued and the group target stays.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QMXLPCI_50.h"
#include "exports_fixture.h"
#include "library_state.h"

namespace qmx::test {
namespace {

// 1000 pulses per unit: the counters hold +-2147483 units and a little more.
constexpr double kBeyond = 2200000.0;

struct RefusedCase {
  std::string name;
  std::function<QMX_RESULT()> command;
};

class PulseRange : public ExportsTest {
 protected:
  // Opens group 0 on channels holding the record, its targets at 1, 2, 3, 4.
  void OpenWith(const MACH_PARAM& record) {
    for (std::uint16_t channel = 0; channel < 6; ++channel) ASSERT_EQ(QMX_SetMachParam(&record, channel, 0), 0);
    OpenGroup();
    for (int axis = 0; axis < 4; ++axis) State().groups[0].target[axis].Store(1.0 + axis);
  }
  static std::vector<double> Targets() {
    std::vector<double> t;
    for (int axis = 0; axis < 4; ++axis) t.push_back(State().groups[0].target[axis].Load());
    return t;
  }
};

TEST_F(PulseRange, EveryCommandExportRefusesTargetsBeyondTheCounters) {
  OpenWith(PlainAxisRecord());
  const std::vector<RefusedCase> cases = {
      {"line, 1e300", [] { return QMX_LineX(1e300, 0); }},
      {"line beyond the counters", [] { return QMX_Line(0.0, -kBeyond, 0.0, 0.0, 0.0, 0.0, 0, 0x3); }},
      {"line of U", [] { return QMX_LineU(kBeyond, 0); }},
      {"point to point", [] { return QMX_PtPY(kBeyond, 0); }},
      {"point to point, 1e300", [] { return QMX_PtP(1e300, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0x1); }},
      {"three-point arc ending beyond", [] { return QMX_ArcXY(1.0, kBeyond, 0.0, 2.0 * kBeyond, 0); }},
      {"three-point arc, nearly straight",  // from (1, 2) through (2, 3) to (3, 4), the middle lifted
       [] {
         return State().groups[0].absolute.Load() != 0 ? QMX_ArcXY(2.0, 3.0 + 1.5e-7, 3.0, 4.0, 0)
                                                       : QMX_ArcXY(1.0, 1.0 + 1.5e-7, 2.0, 2.0, 0);
       }},
      {"space arc ending beyond", [] { return QMX_ArcXYZ(2.0, 3.0, 4.0, kBeyond, 1.0, 9.0, 0); }},
      {"arc by angle about a far centre", [] { return QMX_ArcThetaXY(kBeyond, 0.0, 10.0, 0); }},
      {"circle whose far side is beyond", [] { return QMX_CircleXY(1.5e6, 2.0, 1, 0); }},
      {"circle, U beyond", [] { return QMX_CircleXYUVW(2.0, 3.0, kBeyond, 0.0, 0.0, 1, 0); }},
      {"helix ending beyond", [] { return QMX_HelicaXY_Z(2.0, 3.0, kBeyond, 1.0, 1, 0); }},
      {"helix about a far centre", [] { return QMX_HelicaXY_Z(1.5e6, 2.0, 10.0, 1.0, 1, 0); }},
      {"helix of endless turns", [] { return QMX_HelicaXY_Z(2.0, 3.0, 1e300, 1e-300, 1, 0); }},
      {"jog by a distance", [] { return QMX_JogSpace(kBeyond, 50.0, 0, 0); }},
  };
  for (bool incremental : {false, true}) {
    if (incremental) {
      ASSERT_EQ(QMX_SetIncrease(0), 0);
    }
    for (const RefusedCase& c : cases) {
      const std::vector<double> before = Targets();
      EXPECT_EQ(c.command(), QMX_BAD_ARGUMENT) << c.name << (incremental ? ", incremental" : "");
      EXPECT_TRUE(TakeQueued().empty()) << c.name;
      EXPECT_EQ(Targets(), before) << c.name;
    }
  }
}

TEST_F(PulseRange, TargetsJustInsideTheCountersAreQueued) {
  OpenWith(PlainAxisRecord());
  EXPECT_GE(QMX_LineX(2147483.0, 0), 0);
  EXPECT_GE(QMX_LineX(-2147483.648, 0), 0) << "the lowest count";
  EXPECT_EQ(QMX_LineX(2147483.648, 0), QMX_BAD_ARGUMENT) << "one past the highest";
  EXPECT_EQ(TakeQueued().size(), 2u);
}

// The jog to the travel limit runs until it is stopped: a limit beyond the
// counters is still queued; only a limit that is not a number is refused.
TEST_F(PulseRange, ContinuousJogQueuesTowardsAFarLimit) {
  MACH_PARAM far = PlainAxisRecord();
  far.dfHighLimit = 1e7;  // 10^10 pulses
  OpenWith(far);
  EXPECT_GE(QMX_JogConti(1, 50.0, 0, 0), 0);
  EXPECT_EQ(TakeLast().target[0], 1e7);
}

TEST_F(PulseRange, AMillionPulsesPerUnitMakeALongLineRefused) {
  MACH_PARAM fine = PlainAxisRecord();
  fine.dwPPR = 1000000;
  fine.dfHighLimit = 1e4;
  fine.dfLowimit = -1e4;
  OpenWith(fine);
  EXPECT_EQ(QMX_LineX(2200.0, 0), QMX_BAD_ARGUMENT);
  EXPECT_GE(QMX_LineX(2100.0, 0), 0);
  EXPECT_EQ(TakeQueued().size(), 1u);
}

}  // namespace
}  // namespace qmx::test
