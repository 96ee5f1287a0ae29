// The interrupt thread: acknowledge at the bridge, dispatch order, bounded
// passes, callbacks that call back into the library, and closes that race
// with the thread or with callers on other threads.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "support/card_fixture.h"

namespace ravo_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// Length of the flag array each module's callback receives, indexed by module number. Add copies
// this many bytes, so an entry that is too large would read past the array and one that is too
// small would hide flags.
constexpr int kFlagCount[9] = {7, 6, 6, 6, 13, 13, 10, 16, 6};

// Callbacks get no context, so what they see goes to one process-wide record.
struct CallRecord {
  // Guards the three vectors, which the interrupt threads fill while the test thread may read or
  // clear them.
  std::mutex mutex;
  // The three vectors grow together: entry i of each one belongs to the same callback call.
  std::vector<int> modules;
  std::vector<std::vector<int>> flags;
  std::vector<std::thread::id> threads;

  void Add(int module, const char* f) {
    std::lock_guard lock(mutex);
    modules.push_back(module);
    // Copies the bytes, so the record does not depend on the array once the callback has returned.
    flags.emplace_back(f, f + kFlagCount[module]);
    threads.push_back(std::this_thread::get_id());
  }
  // Returns a copy made under the lock, so the caller can inspect it while further callbacks
  // arrive.
  std::vector<int> Modules() {
    std::lock_guard lock(mutex);
    return modules;
  }
  void Clear() {
    std::lock_guard lock(mutex);
    modules.clear();
    flags.clear();
    threads.clear();
  }
};
CallRecord g_calls;

// The callback signature carries no module number, so each instantiation is a separate function
// with its number built in.
template <int Module>
void Record(char* flags) {
  g_calls.Add(Module, flags);
}

class InterruptTest : public CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    // The record outlives each test, so calls from an earlier test would otherwise be counted in
    // this one.
    g_calls.Clear();
  }
  // Opens card `index` (the index-th four-axis card) with recording callbacks on all nine modules.
  void OpenRecording(unsigned short index = 0, Mapping mapping = Mapping::Memory) {
    driver_->AddCard(MarvekCard(kFourAxisDevice, index, mapping));
    ASSERT_EQ(InitModel(kFourAxisDevice, index, Record<0>, Record<1>, Record<2>, Record<3>, Record<4>, Record<5>,
                        Record<6>, Record<7>, Record<8>),
              1);
    // Waits until the thread has reached the kernel driver before the log is cleared. Otherwise
    // accesses made while opening could still arrive afterwards and appear in the test's expected
    // sequence.
    ASSERT_TRUE(driver_->WaitUntilWaiting(index));
    driver_->ClearLog();
  }
};

TEST_F(InterruptTest, MemoryMappedBridgeIsAcknowledgedByteWise) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0, Mapping::Memory));
  // 0x4A has bits 1, 3 and 6 set. Clearing bit 6 gives the acknowledge byte 0x0A, and setting bits
  // 0 and 6 gives the opening value 0x4B, so the other bits must survive both steps.
  driver_->SetRegister(0, kBridgeSpace, 0x4C, 0x4A);
  ASSERT_EQ(InitModel(kFourAxisDevice, 0), 1);

  const auto program = driver_->AcknowledgeProgram(0);
  ASSERT_EQ(program.size(), 2u);
  const std::uint64_t bridge = MarvekCard(kFourAxisDevice, 0).resources.items[0].transfer_address + 0x4C;
  EXPECT_EQ(program[0].command, kd::TransferCommand::ReadMemByte);
  EXPECT_EQ(program[0].address, bridge);
  EXPECT_EQ(program[1].command, kd::TransferCommand::WriteMemByte);
  EXPECT_EQ(program[1].address, bridge);
  EXPECT_EQ(program[1].data, 0x0Au);  // bit 6 clear: masks the card until the handler runs
  EXPECT_EQ(driver_->InterruptOptions(0) & 3u, 3u);

  // No interrupt is raised in this test, so the bridge accesses in the log come from opening the
  // card alone.
  std::vector<std::tuple<bool, std::uint32_t, std::uint16_t>> bridge_log;
  for (const RegisterAccess& a : driver_->Log()) {
    if (a.space == kBridgeSpace) bridge_log.emplace_back(a.write, a.offset, a.value);
  }
  // Read for the acknowledge value, then read again and opened with bits 0 and 6.
  EXPECT_THAT(bridge_log, ElementsAre(std::make_tuple(false, 0x4Cu, std::uint16_t{0x4A}),
                                      std::make_tuple(false, 0x4Cu, std::uint16_t{0x4A}),
                                      std::make_tuple(true, 0x4Cu, std::uint16_t{0x4B})));
}

