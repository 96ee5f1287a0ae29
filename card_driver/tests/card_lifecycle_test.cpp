// Opening and closing cards: the order of the open's checks and messages, the
// card index as ordinal among the cards of one model, and what open and close
// write to the card.
#include <cstring>
#include <functional>

#include "support/card_fixture.h"

namespace ravo_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string kCannotOpenCard = "Cannot open this Marvek card !\n";
const std::string kIncorrectVersion = "Incorrect driver version !\n";
const std::string kCannotOpenDriver = "Cannot open driver !\n";
const std::string kNoCardsFound = "No cards found !\n";
const std::string kCannotFindCard = "Cannot find Marvek card !\n";
const std::string kOutOfRange = "Card out of range of available cards !\n";
const std::string kInUse = "Could not lock this Marvek card, already in use !\n";
const std::string kMissingItems = "Card does not have all items expected for this Marvek card !\n";

struct OpenCase {
  const char* name;
  std::function<void(RecordingDriver&)> script;  // after one four-axis card was added
  unsigned short index;
  // Init's return value, which the test also uses as the expected handle count, registration count
  // and result of the close.
  int result;
  std::vector<std::string> messages;
};

// GoogleTest finds this function by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenSequence : public CardTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenSequence, ShowsTheMessagesInOrderAndCleansUp) {
  const OpenCase& c = GetParam();
  const int card = driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  ASSERT_EQ(card, 0);
  // The script must run before the init, because its faults are counted from the init's first
  // driver open.
  c.script(*driver_);

  EXPECT_EQ(RAVO4000_Init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, c.index),
            c.result);
  EXPECT_EQ(Messages(), c.messages);
  // Only an open card keeps a handle and its registration.
  EXPECT_EQ(driver_->OpenHandles(), c.result);
  EXPECT_EQ(driver_->RegisteredCards(), c.result);
  // Closing works just when the open did: after a failed open the slot must be free, so close
  // refuses it. A successful close must give back the handle and the registration.
  EXPECT_EQ(RAVO_Close(c.index), c.result);
  EXPECT_EQ(driver_->OpenHandles(), 0);
  EXPECT_EQ(driver_->RegisteredCards(), 0);
}

kd::ResourceItem Interrupt(std::uint32_t handle) {
  kd::ResourceItem item;
  item.type = kd::ItemType::Interrupt;
  item.interrupt_handle = handle;
  return item;
}

// Adds a changed card as the second one of the model (opened with index 1).
void AddChangedCard(RecordingDriver& d, const std::function<void(ScriptedCard&)>& change) {
  // The healthy card stays at index 0, so the fault is met on a card that is not the first one
  // found.
  ScriptedCard card = MarvekCard(kFourAxisDevice, 1);
  change(card);
  d.AddCard(card);
}

// An init opens the driver three times: for a first check, for counting the cards and for opening
// the card itself. FailOpen and SetVersionOfOpen pick one of these by number. Faults at opens 1
// and 3 end the init, while one at open 2 shows its message and the init still returns 1. Version
// 601 is refused and 602 accepted.
const OpenCase kOpenCases[] = {
    {"Opens", [](RecordingDriver&) {}, 0, 1, {}},
    {"DriverMissing", [](RecordingDriver& d) { d.FailOpen(1); }, 0, 0, {kCannotOpenCard}},
    {"OldDriver", [](RecordingDriver& d) { d.SetVersion(601); }, 0, 0, {kIncorrectVersion}},
    {"NewEnoughDriver", [](RecordingDriver& d) { d.SetVersion(602); }, 0, 1, {}},
    // The count is only a hint to the user: the open goes on.
    {"CountCannotOpenDriver", [](RecordingDriver& d) { d.FailOpen(2); }, 0, 1, {kCannotOpenDriver}},
    {"CountSeesOldDriver", [](RecordingDriver& d) { d.SetVersionOfOpen(2, 500); }, 0, 1, {kIncorrectVersion}},
    {"OpenCannotOpenDriver", [](RecordingDriver& d) { d.FailOpen(3); }, 0, 0, {kCannotOpenCard}},
    {"OpenSeesOldDriver", [](RecordingDriver& d) { d.SetVersionOfOpen(3, 601); }, 0, 0, {kIncorrectVersion}},
    {"IndexBeyondTheCards", [](RecordingDriver&) {}, 1, 0, {kOutOfRange}},
    {"CardHeldElsewhere", [](RecordingDriver& d) { d.HoldCard(0); }, 0, 0, {kInUse}},
    {"NoInterruptItem",
     [](RecordingDriver& d) { AddChangedCard(d, [](ScriptedCard& c) { c.resources.count = 2; }); }, 1, 0, {kMissingItems}},
    {"TwoInterruptItems",
     [](RecordingDriver& d) {
       AddChangedCard(d, [](ScriptedCard& c) { c.resources.items[c.resources.count++] = Interrupt(77); });
     },
     1, 0, {kMissingItems}},
    {"NoBarMatchesAnItem",
     [](RecordingDriver& d) {
       // Both BARs get an address that none of the card's items has.
       AddChangedCard(d, [](ScriptedCard& c) { c.config[1] = c.config[2] = 0xFD000000; });
     },
     1, 0, {kMissingItems}},
    {"IoItemAgainstMemoryBar",
     [](RecordingDriver& d) {
       AddChangedCard(d, [](ScriptedCard& c) {
         c = MarvekCard(kFourAxisDevice, 1, Mapping::Io);
         // Bit 0 of a PCI BAR marks I/O space. A match on the address alone would open this card,
         // so the case proves that the kind is compared too.
         c.config[1] &= ~1u;  // same number, but a memory BAR
         c.config[2] &= ~1u;
       });
     },
     1, 0, {kMissingItems}},
};

