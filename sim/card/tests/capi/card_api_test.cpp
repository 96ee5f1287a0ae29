// The simulated card as the motion library meets it: only through the card
// driver's exported functions, with the bus installed as the kernel driver.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "RAVODrv.h"
#include "card_rig.h"
#include "marvek_sim/bus.h"
#include "marvek_sim/registers.h"
#include "platform/clock.h"
#include "platform/kernel_driver.h"
#include "platform/message_sink.h"

namespace marvek_sim {
namespace {

constexpr int kStockThreshold = 60;

// Callbacks get no context: what they see and do lives here.
struct Shared {
  std::atomic<int> dda_calls{0};
  std::atomic<int> dda_calls_card1{0};
  std::mutex mutex;
  std::set<std::thread::id> dda_threads;
  std::set<std::thread::id> card1_threads;
  // Pulse feed of axis 0: total, per FIFO entry.
  std::atomic<int> to_send{0};
  std::atomic<int> chunk{0};
  std::atomic<int> index_events{0};
  std::atomic<int> latched{0};
  std::atomic<bool> inside{false};
  std::atomic<int> slow_ms{0};
  // What a callback saw and did, for the tests of callbacks served inline.
  Bus* bus = nullptr;
  std::atomic<bool> act{false};
  std::atomic<bool> closing{false};
  std::atomic<std::uint64_t> slept_us{1};
  std::atomic<int> close_result{-1};
  std::atomic<int> lio_calls{0};
  std::thread::id lio_thread;                          // under the mutex
  std::vector<std::pair<int, std::uint64_t>> order;   // module, card cycle; under the mutex
};
Shared* g = nullptr;

constexpr int kDdaModule = 0;
constexpr int kEnc012Module = 1;

void RecordOrder(int module) {
  if (!g->bus) return;
  const std::uint64_t cycle = g->bus->card(0).Cycles();
  std::lock_guard lock(g->mutex);
  g->order.emplace_back(module, cycle);
}

// The motion library's output step in miniature: up to two entries per
// cycle while the stock of axis 0 is below the threshold.
void FeedAxis0() {
  for (int pass = 0; pass < 2; ++pass) {
    short stock = 0;
    RAVO_DDA_GetStockCount(0, &stock, 0);
    const int left = g->to_send.load();
    if (stock >= kStockThreshold || left == 0) return;
    const int pulses = left < g->chunk ? left : g->chunk.load();
    RAVO_DDA_SendPulse(0, pulses, 0);
    g->to_send -= pulses;
  }
}

void OnCycle(char*) {
  g->inside = true;
  ++g->dda_calls;
  RecordOrder(kDdaModule);
  {
    std::lock_guard lock(g->mutex);
    g->dda_threads.insert(std::this_thread::get_id());
  }
  FeedAxis0();
  if (g->slow_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(g->slow_ms));
  g->inside = false;
}

void OnCycleCard1(char*) {
  ++g->dda_calls_card1;
  std::lock_guard lock(g->mutex);
  g->card1_threads.insert(std::this_thread::get_id());
}

void OnEncoders012(char* flags) {
  if (!flags[3]) return;  // index of channel 0
  RecordOrder(kEnc012Module);
  int value = 0;
  RAVO_ENC_GetLatchValue(0, &value, 0);
  g->latched = value;
  ++g->index_events;
}

// Once asked: sleeps, changes its own card and tries to close it.
void OnCycleActingOnItsCard(char*) {
  ++g->dda_calls;
  if (!g->act.exchange(false)) return;
  const std::uint64_t before = g->bus->NowUs();
  platform::SleepMs(3);
  g->slept_us = g->bus->NowUs() - before;
  g->bus->card(0).SetAdcInput(0, 1.0);
  g->close_result = RAVO_Close(0);
}

// Holds the thread it runs on until a close has begun, and a while after.
void OnCycleHeldUntilClosing(char*) {
  g->inside = true;
  ++g->dda_calls;
  for (long i = 0; i < 100'000'000 && !g->closing; ++i) std::this_thread::yield();
  for (int i = 0; i < 2000; ++i) std::this_thread::yield();
  g->inside = false;
}

void OnLocalInputs(char*) {
  ++g->lio_calls;
  std::lock_guard lock(g->mutex);
  g->lio_thread = std::this_thread::get_id();
}

class CardApi : public ::testing::Test {
 protected:
  void SetUp() override {
    shared_ = std::make_unique<Shared>();
    g = shared_.get();
    platform::SetMessageSink([this](const std::string&, const std::string& text) {
      std::lock_guard lock(messages_mutex_);
      messages_ += text;
    });
  }
  void TearDown() override {
    for (unsigned short card = 0; card < 2; ++card) RAVO_Close(card);
    platform::kdrv::InstallKernelDriver(nullptr);
    platform::SetMessageSink({});
    bus_.reset();
    g = nullptr;
  }

