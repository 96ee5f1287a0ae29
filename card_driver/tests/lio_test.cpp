// Local I/O: input and output words, interrupt types behind their enables,
// timer and watchdog, and the axis signals of both card models.
#include "support/card_fixture.h"

namespace ravo_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using LioTest = CardTest;

// Spreads each 32-bit word over two 16-bit registers, low half first: ldi at 0x100 and 0x102, dfi
// at 0x104 and 0x106.
void SetInputs(RecordingDriver& d, std::uint32_t ldi, std::uint32_t dfi) {
  d.SetRegister(0, kChipSpace, 0x100, static_cast<std::uint16_t>(ldi));
  d.SetRegister(0, kChipSpace, 0x102, static_cast<std::uint16_t>(ldi >> 16));
  d.SetRegister(0, kChipSpace, 0x104, static_cast<std::uint16_t>(dfi));
  d.SetRegister(0, kChipSpace, 0x106, static_cast<std::uint16_t>(dfi >> 16));
}

TEST_F(LioTest, InputWordsAreMaskedExceptThroughTheUnmaskedFamily) {
  OpenCard();
  // With every bit set, the results show the masks themselves: 28 bits remain of the first word
  // and 20 of the second.
  SetInputs(*driver_, 0xFFFFFFFF, 0xFFFFFFFF);
  unsigned int ldi = 0, dfi = 0, raw_ldi = 0, raw_dfi = 0;
  EXPECT_EQ(RAVO_LIO_GetLDIInput(&ldi, 0), 1);
  EXPECT_EQ(RAVO_LIO_GetDFIInput(&dfi, 0), 1);
  EXPECT_EQ(SOLQ_LIO_GetLDIInput(&raw_ldi, 0), 1);
  EXPECT_EQ(SOLQ_LIO_GetDFIInput(&raw_dfi, 0), 1);
  EXPECT_EQ(ldi, 0x0FFFFFFFu);
  EXPECT_EQ(dfi, 0x000FFFFFu);
  EXPECT_EQ(raw_ldi, 0xFFFFFFFFu);
  EXPECT_EQ(raw_dfi, 0xFFFFFFFFu);
  // Both families read the same registers in the same order, so they differ only in the mask
  // applied afterwards.
  EXPECT_THAT(driver_->ChipReads(0), ElementsAre(0x100u, 0x102u, 0x104u, 0x106u, 0x100u, 0x102u, 0x104u, 0x106u));
}

TEST_F(LioTest, OutputWordsAndTheirShadow) {
  OpenCard();
  // The steps share one open card and each builds on the words left by those before it, so their
  // order matters. The last step clears bit 16 of the stored 0x0FFFFFFF, giving 0x0FFE in the
  // upper half. Had the unmasked write of 0 been stored, that half would be 0.
  RunSteps(*driver_, {
      {[] { return RAVO_LIO_SetLDOOutput(0xFFFFFFFF, 0); }, 1, {{0x100, 0xFFFF}, {0x102, 0x0FFF}}},
      // The unmasked family writes all 32 bits and leaves the shadow alone ...
      {[] { return SOLQ_LIO_SetLDOOutput(0xFFFFFFFF, 0); }, 1, {{0x100, 0xFFFF}, {0x102, 0xFFFF}}},
      {[] { return SOLQ_LIO_SetLDOOutput(0, 0); }, 1, {{0x100, 0}, {0x102, 0}}},
      // ... so an axis output goes on from the last masked value.
      {[] { return RAVO_LIO_ServoOn(0, 0); }, 1, {{0x100, 0xFFFF}, {0x102, 0x0FFE}, {0x104, 0x0010}, {0x104, 0x0030}}},
  });
}

TEST_F(LioTest, OutputGroupsOfEachFamily) {
  OpenCard();
  // Group n is bit n of the word at 0x104, with the timer at bit 8 and the watchdog at bit 9. The
  // masked family accepts groups 0 to 6 and the other one also 7. Both work on the same stored
  // word: disabling group 6 through one family keeps the 0x0080 set through the other.
  RunSteps(*driver_, {
      {[] { return RAVO_LIO_EnableLDOOutput(6, 0); }, 1, {{0x104, 0x0040}}},
      {[] { return RAVO_LIO_EnableLDOOutput(7, 0); }, 0, {}},
      {[] { return SOLQ_LIO_EnableLDOOutput(7, 0); }, 1, {{0x104, 0x00C0}}},
      {[] { return SOLQ_LIO_EnableLDOOutput(8, 0); }, 0, {}},
      {[] { return RAVO_LIO_DisableLDOOutput(6, 0); }, 1, {{0x104, 0x0080}}},
      {[] { return SOLQ_LIO_DisableLDOOutput(7, 0); }, 1, {{0x104, 0x0000}}},
      {[] { return RAVO_LIO_EnableTimer(0); }, 1, {{0x104, 0x0100}}},
      {[] { return RAVO_LIO_EnableWDogTimer(0); }, 1, {{0x104, 0x0300}}},
      {[] { return RAVO_LIO_DisableTimer(0); }, 1, {{0x104, 0x0200}}},
      {[] { return RAVO_LIO_DisableWDogTimer(0); }, 1, {{0x104, 0x0000}}},
  });
}

