// User routines of the card modules' interrupts: the setters, the flag arrays
// the callbacks hand on, and the in-interrupt rule for library waits.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "QMXLPCI_50.h"
#include "card_callbacks.h"
#include "exports_fixture.h"
#include "library_state.h"
#include "motion_common/interrupt_context.h"

namespace qmx::test {
namespace {

struct Call {
  std::vector<char> flags;
  bool inInterrupt = false;
  bool onInterruptThread = false;
};
std::vector<Call> g_calls;

// N is the length of the array the routine reads, since a user routine receives a bare pointer
// with no size. It must match the array that callback hands on: 13 for remote I/O, 6 for an
// encoder block. Each N gives a separate plain function whose address a setter can take. The two
// markers are sampled here because they are only meaningful while the routine runs.
template <int N>
void Record(char* flags) {
  g_calls.push_back({std::vector<char>(flags, flags + N), motion_common::InInterrupt(), motion_common::OnInterruptThread()});
}

// Builds the array handed to a callback: all zero except the listed indices. The indices are not
// checked, so each must lie below N.
template <std::size_t N>
std::array<char, N> Flags(std::initializer_list<int> set) {
  std::array<char, N> flags{};
  for (int i : set) flags[i] = 1;
  return flags;
}

// The same pattern as a vector, so that it compares directly with the flags Record stored.
std::vector<char> Bytes(int n, std::initializer_list<int> set) {
  std::vector<char> bytes(n, 0);
  for (int i : set) bytes[i] = 1;
  return bytes;
}

class UserRoutines : public ExportsTest {
 protected:
  // The record of calls is global and outlives each fixture, so it is emptied here or a test would
  // count the calls of the one before.
  void SetUp() override {
    ExportsTest::SetUp();
    g_calls.clear();
  }
};

TEST_F(UserRoutines, SettersRefuseOnlyWhatTheyCannotStore) {
  struct Case {
    const char* what;
    std::int32_t result;
  };
  // The setters run while this table is being initialised, so every result is already fixed when
  // the loop compares them.
  const Case cases[] = {
      {"remote set 2", QMX_SetRIORoutine(&Record<13>, 2, 0)},
      {"position 12", QMX_SetLIORoutine(&Record<16>, 12)},
      {"null A/D", QMX_SetADCRoutine(nullptr, 3)},
      {"null encoder", QMX_SetENCRoutine(nullptr, 0, 3)},
      {"null encoder Ex", QMX_SetENCRoutineEx(nullptr, 3)},
      {"null position loop", QMX_SetPCLRoutine(nullptr, 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, QMX_BAD_ARGUMENT) << c.what;
  EXPECT_EQ(QMX_SetLIORoutine(&Record<16>, 3), 0);
  // Null means different things by kind: here it clears the slot, while the A/D, encoder and
  // position loop setters in the table above refuse it.
  EXPECT_EQ(QMX_SetLIORoutine(nullptr, 3), 0) << "null removes a local I/O routine";
  EXPECT_EQ(State().userRoutines.lio[3].Load(), nullptr);
  EXPECT_EQ(QMX_SetENCRoutine(&Record<6>, 7, 0), 0);
  EXPECT_EQ(State().userRoutines.enc345[0].Load(), &Record<6>) << "any block but 0 means channels 3-5";
  // Position 11 is accepted, whereas 12 is refused in the table above.
  EXPECT_EQ(QMX_SetRIORoutineEx(nullptr, 11), 0);
}

// The expected bytes follow from the cases. Remote input i of set s lands in byte 5s + i and the
// transmission flag, index 12, in byte 5s + 4, so inputs 0 and 2 with transmission on set 1 give
// 5, 7 and 9. Encoder compares keep the channel number, and an index lands in 6 + channel: flag 4
// of the block 3-5 is channel 4, hence byte 10. The local timer moves from 15 to 7. Remote flag 8
// and local input 9 have no byte and are dropped.
TEST_F(UserRoutines, ExRoutinesGetTheRepackedFlags) {
  ASSERT_EQ(QMX_SetRIORoutineEx(&Record<kRioExBytes>, 2), 0);
  ASSERT_EQ(QMX_SetENCRoutineEx(&Record<kEncExBytes>, 2), 0);
  ASSERT_EQ(QMX_SetLIORoutineEx(&Record<kLioExBytes>, 2), 0);
  const IsrSet callbacks = CallbacksOfPosition(2, false);
  struct Case {
    const char* what;
    IsrFunction callback;
    std::vector<char> driverFlags;
    std::vector<char> exBytes;
  };
  auto flags = [](int n, std::initializer_list<int> set) { return Bytes(n, set); };
  const Case cases[] = {
      {"remote set 1, inputs 0 and 2, transmission", callbacks.rio1, flags(13, {0, 2, 12}),
       Bytes(10, {5, 7, 9})},
      {"remote set 0, inputs 1 and 3", callbacks.rio0, flags(13, {1, 3, 8}), Bytes(10, {1, 3})},
      {"encoder channel 4 index", callbacks.enc345, flags(6, {4}), Bytes(12, {10})},
      {"encoder channel 0 compare, 2 index", callbacks.enc012, flags(6, {0, 5}), Bytes(12, {0, 8})},
      {"local inputs 3 and timer", callbacks.lio, flags(16, {3, 15}), Bytes(8, {3, 7})},
      {"local inputs 6 and 9", callbacks.lio, flags(16, {6, 9}), Bytes(8, {6})},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that entry 0 below belongs to this callback and the size check
    // counts it alone.
    g_calls.clear();
    // The case is const, so a copy supplies the writable array the callback is given.
    std::vector<char> driverFlags = c.driverFlags;
    c.callback(driverFlags.data());
    ASSERT_EQ(g_calls.size(), 1u) << c.what;
    EXPECT_EQ(g_calls[0].flags, c.exBytes) << c.what;
  }
}

TEST_F(UserRoutines, PlainRoutinesGetTheDriversFlags) {
  ASSERT_EQ(QMX_SetRIORoutine(&Record<13>, 1, 5), 0);
  ASSERT_EQ(QMX_SetADCRoutine(&Record<10>, 5), 0);
  ASSERT_EQ(QMX_SetPCLRoutine(&Record<6>, 5), 0);
  const IsrSet callbacks = CallbacksOfPosition(5, false);
  EXPECT_EQ(callbacks.dda, nullptr) << "the cycle runs on the card at position 0 only";
  EXPECT_EQ(callbacks.enc678, nullptr);
  auto rio = Flags<13>({4, 12});
  callbacks.rio1(rio.data());
  callbacks.rio0(rio.data());  // set 0 has no routine here
  auto adc = Flags<10>({9});
  callbacks.adc(adc.data());
  auto pcl = Flags<6>({2});
  callbacks.pcl(pcl.data());
  // Four callbacks ran but three records are expected, because the one for remote set 0 must leave
  // none. The order of the records is the order of the calls above.
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].flags, std::vector<char>(rio.begin(), rio.end()));
  EXPECT_EQ(g_calls[1].flags, std::vector<char>(adc.begin(), adc.end()));
  EXPECT_EQ(g_calls[2].flags, std::vector<char>(pcl.begin(), pcl.end()));
  for (const Call& call : g_calls) {
    EXPECT_TRUE(call.onInterruptThread);
    EXPECT_FALSE(call.inInterrupt) << "only the cycle's card serves waits inline";
  }
  EXPECT_FALSE(motion_common::OnInterruptThread()) << "the marker is cleared after the routine";
}

// A plain and an Ex routine can be installed for the same encoder block, and one interrupt calls
// both. The plain one comes first: the second record is the one with 12 bytes.
TEST_F(UserRoutines, RoutinesOfTheCyclesCardRunInsideTheMarker) {
  ASSERT_EQ(QMX_SetENCRoutine(&Record<6>, 0, 0), 0);
  ASSERT_EQ(QMX_SetENCRoutineEx(&Record<12>, 0), 0);
  auto enc = Flags<6>({1});
  CallbacksOfPosition(0, false).enc012(enc.data());
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_TRUE(g_calls[0].inInterrupt);
  EXPECT_TRUE(g_calls[1].inInterrupt);
  EXPECT_EQ(g_calls[1].flags, Bytes(12, {1}));
  EXPECT_FALSE(motion_common::InInterrupt());
}

// A routine is a plain function without a context argument, so it reports through these globals.
// The start value 99 differs from the expected 0, so a routine that never ran cannot pass.
std::int32_t g_waitResult = 99;
unsigned g_sleepsInside = 0;
FakeCard* g_card = nullptr;

void RoutineThatWaits(char*) {
  // Only the difference counts, as opening the system may already have added sleeps.
  const unsigned before = g_card->sleeps;
  g_waitResult = QMX_SetMaxPulseSpeed(500, 500, 500, 500, 500, 500, 0);
  g_sleepsInside = g_card->sleeps - before;
}

TEST_F(UserRoutines, LibraryWaitInsideARoutineServesTheCycleItself) {
  OpenGroup();
  // Must be set before the callback runs, since the routine dereferences it.
  g_card = &card;
  ASSERT_EQ(QMX_SetLIORoutine(&RoutineThatWaits, 0), 0);
  auto lio = Flags<16>({0});
  CallbacksOfPosition(0, false).lio(lio.data());
  EXPECT_EQ(g_waitResult, 0);
  EXPECT_EQ(g_sleepsInside, 0u) << "no sleep on the cycle's own thread";
  EXPECT_EQ(State().channels[3].maxPulseSpeed.Load(), 500);
}

class FastCycle : public ExportsTest {};

TEST_F(FastCycle, LocalTimerRunsTheCycleBelowOneMillisecond) {
  for (std::uint16_t channel = 0; channel < 6; ++channel) {
    const MACH_PARAM record = PlainAxisRecord();
    ASSERT_EQ(QMX_SetMachParam(&record, channel, 0), 0);
  }
  ASSERT_EQ(Open(QMX_CARD_PCI_6, {0, 1, 2, 3}, 1), 0);
  // Checks the premise: the rest of the test is about a period below 1 ms.
  ASSERT_LT(State().interpolationPeriod.Load(), 1.0);
  const std::uint32_t before = State().cycleCounter.Load();
  auto timer = Flags<16>({15});
  auto input = Flags<16>({2});
  CallbacksOfPosition(0, false).lio(timer.data());
  // Flag 15 marks the timer. This interrupt has only input 2 set, and the next one has the timer
  // but comes from position 1, so of the three calls only the first may advance the counter.
  CallbacksOfPosition(0, false).lio(input.data());
  CallbacksOfPosition(1, false).lio(timer.data());
  EXPECT_EQ(State().cycleCounter.Load() - before, 1u) << "only a timer interrupt of position 0";
}

}  // namespace
}  // namespace qmx::test