  void Install(const BusConfig& config) {
    bus_ = Bus::Create(config);
    g->bus = bus_.get();
    platform::kdrv::InstallKernelDriver(bus_);
  }
  static BusConfig Lockstep(int cards = 1) { return testing::LockstepConfig(cards); }

  // Opens card 0 and sets it up as the motion library does, with a 5 ms request.
  void OpenLikeTheMotionLibrary(RAVO_ISR_FUNCTION on_cycle = &OnCycle, RAVO_ISR_FUNCTION on_inputs = nullptr) {
    ASSERT_EQ(RAVO4000_Init(on_cycle, &OnEncoders012, nullptr, nullptr, nullptr, nullptr, nullptr, on_inputs,
                            nullptr, 0),
              1)
        << messages_;
    RAVO_ResetModule(10, 0);
    RAVO_LIO_EnablePulseDAC(0);
    for (unsigned short ch = 0; ch < 6; ++ch) {
      RAVO_LIO_ServoOff(ch, 0);
      RAVO_DDA_EnablePulseCounter(ch, 0);
      RAVO_DDA_EnableOutputChannel(ch, 0);
    }
    cycle_ms_ = RAVO_DDA_AuxSetTime(5.0f, 5, 0);
    RAVO_DDA_EnableCycleInt(0);
    for (unsigned short ch = 0; ch < 6; ++ch) {
      RAVO_ENC_ClearCounter(ch, 0);
      RAVO_ENC_SetInputRate(ch, 3, 0);
    }
    RAVO_ENC_SetFilterClock(10, 0);
    RAVO_ENC_StartInput(0);
    RAVO_DDA_StartEngine(0);
  }

  // Axis 0 with an index mark every 4000 pulses at 1234, its one-shot
  // latch interrupt on.
  void OpenWithIndexInterrupt(std::int64_t start_position) {
    BusConfig config = Lockstep();
    config.cards[0].axes[0].index_period = 4000;
    config.cards[0].axes[0].index_offset = 1234;
    config.cards[0].axes[0].start_position = start_position;
    Install(config);
    OpenLikeTheMotionLibrary();
    ASSERT_EQ(RAVO_ENC_SetTrigMode(0, 0, 0), 1);
    ASSERT_EQ(RAVO_ENC_SetTrigSource(0, 1u << 0, 0), 1);
    ASSERT_EQ(RAVO_ENC_EnableIndexInt(0, 0), 1);
  }

  // Runs cycles until axis 0 has nothing left to send and its FIFO is empty.
  void RunFeedToTheEnd() {
    for (int i = 0; i < 10000; ++i) {
      short stock = 0;
      RAVO_DDA_GetStockCount(0, &stock, 0);
      if (g->to_send == 0 && stock == 0) return;
      ASSERT_TRUE(bus_->Advance(10));
    }
    FAIL() << "the feed did not end";
  }