TEST_F(InterruptTest, IoMappedBridgeIsAcknowledgedByteWiseLeavingTheNextByte) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0, Mapping::Io));
  driver_->SetRegister(0, kBridgeSpace, 0x4C, 0x4A);
  // The neighbouring byte holds a nonzero pattern, and the loop below checks that no write starts
  // there. The width check on the acknowledge accesses covers a wider write that starts at 0x4C
  // and would spill into it.
  driver_->SetRegister(0, kBridgeSpace, 0x4D, 0x77);
  ASSERT_EQ(InitModel(kFourAxisDevice, 0), 1);
  const auto program = driver_->AcknowledgeProgram(0);
  ASSERT_EQ(program.size(), 2u);
  EXPECT_EQ(program[0].command, kd::TransferCommand::ReadPortByte);
  EXPECT_EQ(program[1].command, kd::TransferCommand::WritePortByte);
  EXPECT_EQ(program[1].address, MarvekCard(kFourAxisDevice, 0, Mapping::Io).resources.items[0].port_address + 0x4C);
  EXPECT_EQ(program[1].data, 0x0Au);

  ASSERT_TRUE(driver_->WaitUntilWaiting(0));
  driver_->ClearLog();
  ASSERT_TRUE(driver_->RaiseInterrupt(0));
  // Collects what the acknowledge program did, as opposed to the handler: one read, then one
  // write, each a single byte wide.
  std::vector<RegisterAccess> acks;
  for (const RegisterAccess& a : driver_->Log()) {
    if (a.acknowledge) acks.push_back(a);
    EXPECT_FALSE(a.space == kBridgeSpace && a.offset == 0x4D && a.write);
  }
  ASSERT_EQ(acks.size(), 2u);
  EXPECT_FALSE(acks[0].write);
  EXPECT_TRUE(acks[1].write);
  for (const RegisterAccess& a : acks) EXPECT_EQ(a.width, 1u);
}

TEST_F(InterruptTest, HandlerStartsTheInterruptAndReopensTheBridge) {
  OpenRecording();
  ASSERT_TRUE(driver_->RaiseInterrupt());
  // Leaves out the acknowledge accesses, so what remains is the handler's own sequence. Its order
  // is part of the check: the write to 0x08 comes first, the bridge is reopened next, and the
  // source register is read last. A source of 0 ends the handler there.
  std::vector<std::tuple<bool, unsigned, std::uint32_t, std::uint16_t>> handler;
  for (const RegisterAccess& a : driver_->Log()) {
    if (!a.acknowledge) handler.emplace_back(a.write, a.space, a.offset, a.value);
  }
  // The acknowledge wrote back the enable-time byte (0 here) with bit 6 clear;
  // the handler sets bits 0 and 6 again.
  EXPECT_THAT(handler, ElementsAre(std::make_tuple(true, kChipSpace, 0x08u, std::uint16_t{0}),
                                   std::make_tuple(false, kBridgeSpace, 0x4Cu, std::uint16_t{0x00}),
                                   std::make_tuple(true, kBridgeSpace, 0x4Cu, std::uint16_t{0x41}),
                                   std::make_tuple(false, kChipSpace, 0x00u, std::uint16_t{0})));
}

