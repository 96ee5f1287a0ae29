// Defining groups, opening and closing the system.
#include <algorithm>
#include <cmath>
#include <limits>

#include "conversions.h"
#include "library_fixture.h"
#include "lookups.h"
#include "motion_common/interrupt_context.h"
#include "motion_control.h"
#include "system_lifecycle.h"

namespace qmx::test {
namespace {

using SystemTest = LibraryTest;

// No group is created first, so opening has to supply the default one. The period asked is 5 ms,
// and the checks prove that the card's own 4.9152 ms replaces it both in the library state and in
// the group's kernel.
TEST_F(SystemTest, OpensOneFourAxisCardAtTheCardsRealCycle) {
  CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
  ASSERT_EQ(QMX_InitSystem(5, cards, 1), 0);
  // Compared as a float because the card reports its cycle as one; the stored double carries that
  // rounding.
  EXPECT_FLOAT_EQ(static_cast<float>(State().interpolationPeriod.Load()), 4.9152f);
  EXPECT_TRUE(IsReady());
  EXPECT_TRUE(IsGroupOpen(0)) << "no group defined: group 0 is made on card 0";
  for (int axis = 0; axis < 4; ++axis) EXPECT_TRUE(IsAxisMapped(0, axis));
  EXPECT_FALSE(IsAxisMapped(0, 4)) << "a four-axis card has no channels 4 and 5";
  EXPECT_EQ(State().kernel[0].geometry.period, State().interpolationPeriod.Load());
  EXPECT_EQ(State().groups[0].ptpRatio.Load(), 10.0);
  EXPECT_TRUE(messages.empty());
}

TEST_F(SystemTest, OpenSequenceFollowsTheCardSetUp) {
  // Switched on before Open so that the trace holds the whole opening sequence.
  card.tracing = true;
  ASSERT_EQ(Open(QMX_CARD_PCI_4, {0, 1, 2, 3}), 0);
  // A selection of the calls in their required order, not the full trace; other calls may lie
  // between them.
  const std::vector<std::string> expected = {
      "Init4000(0)",          "ResetModule(9,0)",     "ResetModule(10,0)",  "LIO_EnablePulseDAC(0)",
      "LIO_ServoOff(0,0)",    "LIO_ServoOff(5,0)",    "DDA_AuxSetTime(5000,5,0)", "DDA_EnableCycleInt(0)",
      "ENC_SetFilterClock(10,0)", "RIO_SetClockDivider(1,19,0)", "ADC_SetClockDivider(9,0)",
      "DDA_SetPulseWidth(0,64,0)", "ENC_StartInput(0)", "DDA_StartEngine(0)", "LIO_DisablePrdy(0)"};
  auto at = card.trace.begin();
  for (const std::string& call : expected) {
    // The search resumes at the previous match, so a call that came too early is not found. The
    // match itself is not skipped, so the list must not name the same call twice in a row.
    at = std::find(at, card.trace.end(), call);
    ASSERT_NE(at, card.trace.end()) << call << " missing or out of order";
  }
}

// The card opens normally but its cycle interrupt never arrives. The open then has to give up
// after a bounded wait, tell the user once and undo what it opened.
TEST_F(SystemTest, ACardThatNeverInterruptsFailsAfterTheWaitLimit) {
  card.raisesInterrupts = false;
  ASSERT_EQ(Open(), QMX_FAILED);
  EXPECT_EQ(card.sleeps, 407u) << "ceil(2000 / 4.9152) polls of 1 ms";
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Error|Cannot open device!\n\nPlease check the system resources!");
  EXPECT_FALSE(card.IsOpen(0)) << "the cards are closed again";
  EXPECT_FALSE(State().systemOpen.Load());
  // Even with a null pointer the answer is not ready, so readiness is settled before the argument
  // matters.
  EXPECT_EQ(QMX_GetCommandCount(nullptr, 0), QMX_NOT_READY);
}

// Same return code as a card without interrupts, but here the message list must stay empty.
TEST_F(SystemTest, ACardThatFailsToOpenFailsWithoutAMessage) {
  card.initSucceeds[0] = false;
  EXPECT_EQ(Open(), QMX_FAILED);
  EXPECT_TRUE(messages.empty());
}

// Each case spoils one argument and keeps the others valid, so the refusal can be put down to that
// argument. The limits are approached from outside: 51 is one past the longest period and 13 one
// past the largest card count.
TEST_F(SystemTest, InitSystemRefusesBadArguments) {
  struct Case {
    const char* what;
    std::int32_t period;
    CARD_CONFIG card;
    std::uint16_t count;
  };
  const Case cases[] = {
      {"period 0", 0, {QMX_CARD_PCI_4, 0, 0, 0}, 1},
      {"period 51", 51, {QMX_CARD_PCI_4, 0, 0, 0}, 1},
      {"13 cards", 5, {QMX_CARD_PCI_4, 0, 0, 0}, 13},
      {"address card below 0x200", 5, {QMX_CARD_ISA_6, 0x1F0, 5, 0}, 1},
      {"address card above 0x3F0", 5, {QMX_CARD_ISA_4, 0x3F2, 5, 0}, 1},
      {"IRQ 9", 5, {QMX_CARD_ISA_4, 0x300, 9, 0}, 1},
      {"unknown card type", 5, {4, 0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    // Thirteen entries, all filled, so that the case with 13 cards still points at a real array of
    // that length.
    CARD_CONFIG cards[13];
    std::fill(std::begin(cards), std::end(cards), c.card);
    EXPECT_EQ(QMX_InitSystem(c.period, cards, c.count), QMX_BAD_ARGUMENT) << c.what;
    EXPECT_FALSE(State().systemOpen.Load()) << c.what;
  }
}

// Creating a group checks its channels against 0 to 5 without knowing the card's type. Whether the
// card is listed and has those channels can be checked only at opening, which is why creation
// succeeds here and opening is refused.
TEST_F(SystemTest, GroupsMustLieOnListedCardChannels) {
  struct Case {
    const char* what;
    std::vector<int> channels;
    std::int32_t card;
  };
  const Case cases[] = {
      {"card 1 is not listed", {0, 1}, 1},
      {"channel 4 of a four-axis card", {0, 4}, 0},
      {"channel 5 of a four-axis card", {-1, -1, -1, -1, -1, 5}, 0},
  };
  for (const Case& c : cases) {
    // Removes the previous case's group, which would otherwise cause the refusal by itself and
    // hide the case under test.
    ASSERT_EQ(QMX_CloseAllGroups(), 0);
    std::vector<int> ch = c.channels;
    ch.resize(6, -1);
    ASSERT_GE(QMX_CreateGroup(ch[0], ch[1], ch[2], ch[3], ch[4], ch[5], c.card), 0) << c.what;
    CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
    EXPECT_EQ(QMX_InitSystem(5, cards, 1), QMX_BAD_ARGUMENT) << c.what;
  }
  ASSERT_EQ(QMX_CloseAllGroups(), 0);
  EXPECT_EQ(QMX_InitSystem(5, nullptr, 0), QMX_BAD_ARGUMENT) << "the default group's card 0 is not listed";
  EXPECT_FALSE(IsGroupDefined(0)) << "a refused open leaves no default group behind";
}

// Each record is valid except for one field that would make the conversion between units and
// pulses zero, infinite or not a number.
TEST_F(SystemTest, AxisRecordsThatCannotConvertAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)(MACH_PARAM&);
  };
  const Case cases[] = {
      {"zero PPR", [](MACH_PARAM& r) { r.dwPPR = 0; }},
      {"zero RPM", [](MACH_PARAM& r) { r.wRPM = 0; }},
      {"zero pitch", [](MACH_PARAM& r) { r.dfPitch = 0.0; }},
      {"NaN gear ratio", [](MACH_PARAM& r) { r.dfGearRatio = std::nan(""); }},
      {"infinite pitch", [](MACH_PARAM& r) { r.dfPitch = std::numeric_limits<double>::infinity(); }},
  };
  for (const Case& c : cases) {
    ResetLibraryStateForTests();
    // Follows the same order as SetUp: the reset comes first, then the card goes in again.
    card.Install();
    // Record 1 belongs to a channel that Open maps by default, so its values count in the opening.
    MACH_PARAM& r = State().axisRecords[1];
    r = MACH_PARAM{};
    r.wRPM = 3000;
    r.dwPPR = 10000;
    r.dfPitch = 5.0;
    r.dfGearRatio = 1.0;
    // Marks the record as set by the user, so that the spoiled values are the ones judged.
    State().userMark[1] = kUserSetMark;
    c.spoil(r);
    EXPECT_EQ(Open(), QMX_BAD_ARGUMENT) << c.what;
  }
}

TEST_F(SystemTest, LaterCardsMustRunTheFirstCardsCycle) {
  // The second card reports 3.2768 ms against the first card's 4.9152 ms, and one group cycle
  // cannot follow both.
  card.cycleOverride[1] = 3.2768f;
  CARD_CONFIG cards[2] = {{QMX_CARD_PCI_4, 0, 0, 0}, {QMX_CARD_PCI_6, 0, 0, 0}};
  EXPECT_EQ(QMX_InitSystem(5, cards, 2), QMX_FAILED);
  EXPECT_FALSE(card.IsOpen(0));
  EXPECT_FALSE(card.IsOpen(1));
  // Zero takes the override away. The second opening also shows that the failed one left nothing
  // behind that blocks a retry.
  card.cycleOverride[1] = 0.0f;
  ASSERT_EQ(QMX_InitSystem(5, cards, 2), 0);
  EXPECT_TRUE(card.CycleIntOn(0));
  EXPECT_FALSE(card.CycleIntOn(1)) << "only the first card drives the cycle";
}

TEST_F(SystemTest, CreateGroupRefusals) {
  // Takes slot 0 and channels 1 and 2 of card 0; the last case below collides with it on channel
  // 1.
  ASSERT_EQ(QMX_CreateGroup(1, 2, -1, -1, -1, -1, 0), 0);
  struct Case {
    const char* what;
    std::int32_t ch[6];
    std::int32_t card;
  };
  const Case cases[] = {
      {"card 12", {0, -1, -1, -1, -1, -1}, 12},
      {"card -1", {0, -1, -1, -1, -1, -1}, -1},
      {"no axis", {-1, -1, -1, -1, -1, -1}, 0},
      {"channel 6", {6, -1, -1, -1, -1, -1}, 0},
      {"channel -2", {-2, -1, -1, -1, -1, -1}, 0},
      {"channel twice", {3, 3, -1, -1, -1, -1}, 0},
      {"channel of another group", {0, 1, -1, -1, -1, -1}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QMX_CreateGroup(c.ch[0], c.ch[1], c.ch[2], c.ch[3], c.ch[4], c.ch[5], c.card), QMX_BAD_ARGUMENT)
        << c.what;
  // Returns 1, the next slot, so the refused attempts used up none. Channels are taken per card,
  // which leaves 0 and 1 free here.
  EXPECT_EQ(QMX_CreateGroup(0, 1, -1, -1, -1, -1, 1), 1) << "the same channels on card 1";
  // Groups run from 0 to 71, so 72 is the first number out of range.
  EXPECT_EQ(QMX_CloseGroup(72), QMX_BAD_ARGUMENT);
  ASSERT_EQ(QMX_CloseGroup(0), 0);
  EXPECT_EQ(QMX_CreateGroup(0, 1, -1, -1, -1, -1, 0), 0) << "the lowest free slot is taken";
}

TEST_F(SystemTest, GroupDefinitionsWaitForTheSystemToClose) {
  ASSERT_EQ(Open(), 0);
  // Channel 3 of card 1 is free and valid, so the refusal comes from the open system and not from
  // the arguments.
  EXPECT_EQ(QMX_CreateGroup(3, -1, -1, -1, -1, -1, 1), QMX_FAILED);
  EXPECT_EQ(QMX_CloseGroup(0), QMX_FAILED);
  EXPECT_EQ(QMX_CloseAllGroups(), QMX_FAILED);
  GROUP_CONFIG table{};
  EXPECT_EQ(QMX_SetGroupConfig(&table), QMX_FAILED);
  CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
  EXPECT_EQ(QMX_InitSystem(5, cards, 1), QMX_FAILED) << "already open";
  ASSERT_EQ(QMX_CloseSystem(), 0);
  // The same call that failed above now succeeds, since closing the system keeps the group defined
  // but lets it be changed.
  EXPECT_EQ(QMX_CloseGroup(0), 0);
}

// The table replaces all group definitions at once. One conflict anywhere in it must leave both
// the library and the caller's table as they were.
TEST_F(SystemTest, SetGroupConfigTakesAWholeValidTableOrNothing) {
  ASSERT_EQ(QMX_CreateGroup(0, 1, -1, -1, -1, -1, 0), 0);
  GROUP_CONFIG table;
  // A state of 0 marks a group in use; the 1 filled in here stands for a free one, so just groups
  // 3 and 9 are defined.
  std::fill(std::begin(table.state), std::end(table.state), 1);
  table.state[3] = 0;
  table.group[3].card = 2;
  std::fill(std::begin(table.group[3].channel), std::end(table.group[3].channel), -1);
  table.group[3].channel[0] = 4;
  table.state[9] = 0;
  table.group[9].card = 2;
  std::fill(std::begin(table.group[9].channel), std::end(table.group[9].channel), -1);
  table.group[9].channel[2] = 4;  // channel 4 of card 2 twice
  const GROUP_CONFIG before = table;
  EXPECT_EQ(QMX_SetGroupConfig(&table), QMX_BAD_ARGUMENT);
  EXPECT_TRUE(IsGroupDefined(0)) << "nothing changed";
  EXPECT_EQ(std::memcmp(&before, &table, sizeof table), 0) << "the caller's table is untouched";

  // Moving group 9 to channel 5 removes the conflict and is the only change, so the table is now
  // accepted. Group 0, created earlier, disappears because the table lists it as free.
  table.group[9].channel[2] = 5;
  ASSERT_EQ(QMX_SetGroupConfig(&table), 0);
  EXPECT_FALSE(IsGroupDefined(0));
  EXPECT_TRUE(IsGroupDefined(3));
  EXPECT_TRUE(IsGroupDefined(9));
  EXPECT_EQ(table.state[0], -1) << "free groups are written back as -1";
  EXPECT_EQ(table.group[0].card, -1);
  EXPECT_EQ(QMX_SetGroupConfig(nullptr), QMX_BAD_ARGUMENT);
}

// One refused call on group 0 writes the error to the other groups too, checked at the last one,
// 71. A successful opening clears it.
TEST_F(SystemTest, NotReadyStampsEveryGroupUntilTheNextOpen) {
  int32_t count = 0;
  EXPECT_EQ(QMX_GetCommandCount(&count, 0), QMX_NOT_READY);
  EXPECT_EQ(GroupErrorCode(0), QMX_ERROR_NOT_INITIALISED);
  EXPECT_EQ(GroupErrorCode(71), QMX_ERROR_NOT_INITIALISED);
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(GroupErrorCode(0), 0);
  ASSERT_EQ(QMX_CloseSystem(), 0);
  EXPECT_EQ(QMX_GetCommandCount(&count, 0), QMX_NOT_READY);
}

TEST_F(SystemTest, VersionText) {
  // Filled with x so that a missing terminator would show up as 5.01xxx; the returned 4 is the
  // text length without the terminator.
  char text[8] = "xxxxxxx";
  EXPECT_EQ(QMX_GetVersion(text), 4);
  EXPECT_STREQ(text, "5.01");
  EXPECT_EQ(QMX_GetVersion(nullptr), QMX_BAD_ARGUMENT);
}

TEST_F(SystemTest, CloseFromInsideACardCallbackIsRefused) {
  ASSERT_EQ(Open(), 0);
  {
    // Makes the thread count as being inside a card callback until the block ends, so the refusal
    // is tied to the scope and the second close succeeds.
    motion_common::CallbackScope scope(3);
    EXPECT_EQ(QMX_CloseSystem(), QMX_FAILED);
  }
  EXPECT_TRUE(State().systemOpen.Load());
  EXPECT_EQ(QMX_CloseSystem(), 0);
  EXPECT_FALSE(card.IsOpen(0));
  // Closing also clears the cycle time, so no period from the last session remains.
  EXPECT_EQ(State().interpolationPeriod.Load(), 0.0);
}

// The same call is made twice: while open it has no effect, and after closing it takes hold.
TEST_F(SystemTest, SimulationModeChangesOnlyWhileClosed) {
  ASSERT_EQ(Open(), 0);
  QMX_EnableSimulation();
  EXPECT_FALSE(State().simulationMode.Load()) << "the open cards stay in charge";
  ASSERT_EQ(QMX_CloseSystem(), 0);
  QMX_EnableSimulation();
  EXPECT_TRUE(State().simulationMode.Load());
}

}  // namespace
}  // namespace qmx::test

namespace qmx::test {
namespace {

// This card reports no cycle of its own, so the wait is counted with the 5 ms asked and gives 400
// polls, where the PCI card's 4.9152 ms gives 407.
TEST_F(SystemTest, AnAddressCardFirstInTheListNeverInterrupts) {
  CARD_CONFIG cards[1] = {{QMX_CARD_ISA_4, 0x300, 5, 0}};
  EXPECT_EQ(QMX_InitSystem(5, cards, 1), QMX_FAILED);
  EXPECT_EQ(card.sleeps, 400u) << "the period asked stands: ceil(2000 / 5) polls";
  EXPECT_EQ(messages.size(), 1u);
}

TEST(CircumCentre, ThreePointsOrNone) {
  // All three points lie 10 from (10, 0, 0). From p0 the cross product toward p1 and p2 has z =
  // 10*0 - 10*20 = -200, hence the negative normal expected below.
  const double p0[3] = {0, 0, 0}, p1[3] = {10, 10, 0}, p2[3] = {20, 0, 0};
  double centre[3] = {-1, -1, -1}, normal[3];
  ASSERT_EQ(CircumCentre(p0, p1, p2, centre, normal), 1);
  EXPECT_NEAR(centre[0], 10.0, 1e-12);
  EXPECT_NEAR(centre[1], 0.0, 1e-12);
  EXPECT_NEAR(centre[2], 0.0, 1e-12);
  EXPECT_LT(normal[2], 0.0) << "clockwise seen from +Z";
  // Lies on the line through p0 and p1, so no circle exists; the result is 0 and the centre passed
  // in keeps its value.
  const double q2[3] = {30, 30, 0};
  double untouched[3] = {5, 5, 5};
  EXPECT_EQ(CircumCentre(p0, p1, q2, untouched, normal), 0) << "collinear";
  EXPECT_EQ(untouched[0], 5.0);
}

}  // namespace
}  // namespace qmx::test