// These become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Faults, OpenSequence, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The one card present is a six-axis model. The count reports first and does not stop the init, so
// the search for the card adds its own message.
TEST_F(CardTest, WithoutAnyCardOfTheModelBothScansTellTheUser) {
  driver_->AddCard(MarvekCard(kSixAxisDevice, 0));
  EXPECT_EQ(InitModel(kFourAxisDevice, 0), 0);
  EXPECT_THAT(Messages(), ElementsAre(kNoCardsFound, kCannotFindCard));
}

// Open 2 belongs to the count, which fails before it can look for cards, so kNoCardsFound does not
// appear. The later search still reports the missing card.
TEST_F(CardTest, CountFailureAndMissingCardAreBothReported) {
  driver_->FailOpen(2);
  EXPECT_EQ(InitModel(kFourAxisDevice, 0), 0);
  EXPECT_THAT(Messages(), ElementsAre(kCannotOpenDriver, kCannotFindCard));
}

// A PCI interrupt line may be shared with other devices, so the sharable flag has to be set by the
// time the card is registered.
TEST_F(CardTest, InterruptLineIsMadeSharableBeforeRegistration) {
  OpenCard();
  EXPECT_TRUE(driver_->InterruptSharableAtRegistration(0));
}

// The table has slots 0 to 11. Index 12 is the first one outside and must be refused before the
// driver is opened, hence no open calls and no message.
TEST_F(CardTest, IndexOutOfTableOpensNothing) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  EXPECT_EQ(InitModel(kFourAxisDevice, 12), 0);
  EXPECT_EQ(InitModel(kFourAxisDevice, 0xFFFF), 0);
  EXPECT_EQ(driver_->OpenCalls(), 0);
  EXPECT_THAT(Messages(), IsEmpty());
}

// A taken slot is refused for either model, before the driver is opened again. The engine start at
// the end shows that the first card is still usable.
TEST_F(CardTest, SecondInitOfAnOpenIndexKeepsTheOpenCard) {
  OpenCard();
  const int opens = driver_->OpenCalls();
  EXPECT_EQ(InitModel(kFourAxisDevice, 0), 0);
  EXPECT_EQ(InitModel(kSixAxisDevice, 0), 0);
  EXPECT_EQ(driver_->OpenCalls(), opens);
  EXPECT_THAT(Messages(), IsEmpty());
  EXPECT_EQ(RAVO_DDA_StartEngine(0), 1);
}

// The six-axis card comes first, so an index that counted all cards together would give bus 1 for
// index 1, not bus 2.
TEST_F(CardTest, IndexIsTheOrdinalAmongCardsOfTheModel) {
  driver_->AddCard(MarvekCard(kSixAxisDevice, 0));
  driver_->AddCard(MarvekCard(kFourAxisDevice, 1));
  driver_->AddCard(MarvekCard(kFourAxisDevice, 2));

  ASSERT_EQ(InitModel(kFourAxisDevice, 1), 1);  // the second four-axis card: bus 2
  driver_->ClearLog();
  RAVO_DDA_StartEngine(1);
  EXPECT_THAT(driver_->ChipWrites(2), ElementsAre(std::make_pair(0x38u, std::uint16_t{0x0080})));
  EXPECT_THAT(driver_->ChipWrites(1), IsEmpty());

  // The six-axis card is the first of its model, so only index 0 reaches it.
  EXPECT_EQ(InitModel(kSixAxisDevice, 1), 0);  // slot taken: no message
  // Slot 2 is free, so this call gets as far as the scan, which finds a single six-axis card and
  // reports the index as out of range.
  EXPECT_EQ(InitModel(kSixAxisDevice, 2), 0);
  EXPECT_THAT(Messages(), ElementsAre(kOutOfRange));
  EXPECT_EQ(InitModel(kSixAxisDevice, 0), 1);
}