TEST_F(InterruptTest, PendingModulesAreDispatchedInOrderWithTheirConditions) {
  OpenRecording();
  // The queued value is returned by one read, after which the register's own 0 is seen. The
  // handler therefore runs one full pass and stops at the second source read. With SetRegister the
  // same bits would stay pending on each pass.
  driver_->QueueReads(0, kChipSpace, 0x00, {0x01FF});
  driver_->SetRegister(0, kChipSpace, 0x34, 0x0041);
  // Encoder flags start at bit 3, so 0x0108 with bits 3 and 8 set arrives as flags 0 and 5.
  driver_->SetRegister(0, kChipSpace, 0x58, 0x0108);
  driver_->SetRegister(0, kChipSpace, 0xBA, 0x1001);
  driver_->SetRegister(0, kChipSpace, 0xF0, 0x0600);
  driver_->SetRegister(0, kChipSpace, 0x108, 0x8000);
  driver_->SetRegister(0, kChipSpace, 0x12C, 0x0020);
  ASSERT_TRUE(driver_->RaiseInterrupt());

  EXPECT_THAT(g_calls.Modules(), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8));
  EXPECT_EQ(g_calls.flags[0], (std::vector<int>{1, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(g_calls.flags[1], (std::vector<int>{1, 0, 0, 0, 0, 1}));
  // The register at 0x78 was not set, yet module 2 is called: the source bit decides the dispatch,
  // and the condition only fills the flags.
  EXPECT_EQ(g_calls.flags[2], (std::vector<int>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(g_calls.flags[4], (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(g_calls.flags[6], (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(g_calls.flags[7][15], 1);
  EXPECT_EQ(g_calls.flags[8], (std::vector<int>{0, 0, 0, 0, 0, 1}));
  // Each condition register is read once, in module order, between the two source reads.
  EXPECT_THAT(driver_->ChipReads(0),
              ElementsAre(0x00u, 0x34u, 0x58u, 0x78u, 0x98u, 0xBAu, 0xDAu, 0xF0u, 0x108u, 0x12Cu, 0x00u));
}

TEST_F(InterruptTest, ConditionsAreReadOnceEvenWithoutCallbacks) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  ASSERT_EQ(InitModel(kFourAxisDevice, 0), 1);
  ASSERT_TRUE(driver_->WaitUntilWaiting(0));
  driver_->ClearLog();
  // 0x0181 has bits 0, 7 and 8 set, so the registers at 0x34, 0x108 and 0x12C are read although no
  // callback was given for those modules.
  driver_->QueueReads(0, kChipSpace, 0x00, {0x0181});
  ASSERT_TRUE(driver_->RaiseInterrupt());
  EXPECT_THAT(driver_->ChipReads(0), ElementsAre(0x00u, 0x34u, 0x108u, 0x12Cu, 0x00u));
}

TEST_F(InterruptTest, SourcesRaisedDuringAPassAreServedInTheNext) {
  OpenRecording();
  // Each queued value feeds one pass: 0x0001 calls module 0, 0x0080 module 7, and 0x0101 modules 0
  // and 8. The fourth read finds 0 and ends the interrupt.
  driver_->QueueReads(0, kChipSpace, 0x00, {0x0001, 0x0080, 0x0101});
  ASSERT_TRUE(driver_->RaiseInterrupt());
  EXPECT_THAT(g_calls.Modules(), ElementsAre(0, 7, 0, 8));
}

TEST_F(InterruptTest, StrayHighBitsNeverDispatch) {
  OpenRecording();
  // Bits 9 to 15 belong to no module. The value stays in the register, so the single source read
  // expected below shows that the handler stops at once instead of using up its passes.
  // RAVO_GetIntSource, by contrast, reports such a value as pending.
  driver_->SetRegister(0, kChipSpace, 0x00, 0xFE00);
  ASSERT_TRUE(driver_->RaiseInterrupt());
  EXPECT_THAT(g_calls.Modules(), IsEmpty());
  EXPECT_THAT(driver_->ChipReads(0), ElementsAre(0x00u));
}

TEST_F(InterruptTest, SourceThatNeverClearsEndsTheInterruptAfterBoundedPasses) {
  OpenRecording();
  // SetRegister keeps the bit set however often it is read, so only the handler's own limit can
  // end the loop.
  driver_->SetRegister(0, kChipSpace, 0x00, 0x0001);
  ASSERT_TRUE(driver_->RaiseInterrupt(0, 10s));
  const std::size_t passes = g_calls.Modules().size();
  // More than one pass shows that the source is read again after dispatch, and the upper bound
  // shows that the loop gives up.
  EXPECT_GT(passes, 1u);
  EXPECT_LE(passes, 64u);
  // The thread is back at the kernel driver and serves the next interrupt.
  driver_->SetRegister(0, kChipSpace, 0x00, 0x0000);
  EXPECT_TRUE(driver_->RaiseInterrupt());
}

TEST_F(InterruptTest, WakeWithoutInterruptTouchesNothing) {
  OpenRecording();
  // A source is pending on purpose: if the thread looked at the card after this wake, module 0
  // would be called and the log would not be empty.
  driver_->SetRegister(0, kChipSpace, 0x00, 0x0001);
  ASSERT_TRUE(driver_->WakeWithoutInterrupt());
  EXPECT_THAT(driver_->Log(), IsEmpty());
  EXPECT_THAT(g_calls.Modules(), IsEmpty());
}

TEST_F(InterruptTest, InterruptPendingAtEnableReachesTheCallbacks) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  driver_->QueueReads(0, kChipSpace, 0x00, {0x0001});
  // Raised before the card is opened, so the interrupt is already waiting when it is enabled. The
  // queued source has to be in place before this too.
  driver_->RaiseInterruptNoWait(0);
  ASSERT_EQ(InitModel(kFourAxisDevice, 0, Record<0>), 1);
  ASSERT_TRUE(driver_->WaitHandled(0, 1));
  EXPECT_THAT(g_calls.Modules(), ElementsAre(0));
}

TEST_F(InterruptTest, OldRoutineValuesNeverReachTheDispatch) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  // Values that would crash if they were ever called.
  RAVO_SetISRFunction(1, 2, 3, 4, 5, 0);
  ASSERT_EQ(InitModel(kFourAxisDevice, 0), 1);
  // Set once before and once after opening, so neither order may carry the values into the
  // dispatch. All nine sources are then pending with no callback given, and the test passes if the
  // process survives.
  RAVO_SetISRFunction(1, 2, 3, 4, 5, 0);
  driver_->QueueReads(0, kChipSpace, 0x00, {0x01FF});
  EXPECT_TRUE(driver_->RaiseInterrupt());
}

TEST_F(InterruptTest, CallbacksMayUseTheLibrary) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  // The callback runs on the card's interrupt thread in the middle of a dispatch. If the thread
  // held a lock these calls need, they would hang here or have to be refused.
  ASSERT_EQ(InitModel(kFourAxisDevice, 0, [](char*) {
              short stock = 0;
              RAVO_DDA_GetStockCount(0, &stock, 0);
              RAVO_DDA_SendPulse(0, 5, 0);
            }),
            1);
  ASSERT_TRUE(driver_->WaitUntilWaiting(0));
  driver_->ClearLog();
  driver_->QueueReads(0, kChipSpace, 0x00, {0x0001});
  ASSERT_TRUE(driver_->RaiseInterrupt());
  // The first write is the handler's own at the start of the interrupt, the second is the 5 pulses
  // sent from the callback. The stock count only reads, so it adds nothing here.
  EXPECT_THAT(ChipWrites(), ElementsAre(std::make_pair(0x08u, std::uint16_t{0}), std::make_pair(0x20u, std::uint16_t{5})));
}

// -1 means the callback never ran, which keeps that case apart from a refused close returning 0.
std::atomic<int> g_close_result{-1};

// Close waits for the card's thread to end, so a close made on that thread would wait for itself.
// It must return 0 and leave the card usable: the engine call after it still works, and a close
// from the test thread then succeeds.
TEST_F(InterruptTest, CloseOnTheCardsOwnThreadIsRefused) {
  g_close_result = -1;
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  ASSERT_EQ(InitModel(kFourAxisDevice, 0, [](char*) { g_close_result = RAVO_Close(0); }), 1);
  driver_->QueueReads(0, kChipSpace, 0x00, {0x0001});
  ASSERT_TRUE(driver_->RaiseInterrupt());
  EXPECT_EQ(g_close_result, 0);
  EXPECT_EQ(RAVO_DDA_StartEngine(0), 1);
  EXPECT_EQ(RAVO_Close(0), 1);
}

// Handshake between a callback and the test, with all three flags guarded by the mutex. The
// callback sets entered, the test sets released, and the callback sets finished just before it
// returns.
struct Gate {
  std::mutex mutex;
  std::condition_variable cv;
  bool entered = false, released = false, finished = false;
};
// Callbacks take no context, so the gate is reached through this pointer. It must be set before
// the card is opened and stay valid until the close has returned.
Gate* g_gate = nullptr;

void BlockingCallback(char*) {
  std::unique_lock lock(g_gate->mutex);
  g_gate->entered = true;
  g_gate->cv.notify_all();
  // The wait gives up the mutex, which lets the test see entered and set released. The time limit
  // makes a failing test end instead of hanging.
  g_gate->cv.wait_for(lock, 10s, [] { return g_gate->released; });
  g_gate->finished = true;
}

TEST_F(InterruptTest, CloseReturnsOnlyAfterTheRunningCallbackAndTheThreadEnded) {
  Gate gate;
  g_gate = &gate;
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  ASSERT_EQ(InitModel(kFourAxisDevice, 0, BlockingCallback), 1);
  driver_->QueueReads(0, kChipSpace, 0x00, {0x0001});
  driver_->RaiseInterruptNoWait(0);
  {
    // Waits until the callback is inside the gate, so that the close below really starts while a
    // callback is running.
    std::unique_lock lock(gate.mutex);
    ASSERT_TRUE(gate.cv.wait_for(lock, 10s, [&] { return gate.entered; }));
  }
  std::atomic<bool> closed{false};
  bool finished_when_closed = false;
  int result = -1;
  // The close has to run on a thread of its own because it blocks until the callback is released,
  // and the release comes from this thread.
  std::thread closer([&] {
    result = RAVO_Close(0);
    {
      // Takes finished right after the close returned. Reading it later in the test could see a
      // callback that ended after the close and hide an early return.
      std::lock_guard lock(gate.mutex);
      finished_when_closed = gate.finished;
    }
    closed = true;
  });
  // Gives an early return time to show. A close that waits properly cannot fail here however
  // slowly the threads run, since the callback is still held.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(closed);
  {
    std::lock_guard lock(gate.mutex);
    gate.released = true;
  }
  gate.cv.notify_all();
  // The join also makes result and finished_when_closed, which are plain variables, readable from
  // this thread.
  closer.join();
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(finished_when_closed);
  EXPECT_EQ(driver_->RegisteredCards(), 0);
  g_gate = nullptr;
}

// Written by each card's callback and read once its interrupt has been handled. The default id
// stands for no thread, so it also shows whether the callback ran.
std::thread::id g_card_thread[2];
TEST_F(InterruptTest, EachCardHasAThreadOfItsOwn) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  driver_->AddCard(MarvekCard(kFourAxisDevice, 1));
  ASSERT_EQ(InitModel(kFourAxisDevice, 0, [](char*) { g_card_thread[0] = std::this_thread::get_id(); }), 1);
  ASSERT_EQ(InitModel(kFourAxisDevice, 1, [](char*) { g_card_thread[1] = std::this_thread::get_id(); }), 1);
  driver_->QueueReads(0, kChipSpace, 0x00, {0x0001});
  driver_->QueueReads(1, kChipSpace, 0x00, {0x0001});
  ASSERT_TRUE(driver_->RaiseInterrupt(0));
  ASSERT_TRUE(driver_->RaiseInterrupt(1));
  EXPECT_NE(g_card_thread[0], std::thread::id{});
  EXPECT_NE(g_card_thread[0], g_card_thread[1]);
  EXPECT_NE(g_card_thread[0], std::this_thread::get_id());
  // The thread waiting at the driver is the one that ran the callback, and it is the only one
  // waiting for that card.
  EXPECT_THAT(driver_->WaitingThreads(0), ElementsAre(g_card_thread[0]));
  EXPECT_THAT(driver_->WaitingThreads(1), ElementsAre(g_card_thread[1]));
}

TEST_F(InterruptTest, CardWithoutInterruptsStillOpens) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  // Enabling interrupts fails, yet the card must open, work and close. The disable count of 0
  // shows that closing does not undo an enable that never succeeded.
  driver_->FailIntEnable(true);
  ASSERT_EQ(InitModel(kFourAxisDevice, 0), 1);
  EXPECT_EQ(RAVO_DDA_StartEngine(0), 1);
  EXPECT_EQ(RAVO_Close(0), 1);
  EXPECT_EQ(driver_->IntDisableCalls(0), 0);
}

// Without the bridge space the acknowledge would write to an unrelated address.
TEST_F(InterruptTest, CardWithoutBridgeSpaceOpensWithoutInterrupts) {
  ScriptedCard card = MarvekCard(kFourAxisDevice, 0);
  // Moves the third resource into the first place and shortens the list to two, so the bridge
  // entry is gone and no gap remains. Opening must then not even try to enable interrupts, which
  // the enable count checks.
  card.resources.items[0] = card.resources.items[2];
  card.resources.count = 2;
  card.config[1] = 0;
  driver_->AddCard(card);
  ASSERT_EQ(InitModel(kFourAxisDevice, 0), 1);
  EXPECT_EQ(driver_->IntEnableCalls(0), 0);
  EXPECT_EQ(RAVO_DDA_StartEngine(0), 1);
}

// Callers on other threads keep calling while the card is closed and reopened
// under them: they get 0 or 1, never a freed record or an unregistered card.
TEST_F(InterruptTest, CallsRacingCloseNeverReachAClosedCard) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  ASSERT_EQ(InitModel(kFourAxisDevice, 0, Record<0>), 1);
  // The source stays pending, so each interrupt runs many passes and the card's thread is likely
  // to be busy when the close arrives.
  driver_->SetRegister(0, kChipSpace, 0x00, 0x0001);
  std::atomic<bool> stop{false};
  // Return values are ignored because both 0 and 1 are valid while the card goes away and comes
  // back. The seed selects a different first argument for each thread.
  auto hammer = [&](int seed) {
    int value = 0;
    unsigned int bits = 0;
    while (!stop) {
      RAVO_DDA_SendPulse(static_cast<unsigned short>(seed), 1, 0);
      RAVO_ENC_GetValue(0, &value, 0);
      RAVO_LIO_ServoOn(0, 0);
      RAVO_LIO_GetLDIInput(&bits, 0);
      RAVO_DDA_EnableCycleInt(0);
    }
  };
  std::thread a(hammer, 0), b(hammer, 1);
  for (int i = 0; i < 30; ++i) {
    // Does not wait for the handler, so the close on the next line can overlap with it.
    driver_->RaiseInterruptNoWait(0);
    EXPECT_EQ(RAVO_Close(0), 1);
    EXPECT_EQ(InitModel(kFourAxisDevice, 0, Record<0>), 1);
  }
  stop = true;
  a.join();
  b.join();
  // Checked after both threads have joined, so no call can still be on its way to the driver.
  EXPECT_EQ(driver_->AccessesWhileUnregistered(), 0);
}

// Two threads flip different bits of one write-only register; no update is lost.
TEST_F(InterruptTest, ConcurrentSettersOfOneRegisterLoseNoBit) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  ASSERT_EQ(InitModel(kFourAxisDevice, 0), 1);
  // Each thread ends by enabling its own channel, so bits 0 and 1 must both be set in the end. The
  // register takes whole words: if both threads started from 0 and wrote 0x0001 and 0x0002, one
  // channel would be lost. The stored word must therefore be changed and written as one step.
  auto flip = [](unsigned short axis) {
    for (int i = 0; i < 2000; ++i) {
      RAVO_DDA_DisableOutputChannel(axis, 0);
      RAVO_DDA_EnableOutputChannel(axis, 0);
    }
  };
  std::thread a(flip, 0), b(flip, 1);
  a.join();
  b.join();
  const Writes writes = ChipWrites();
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.back(), std::make_pair(0x38u, std::uint16_t{0x0003}));
}

