// The card I/O, position-loop and in-position exports on the lockstep card:
// each export's refusals in its order, and its one call on the card.
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "RAVODrv.h"
#include "library_state.h"
#include "lockstep_fixture.h"

namespace pelmor::test {
namespace {

using IoExports = LockstepTest;

// One table line. The call is held as a lambda, so building the table touches nothing; the export
// runs only when RunTable invokes it, after the trace has been cleared.
struct Row {
  const char* what;
  std::function<int()> call;
  int expected;
};

// Rows whose expected result is 0 must reach the card; refusals must not.
void RunTable(marvek_sim::Card& card, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Clearing per row limits the trace to this call. Accesses made by Open or by an earlier
    // accepted row would otherwise make a refusal look as if it had reached the card.
    card.ClearTrace();
    EXPECT_EQ(row.call(), row.expected);
    // The check works both ways: a row expecting QMX_OK must leave at least one trace entry, and a
    // row expecting another code must leave none. An export that succeeds without touching the
    // card therefore does not fit this table.
    EXPECT_EQ(!card.Trace().empty(), row.expected == QMX_OK) << "card access";
  }
}

// Limits are tested on both sides where it matters: local input 6 passes and 7 is refused, 16
// remote errors pass and 17 are refused. Order shows in trigger source 6, which gives
// QMX_BAD_ARGUMENT on channel 0 but QMX_CLOSED_LOOP_DAC on channel 1, so the loop check runs
// before the value check.
TEST_F(IoExports, RefusalsComeInOrderAndNeverReachTheCard) {
  Install();
  ASSERT_EQ(Open(), QMX_OK);
  // The rows that expect QMX_CLOSED_LOOP_DAC depend on this setting. It is made for channel 1
  // alone, so the same D/A exports can still be accepted or refused on their arguments on channel
  // 0. Stopping conversion names no channel and is refused because one channel carries the loop.
  L().axisParams[AxisRecord(0, 1)].wCommandMode = 1;  // channel 1 carries the loop command
  std::uint16_t word = 0;
  std::int32_t value = 0;
  float volts = 0.0f;
  // Some lambdas capture value, word and volts by reference, so those locals must outlive the
  // RunTable call. The rows run in sequence on one open card, and settings made by an accepted row
  // are still there for the rows after it.
  const std::vector<Row> rows = {
      {"servo on, axis 6", [] { return QMX_SetServoOn(6, 0); }, QMX_BAD_ARGUMENT},
      {"servo on, card 12", [] { return QMX_SetServoOn(0, 12); }, QMX_BAD_ARGUMENT},
      {"servo on, card never opened", [] { return QMX_SetServoOn(0, 1); }, QMX_BAD_ARGUMENT},
      {"servo on", [] { return QMX_SetServoOn(0, 0); }, QMX_OK},
      {"servo off", [] { return QMX_SetServoOff(0, 0); }, QMX_OK},
      {"local trigger type 3", [] { return QMX_SetLIOTriggerType(3, 0, 0); }, QMX_BAD_ARGUMENT},
      {"local input 7", [] { return QMX_EnableLIOTrigger(7, 0); }, QMX_BAD_ARGUMENT},
      {"local input 6", [] { return QMX_EnableLIOTrigger(6, 0); }, QMX_OK},
      {"local trigger type 2", [] { return QMX_SetLIOTriggerType(2, 6, 0); }, QMX_OK},
      {"encoder rate 3", [] { return QMX_SetENCInputRate(3, 0, 0); }, QMX_BAD_ARGUMENT},
      {"encoder rate 4", [] { return QMX_SetENCInputRate(4, 0, 0); }, QMX_OK},
      {"encoder channel 6", [] { return QMX_ClearENCCounter(6, 0); }, QMX_BAD_ARGUMENT},
      {"encoder value", [&] { return QMX_GetENCValue(&value, 2, 0); }, QMX_OK},
      {"encoder value, no pointer", [] { return QMX_GetENCValue(nullptr, 2, 0); }, QMX_BAD_ARGUMENT},
      {"latch type 2", [] { return QMX_SetENCLatchType(2, 0, 0); }, QMX_BAD_ARGUMENT},
      {"latch source 0", [] { return QMX_SetENCLatchSource(0, 0, 0); }, QMX_BAD_ARGUMENT},
      {"latch source 3", [] { return QMX_SetENCLatchSource(3, 0, 0); }, QMX_BAD_ARGUMENT},
      {"latch source 0x8000", [] { return QMX_SetENCLatchSource(0x8000, 0, 0); }, QMX_BAD_ARGUMENT},
      {"latch source 0x4000", [] { return QMX_SetENCLatchSource(0x4000, 0, 0); }, QMX_OK},
      {"index status", [&] { return QMX_GetENCIndexStatus(&word, 0, 0); }, QMX_OK},
      {"timer 0x1000000", [] { return QMX_SetTimer(0x1000000, 0); }, QMX_BAD_ARGUMENT},
      {"watchdog refresh", [] { return QMX_RefreshWatchDogTimer(0); }, QMX_OK},
      {"D/A divider 256", [] { return QMX_SetDACClockDivider(256, 0); }, QMX_BAD_ARGUMENT},
      {"D/A 10.01 V", [] { return QMX_SetDACOutput(10.01f, 0, 0); }, QMX_BAD_ARGUMENT},
      {"D/A not a number", [] { return QMX_SetDACOutput(std::numeric_limits<float>::quiet_NaN(), 0, 0); }, QMX_BAD_ARGUMENT},
      {"D/A 10 V", [] { return QMX_SetDACOutput(10.0f, 0, 0); }, QMX_OK},
      {"D/A on the loop channel", [] { return QMX_SetDACOutput(1.0f, 1, 0); }, QMX_CLOSED_LOOP_DAC},
      {"D/A trigger output on the loop channel", [] { return QMX_SetDACTriggerOutput(1.0f, 1, 0); },
       QMX_CLOSED_LOOP_DAC},
      {"D/A source 0", [] { return QMX_SetDACTriggerSource(0, 0, 0); }, QMX_BAD_ARGUMENT},
      {"D/A source 6", [] { return QMX_SetDACTriggerSource(6, 0, 0); }, QMX_BAD_ARGUMENT},
      {"D/A source on the loop channel: -9 first", [] { return QMX_SetDACTriggerSource(6, 1, 0); },
       QMX_CLOSED_LOOP_DAC},
      {"D/A source 0x80000000", [] { return QMX_SetDACTriggerSource(0x80000000u, 0, 0); }, QMX_OK},
      {"D/A trigger mode on the loop channel", [] { return QMX_EnableDACTriggerMode(1, 0); }, QMX_CLOSED_LOOP_DAC},
      {"D/A stop with a loop channel", [] { return QMX_StopDACConv(0); }, QMX_CLOSED_LOOP_DAC},
      {"A/D conversion type 2", [] { return QMX_SetADCConvType(2, 0, 0); }, QMX_BAD_ARGUMENT},
      {"A/D mode 2", [] { return QMX_SetADCConvMode(2, 0); }, QMX_BAD_ARGUMENT},
      {"A/D compare mask 4", [] { return QMX_SetADCCompMask(4, 0); }, QMX_BAD_ARGUMENT},
      {"A/D compare type 3", [] { return QMX_SetADCCompType(3, 0, 0); }, QMX_BAD_ARGUMENT},
      {"A/D compare -5.1 V", [] { return QMX_SetADCCompValue(-5.1f, 0, 0); }, QMX_BAD_ARGUMENT},
      {"A/D compare 5 V", [] { return QMX_SetADCCompValue(5.0f, 0, 0); }, QMX_OK},
      {"A/D compare value, channel 6", [&] { return QMX_GetADCCompValue(&volts, 6, 0); }, QMX_BAD_ARGUMENT},
      {"remote set 2", [] { return QMX_EnableRIOSetControl(2, 0); }, QMX_BAD_ARGUMENT},
      {"remote divider 256", [] { return QMX_SetRIOClockDivider(256, 0, 0); }, QMX_BAD_ARGUMENT},
      {"remote word 4", [] { return QMX_SetRIOOutputValue(1, 0, 4, 0); }, QMX_BAD_ARGUMENT},
      {"remote errors 17", [] { return QMX_SetRIOTransError(17, 0, 0); }, QMX_BAD_ARGUMENT},
      {"remote errors 16", [] { return QMX_SetRIOTransError(16, 0, 0); }, QMX_OK},
      {"remote input 4", [] { return QMX_EnableRIOInputTrigger(0, 4, 0); }, QMX_BAD_ARGUMENT},
      {"remote trigger type passed on", [] { return QMX_SetRIOTriggerType(1, 1, 3, 0); }, QMX_OK},
  };
  // The whole table runs against card 0. The rows that name card 1 or card 12 are refusals, so the
  // empty trace of card 0 does not by itself show that another card was left alone.
  RunTable(Card(), rows);
}

// Open is deliberately absent: the card is on the bus but the library is not ready. The expected
// code tells guarded exports from unguarded ones, since the latter get as far as the card check
// and answer QMX_BAD_ARGUMENT.
TEST_F(IoExports, NotReadyStampsEveryGroupAndTouchesNoCard) {
  Install();
  struct Case {
    const char* what;
    std::function<int()> call;
    int expected;
  };
  // Guarded exports give -1; the few without the guard fail on the unopened card.
  const Case cases[] = {
      {"local trigger", [] { return QMX_EnableLIOTrigger(0, 0); }, QMX_NOT_READY},
      {"encoder clear", [] { return QMX_ClearENCCounter(0, 0); }, QMX_NOT_READY},
      {"timer", [] { return QMX_SetTimer(10, 0); }, QMX_NOT_READY},
      {"D/A", [] { return QMX_SetDACOutput(1.0f, 0, 0); }, QMX_NOT_READY},
      {"A/D", [] { return QMX_StartADCConv(0); }, QMX_NOT_READY},
      {"remote", [] { return QMX_EnableRIOTransTrigger(0, 0); }, QMX_NOT_READY},
      {"error counts", [] {
         // The array is left unset because the call is expected to be refused and nothing reads
         // the values afterwards; it only supplies six valid pointers.
         std::int32_t v[6];
         return QMX_GetErrorCount(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], 0);
       }, QMX_NOT_READY},
      {"update compensation", [] { return QMX_UpdateCompParam(); }, QMX_NOT_READY},
      {"servo on: no guard", [] { return QMX_SetServoOn(0, 0); }, QMX_BAD_ARGUMENT},
      {"position ready: no guard", [] { return QMX_EnablePosReady(0); }, QMX_BAD_ARGUMENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stamps go back to 0 before each case. Otherwise the 0xF101 left by the first guarded export
    // would satisfy the check for the later ones, even if they stamped nothing.
    for (int g = 0; g < kGroups; ++g) L().group[g].errorStamp.Store(0);
    Card().ClearTrace();
    EXPECT_EQ(c.call(), c.expected);
    EXPECT_TRUE(Card().Trace().empty());
    // Stamps are checked only for the guarded exports. Groups 0 and 71 stand for the whole range:
    // 71 is the highest index, as group 72 is answered with QMX_NO_GROUP in
    // PositionHereAndInPosition.
    if (c.expected == QMX_NOT_READY) {
      EXPECT_EQ(L().group[0].errorStamp.Load(), 0xF101);
      EXPECT_EQ(L().group[71].errorStamp.Load(), 0xF101);
    }
  }
}

// Here the effect is read back from the simulated card itself, not from the trace. Each switch is
// turned on and then off, so a call that did nothing would fail one of its two checks.
TEST_F(IoExports, CallsReachTheMachine) {
  Install();
  ASSERT_EQ(Open(), QMX_OK);
  EXPECT_EQ(QMX_SetServoOn(2, 0), QMX_OK);
  EXPECT_TRUE(Card().ServoOn(2));
  EXPECT_EQ(QMX_SetServoOff(2, 0), QMX_OK);
  EXPECT_FALSE(Card().ServoOn(2));
  EXPECT_EQ(QMX_EnablePosReady(0), QMX_OK);
  EXPECT_TRUE(Card().PositionReady());
  EXPECT_EQ(QMX_DisablePosReady(0), QMX_OK);
  EXPECT_FALSE(Card().PositionReady());

  EXPECT_EQ(QMX_SetDACOutput(-2.5f, 3, 0), QMX_OK);
  EXPECT_NEAR(Card().DacVolts(3), -2.5, 0.01);

  // The argument orders differ: the export takes value, set, word and card, while the simulated
  // card takes the set, a further index that is 0 here, and then the word. So 1, 2 on the export
  // is read back at 1, 0, 2.
  EXPECT_EQ(QMX_SetRIOOutputValue(0xA55A, 1, 2, 0), QMX_OK);
  EXPECT_EQ(Card().RemoteOutput(1, 0, 2), 0xA55A);
  Card().SetRemoteInput(0, 0, 3, 0x1234);
  std::uint16_t in = 0;
  EXPECT_EQ(QMX_GetRIOInputValue(&in, 0, 3, 0), QMX_OK);
  EXPECT_EQ(in, 0x1234);

  // Only a difference between the two readings is required, not which value means pressed.
  // Starting from 7 also catches an export that returns QMX_OK without storing: both readings
  // would stay 7 and the last check would fail.
  std::uint16_t stop = 7;
  Card().PressEmergencyStop(true);
  EXPECT_EQ(QMX_GetEmgcStopStatus(&stop, 0), QMX_OK);
  const std::uint16_t pressed = stop;
  Card().PressEmergencyStop(false);
  EXPECT_EQ(QMX_GetEmgcStopStatus(&stop, 0), QMX_OK);
  EXPECT_NE(stop, pressed);
}

TEST_F(IoExports, TagTriggerNamesEnableAndDisable) {
  Install();
  ASSERT_EQ(Open(), QMX_OK);
  auto lastWrite = [&] {
    // The trace is copied into a local, so the iterators stay valid during the search, and the
    // entry is returned by value. Searching from the back skips reads that follow the write. If
    // there was no write, both calls yield the same default entry and the check for differing
    // values fails.
    const auto trace = Card().Trace();
    for (auto it = trace.rbegin(); it != trace.rend(); ++it)
      if (it->write) return *it;
    return marvek_sim::TraceEntry{};
  };
  Card().ClearTrace();
  ASSERT_EQ(QMX_EnableADCTagTrigger(0), QMX_OK);
  const marvek_sim::TraceEntry on = lastWrite();
  Card().ClearTrace();
  ASSERT_EQ(QMX_DisableADCTagTrigger(0), QMX_OK);
  const marvek_sim::TraceEntry off = lastWrite();
  // Equal offsets show that both names write the same register, which makes the comparison of the
  // values meaningful.
  EXPECT_EQ(on.offset, off.offset);
  EXPECT_NE(on.value, off.value) << "the disabling name must not enable the tag interrupt";
}

TEST_F(IoExports, CardThatRefusesGivesMinus14) {
  Install({marvek_sim::CardModel::FourAxis, marvek_sim::CardModel::FourAxis});
  ASSERT_EQ(Open(5.0, 2), QMX_OK);
  // Closing through the driver leaves the library's own open mark in place. The exports then pass
  // their card check and the driver refuses, which gives QMX_FAILED; a card the library never
  // opened gives QMX_BAD_ARGUMENT instead.
  ASSERT_EQ(RAVO_Close(1), 1);  // the library still counts card 1 as open
  EXPECT_EQ(QMX_SetServoOn(0, 1), QMX_FAILED);
  EXPECT_EQ(QMX_EnableTimer(1), QMX_FAILED);
  std::uint16_t status = 0;
  EXPECT_EQ(QMX_GetRIOMasterStatus(&status, 0, 1), QMX_FAILED);
  EXPECT_EQ(QMX_EnableTimer(0), QMX_OK);
}

TEST_F(IoExports, RemoteLinkStatusIsPutRightWhileTheLinkIsDown) {
  Install();
  ASSERT_EQ(Open(), QMX_OK);
  std::uint16_t trans = 9, master = 9;
  ASSERT_EQ(QMX_GetRIOTransStatus(&trans, 0, 0), QMX_OK);
  short raw = 0;
  // The driver is asked directly for the unadjusted status, and the export's answer is judged
  // against it. The expectation depends on the transfer status: at 0, a raw 1 must come out as 0
  // and any other raw value as 1; otherwise the raw value passes through unchanged.
  ASSERT_EQ(RAVO_RIO_GetMasterStatus(0, &raw, 0), 1);
  ASSERT_EQ(QMX_GetRIOMasterStatus(&master, 0, 0), QMX_OK);
  if (trans == 0)
    EXPECT_EQ(master, raw == 1 ? 0 : 1);
  else
    EXPECT_EQ(master, static_cast<std::uint16_t>(raw));
}

TEST_F(IoExports, GainsAreClampedAndErrorCountsFollowTheirChannels) {
  Install();
  // Group 5: X on channel 2, Y on channel 3 of card 0.
  ASSERT_EQ(QMX_SetGroupContent(5, 0, 2, 3, -1, -1, -1, -1), QMX_OK);
  ASSERT_EQ(Open(), QMX_OK);
  // Gains are held to 1 through 16384 without an error: 0 becomes 1, 20000 becomes 16384, and 100
  // is kept. The call still returns QMX_OK, so a caller learns of the clamping only by reading the
  // gains back.
  EXPECT_EQ(QMX_SetPGain(0, 20000, 100, 16384, 1, 2, 0), QMX_OK);
  std::uint16_t g[6]{};
  ASSERT_EQ(QMX_GetPGain(&g[0], &g[1], &g[2], &g[3], &g[4], &g[5], 0), QMX_OK);
  EXPECT_EQ(g[0], 1);
  EXPECT_EQ(g[1], 16384);
  EXPECT_EQ(g[2], 100);
  EXPECT_EQ(QMX_GetPGain(&g[0], &g[1], &g[2], &g[3], &g[4], &g[5], 12), QMX_BAD_ARGUMENT);

  // Counts are stored by group and axis but reported by card channel. Group 5 has X on channel 2
  // and Y on channel 3, so axis 0's 11 must appear in c[2] and axis 1's -22 in c[3]. Channels
  // without a group must be overwritten with 0, which the starting 9s make visible.
  L().cycle[5].pclErrorCount[0].Store(11);
  L().cycle[5].pclErrorCount[1].Store(-22);
  std::int32_t c[6] = {9, 9, 9, 9, 9, 9};
  ASSERT_EQ(QMX_GetErrorCount(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], 0), QMX_OK);
  EXPECT_EQ(c[0], 0);
  EXPECT_EQ(c[2], 11);
  EXPECT_EQ(c[3], -22);
  EXPECT_EQ(c[5], 0);
}