TEST_F(LioTest, InterruptTypesShowOnlyWhereEnabled) {
  OpenCard();
  // Each input has two bits, at twice its index, holding type + 1 while enabled and 0 otherwise.
  // Input 3 with type 2 gives 3 << 6 = 0x00C0, and input 7 with type 0 adds 1 << 14 = 0x4000.
  // Setting a type on a disabled input still writes the register, but the value does not change.
  // In 0x108 the timer uses bit 14, where input 7 would fall, and that input is refused.
  RunSteps(*driver_, {
      {[] { return RAVO_LIO_SetLDIIntType(3, 2, 0); }, 1, {{0x106, 0x0000}}},
      {[] { return RAVO_LIO_EnableLDIInt(3, 0); }, 1, {{0x106, 0x00C0}}},
      {[] { return RAVO_LIO_SetLDIIntType(7, 0, 0); }, 1, {{0x106, 0x00C0}}},
      {[] { return RAVO_LIO_EnableLDIInt(7, 0); }, 1, {{0x106, 0x40C0}}},
      {[] { return RAVO_LIO_DisableLDIInt(3, 0); }, 1, {{0x106, 0x4000}}},
      {[] { return RAVO_LIO_SetLDIIntType(8, 0, 0); }, 0, {}},
      {[] { return RAVO_LIO_SetLDIIntType(0, 3, 0); }, 0, {}},
      {[] { return RAVO_LIO_SetDFIIntType(0, 1, 0); }, 1, {{0x108, 0x0000}}},
      {[] { return RAVO_LIO_SetDFIIntType(1, 2, 0); }, 1, {{0x108, 0x0000}}},
      {[] { return RAVO_LIO_EnableDFIInt(0, 0); }, 1, {{0x108, 0x0002}}},
      {[] { return RAVO_LIO_EnableDFIInt(1, 0); }, 1, {{0x108, 0x000E}}},
      {[] { return RAVO_LIO_DisableDFIInt(0, 0); }, 1, {{0x108, 0x000C}}},
      {[] { return RAVO_LIO_EnableTimerInt(0); }, 1, {{0x108, 0x400C}}},
      {[] { return RAVO_LIO_SetDFIIntType(6, 2, 0); }, 1, {{0x108, 0x400C}}},
      {[] { return RAVO_LIO_EnableDFIInt(6, 0); }, 1, {{0x108, 0x700C}}},
      {[] { return RAVO_LIO_DisableTimerInt(0); }, 1, {{0x108, 0x300C}}},
      {[] { return RAVO_LIO_EnableDFIInt(7, 0); }, 0, {}},
  });
}

TEST_F(LioTest, TimerAndWatchdogValues) {
  OpenCard();
  // The 24-bit values are split into the low 16 bits and the upper 8: 0x123456 becomes 0x3456 and
  // 0x0012. A value of 0x1000000 no longer fits and must be refused before either half is written.
  // The watchdog timer takes 16 bits and needs one write.
  RunSteps(*driver_, {
      {[] { return RAVO_LIO_SetTimer(0x123456, 0); }, 1, {{0x10A, 0x3456}, {0x10C, 0x0012}}},
      {[] { return RAVO_LIO_SetTimer(0xFFFFFF, 0); }, 1, {{0x10A, 0xFFFF}, {0x10C, 0x00FF}}},
      {[] { return RAVO_LIO_SetTimer(0x1000000, 0); }, 0, {}},
      {[] { return RAVO_LIO_SetWDogReset(0xABCDEF, 0); }, 1, {{0x10E, 0xCDEF}, {0x110, 0x00AB}}},
      {[] { return RAVO_LIO_SetWDogReset(0x1000000, 0); }, 0, {}},
      {[] { return RAVO_LIO_SetWDogTimer(0xFFFF, 0); }, 1, {{0x112, 0xFFFF}}},
      {[] { return RAVO_LIO_RefreshWDogTimer(0); }, 1, {{0x114, 0}}},
  });
}

