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
};
Shared* g = nullptr;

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
  int value = 0;
  RAVO_ENC_GetLatchValue(0, &value, 0);
  g->latched = value;
  ++g->index_events;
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
    platform::kdrv::InstallKernelDriver(bus_);
  }
  static BusConfig Lockstep(int cards = 1) { return testing::LockstepConfig(cards); }

  // Opens card 0 and sets it up as the motion library does, with a 5 ms request.
  void OpenLikeTheMotionLibrary() {
    ASSERT_EQ(RAVO4000_Init(&OnCycle, &OnEncoders012, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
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

TEST_F(CardApi, CycleOfFiveMillisecondsGivesExactCallbacksOnOneThread) {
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
  EXPECT_NE(*g->dda_threads.begin(), std::this_thread::get_id());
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
  BusConfig config = Lockstep();
  config.cards[0].axes[0].index_period = 4000;
  config.cards[0].axes[0].index_offset = 1234;
  config.cards[0].axes[0].start_position = 500;
  Install(config);
  OpenLikeTheMotionLibrary();
  ASSERT_EQ(RAVO_ENC_SetTrigMode(0, 0, 0), 1);
  ASSERT_EQ(RAVO_ENC_SetTrigSource(0, 1u << 0, 0), 1);
  ASSERT_EQ(RAVO_ENC_EnableIndexInt(0, 0), 1);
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

TEST_F(CardApi, TwoCardsInterruptOnTwoThreads) {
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
  EXPECT_NE(*g->dda_threads.begin(), *g->card1_threads.begin());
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
