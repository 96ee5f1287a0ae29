// How the stage answers the pulses it gets.
#include <gtest/gtest.h>

#include "card_rig.h"

namespace marvek_sim {
namespace {

using testing::CardRig;
using testing::LockstepConfig;

// Sends pulses through the card's registers and compares what it put out with where the axis ends
// up. The response is fixed in the BusConfig before the rig is built, so each case gets a fresh
// rig. Pulses count as sent even when the axis stays put.
TEST(Stage, ResponsesToOneStepOfPulses) {
  struct Case {
    const char* name;
    Response response;
    double after_one_cycle_min, after_one_cycle_max;
    std::int64_t settled;
  };
  // A lag of 5 ms over a cycle of 4.9152 ms covers 1 - e^-0.983 = 62.6 %.
  const Case cases[] = {{"ideal", Response::Ideal, 1000, 1000, 1000},
                        {"lag", Response::Lag, 620, 630, 1000},
                        {"stalled", Response::Stalled, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BusConfig config = LockstepConfig();
    config.cards[0].axes[0].response = c.response;
    config.cards[0].axes[0].lag_ms = 5.0;
    CardRig rig(config);
    rig.Write(reg::kCycle, 0x5005);
    // Lets the cycle under way end, so that the pulses run in one of the new length, on which the
    // 62.6 % depends.
    rig.bus().Advance(1);
    rig.Write(reg::kEncoderControl, 0x8000);
    rig.Write(reg::kDdaControl, 0x00BF);
    rig.Write(reg::kCounterEnable, 0x0001);
    rig.Write(reg::PulseCommand(0), 1000);
    rig.bus().Advance(1);
    EXPECT_GE(rig.card().AxisPositionExact(0), c.after_one_cycle_min);
    EXPECT_LE(rig.card().AxisPositionExact(0), c.after_one_cycle_max);
    EXPECT_EQ(rig.card().EncoderCount(0), rig.card().AxisPosition(0)) << "the encoder sees the axis";
    // 60 cycles are about 295 ms, or 59 lags; what remains of 1000 is far too small for a double
    // to show, hence the exact comparison.
    rig.bus().Advance(60);
    EXPECT_EQ(rig.card().AxisPositionExact(0), static_cast<double>(c.settled)) << "a lag ends exactly on target";
    EXPECT_EQ(rig.card().OutputCounter(0), 1000) << "the card put out every pulse";
  }
}

TEST(Stage, ADriveThatNeedsItsServoIgnoresPulsesWhileItIsOff) {
  BusConfig config = LockstepConfig();
  config.cards[0].axes[1].moves_only_with_servo = true;
  CardRig rig(config);
  rig.Write(reg::kDdaControl, 0x00BF);
  rig.Write(reg::PulseCommand(1), 40);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.card().AxisPosition(1), 0);
  rig.Write(reg::kLocalControl, 0x0010);
  rig.Write(reg::kLocalHigh, 0);  // servo outputs on
  rig.Write(reg::PulseCommand(1), 40);
  rig.bus().Advance(1);
  // 40 and not 80: the pulses ignored earlier are not made up once the servo is on.
  EXPECT_EQ(rig.card().AxisPosition(1), 40);
}

}  // namespace
}  // namespace marvek_sim