  std::shared_ptr<Bus> bus_;
  std::unique_ptr<Shared> shared_;
  float cycle_ms_ = 0;
  std::mutex messages_mutex_;
  std::string messages_;
};

TEST_F(CardApi, CycleOfFiveMillisecondsGivesExactCallbacksOnTheAdvancingThread) {
  Install(Lockstep());
  OpenLikeTheMotionLibrary();
  EXPECT_EQ(cycle_ms_, 4.9152f);
  ASSERT_TRUE(bus_->Advance(1));
  g->dda_calls = 0;
  const std::uint64_t start = bus_->NowUs();
  ASSERT_TRUE(bus_->Advance(100));
  EXPECT_EQ(g->dda_calls.load(), 100);
  EXPECT_EQ(bus_->NowUs() - start, 491520u);
  std::lock_guard lock(g->mutex);
  ASSERT_EQ(g->dda_threads.size(), 1u);
  EXPECT_EQ(*g->dda_threads.begin(), std::this_thread::get_id()) << "served inline, no hand-over";
}

TEST_F(CardApi, PulsesPacedOnTheStockMoveTheStageExactly) {
  Install(Lockstep());
  OpenLikeTheMotionLibrary();
  g->chunk = 997;  // not a divisor: the last entry is short
  g->to_send = 100000;
  RunFeedToTheEnd();
  EXPECT_EQ(bus_->card(0).AxisPosition(0), 100000);
  int output = 0, encoder = 0;
  ASSERT_EQ(RAVO_DDA_GetOutputPulse(0, &output, 0), 1);
  ASSERT_EQ(RAVO_ENC_GetValue(0, &encoder, 0), 1);
  EXPECT_EQ(output, 100000);
  EXPECT_EQ(encoder, 100000);
  EXPECT_EQ(bus_->card(0).FifoUnderruns(0), 0u);
  EXPECT_EQ(bus_->card(0).FifoOverflows(0), 0u);
}

TEST_F(CardApi, IndexLatchHoldsTheMarkAtSpeed) {
  OpenWithIndexInterrupt(500);
  g->chunk = 3001;
  g->to_send = 30010;
  RunFeedToTheEnd();
  EXPECT_EQ(g->index_events.load(), 1) << "one-shot: the first mark only";
  EXPECT_EQ(g->latched.load(), 1234 - 500);
  short status = -1;
  ASSERT_EQ(RAVO_ENC_GetIndexStatus(0, &status, 0), 1);
  EXPECT_EQ(status, 0);
}

TEST_F(CardApi, PlusLimitAppearsAtItsPositionWithEitherPolarity) {
  for (Contact contact : {Contact::NormallyOpen, Contact::NormallyClosed}) {
    SCOPED_TRACE(contact == Contact::NormallyOpen ? "normally open" : "normally closed");
    BusConfig config = Lockstep();
    config.cards[0].axes[0].limit_plus = 20000;
    config.cards[0].axes[0].limit_plus_contact = contact;
    Install(config);
    OpenLikeTheMotionLibrary();
    const short released = contact == Contact::NormallyOpen ? 1 : 0;
    short state = -1;
    g->chunk = 1000;
    g->to_send = 19999;
    RunFeedToTheEnd();
    ASSERT_EQ(RAVO_LIO_GetOverTravelUp(0, &state, 0), 1);
    EXPECT_EQ(state, released) << "one pulse before the switch";
    g->to_send = 1;
    RunFeedToTheEnd();
    ASSERT_EQ(RAVO_LIO_GetOverTravelUp(0, &state, 0), 1);
    EXPECT_EQ(state, 1 - released);
    ASSERT_EQ(RAVO_LIO_GetOverTravelDown(0, &state, 0), 1);
    EXPECT_EQ(state, 1) << "the - switch stays released (normally open)";
    RAVO_Close(0);
  }
}

TEST_F(CardApi, EraseEmptiesTheFifo) {
  Install(Lockstep());
  OpenLikeTheMotionLibrary();
  RAVO_DDA_StopEngine(0);
  for (int i = 0; i < 10; ++i) RAVO_DDA_SendPulse(1, 100, 0);
  short stock = 0, empty = 1;
  RAVO_DDA_GetStockCount(1, &stock, 0);
  RAVO_DDA_CheckFIFOEmpty(1, &empty, 0);
  EXPECT_EQ(stock, 10);
  EXPECT_EQ(empty, 0);
  ASSERT_EQ(RAVO_DDA_EraseFIFOCmd(1, 10, 0), 1);
  RAVO_DDA_GetStockCount(1, &stock, 0);
  RAVO_DDA_CheckFIFOEmpty(1, &empty, 0);
  EXPECT_EQ(stock, 0);
  EXPECT_EQ(empty, 1);
  RAVO_DDA_StartEngine(0);
  ASSERT_TRUE(bus_->Advance(5));
  EXPECT_EQ(bus_->card(0).AxisPosition(1), 0);
}

TEST_F(CardApi, EmergencyStopReadsThroughTheDriver) {
  Install(Lockstep());
  OpenLikeTheMotionLibrary();
  short state = -1;
  ASSERT_EQ(RAVO_LIO_GetEmgcStopStatus(&state, 0), 1);
  EXPECT_EQ(state, 0);
  bus_->card(0).PressEmergencyStop(true);
  ASSERT_EQ(RAVO_LIO_GetEmgcStopStatus(&state, 0), 1);
  EXPECT_EQ(state, 1);
}

TEST_F(CardApi, ServoOutputsReachTheStage) {
  BusConfig config = Lockstep();
  config.cards[0].axes[2].moves_only_with_servo = true;
  Install(config);
  OpenLikeTheMotionLibrary();
  EXPECT_FALSE(bus_->card(0).ServoOn(2));
  RAVO_DDA_SendPulse(2, 50, 0);
  ASSERT_TRUE(bus_->Advance(2));
  EXPECT_EQ(bus_->card(0).AxisPosition(2), 0);
  ASSERT_EQ(RAVO_LIO_ServoOn(2, 0), 1);
  EXPECT_TRUE(bus_->card(0).ServoOn(2));
  RAVO_DDA_SendPulse(2, 50, 0);
  ASSERT_TRUE(bus_->Advance(2));
  EXPECT_EQ(bus_->card(0).AxisPosition(2), 50);
  EXPECT_TRUE(bus_->card(0).PulseOutputSelected());
  // Position ready is on once its group is: nothing at the open sets its bit.
  EXPECT_TRUE(bus_->card(0).PositionReady());
  RAVO_LIO_DisablePrdy(0);
  EXPECT_FALSE(bus_->card(0).PositionReady());
}

TEST_F(CardApi, TwoCardsAreBothServedOnTheAdvancingThread) {
  Install(Lockstep(2));
  OpenLikeTheMotionLibrary();
  ASSERT_EQ(RAVO4000_Init(&OnCycleCard1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1),
            1)
      << messages_;
  RAVO_DDA_AuxSetTime(cycle_ms_, 5, 1);
  RAVO_DDA_EnableCycleInt(1);
  RAVO_DDA_StartEngine(1);
  ASSERT_TRUE(bus_->Advance(10));
  EXPECT_GE(g->dda_calls_card1.load(), 9);
  std::lock_guard lock(g->mutex);
  ASSERT_EQ(g->dda_threads.size(), 1u);
  ASSERT_EQ(g->card1_threads.size(), 1u);
  EXPECT_EQ(*g->dda_threads.begin(), std::this_thread::get_id());
  EXPECT_EQ(*g->card1_threads.begin(), std::this_thread::get_id());
}

// In lockstep the thread that advances the bus serves the card's interrupt
// itself. A callback there sees simulated time stand still (it cannot
// advance the bus it is part of), changes its own card without waiting for
// itself, and cannot close its own card (the close would wait for it).
TEST_F(CardApi, ACallbackServedInlineSeesTimeStandStillAndCannotCloseItsCard) {
  BusConfig config = Lockstep();
  config.interrupt_timeout_ms = 600'000;  // a wait for itself would hang
  Install(config);
  OpenLikeTheMotionLibrary(&OnCycleActingOnItsCard);
  ASSERT_TRUE(bus_->Advance(1));
  g->dda_calls = 0;
  g->act = true;
  const std::uint64_t start = bus_->NowUs();
  ASSERT_TRUE(bus_->Advance(10));
  EXPECT_EQ(g->dda_calls.load(), 10);
  EXPECT_FALSE(g->act) << "the callback acted";
  EXPECT_EQ(g->slept_us.load(), 0u);
  EXPECT_EQ(bus_->NowUs() - start, 49152u) << "ten cycles of 4.9152 ms, no more";
  EXPECT_EQ(g->close_result.load(), 0);
  EXPECT_EQ(RAVO_Close(0), 1);
}

// The close waits for a callback running on the advancing thread as it
// joins the interrupt thread; no callback of the closed card comes after.
TEST_F(CardApi, CloseWhileAnotherThreadAdvancesWaitsForTheCallbackServedThere) {
  Install(Lockstep());
  OpenLikeTheMotionLibrary(&OnCycleHeldUntilClosing);
  bool advanced = false;
  std::thread advancer([&] { advanced = bus_->Advance(20); });
  for (long i = 0; i < 100'000'000 && !g->inside; ++i) std::this_thread::yield();
  ASSERT_TRUE(g->inside) << "no callback came";
  g->closing = true;
  EXPECT_EQ(RAVO_Close(0), 1);
  EXPECT_FALSE(g->inside) << "the callback had finished";
  const int calls = g->dda_calls;
  advancer.join();
  EXPECT_TRUE(advanced);
  EXPECT_EQ(g->dda_calls.load(), calls) << "no callback after the close";
}

// What the card driver expects of every interrupt, served inline as on its
// thread: the kernel side masks the card at the bridge (bit 6 clear), the
// handler clears the request and unmasks it before the next interrupt, and
// the modules of one interrupt are called in source order.
TEST_F(CardApi, EachInterruptIsMaskedUntilTheHandlerUnmasksItAndServesModulesInOrder) {
  OpenWithIndexInterrupt(0);
  bus_->card(0).EnableTrace(4096);
  g->chunk = 500;
  g->to_send = 2000;
  RunFeedToTheEnd();

  const std::vector<TraceEntry> trace = bus_->card(0).Trace();
  const auto is_csr = [](const TraceEntry& e) { return e.write && e.space == 1 && e.offset == reg::kBridgeIntCsr; };
  int acknowledged = 0;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (!trace[i].kernel || !is_csr(trace[i])) continue;
    EXPECT_EQ(trace[i].value & 0x40, 0) << "the kernel side masks the card";
    bool cleared = false;
    std::size_t j = i + 1;
    for (; j < trace.size() && !is_csr(trace[j]); ++j) {
      ASSERT_FALSE(trace[j].kernel) << "an interrupt came while masked, entry " << j;
      cleared = cleared || (trace[j].write && trace[j].space == 2 && trace[j].offset == reg::kRequestClear);
    }
    if (j == trace.size()) break;  // the trace ends inside this handler
    ++acknowledged;
    EXPECT_TRUE(cleared) << "the request is cleared before the card is unmasked";
    EXPECT_FALSE(trace[j].kernel);
    EXPECT_EQ(trace[j].value & 0x41, 0x41) << "the handler unmasks the card";
  }
  EXPECT_GT(acknowledged, 0);

