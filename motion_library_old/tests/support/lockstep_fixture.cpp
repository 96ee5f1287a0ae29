/*
 * Each test starts from a reset library with its messages captured, puts a simulated bus behind
 * the kernel driver with Install, then starts the core with Open. Teardown closes the system
 * first, while the group step, driver and bus it ran on are still installed.
 */
#include "lockstep_fixture.h"

#include "group_step.h"
#include "library_state.h"
#include "lifecycle.h"
#include "platform/kernel_driver.h"
#include "platform/message_sink.h"

namespace pelmor::test {

void LockstepTest::SetUp() {
  ResetLibraryForTests();
  platform::SetMessageSink([this](const std::string& caption, const std::string& text) {
    messages_.push_back(caption + "|" + text);
  });
}

void LockstepTest::TearDown() {
  CloseSystem();
  InstallGroupStep(nullptr, nullptr);
  platform::kdrv::InstallKernelDriver(nullptr);
  bus_.reset();
  // The installed sink captures this fixture's pointer, so it is replaced before the fixture goes
  // away.
  platform::SetMessageSink({});
  ResetLibraryForTests();
}

void LockstepTest::Install(std::vector<marvek_sim::CardModel> models, marvek_sim::TimeMode mode) {
  marvek_sim::BusConfig config;
  config.time_mode = mode;
  config.interrupt_timeout_ms = 5000;
  config.trace_capacity = 8192;
  config.cards.clear();
  for (auto m : models) {
    marvek_sim::CardConfig c;
    c.model = m;
    config.cards.push_back(c);
  }
  bus_ = marvek_sim::Bus::Create(config);
  platform::kdrv::InstallKernelDriver(bus_);
}

std::int32_t LockstepTest::Open(double period, std::uint16_t cards, std::uint16_t type) {
  CARD_CONFIG list[12]{};
  for (int k = 0; k < cards && k < 12; ++k) list[k].wCardType = type;
  return InitCore(period, list, cards);
}

}  // namespace pelmor::test