// The interrupt thread and a caller both latch and read output pulse
// counters; every latch is followed by the two reads it latched for.
TEST_F(InterruptTest, LatchAndItsReadsStayTogether) {
  driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
  ASSERT_EQ(InitModel(kFourAxisDevice, 0, [](char*) {
              int count = 0;
              RAVO_DDA_GetOutputPulse(0, &count, 0);
            }),
            1);
  // Keeps the source pending so that each interrupt calls the callback over several passes and
  // latches often while the loop below does the same. The callback reads axis 0 and the loop axis
  // 1, so mixed accesses can be told apart.
  driver_->SetRegister(0, kChipSpace, 0x00, 0x0001);
  for (int i = 0; i < 50; ++i) driver_->RaiseInterruptNoWait(0);
  for (int i = 0; i < 500; ++i) {
    int count = 0;
    RAVO_DDA_GetOutputPulse(1, &count, 0);
  }
  // Lets the remaining interrupts end quickly. Waiting for all 50 then keeps the log from growing
  // while it is examined.
  driver_->SetRegister(0, kChipSpace, 0x00, 0x0000);
  ASSERT_TRUE(driver_->WaitHandled(0, 50));
  std::vector<std::uint32_t> counter_accesses;
  for (const RegisterAccess& a : driver_->Log()) {
    if (a.space == kChipSpace && a.offset >= 0x1A0 && a.offset <= 0x1BE) counter_accesses.push_back(a.offset);
  }
  // A whole number of triples is needed before the loop may index i + 1 and i + 2.
  ASSERT_EQ(counter_accesses.size() % 3, 0u);
  for (std::size_t i = 0; i < counter_accesses.size(); i += 3) {
    // Each triple is the latch at 0x1BE, then the low and the high half of one counter: 0x1A0 and
    // 0x1A2 for axis 0, or 0x1A4 and 0x1A6 for axis 1. A latch from the other thread in between
    // would break the pattern.
    ASSERT_EQ(counter_accesses[i], 0x1BEu) << i;
    ASSERT_TRUE(counter_accesses[i + 1] == 0x1A0u || counter_accesses[i + 1] == 0x1A4u) << i;
    ASSERT_EQ(counter_accesses[i + 2], counter_accesses[i + 1] + 2) << i;
  }
}