// Both models share one table of slots, though each counts its own cards. The six-axis card needs
// index 0, which is taken, and index 1 is beyond its model's single card, so it has to wait for
// the close.
TEST_F(CardTest, FourAndSixAxisCardsCompeteForIndexZero) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  driver_->AddCard(MarvekCard(kSixAxisDevice, 1));
  ASSERT_EQ(InitModel(kFourAxisDevice, 0), 1);
  EXPECT_EQ(InitModel(kSixAxisDevice, 0), 0);
  EXPECT_EQ(InitModel(kSixAxisDevice, 1), 0);
  EXPECT_EQ(RAVO_Close(0), 1);
  EXPECT_EQ(InitModel(kSixAxisDevice, 0), 1);
}

TEST_F(CardTest, OlderEntryNamesOpenTheirModels) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  driver_->AddCard(MarvekCard(kSixAxisDevice, 1));
  EXPECT_EQ(DUVRA4000_Init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(RAVO_Close(0), 1);
  EXPECT_EQ(DUVRA6000_Init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 1);
  driver_->ClearLog();
  RAVO_DDA_StartEngine(0);
  // One write on the second card proves that the six-axis model was opened.
  EXPECT_EQ(driver_->ChipWrites(1).size(), 1u);
}

// RAVO_Init must return 0 for free slots and for an index past the table alike, without opening
// the driver and with nothing left to close.
TEST_F(CardTest, PlainInitOpensNothing) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  for (unsigned short card : {0, 5, 12})
    EXPECT_EQ(RAVO_Init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, card), 0);
  EXPECT_EQ(driver_->OpenCalls(), 0);
  EXPECT_EQ(RAVO_Close(0), 0);
}

TEST_F(CardTest, InitResetsTheModulesAndSelectsIrqThree) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  ASSERT_EQ(InitModel(kFourAxisDevice, 0), 1);
  EXPECT_EQ(ChipWrites(), (Writes{{0x00, 0x0200}, {0x00, 0x0000}, {0x04, 0x0200}, {0x06, 0x0003}}));
}

// The same reset pulse goes out twice, once before and once after the thread is stopped. The
// second close finds the slot empty and fails.
TEST_F(CardTest, CloseResetsTheCardAroundStoppingItsThread) {
  OpenCard();
  EXPECT_EQ(RAVO_Close(0), 1);
  EXPECT_EQ(ChipWrites(), (Writes{{0x00, 0x0200}, {0x00, 0x0000}, {0x00, 0x0200}, {0x00, 0x0000}}));
  EXPECT_EQ(driver_->IntDisableCalls(0), 1);
  EXPECT_EQ(driver_->RegisteredCards(), 0);
  EXPECT_EQ(driver_->OpenHandles(), 0);
  EXPECT_EQ(RAVO_Close(0), 0);
}

TEST_F(CardTest, CloseOfAClosedOrImpossibleCardFails) {
  EXPECT_EQ(RAVO_Close(0), 0);
  EXPECT_EQ(RAVO_Close(11), 0);
  EXPECT_EQ(RAVO_Close(12), 0);
}

// Module n uses bit n - 1, so 9 gives 0x0100 and 10 gives 0x0200. Modules 0 and 11 are out of
// range; their empty write lists also tell the loop to expect result 0.
TEST_F(CardTest, ResetModulePulsesTheModuleBit) {
  OpenCard();
  struct Case {
    unsigned short module;
    Writes writes;
  };
  const Case cases[] = {
      {0, {}}, {1, {{0x00, 0x0001}, {0x00, 0}}}, {9, {{0x00, 0x0100}, {0x00, 0}}},
      {10, {{0x00, 0x0200}, {0x00, 0}}}, {11, {}},
  };
  for (const Case& c : cases) {
    driver_->ClearLog();
    EXPECT_EQ(RAVO_ResetModule(c.module, 0), c.writes.empty() ? 0 : 1) << c.module;
    EXPECT_EQ(ChipWrites(), c.writes) << c.module;
  }
}

