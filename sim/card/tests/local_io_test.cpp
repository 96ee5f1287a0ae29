// Local I/O: axis signal maps, switch polarity, outputs, edge interrupts,
// timer and watchdog.
#include <gtest/gtest.h>

#include "card_rig.h"

namespace marvek_sim {
namespace {

using testing::CardRig;
using testing::LockstepConfig;

// Read as one 32-bit value, so bit n of the result is LDI n in the tests below.
std::uint32_t Ldi(CardRig& rig) { return rig.Read32(reg::kLocalLow); }
// A read of this address gives the DFI inputs; a write to it, as in the tests below, sets the
// output groups, the timer and the watchdog instead.
std::uint32_t Dfi(CardRig& rig) { return rig.Read32(reg::kLocalControl); }
// Divider 5 in the low 12 bits and code 5 above them: (5 + 1) x 256 x 2^5 = 49152 ticks of 0.1 us.
constexpr std::uint16_t kCycle4_9152ms = 0x5005;

// Each model and contact type gets a fresh rig. An axis is pushed onto one switch and back, and
// the input words read before and during the push are compared, so a signal on the wrong bit or
// with the wrong polarity fails.
TEST(LocalInputs, AxisSignalsReachTheInputsOfTheModelWithTheirPolarity) {
  enum Signal { kPlus, kMinus, kHome };
  struct Input {
    bool dfi;
    int bit;
  };
  // Where each axis signal lands; bit -1: the model has no such input.
  auto where = [](CardModel model, int axis, Signal signal) -> Input {
    const bool four = model == CardModel::FourAxis;
    switch (signal) {
      // Plus limits fill LDI 0-3 on the four-axis model and LDI 0-5 on the six-axis one; the minus
      // limits follow directly, from LDI 4 or LDI 6.
      case kPlus: return {false, axis < (four ? 4 : 6) ? axis : -1};
      case kMinus: return {false, axis < (four ? 4 : 6) ? axis + (four ? 4 : 6) : -1};
      // Home of axes 0-3 starts at LDI 8 or 12. Home of axes 4 and 5 is on DFI 9 and 10 for both
      // models, so the four-axis model has these two inputs although it has no limit inputs for
      // those axes.
      case kHome: return axis < 4 ? Input{false, axis + (four ? 8 : 12)} : Input{true, axis + 5};
    }
    return {false, -1};
  };
  for (CardModel model : {CardModel::FourAxis, CardModel::SixAxis}) {
    for (Contact contact : {Contact::NormallyOpen, Contact::NormallyClosed}) {
      BusConfig config = LockstepConfig();
      config.cards[0].model = model;
      for (AxisConfig& axis : config.cards[0].axes) {
        // The three switch ranges do not overlap, so a push to 3000, -1000 or 2050 presses exactly
        // one of them, and position 0 presses none.
        axis.limit_plus = 3000;
        axis.limit_minus = -1000;
        axis.home_low = 2000;
        axis.home_high = 2100;
        axis.limit_plus_contact = axis.limit_minus_contact = axis.home_contact = contact;
      }
      CardRig rig(config);
      // A normally open contact reads 1 while released and 0 while pressed; a normally closed one
      // reads the reverse.
      const std::uint32_t released = contact == Contact::NormallyOpen ? 1 : 0;
      for (int axis = 0; axis < 6; ++axis) {
        for (Signal signal : {kPlus, kMinus, kHome}) {
          SCOPED_TRACE(::testing::Message() << (model == CardModel::FourAxis ? "4000" : "6000") << " axis " << axis
                                            << " signal " << signal << " contact " << static_cast<int>(contact));
          const Input input = where(model, axis, signal);
          const std::int64_t to = signal == kPlus ? 3000 : signal == kMinus ? -1000 : 2050;
          const std::uint32_t ldi_before = Ldi(rig);
          const std::uint32_t dfi_before = Dfi(rig);
          rig.card().PushAxis(axis, to);
          const std::uint32_t ldi = Ldi(rig);
          const std::uint32_t dfi = Dfi(rig);
          // The push is relative, so the opposite one returns the axis to 0. It comes before the
          // checks so that the early continue below also leaves the switches released for the next
          // signal.
          rig.card().PushAxis(axis, -to);
          if (input.bit < 0) {
            EXPECT_EQ(ldi, ldi_before);
            EXPECT_EQ(dfi, dfi_before);
            continue;
          }
          const std::uint32_t before = input.dfi ? dfi_before : ldi_before;
          const std::uint32_t pressed = input.dfi ? dfi : ldi;
          EXPECT_EQ((before >> input.bit) & 1u, released);
          EXPECT_EQ((pressed >> input.bit) & 1u, 1u - released);
          // The XOR holds the changed bits, so a second input that moved along with the expected
          // one fails here.
          EXPECT_EQ(pressed ^ before, 1u << input.bit) << "only that input changes";
        }
      }
    }
  }
}

// Positions after each cycle are 100, 200 and 300. The limit at 250 is passed within the third
// cycle, and both the input and its interrupt flag must show it as soon as that cycle ends.
TEST(LocalInputs, AStageDrivenOntoASwitchByPulsesPressesItInTheCycleThatGetsThere) {
  BusConfig config = LockstepConfig();
  config.cards[0].axes[0].limit_plus = 250;  // LDI 0, normally open
  CardRig rig(config);
  rig.Write(reg::kLdiInterrupt, 2);  // falling edge: the press
  rig.Write(reg::kCycle, kCycle4_9152ms);
  // Four commands reach 400, more than the switch needs, so the FIFO does not run dry before the
  // press.
  for (int n = 0; n < 4; ++n) rig.Write(reg::PulseCommand(0), 100);
  // 0x80 starts the engine and 0x3F enables the six channels.
  rig.Write(reg::kDdaControl, 0x00BF);
  int cycles = 0;
  while (rig.card().AxisPosition(0) < 250) {
    ASSERT_EQ(Ldi(rig) & 1u, 1u) << "released at " << rig.card().AxisPosition(0);
    ASSERT_EQ(rig.Read(reg::kDfiInterrupt), 0);
    // Bounds the loop if the axis stops short of the switch; three cycles are enough.
    ASSERT_LT(++cycles, 10);
    ASSERT_TRUE(rig.bus().Advance(1));
  }
  EXPECT_EQ(Ldi(rig) & 1u, 0u);
  EXPECT_EQ(rig.Read(reg::kDfiInterrupt), 0x0001);
}

TEST(LocalInputs, EmergencyStopAndSupplyMonitor) {
  CardRig rig(LockstepConfig());
  EXPECT_EQ((Dfi(rig) >> 11) & 1u, 0u) << "released reads inactive";
  EXPECT_EQ((Dfi(rig) >> 17) & 1u, 1u) << "24 V present";
  rig.card().PressEmergencyStop(true);
  EXPECT_EQ((Dfi(rig) >> 11) & 1u, 1u);
  // Released again, so that the 1 seen on DFI 11 further down can come only from the missing
  // supply.
  rig.card().PressEmergencyStop(false);

  rig.Write(reg::kLocalControl, 0x0010);  // output group 4
  rig.Write(reg::kLocalHigh, 0x0000);     // servo outputs on
  EXPECT_TRUE(rig.card().ServoOn(0));
  rig.card().Supply24V(false);
  EXPECT_EQ((Dfi(rig) >> 17) & 1u, 0u);
  EXPECT_EQ((Dfi(rig) >> 11) & 1u, 1u) << "no current: the stop circuit reads open";
  EXPECT_EQ(Ldi(rig), 0xFFFFFFFFu) << "no contact carries current";
  EXPECT_FALSE(rig.card().ServoOn(0)) << "outputs cannot drive";
  rig.card().Supply24V(true);
  // The output conducts again without a register write: the group and output bits outlast the loss
  // of supply.
  EXPECT_TRUE(rig.card().ServoOn(0));
}

TEST(LocalOutputs, AnOutputConductsWhileItsGroupIsOnAndItsBitIsClear) {
  for (CardModel model : {CardModel::FourAxis, CardModel::SixAxis}) {
    BusConfig config = LockstepConfig();
    config.cards[0].model = model;
    CardRig rig(config);
    Card& card = rig.card();
    EXPECT_FALSE(card.ServoOn(0)) << "power-on: every group off";
    // This register holds output bits 16-31, so 0x000F sets outputs 16-19, the servo outputs of
    // axes 0-3.
    rig.Write(reg::kLocalHigh, 0x000F);  // servo bits of axes 0-3 set: off; 20-23 clear
    rig.Write(reg::kLocalControl, 0x0030);  // groups 4 and 5
    EXPECT_FALSE(card.ServoOn(2));
    EXPECT_TRUE(card.PositionReady());
    EXPECT_TRUE(card.PulseOutputSelected());
    // The position-ready output sits behind the servo bits: four of them on one model, six on the
    // other.
    const int ready_bit = model == CardModel::FourAxis ? 20 : 22;
    // 0x000B leaves only bit 2 of the four servo bits clear, so axis 2 conducts. With the ready
    // bit set the word is 0x001B for the four-axis model and 0x004B for the six-axis one.
    rig.Write(reg::kLocalHigh, static_cast<std::uint16_t>(0x000B | (1u << (ready_bit - 16))));
    EXPECT_TRUE(card.ServoOn(2));
    EXPECT_FALSE(card.ServoOn(1));
    EXPECT_FALSE(card.PositionReady());
    // Only group 5 stays on. The output bit of axis 2 is still clear, so the group alone decides
    // here.
    rig.Write(reg::kLocalControl, 0x0020);
    EXPECT_FALSE(card.ServoOn(2)) << "group 4 switched off";
  }
}

// Each input has a two-bit type code: 1 rising, 2 falling, 3 both, 0 none. The register takes type
// codes when written and gives the raised flags when read.
TEST(LocalInputs, EdgeInterruptsByType) {
  // Over-travel + of axis 0 is LDI 0; released it reads 1 (normally open),
  // so pressing it is a falling edge.
  const struct {
    std::uint16_t type_code;
    bool on_press, on_release;
  } cases[] = {{1, false, true}, {2, true, false}, {3, true, true}, {0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type_code);
    BusConfig config = LockstepConfig();
    config.cards[0].axes[0].limit_plus = 100;
    CardRig rig(config);
    rig.Write(reg::kLdiInterrupt, c.type_code);
    rig.card().PushAxis(0, 100);
    // This read also clears the flag; otherwise the press would still show in the check after the
    // release.
    EXPECT_EQ(rig.Read(reg::kDfiInterrupt), c.on_press ? 0x0001 : 0);
    rig.card().PushAxis(0, -100);
    EXPECT_EQ(rig.Read(reg::kDfiInterrupt), c.on_release ? 0x0001 : 0);
  }
  CardRig rig(LockstepConfig());
  // Type 3 for DFI 6 goes to bits 12-13, giving 0x3000.
  rig.Write(reg::kDfiInterrupt, static_cast<std::uint16_t>(3u << (2 * 6)));  // DFI 6, both edges
  // The second word has only bit 6 clear, so DFI 6 is the one input that changes.
  rig.card().SetGeneralInputs(0xFFFFFFFF, 0xFFFFFFBF);
  EXPECT_EQ(rig.Read(reg::kResetAndSource), 1u << reg::kSourceLio);
  // The flag of DFI 6 is bit 14, eight above its input number; LDI 0 above used bit 0.
  EXPECT_EQ(rig.Read(reg::kDfiInterrupt), 1u << 14);
}

TEST(LocalTimer, RaisesFlag15EachTimeItRunsOut) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::kCycle, kCycle4_9152ms);
  // Lets the cycle already running end, so that the ones counted below have the new length.
  rig.bus().Advance(1);
  // 2 cycles of 49152 ticks at the default 0.1 us timer tick.
  rig.Write(reg::kTimerLow, static_cast<std::uint16_t>(98304 & 0xFFFF));
  // 98304 is 0x18000, written as low word 0x8000 and high word 1.
  rig.Write(reg::kTimerHigh, static_cast<std::uint16_t>(98304 >> 16));
  // Type code 1 in bits 14-15, the pair that belongs to flag 15.
  rig.Write(reg::kDfiInterrupt, 0x4000);
  // Bit 8 starts the timer, so the count and the interrupt type are written first.
  rig.Write(reg::kLocalControl, 0x0100);
  rig.bus().Advance(1);
  // One cycle is 49152 ticks, half of the timer's period.
  EXPECT_EQ(rig.Read(reg::kDfiInterrupt), 0);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::kDfiInterrupt), 0x8000);
  rig.bus().Advance(2);
  EXPECT_EQ(rig.Read(reg::kDfiInterrupt), 0x8000) << "periodic";
  rig.Write(reg::kLocalControl, 0);
  rig.bus().Advance(4);
  EXPECT_EQ(rig.Read(reg::kDfiInterrupt), 0);
}

