// Targets the card's 32-bit counters cannot hold are refused before anything
// is queued: the group's target and command index stay, and the next valid
// move runs from where the group stands.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "Pelmor.h"
#include "library_state.h"
#include "lockstep_fixture.h"
#include "motion_common/default_axis.h"

namespace pelmor::test {
namespace {

// OpenWith sets the pulse scale, ExpectRefused compares the group's state around each refused
// call, and RunOut drives the closing valid line until the card has put it out.
class TargetRange : public LockstepTest {
 protected:
  void OpenWith(std::uint32_t pulsesPerUnit) {
    Install();
    MACH_PARAM m = MotionDefaultAxisRecord();
    m.dwPPR = pulsesPerUnit;
    for (std::uint16_t ch = 0; ch < 4; ++ch) ASSERT_EQ(QMX_SetMachParam(&m, ch, 0), QMX_OK);
    ASSERT_EQ(Open(), QMX_OK);
    ASSERT_EQ(QMX_SetSysMaxSpeed(100.0), QMX_OK);
    ASSERT_DOUBLE_EQ(QMX_SetFeedSpeed(10.0, 0), 10.0);
  }

  // A failed ASSERT returns from this helper alone; the caller still goes on to its own checks.
  void RunOut() {
    for (int n = 0; n < 20000; ++n) {
      ASSERT_TRUE(Advance(1));
      // The first six passes can't end the wait, so a stopped status read before the queued move
      // gets going isn't taken for its end. The empty FIFO is required too, as pulses may still
      // wait on the card.
      if (n > 5 && QMX_GetMotionStatus(0) == 1 && Card().FifoStock(0) == 0) return;
    }
    FAIL() << "the group did not stop";
  }

  using Target = std::array<double, 6>;
  Target GroupTarget() {
    Target t{};
    for (int i = 0; i < 6; ++i) t[i] = L().group[0].targetPos[i];
    return t;
  }

  struct Case {
    const char* name;
    std::function<std::int32_t()> queue;
  };

  // Each case is refused with nothing queued or changed; then a valid line runs.
  void ExpectRefused(const std::vector<Case>& cases, double validX, std::int32_t validPulses) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const Target before = GroupTarget();
      const std::int32_t index = L().group[0].nextCommandIndex;
      const double ratio = L().group[0].ptpSpeedRatio;
      EXPECT_EQ(c.queue(), QMX_BAD_ARGUMENT);
      // The arrays are compared exactly: even a rounding-sized change to a target counts as a
      // change.
      EXPECT_EQ(GroupTarget(), before);
      EXPECT_EQ(L().group[0].nextCommandIndex, index);
      EXPECT_EQ(L().group[0].ptpSpeedRatio, ratio);
      EXPECT_TRUE(QueueIsEmpty(L().commandQueue[0]));
      EXPECT_EQ(QMX_GetErrorCode(0), 0);
    }
    // The line runs from the untouched target, so its pulse count also shows that no refused
    // target leaked into it: 1.0 unit at 1000 pulses per unit gives 1000.
    const std::int32_t start = Card().OutputCounter(0);
    ASSERT_GT(QMX_LineX(validX, 0), 0);
    RunOut();
    EXPECT_EQ(Card().OutputCounter(0) - start, validPulses);
    EXPECT_EQ(QMX_GetErrorCode(0), 0);
  }
};

TEST_F(TargetRange, UnrepresentableTargetsAreRefusedBeforeQueueing) {
  OpenWith(1000);
  // At 1000 pulses per unit, 3e6 units make 3e9 pulses, above the 32-bit maximum of 2147483647.
  // The 1e200 pair is finite, but its squares overflow a double.
  ExpectRefused(
      {
          {"line", [] { return QMX_Line(1e300, 0.0, 0.0, 0.0, 0.0, 0.0, 0); }},
          {"line past the counters", [] { return QMX_LineX(3e6, 0); }},
          {"line whose path overflows", [] { return QMX_Line(1e200, 1e200, 0.0, 0.0, 0.0, 0.0, 0); }},
          {"point-to-point", [] { return QMX_PtPX(1e300, 0); }},
          {"jog", [] { return QMX_JogSpace(1e300, 50.0, 0, 0); }},
          {"helix end", [] { return QMX_HelicaXY_Z(1.0, 0.0, 1e300, 1.0, 1, 0); }},
          {"arc via point", [] { return QMX_ArcXY(1e300, 1.0, 2.0, 0.0, 0); }},
          {"arc in space via point", [] { return QMX_ArcXYZ(1e300, 1.0, 0.0, 2.0, 0.0, 0.0, 0); }},
          {"circle centre", [] { return QMX_CircleXY(1e300, 0.0, 1, 0); }},
      },
      1.0, 1000);
}

TEST_F(TargetRange, LineBeyondTheCountersAtAMillionPulsesPerUnitIsRefused) {
  OpenWith(1000000);
  // 2200 units make 2.2e9 pulses, just outside the signed 32-bit range on either side, while 0.05
  // units make 50000.
  ExpectRefused({{"2200 units", [] { return QMX_LineX(2200.0, 0); }},
                 {"-2200 units", [] { return QMX_LineX(-2200.0, 0); }}},
                0.05, 50000);
}

}  // namespace
}  // namespace pelmor::test