TEST_F(CardTest, IrqSelectKeepsOnlyTheLastLine) {
  OpenCard();
  struct Case {
    unsigned short irq;
    std::uint16_t written;  // 0: refused
  };
  const Case cases[] = {{3, 0x0200}, {5, 0x0400}, {7, 0x0800}, {10, 0x1000}, {11, 0x2000},
                        {12, 0x4000}, {15, 0x8000}, {9, 0}, {0, 0}, {4, 0}, {16, 0}};
  for (const Case& c : cases) {
    driver_->ClearLog();
    EXPECT_EQ(RAVO_SetIRQNo(c.irq, 0), c.written ? 1 : 0) << c.irq;
    const Writes expected = c.written ? Writes{{0x04, c.written}} : Writes{};
    EXPECT_EQ(ChipWrites(), expected) << c.irq;
  }
}

TEST_F(CardTest, VersionNeedsNoCard) {
  char buffer[8];
  // Filled with x so that the string comparison fails if the terminating zero is not written. The
  // returned 4 is the length without it.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(RAVO_GetVersion(buffer), 4);
  EXPECT_STREQ(buffer, "4.01");
}

// The card is present but not opened, so a call that skipped the check could reach it. Slots 0 and
// 11 are closed, while 12 and 0xFFFF lie outside the table. The output variables start at 7 to
// show that a failed call leaves them alone.
TEST_F(CardTest, FunctionsOfAClosedCardTouchNothing) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  int value = 7;
  short state = 7;
  unsigned int bits = 7;
  float volts = 7.0f;
  char flags[16] = {7};
  // RAVO_DDA_AuxSetTime returns a float, so its wrapper turns 0.0 into 0 to fit the shared check.
  const std::function<int(unsigned short)> calls[] = {
      [&](unsigned short c) { return RAVO_ResetModule(10, c); },
      [&](unsigned short c) { return RAVO_SetIRQNo(3, c); },
      [&](unsigned short c) { return RAVO_GetIntSource(flags, c); },
      [&](unsigned short c) { return RAVO_LIO_GetIntCondition(flags, c); },
      [&](unsigned short c) { return RAVO_DDA_SendPulse(0, 1, c); },
      [&](unsigned short c) { return RAVO_DDA_SetTime(5.0f, 5, c); },
      [&](unsigned short c) { return RAVO_DDA_AuxSetTime(5.0f, 5, c) == 0.0f ? 0 : 1; },
      [&](unsigned short c) { return RAVO_DDA_GetTime(&volts, c); },
      [&](unsigned short c) { return RAVO_ENC_GetValue(0, &value, c); },
      [&](unsigned short c) { return RAVO_ENC_GetInputRate(0, &state, c); },
      [&](unsigned short c) { return RAVO_LIO_GetLDIInput(&bits, c); },
      [&](unsigned short c) { return RAVO_LIO_ServoOn(0, c); },
      [&](unsigned short c) { return SOLQ_LIO_SetLDOOutput(1, c); },
      [&](unsigned short c) { return RAVO_RIO_SetOutputValue(0, 0, 0, 1, c); },
      [&](unsigned short c) { return RAVO_ADC_GetInput(0, &volts, c); },
      [&](unsigned short c) { return RAVO_DAC_SetOutput(0, 1.0f, c); },
      [&](unsigned short c) { return RAVO_PCL_GetErrorCounter(0, &value, c); },
  };
  for (unsigned short card : {0, 11, 12, 0xFFFF}) {
    for (const auto& call : calls) EXPECT_EQ(call(card), 0) << card;
  }
  EXPECT_EQ(value, 7);
  EXPECT_EQ(state, 7);
  EXPECT_EQ(bits, 7u);
  EXPECT_EQ(volts, 7.0f);
  EXPECT_EQ(flags[0], 7);
  EXPECT_THAT(driver_->Log(), IsEmpty());
}

