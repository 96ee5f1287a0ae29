// The interrupt thread's scheduling: SCHED_FIFO at the default priority where
// the process may use it, another priority or normal scheduling through
// MCP_RT_PRIORITY, and normal scheduling without a word where not permitted.
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/realtime_scheduling.h"
#include "support/card_fixture.h"

namespace ravo_test {
namespace {

std::atomic<int> g_policy{-1};
std::atomic<int> g_priority{-1};

void RecordPolicy(char*) {
  int policy = 0;
  sched_param param{};
  pthread_getschedparam(pthread_self(), &policy, &param);
  g_policy = policy;
  g_priority = param.sched_priority;
}

// Whether this process may put a thread on SCHED_FIFO at all.
bool FifoPermitted() {
  bool permitted = false;
  std::thread probe([&] {
    sched_param param{};
    param.sched_priority = 1;
    permitted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
  });
  probe.join();
  return permitted;
}

class InterruptSchedulingTest : public CardTest {
 protected:
  void TearDown() override {
    CardTest::TearDown();
    unsetenv(platform::kRealTimePriorityVariable);
  }
  // The policy and priority the DDA callback runs with.
  std::pair<int, int> PolicyOfCallback(std::optional<std::string> variable) {
    if (variable)
      setenv(platform::kRealTimePriorityVariable, variable->c_str(), 1);
    else
      unsetenv(platform::kRealTimePriorityVariable);
    g_policy = g_priority = -1;
    if (!card_added_) driver_->AddCard(MarvekCard(kFourAxisDevice, 0));
    card_added_ = true;
    EXPECT_EQ(InitModel(kFourAxisDevice, 0, RecordPolicy), 1);
    EXPECT_TRUE(driver_->WaitUntilWaiting(0));
    driver_->QueueReads(0, kChipSpace, 0x00, {0x0001});
    EXPECT_TRUE(driver_->RaiseInterrupt());
    return {g_policy.load(), g_priority.load()};
  }
  bool card_added_ = false;
};

TEST_F(InterruptSchedulingTest, PriorityComesFromTheVariableOrTheDefault) {
  const bool fifo = FifoPermitted();
  struct Case {
    std::optional<std::string> variable;
    int fifo_priority;  // 0: normal scheduling
  } cases[] = {
      {std::nullopt, platform::kCardThreadPriority},
      {"30", 30},
      {"0", 0},
      {"", platform::kCardThreadPriority},
      {"fast", platform::kCardThreadPriority},
      {"-5", platform::kCardThreadPriority},
      {"150", platform::kCardThreadPriority},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable.value_or("unset"));
    const auto [policy, priority] = PolicyOfCallback(c.variable);
    if (fifo && c.fifo_priority > 0) {
      EXPECT_EQ(policy, SCHED_FIFO);
      EXPECT_EQ(priority, c.fifo_priority);
    } else {
      EXPECT_EQ(policy, SCHED_OTHER) << "where not permitted the thread stays on normal scheduling";
    }
    EXPECT_EQ(RAVO_Close(0), 1);
    EXPECT_TRUE(Messages().empty());
  }
}

}  // namespace
}  // namespace ravo_test