  std::lock_guard lock(g->mutex);
  int index_calls = 0;
  for (std::size_t k = 0; k < g->order.size(); ++k) {
    const auto [module, cycle] = g->order[k];
    if (module == kDdaModule) {
      if (k > 0) {
        EXPECT_EQ(cycle, g->order[k - 1].second + 1) << "one call per cycle";
      }
      continue;
    }
    ++index_calls;
    ASSERT_GT(k, 0u);
    EXPECT_EQ(g->order[k - 1], std::make_pair(kDdaModule, cycle)) << "the cycle's module is called first";
  }
  EXPECT_EQ(index_calls, 1);
}

// An interrupt raised between steps (here by an input change) is served by
// the card's own interrupt thread, and the change returns once it has been.
TEST_F(CardApi, AnInterruptRaisedBetweenStepsIsServedByTheCardsThread) {
  Install(Lockstep());
  OpenLikeTheMotionLibrary(&OnCycle, &OnLocalInputs);
  ASSERT_EQ(RAVO_LIO_SetDFIIntType(0, 1, 0), 1);  // falling: the contact closes
  ASSERT_EQ(RAVO_LIO_EnableDFIInt(0, 0), 1);
  bus_->card(0).SetGeneralInputs(~0u, ~1u);
  EXPECT_EQ(g->lio_calls.load(), 1);
  std::lock_guard lock(g->mutex);
  EXPECT_NE(g->lio_thread, std::this_thread::get_id());
}

TEST_F(CardApi, CloseDuringCallbacksReturnsAfterTheThreadHasEnded) {
  Install(BusConfig{});  // real time: callbacks come on their own
  OpenLikeTheMotionLibrary();
  RAVO_DDA_AuxSetTime(1.0f, 0, 0);
  g->slow_ms = 2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!g->inside && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(g->inside) << "no callback came";
  EXPECT_EQ(RAVO_Close(0), 1);
  EXPECT_FALSE(g->inside) << "the callback had finished";
  const int calls = g->dda_calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(g->dda_calls.load(), calls) << "no callback after the close";
}

// A card left open at exit is closed by the card driver after the
// simulation's own statics may be gone; the bus it alone keeps must still
// come down cleanly.
TEST(CardApiDeathTest, CardOpenAtExitOnABusOnlyItKeepsIsClosedCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto bus = Bus::Create(testing::LockstepConfig());
        platform::kdrv::InstallKernelDriver(bus);
        if (RAVO4000_Init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0) != 1)
          std::exit(2);
        platform::kdrv::InstallKernelDriver(nullptr);
        bus.reset();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace marvek_sim
