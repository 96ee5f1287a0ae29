// Gains as the card takes them, the Ex routines' flag blocks, the routine
// setters and the home index latch.
#include <gtest/gtest.h>

#include <cstring>

#include "Pelmor.h"
#include "callbacks.h"
#include "hw_requests.h"
#include "library_state.h"

extern "C" {
// Checks the conversions between callers and the card: a gain becomes a seven-bit value with a
// shift, raw interrupt flags are repacked into byte blocks, routine pointers go into per-source
// tables, and index pulses are counted until the home latch is set. The first two work on local
// buffers alone. The last two use library-wide state, so their tests start from a reset library.
QMX_RESULT QMX_SetLIORoutine(QMX_ISR_ROUTINE, uint16_t);
}

namespace pelmor::test {
namespace {

// A gain up to 127 goes out as it is with the latched shift. A larger one is halved, dropping
// fractions, until it fits, and the number of halvings replaces the latched shift as a negative:
// 300 / 4 = 75 with shift -2. Halving stops at seven, so 16384 / 128 = 128 is held at 127.
TEST(PGainSplitTest, GainsGoOutInSevenBits) {
  struct Case {
    std::int32_t gain;
    int latchedShift;
    GainOut out;
  };
  const Case cases[] = {
      {0, 0, {false, 0, 0}},       {1, 0, {true, 1, 0}},         {127, 3, {true, 127, 3}},
      {128, 3, {true, 64, -1}},    {255, 0, {true, 127, -1}},    {300, 0, {true, 75, -2}},
      {16256, 0, {true, 127, -7}}, {16257, 0, {true, 127, -7}},  {16384, 0, {true, 127, -7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    const GainOut out = CardGain(c.gain, c.latchedShift);
    EXPECT_EQ(out.send, c.out.send);
    // A zero gain is not sent, so its value and shift carry no meaning.
    if (!c.out.send) continue;
    EXPECT_EQ(out.gain, c.out.gain);
    EXPECT_EQ(out.shift, c.out.shift);
  }
}

TEST(ExFlagsTest, RemoteAndEncoderAndLocalBlocks) {
  char rio[13]{};
  for (int i : {0, 1, 2, 3, 12}) rio[i] = 1;
  std::uint8_t block[12];
  const std::uint8_t set0[10] = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
  const std::uint8_t set1[10] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
  PackRioEx(rio, 0, block);
  EXPECT_EQ(std::memcmp(block, set0, 10), 0);
  // The block still holds set 0's bytes, so this passes only if the packer also clears the half it
  // does not fill.
  PackRioEx(rio, 1, block);
  EXPECT_EQ(std::memcmp(block, set1, 10), 0);

  char enc[6]{};
  enc[4] = 1;  // index of the group's second channel: channel 4 in the 3-5 group
  PackEncEx(enc, 1, block);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(block[i], i == 10 ? 1 : 0) << "byte " << i;
  enc[4] = 0;
  enc[0] = 1;  // compare of channel 0
  PackEncEx(enc, 0, block);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(block[i], i == 0 ? 1 : 0) << "byte " << i;

  char lio[16]{};
  lio[6] = lio[15] = lio[7] = 1;
  PackLioEx(lio, block);
  const std::uint8_t local[8] = {0, 0, 0, 0, 0, 0, 1, 1};
  EXPECT_EQ(std::memcmp(block, local, 8), 0) << "flag 7 is not handed on";
}

void RoutineA(char*) {}
void RoutineB(char*) {}

TEST(RoutineSettersTest, NullRemovesOnlyRemoteRoutines) {
  ResetLibraryForTests();
  EXPECT_EQ(QMX_SetLIORoutine(&RoutineA, 3), QMX_OK);
  EXPECT_EQ(QMX_SetLIORoutine(nullptr, 3), QMX_BAD_ARGUMENT);
  EXPECT_EQ(Routines().lio[3].load(), &RoutineA) << "the old routine stays";
  EXPECT_EQ(QMX_SetLIORoutine(&RoutineB, 12), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetRIORoutine(&RoutineA, 1, 2), QMX_OK);
  EXPECT_EQ(Routines().rio1[2].load(), &RoutineA);
  EXPECT_EQ(QMX_SetRIORoutine(nullptr, 1, 2), QMX_OK);
  EXPECT_EQ(Routines().rio1[2].load(), nullptr);
  EXPECT_EQ(QMX_SetRIORoutine(&RoutineA, 2, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetENCRoutine(&RoutineB, 5, 0), QMX_OK);
  EXPECT_EQ(Routines().enc345[0].load(), &RoutineB) << "any group but 0 is channels 3-5";
  // The setters above work on a library that is only reset; this one wants it ready first.
  EXPECT_EQ(QMX_SetPCLRoutine(&RoutineA, 0), QMX_NOT_READY);
  // The Ex setters differ on null as well: the remote one accepts it, the encoder one refuses it.
  EXPECT_EQ(QMX_SetRIORoutineEx(nullptr, 0), QMX_OK);
  EXPECT_EQ(QMX_SetENCRoutineEx(nullptr, 0), QMX_BAD_ARGUMENT);
}

TEST(LatchTest, CountingModeLatchesOnTheSkipPlusOnePulse) {
  ResetLibraryForTests();
  HomingLatch& h = Latch();
  h.homingCard = 0;
  h.homeMode[4] = 5;  // index-counting mode on channel 4
  // The stored value is the skip count plus one, so the latch comes when the pulse count reaches
  // it: two pulses skipped, the third latched.
  L().homeIndexSkip[4].Store(3);  // nIndexSkip 2
  h.latchDone[4] = 0;
  h.indexCount[4] = 0;
  char flags[6]{};
  flags[4] = 1;  // index of channel 4
  for (int pulse = 1; pulse <= 3; ++pulse) {
    // Each accepted pulse uses up its acceptance, so it has to be raised again before the next
    // pulse can count.
    h.indexAccept[4] = kRaised;
    LatchHomeIndex(flags, 1, 0);
    EXPECT_EQ(h.indexAccept[4].load(), 0);
    EXPECT_EQ(h.latchDone[4].load(), pulse == 3 ? kRaised : 0) << "pulse " << pulse;
  }
  LatchHomeIndex(flags, 1, 0);  // not accepted: skipped
  EXPECT_EQ(h.indexCount[4].load(), 3);

  h.latchDone[4] = 0;
  h.indexAccept[4] = kRaised;
  // The acceptance is raised here, so only the card number, 3 against the homing card 0, keeps the
  // pulse from counting.
  LatchHomeIndex(flags, 1, 3);  // another card's index pulse
  EXPECT_EQ(h.indexCount[4].load(), 3);
  EXPECT_EQ(h.latchDone[4].load(), 0);
}

}  // namespace
}  // namespace pelmor::test