TEST(Watchdog, TripsWhenNotRefreshedStoppingTheEngineAndTheOutputs) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::kCycle, kCycle4_9152ms);
  rig.bus().Advance(1);
  rig.Write(reg::kDdaControl, 0x00BF);
  rig.Write(reg::kLocalHigh, 0);
  // Runs out after 1000 x (49 + 1) ticks = 5 ms, just over one cycle.
  rig.Write(reg::kWatchdogResetLow, 1000);
  rig.Write(reg::kWatchdogResetHigh, 0);
  rig.Write(reg::kWatchdogValue, 49);
  // 0x0200 turns the watchdog on and 0x0010 turns on group 4, which the servo output needs. The
  // reload values are in place before this write.
  rig.Write(reg::kLocalControl, 0x0210);
  EXPECT_TRUE(rig.card().ServoOn(0));
  // A refresh after each cycle leaves 49152 ticks between refreshes, within the limit of 50000.
  for (int i = 0; i < 5; ++i) {
    rig.bus().Advance(1);
    rig.Write(reg::kWatchdogRefresh, 0);
  }
  EXPECT_FALSE(rig.card().WatchdogTripped());
  // Two cycles without a refresh are 98304 ticks, well past the limit.
  rig.bus().Advance(2);
  EXPECT_TRUE(rig.card().WatchdogTripped());
  EXPECT_FALSE(rig.card().EngineRunning());
  EXPECT_FALSE(rig.card().ServoOn(0));
  // The halted engine does not take this command. It stays in the FIFO and is the source of the 10
  // pulses checked at the end of the test.
  rig.Write(reg::PulseCommand(0), 10);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.card().AxisPosition(0), 0);

  rig.Write(reg::kLocalControl, 0x0010);  // watchdog off: the trip is cleared
  EXPECT_TRUE(rig.card().ServoOn(0));
  rig.Write(reg::kDdaControl, 0x00BF);
  EXPECT_FALSE(rig.card().EngineRunning()) << "the halt holds until the start bit is written 0";
  // Clears only the start bit and keeps the six channels enabled; the next write then starts the
  // engine again.
  rig.Write(reg::kDdaControl, 0x003F);
  rig.Write(reg::kDdaControl, 0x00BF);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.card().AxisPosition(0), 10);
}

// The button is held down throughout. The engine first runs in spite of it, then halts once bit
// 0x40 is set, with the second command left in the FIFO.
TEST(EmergencyStop, HaltsTheEngineOnlyWhenEnabled) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::kDdaControl, 0x00BF);
  rig.card().PressEmergencyStop(true);
  rig.Write(reg::PulseCommand(0), 10);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.card().AxisPosition(0), 10);
  rig.Write(reg::kDdaControl, 0x00FF);  // emergency-stop enable
  rig.Write(reg::PulseCommand(0), 10);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.card().AxisPosition(0), 10);
  EXPECT_EQ(rig.card().FifoStock(0), 1);
}

}  // namespace
}  // namespace marvek_sim
