/*
 * Puts a simulated card bus under the motion library and drives it through its exported calls. The
 * constructor installs the bus and the message sink, Open stores records, defines the group and
 * opens the system, and the run functions then move the card on. Both conditional runs go through
 * Advance, which alone deals with the two clock modes.
 */
#include "qmx_testing/sim_fixture.h"

#include <chrono>
#include <thread>

#include "default_axis_record.h"
#include "platform/kernel_driver.h"
#include "platform/message_sink.h"

namespace qmx_testing {

MACH_PARAM DefaultAxisRecord() { return qmx::DefaultAxisRecord(); }

MACH_PARAM TestAxisRecord() {
  MACH_PARAM r = DefaultAxisRecord();
  r.wRPM = 3000;
  r.dfHighLimit = 1000.0;
  r.dfLowimit = -1000.0;
  r.HomeConfig.wType = 1;
  return r;
}

SimulatedCardLibrary::SimulatedCardLibrary(CardClock clock,
                                           const std::function<void(marvek_sim::BusConfig&)>& adjust)
    : clock_(clock) {
  marvek_sim::BusConfig config;
  config.time_mode = clock == CardClock::kLockstep ? marvek_sim::TimeMode::Lockstep : marvek_sim::TimeMode::RealTime;
  config.interrupt_timeout_ms = 5000;
  config.trace_capacity = 1 << 16;
  // Runs after the defaults and before the bus exists, so it can override the settings above.
  // Advance goes by clock_, so an adjustment must keep time_mode in step with it.
  if (adjust) adjust(config);
  bus_ = marvek_sim::Bus::Create(config);
  platform::kdrv::InstallKernelDriver(bus_);
  // The sink captures this, so it must be removed before the fixture's members go.
  platform::SetMessageSink([this](const std::string& caption, const std::string& text) {
    std::lock_guard lock(messagesMutex_);
    messages_.push_back(caption + "|" + text);
  });
}

SimulatedCardLibrary::~SimulatedCardLibrary() {
  // The system closes while its driver and bus still exist; the sink goes last, so messages raised
  // while closing still reach a live list.
  QMX_CloseSystem();
  QMX_CloseAllGroups();
  platform::kdrv::InstallKernelDriver(nullptr);
  bus_.reset();
  platform::SetMessageSink({});
}

std::int32_t SimulatedCardLibrary::Open(const MACH_PARAM& record, std::vector<int> channels, std::int32_t periodMs,
                                        std::uint16_t cardType) {
  for (std::uint16_t channel = 0; channel < QMX_CHANNELS_PER_CARD; ++channel)
    if (const std::int32_t r = QMX_SetMachParam(&record, channel, 0); r != QMX_OK) return r;
  // Pads a short list with -1, so {0, 1, 2, 3} becomes {0, 1, 2, 3, -1, -1}.
  channels.resize(QMX_AXES_PER_GROUP, -1);
  if (const std::int32_t r =
          QMX_CreateGroup(channels[0], channels[1], channels[2], channels[3], channels[4], channels[5], 0);
      r < 0)
    return r;
  CARD_CONFIG cards[1] = {{cardType, 0, 0, 0}};
  return QMX_InitSystem(periodMs, cards, 1);
}

bool SimulatedCardLibrary::Advance(unsigned cycles) {
  if (clock_ == CardClock::kLockstep) return bus_->Advance(cycles);
  const std::uint64_t until = Card().Cycles() + cycles;
  // The card's clock thread runs it; a card that stops for a whole second of
  // its own cycles has stalled.
  for (unsigned polls = 0; Card().Cycles() < until; ++polls) {
    // For one cycle the limit is 10010 polls of at least 1 ms, so about ten seconds or more.
    if (polls > (cycles + 1000u) * 10u) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool SimulatedCardLibrary::RunUntil(const std::function<bool()>& done, unsigned cycles) {
  // The condition is tested before each cycle, so one that already holds runs none; the final call
  // covers the last cycle.
  for (unsigned n = 0; n < cycles; ++n) {
    if (done()) return true;
    if (!Advance(1)) return false;
  }
  return done();
}

bool SimulatedCardLibrary::RunUntilStopped(std::uint16_t group, unsigned cycles) {
  return RunUntil([group] { return QMX_GetMotionStatus(group) == QMX_STOPPED; }, cycles);
}

std::vector<std::string> SimulatedCardLibrary::Messages() const {
  std::lock_guard lock(messagesMutex_);
  return messages_;
}

}  // namespace qmx_testing