// SignalName uses these values as indexes into its name table, so both must keep the same order.
enum class Read { Up, Down, Home, EmergencyStop, Sensor24V };

struct SignalCase {
  std::uint32_t device;
  Read read;
  // Ignored for the emergency stop and the 24 V sensor, whose exports take no axis.
  unsigned short axis;
  bool dfi;     // which input word carries the signal
  int bit;      // -1: the axis is refused
};

// Gives the exports one common form so a single test can cover them. The -1 at the end lies
// outside the 0 and 1 they return.
int ReadSignal(Read read, unsigned short axis, short* state) {
  switch (read) {
    case Read::Up: return RAVO_LIO_GetOverTravelUp(axis, state, 0);
    case Read::Down: return RAVO_LIO_GetOverTravelDown(axis, state, 0);
    case Read::Home: return RAVO_LIO_GetHomeSensor(axis, state, 0);
    case Read::EmergencyStop: return RAVO_LIO_GetEmgcStopStatus(state, 0);
    case Read::Sensor24V: return RAVO_LIO_Get24VSensor(state, 0);
  }
  return -1;
}

// Builds the expected wiring of both models. On the four-axis card up, down and home take four
// bits each, starting at 0, 4 and 8. On the six-axis card up and down take six each, and home for
// axes 0 to 3 starts at 12. Down on axis 2 is thus bit 6 on one card and bit 8 on the other.
std::vector<SignalCase> SignalMap() {
  std::vector<SignalCase> cases;
  for (unsigned short a = 0; a < 4; ++a) {
    cases.push_back({kFourAxisDevice, Read::Up, a, false, a});
    cases.push_back({kFourAxisDevice, Read::Down, a, false, a + 4});
    cases.push_back({kFourAxisDevice, Read::Home, a, false, a + 8});
    cases.push_back({kSixAxisDevice, Read::Home, a, false, a + 12});
  }
  for (unsigned short a = 0; a < 6; ++a) {
    cases.push_back({kSixAxisDevice, Read::Up, a, false, a});
    cases.push_back({kSixAxisDevice, Read::Down, a, false, a + 6});
  }
  // These signals sit at the same place on both models. Home for axes 4 and 5 comes from the
  // second input word, even on the four-axis card.
  for (std::uint32_t device : {kFourAxisDevice, kSixAxisDevice}) {
    cases.push_back({device, Read::Home, 4, true, 9});
    cases.push_back({device, Read::Home, 5, true, 10});
    cases.push_back({device, Read::Home, 6, false, -1});
    cases.push_back({device, Read::EmergencyStop, 0, true, 11});
    cases.push_back({device, Read::Sensor24V, 0, true, 17});
  }
  // The four-axis card refuses over-travel for axes 4 and 5 although it accepts them for the home
  // sensor, so the limits differ by signal.
  for (unsigned short a : {4, 5}) {
    cases.push_back({kFourAxisDevice, Read::Up, a, false, -1});
    cases.push_back({kFourAxisDevice, Read::Down, a, false, -1});
  }
  cases.push_back({kSixAxisDevice, Read::Up, 6, false, -1});
  cases.push_back({kSixAxisDevice, Read::Down, 6, false, -1});
  return cases;
}

class AxisSignalMap : public CardTest, public ::testing::WithParamInterface<SignalCase> {};

// Each signal reads exactly its own input bit: set alone it reads 1, cleared
// among all others set it reads 0.
TEST_P(AxisSignalMap, ReadsItsOwnInputBit) {
  const SignalCase& c = GetParam();
  OpenCard(c.device);
  // Starts at a value no signal has, so a refused call can be shown to leave the output untouched.
  short state = -1;
  if (c.bit < 0) {
    EXPECT_EQ(ReadSignal(c.read, c.axis, &state), 0);
    EXPECT_EQ(state, -1);
    return;
  }
  const std::uint32_t bit = 1u << c.bit;
  // For bit 8 of the first word this sets 0x00000100 with the second word 0, and the later call
  // sets 0xFFFFFEFF with the second word full. Reading a wrong bit or the wrong word fails in both
  // halves of the test.
  SetInputs(*driver_, c.dfi ? 0 : bit, c.dfi ? bit : 0);
  EXPECT_EQ(ReadSignal(c.read, c.axis, &state), 1);
  EXPECT_EQ(state, 1);
  SetInputs(*driver_, c.dfi ? 0xFFFFFFFF : ~bit, c.dfi ? ~bit : 0xFFFFFFFF);
  EXPECT_EQ(ReadSignal(c.read, c.axis, &state), 1);
  EXPECT_EQ(state, 0);
}

