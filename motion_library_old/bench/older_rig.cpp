/*
 * Drives the older build's cycle on a simulated card bus with scripted pulse records. The
 * constructor resets library-wide state, then installs the bus, groups and script; Tick advances
 * the bus and Feed rewinds the script. Because that state is shared, rigs must not overlap in
 * lifetime.
 */
#include "older_rig.h"

#include <cstdint>

#include "library_state.h"
#include "lifecycle.h"
#include "marvek_sim/bus.h"
#include "platform/kernel_driver.h"
#include "scripted_group.h"

namespace pelmor::bench {

// Groups of up to six axes, one six-axis card each, opened at 5 ms on the
// lockstep simulated card; every group pushes one record per pass.
struct OlderRig::Impl {
  std::shared_ptr<marvek_sim::Bus> bus;
  test::ScriptedRecords script;
  bool ok = false;
};

OlderRig::OlderRig(int axes) : impl_(std::make_unique<Impl>()) {
  ResetLibraryForTests();
  // Rounds up, so 8 axes give 13 / 6 = 2 groups; the cards array below limits axes to 72.
  const int groups = (axes + 5) / 6;
  marvek_sim::BusConfig config;
  config.time_mode = marvek_sim::TimeMode::Lockstep;
  config.cards.assign(static_cast<std::size_t>(groups), marvek_sim::CardConfig{});
  for (auto& c : config.cards) c.model = marvek_sim::CardModel::SixAxis;
  impl_->bus = marvek_sim::Bus::Create(config);
  platform::kdrv::InstallKernelDriver(impl_->bus);
  CARD_CONFIG cards[12]{};
  for (int g = 0; g < groups; ++g) {
    // With 8 axes, group 1 gets n = 2 and its slots 2 to 5 are set to -1.
    const int n = axes - g * 6 < 6 ? axes - g * 6 : 6;
    DefineGroup(g, g);
    for (int i = 0; i < 6; ++i) SetGroupChannel(g, i, i < n ? i : -1);
    cards[g].wCardType = QMX_CARD_PCI_6;
  }
  impl_->ok = InitCore(5.0, cards, static_cast<std::uint16_t>(groups)) == 0;
  impl_->script.group = -1;
  PulseRecord r = test::Pulses(3, -2, 1);
  for (int a = 3; a < 6; ++a) r.pulses[a] = 2;
  impl_->script.records.assign(2000, r);
  test::InstallScript(&impl_->script);
}

OlderRig::~OlderRig() {
  // The installed pointer leads into impl_, so it is withdrawn before impl_ is destroyed.
  test::InstallScript(nullptr);
  CloseSystem();
  platform::kdrv::InstallKernelDriver(nullptr);
  impl_->bus.reset();
  ResetLibraryForTests();
}

bool OlderRig::ok() const { return impl_->ok; }
void OlderRig::Tick() { impl_->bus->Advance(1); }
void OlderRig::Feed() { impl_->script.next = 0; }

}  // namespace pelmor::bench