TEST_F(CardTest, MemoryMappedRegistersAreSingleLoadsAndStores) {
  OpenCard(kFourAxisDevice, Mapping::Memory);
  driver_->SetRegister(0, kChipSpace, 0x40, 0x1234);
  int value = 0;
  // The count goes out as sign and magnitude, bit 15 plus 1, hence 0x8001 and not 0xFFFF.
  RAVO_DDA_SendPulse(0, -1, 0);
  RAVO_ENC_GetValue(0, &value, 0);
  const auto log = driver_->Log();
  // One store for the pulse and two loads for the encoder value, which is read in two 16-bit
  // halves.
  ASSERT_EQ(log.size(), 3u);
  for (const RegisterAccess& a : log) {
    EXPECT_FALSE(a.transfer);
    EXPECT_EQ(a.width, 2u);
  }
  EXPECT_TRUE(log[0].write);
  EXPECT_EQ(log[0].value, 0x8001);
  EXPECT_EQ(value, 0x1234);
}

TEST_F(CardTest, IoMappedRegistersGoThroughWordTransfers) {
  OpenCard(kFourAxisDevice, Mapping::Io);
  // 0x42 holds the upper half of encoder 0, so 2 there reads as 2 << 16 = 0x20000.
  driver_->SetRegister(0, kChipSpace, 0x42, 0x0002);
  int value = 0;
  RAVO_DDA_SendPulse(1, 5, 0);
  RAVO_ENC_GetValue(0, &value, 0);
  const auto log = driver_->Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].command, kd::TransferCommand::WritePortWordString);
  EXPECT_EQ(log[0].offset, 0x22u);
  EXPECT_EQ(log[1].command, kd::TransferCommand::ReadPortWordString);
  EXPECT_EQ(log[2].command, kd::TransferCommand::ReadPortWordString);
  for (const RegisterAccess& a : log) {
    EXPECT_TRUE(a.transfer);
    EXPECT_EQ(a.width, 2u);
  }
  EXPECT_EQ(value, 0x20000);
}