// GoogleTest finds this overload by the argument's type and uses it to describe a failing case,
// instead of dumping the bytes of the struct.
void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << (c.dfi ? "DFI bit " : "LDI bit ") << c.bit;
}

// Names within a suite must be unique and free of spaces. Model, signal and axis together are
// unique in the map; the bit would not be, since several cases share -1.
std::string SignalName(const ::testing::TestParamInfo<SignalCase>& info) {
  static const char* const kReads[] = {"Up", "Down", "Home", "EmergencyStop", "Sensor24V"};
  const SignalCase& c = info.param;
  return std::string(c.device == kSixAxisDevice ? "SixAxis" : "FourAxis") + kReads[static_cast<int>(c.read)] + "Axis" +
         std::to_string(c.axis);
}

INSTANTIATE_TEST_SUITE_P(BothModels, AxisSignalMap, ::testing::ValuesIn(SignalMap()), SignalName);

TEST_F(LioTest, FourAxisCardOutputs) {
  OpenCard(kFourAxisDevice);
  // Servo and inhibit share one bit per axis, 16 + axis, which is set for servo off or inhibit on.
  // Axis 1 gives 0x0002 in the upper half, and axis 3 adds 0x0008. Prdy is bit 20 and the pulse
  // DAC bit 23, both cleared to enable. After the data, the axis calls switch on groups 4 and 5
  // with one write each, even if they are on already, while the last four calls write the group
  // word once.
  RunSteps(*driver_, {
      {[] { return RAVO_LIO_ServoOff(1, 0); }, 1, {{0x100, 0}, {0x102, 0x0002}, {0x104, 0x0010}, {0x104, 0x0030}}},
      {[] { return RAVO_LIO_EnableInhibit(3, 0); }, 1, {{0x100, 0}, {0x102, 0x000A}, {0x104, 0x0030}, {0x104, 0x0030}}},
      {[] { return RAVO_LIO_DisableInhibit(1, 0); }, 1, {{0x100, 0}, {0x102, 0x0008}, {0x104, 0x0030}, {0x104, 0x0030}}},
      {[] { return RAVO_LIO_ServoOn(4, 0); }, 0, {}},
      {[] { return RAVO_LIO_ServoOff(4, 0); }, 0, {}},
      {[] { return RAVO_LIO_DisablePrdy(0); }, 1, {{0x100, 0}, {0x102, 0x0018}, {0x104, 0x0030}}},
      {[] { return RAVO_LIO_DisablePulseDAC(0); }, 1, {{0x100, 0}, {0x102, 0x0098}, {0x104, 0x0030}}},
      {[] { return RAVO_LIO_EnablePrdy(0); }, 1, {{0x100, 0}, {0x102, 0x0088}, {0x104, 0x0030}}},
      {[] { return RAVO_LIO_EnablePulseDAC(0); }, 1, {{0x100, 0}, {0x102, 0x0008}, {0x104, 0x0030}}},
  });
}

TEST_F(LioTest, SixAxisCardOutputs) {
  OpenCard(kSixAxisDevice);
  // Starts with the upper outputs set, because switching them on clears bits and would not show in
  // a word of zeros.
  RAVO_LIO_SetLDOOutput(0x00FF0000, 0);
  // Axes 4 and 5 use bits 20 and 21 here, so 0x00FF becomes 0x00EF and then 0x00CF. Prdy moves to
  // bit 22, giving 0x008F. On the four-axis card it is bit 20, which would switch the servo of
  // axis 4 here, so the model must decide the bit.
  RunSteps(*driver_, {
      {[] { return RAVO_LIO_ServoOn(4, 0); }, 1, {{0x100, 0}, {0x102, 0x00EF}, {0x104, 0x0010}, {0x104, 0x0030}}},
      {[] { return RAVO_LIO_ServoOn(5, 0); }, 1, {{0x100, 0}, {0x102, 0x00CF}, {0x104, 0x0030}, {0x104, 0x0030}}},
      {[] { return RAVO_LIO_ServoOn(6, 0); }, 0, {}},
      {[] { return RAVO_LIO_EnablePrdy(0); }, 1, {{0x100, 0}, {0x102, 0x008F}, {0x104, 0x0030}}},
  });
}

}  // namespace
}  // namespace ravo_test