using InterruptDeathTest = InterruptTest;

TEST_F(InterruptDeathTest, CardsStillOpenAtExitAreClosed) {
  // The threadsafe style runs the test again in a fresh process instead of continuing from a plain
  // fork, which matters with threads in play.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child leaves both cards open and calls exit, so the two lines on stderr can only come from
  // cleanup at process exit. Code 2 marks a card that failed to open.
  EXPECT_EXIT(
      {
        driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
        driver_->AddCard(MarvekCard(kFourAxisDevice, 1));
        driver_->OnUnregister([] { std::fputs("card released\n", stderr); });
        if (InitModel(kFourAxisDevice, 0, Record<0>) != 1 || InitModel(kFourAxisDevice, 1, Record<0>) != 1)
          std::exit(2);
        // The cards keep their own driver even when the slot is emptied.
        platform::kdrv::InstallKernelDriver(nullptr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "card released\ncard released\n");
}

TEST_F(InterruptDeathTest, ExitFromACallbackEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Here exit runs on the card's own thread, so the cleanup at exit must not wait for that thread
  // to end. Code 0 comes from the callback, 2 means the card did not open, and 3 means the
  // callback did not end the process within the time allowed.
  EXPECT_EXIT(
      {
        driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
        if (InitModel(kFourAxisDevice, 0, [](char*) { std::exit(0); }) != 1) std::exit(2);
        driver_->QueueReads(0, kChipSpace, 0x00, {0x0001});
        driver_->RaiseInterrupt(0, 10s);
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ravo_test