TEST_F(IoExports, PositionHereAndInPosition) {
  Install();
  ASSERT_EQ(Open(), QMX_OK);
  // Both targets are moved away from where the axes stand, so the call has something to correct on
  // X and something to leave alone on Y. Success is 1 here, not QMX_OK.
  L().group[0].targetPos[0] = 5.0;
  L().group[0].targetPos[1] = 7.0;
  EXPECT_EQ(QMX_SetPosHere(0, 0), 1);
  EXPECT_EQ(L().group[0].targetPos[0], 0.0) << "X is where it stands";
  EXPECT_EQ(L().group[0].targetPos[1], 7.0) << "Y untouched";
  EXPECT_EQ(QMX_SetPosHere(3, 0), QMX_NO_GROUP);
  EXPECT_EQ(QMX_SetPosHere(0, 72), QMX_NO_GROUP);

  EXPECT_EQ(QMX_SetInPosTolerance(1, 2, 3, 4, 5, 6, 0), QMX_OK);
  std::uint16_t t[6]{};
  ASSERT_EQ(QMX_GetInPosTolerance(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5], 0), QMX_OK);
  EXPECT_EQ(t[5], 6);
  std::uint8_t in[6]{};
  EXPECT_EQ(QMX_GetInPosStatus(&in[0], &in[1], &in[2], &in[3], &in[4], &in[5], 0), QMX_OK) << "stopped";
  EXPECT_EQ(QMX_GetInPosStableTime(0), 0);

  L().group[0].blendEnabled = 1;
  // The export returns a positive command index, and the enable that follows must get the next
  // one: if the first is 1, the second is 2. Both therefore queue a command in the same numbering.
  const int index = QMX_DisableInPos(0);
  EXPECT_GT(index, 0);
  EXPECT_EQ(L().group[0].blendEnabled, 0) << "blending reads off after the command";
  EXPECT_EQ(QMX_EnableInPos(0), index + 1);
  // A raised error flag makes the export answer QMX_FAILED instead of an index. The flag is set by
  // hand, so it must be cleared by hand before the cycle goes on to the records already queued.
  L().planner[0].bErrorFlag.Store(kRaised);
  EXPECT_EQ(QMX_EnableInPos(0), QMX_FAILED);
  L().planner[0].bErrorFlag.Store(0);

  // The in-position records just queued run on the cycle; the group is
  // stopped again once they are taken.
  ASSERT_TRUE(Advance(10));
  EXPECT_EQ(QMX_DefinePosHere(0), QMX_OK);
}

}  // namespace
}  // namespace pelmor::test