// After a close every write-only register starts again from zero: a setter
// of a reopened card writes only its own bits.
TEST_F(CardTest, ShadowsStartFromZeroAfterClose) {
  // A case fills a register's shadow before the close and changes the same register after the
  // reopen. A leftover shadow would bring the old bits back: PclControl would write 0x8001 and not
  // 0x0001.
  struct Case {
    const char* name;
    std::function<void()> before_close;
    std::function<void()> after_reopen;
    Writes writes;
  };
  // A zero expected word, as for LdiInterrupts and AdcCompare, means that no type or value from
  // before the close is left to send. For RioMask a surviving mask and type would give 0x0101
  // where 0x0100 is expected.
  const Case cases[] = {
      {"DdaOutput", [] { RAVO_DDA_EnableOutAInverse(0, 0); }, [] { RAVO_DDA_SetOutputFormat(0, 1, 0); }, {{0x2C, 0x0800}}},
      {"DdaControl", [] { RAVO_DDA_EnableCycleInt(0); }, [] { RAVO_DDA_StartEngine(0); }, {{0x38, 0x0080}}},
      {"DdaCycle", [] { RAVO_DDA_SetClockDivider(100, 0); }, [] { RAVO_DDA_SetBitLength(2, 0); }, {{0x3A, 0x2000}}},
      {"DdaCounters", [] { RAVO_DDA_EnablePulseCounter(1, 0); }, [] { RAVO_DDA_EnablePulseCounter(0, 0); }, {{0x1BA, 0x0001}}},
      {"EncInput", [] { RAVO_ENC_EnableInAInverse(0, 0); }, [] { RAVO_ENC_SetInputRate(0, 1, 0); }, {{0x44, 0x0040}}},
      {"EncTrigger", [] { RAVO_ENC_SetTrigMode(0, 1, 0); }, [] { RAVO_ENC_SetTrigSource(0, 5, 0); }, {{0x46, 0x0005}}},
      {"EncGroup", [] { RAVO_ENC_EnableCompInt(0, 0); }, [] { RAVO_ENC_EnableIndexInt(1, 0); }, {{0x58, 0x0010}}},
      {"EncControl", [] { RAVO_ENC_StartInput(0); }, [] { RAVO_ENC_SetFilterClock(7, 0); }, {{0x5A, 0x0007}}},
      {"LioControl", [] { RAVO_LIO_EnableTimer(0); }, [] { RAVO_LIO_EnableLDOOutput(0, 0); }, {{0x104, 0x0001}}},
      {"LioOutputs", [] { RAVO_LIO_SetLDOOutput(0xFFFFFFFF, 0); }, [] { RAVO_LIO_EnablePrdy(0); },
       {{0x100, 0}, {0x102, 0}, {0x104, 0x0020}}},
      {"LdiInterrupts", [] { RAVO_LIO_SetLDIIntType(0, 2, 0); RAVO_LIO_EnableLDIInt(0, 0); }, [] { RAVO_LIO_EnableLDIInt(1, 0); },
       {{0x106, 0x0000}}},
      {"DfiInterrupts", [] { RAVO_LIO_EnableTimerInt(0); }, [] { RAVO_LIO_EnableDFIInt(0, 0); }, {{0x108, 0x0000}}},
      {"RioControl", [] { RAVO_RIO_EnableSetControl(1, 0); }, [] { RAVO_RIO_SetTransError(1, 1, 0); }, {{0xDA, 0x0010}}},
      {"RioMask", [] { RAVO_RIO_SetIntType(0, 0, 0, 0, 0); RAVO_RIO_EnableInputInt(0, 0, 0, 0); },
       [] { RAVO_RIO_EnableTransInt(0, 0); }, {{0xBC, 0x0100}}},
      {"AdcEnable", [] { RAVO_ADC_EnableConvInt(0); }, [] { RAVO_ADC_EnableTagInt(0); }, {{0xF0, 0x0002}}},
      {"AdcChannels", [] { RAVO_ADC_EnableConvChannel(3, 0); }, [] { RAVO_ADC_EnableConvChannel(1, 0); }, {{0xF4, 0x0002}}},
      {"AdcControl", [] { RAVO_ADC_StartConv(0); }, [] { RAVO_ADC_SetConvMode(1, 0); }, {{0xF6, 0x0200}}},
      {"AdcCompare",
       [] { RAVO_ADC_SetCompValue(0, 5.0f, 0); RAVO_ADC_SetCompType(0, 1, 0); RAVO_ADC_EnableCompInt(0, 0); },
       [] { RAVO_ADC_EnableCompInt(0, 0); }, {{0xE0, 0x0000}}},
      {"DacControl", [] { RAVO_DAC_StartConv(0); }, [] { RAVO_DAC_SetClockDivider(3, 0); }, {{0x158, 0x0003}}},
      {"DacChannels", [] { RAVO_DAC_EnableTrigMode(0, 0); }, [] { RAVO_DAC_SetCmdSource(1, 1, 0); }, {{0x15A, 0x0200}}},
      {"PclOverflow", [] { RAVO_PCL_EnableOverflowInt(0, 0); }, [] { RAVO_PCL_EnableOverflowInt(1, 0); }, {{0x12C, 0x0002}}},
      {"PclControl", [] { RAVO_PCL_StartControl(0); }, [] { RAVO_PCL_EnableErrorCounter(0, 0); }, {{0x12E, 0x0001}}},
  };
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  for (const Case& c : cases) {
    ASSERT_EQ(InitModel(kFourAxisDevice, 0), 1) << c.name;
    c.before_close();
    ASSERT_EQ(RAVO_Close(0), 1) << c.name;
    ASSERT_EQ(InitModel(kFourAxisDevice, 0), 1) << c.name;
    // Drops the writes of the init, so the log holds those of the setter alone.
    driver_->ClearLog();
    c.after_reopen();
    EXPECT_EQ(ChipWrites(), c.writes) << c.name;
    // Slot 0 must be free again, or the next case's init would be refused.
    ASSERT_EQ(RAVO_Close(0), 1) << c.name;
  }
}

// The settings before the close are nonzero and the result variables start at -1, so reading 0
// proves both that the getter stored a value and that the old setting is gone.
TEST_F(CardTest, SettingGettersReadZeroAfterReopen) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  ASSERT_EQ(InitModel(kFourAxisDevice, 0), 1);
  RAVO_ENC_SetInputRate(2, 3, 0);
  RAVO_ENC_SetInputType(2, 2, 0);
  RAVO_ADC_SetConvType(4, 1, 0);
  RAVO_ADC_SetCompValue(4, 3.0f, 0);
  ASSERT_EQ(RAVO_Close(0), 1);
  ASSERT_EQ(InitModel(kFourAxisDevice, 0), 1);
  short rate = -1, type = -1, conv = -1;
  float volts = -1.0f;
  EXPECT_EQ(RAVO_ENC_GetInputRate(2, &rate, 0), 1);
  EXPECT_EQ(RAVO_ENC_GetInputType(2, &type, 0), 1);
  EXPECT_EQ(RAVO_ADC_GetConvType(4, &conv, 0), 1);
  EXPECT_EQ(RAVO_ADC_GetCompValue(4, &volts, 0), 1);
  EXPECT_EQ(rate, 0);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(conv, 0);
  EXPECT_EQ(volts, 0.0f);
}

}  // namespace
}  // namespace ravo_test
