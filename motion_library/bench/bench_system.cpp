/*
 * Builds and tears down a whole motion system for a benchmark, on either a simulated bus or an
 * in-process fake card. The card side, interpolators and axis records are in place before groups
 * are created and the system opens. The outcome is kept for ok() instead of being thrown.
 */
#include "bench_system.h"

#include <cstdint>

#include "QMXLPCI_50.h"
#include "library_state.h"
#include "platform/kernel_driver.h"

namespace qmx::bench {

BenchSystem::BenchSystem(int axes, bool simulatedCard, Interpolators* interpolators, const StageSetup* stage) {
  ResetLibraryStateForTests();
  if (interpolators) InstallInterpolators(interpolators);
  // Rounds up to whole groups of six: 8 axes give 2 groups.
  groups_ = (axes + 5) / 6;
  if (simulatedCard) {
    marvek_sim::BusConfig config;
    config.time_mode = marvek_sim::TimeMode::Lockstep;
    config.cards.assign(static_cast<std::size_t>(groups_), marvek_sim::CardConfig{});
    for (auto& c : config.cards) {
      c.model = marvek_sim::CardModel::SixAxis;
      if (stage) c.axes.fill(stage->axis);
    }
    bus_ = marvek_sim::Bus::Create(config);
    platform::kdrv::InstallKernelDriver(bus_);
  } else {
    fake_ = std::make_unique<test::FakeCard>();
    fake_->Install();
  }
  if (stage && stage->storeRecords) stage->storeRecords(groups_);
  CARD_CONFIG cards[12];
  for (int g = 0; g < groups_; ++g) {
    // The last group may be partial: with 8 axes, group 1 maps channels 0 and 1 and passes -1 for
    // the rest.
    const int n = axes - g * 6 < 6 ? axes - g * 6 : 6;
    std::int32_t ch[6];
    for (int i = 0; i < 6; ++i) ch[i] = i < n ? i : -1;
    QMX_CreateGroup(ch[0], ch[1], ch[2], ch[3], ch[4], ch[5], g);
    cards[g] = CARD_CONFIG{QMX_CARD_PCI_6, 0, 0, 0};
  }
  ok_ = QMX_InitSystem(5, cards, static_cast<std::uint16_t>(groups_)) == 0;
}

// Closes the system while its card still exists, and detaches the driver before letting go of the
// bus.
BenchSystem::~BenchSystem() {
  QMX_CloseSystem();
  if (fake_) fake_->Uninstall();
  platform::kdrv::InstallKernelDriver(nullptr);
  bus_.reset();
  ResetLibraryStateForTests();
}

void BenchSystem::Tick() {
  if (bus_) {
    bus_->Advance(1);
  } else {
    fake_->Tick(1);
  }
}

}  // namespace qmx::bench
