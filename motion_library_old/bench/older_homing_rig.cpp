/*
 * Runs a six-axis homing, or the same system idle, on a lockstep simulated card and lets a
 * benchmark advance it one interrupt at a time. The library is reached only through function
 * pointers looked up at run time. The constructor builds the bus, installs it as the kernel
 * driver, writes the channel records, opens the system and starts the run. Tick then advances the
 * bus, Steady compares positions with those noted at the start, and Restart begins again. Check
 * ok() before the other calls, as a failed load leaves no bus.
 */
#include "older_homing_rig.h"

#include <dlfcn.h>

#include <cstdint>

#include "Pelmor.h"
#include "marvek_sim/bus.h"
#include "marvek_sim/card.h"
#include "motion_common/bench/homing_bench.h"
#include "platform/kernel_driver.h"

namespace pelmor::bench {
namespace {

namespace homing = motion_common::bench::homing;

// The exports the rig calls, from libPelmor.so itself: this program also
// holds the newer build, whose exports have the same names.
struct PelmorExports {
  // The types come from the header's declarations, so each pointer keeps the signature of its
  // export.
  decltype(&QMX_GetMachParam) getMachParam = nullptr;
  decltype(&QMX_SetMachParam) setMachParam = nullptr;
  decltype(&QMX_SetHomeConfig) setHomeConfig = nullptr;
  decltype(&QMX_SetGroupContent) setGroupContent = nullptr;
  decltype(&QMX_InitSystem) initSystem = nullptr;
  decltype(&QMX_CloseSystem) closeSystem = nullptr;
  decltype(&QMX_Home) home = nullptr;
  decltype(&QMX_AbortGoHome) abortGoHome = nullptr;
  decltype(&QMX_GetGoHomeStatus) goHomeStatus = nullptr;
  bool ok = false;

  PelmorExports() {
    // RTLD_LOCAL keeps these symbols out of the lookup of other modules, and RTLD_NOW makes
    // unresolved functions fail here instead of at a later call.
    void* library = dlopen(PELMOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    // The chain stops at the first missing name and leaves later pointers null, so nothing may be
    // called unless ok is true.
    ok = Bind(library, getMachParam, "QMX_GetMachParam") && Bind(library, setMachParam, "QMX_SetMachParam") &&
         Bind(library, setHomeConfig, "QMX_SetHomeConfig") &&
         Bind(library, setGroupContent, "QMX_SetGroupContent") && Bind(library, initSystem, "QMX_InitSystem") &&
         Bind(library, closeSystem, "QMX_CloseSystem") && Bind(library, home, "QMX_Home") &&
         Bind(library, abortGoHome, "QMX_AbortGoHome") && Bind(library, goHomeStatus, "QMX_GetGoHomeStatus");
  }
  template <class F>
  static bool Bind(void* library, F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
  }
};

// Loaded once and kept for the program's life.
const PelmorExports& Pelmor() {
  static const PelmorExports exports;
  return exports;
}

}  // namespace

// Group 0 on the six channels of card 0, opened at 5 ms.
struct OlderHomingRig::Impl {
  std::shared_ptr<marvek_sim::Bus> bus;
  std::int64_t startedAt[6]{};
  bool homing = true;
  bool open = false;
  bool ok = false;

  std::int64_t Position(int ch) const { return bus->card(0).AxisPosition(ch); }
  // Positions are noted before the home command, so the warm-up travel already counts as movement
  // in Steady. Idle runs issue no command but advance by the same cycles.
  bool Start() {
    for (int ch = 0; ch < 6; ++ch) startedAt[ch] = Position(ch);
    const bool started = !homing || Pelmor().home(0, 0, 0, 0, 0, 0, 0) == QMX_OK;
    bus->Advance(homing::kWarmCycles);
    return started;
  }
};

OlderHomingRig::OlderHomingRig(bool homing) : impl_(std::make_unique<Impl>()) {
  impl_->homing = homing;
  const PelmorExports& pelmor = Pelmor();
  if (!pelmor.ok) return;
  marvek_sim::BusConfig config;
  config.time_mode = marvek_sim::TimeMode::Lockstep;
  marvek_sim::CardConfig card;
  card.model = marvek_sim::CardModel::SixAxis;
  card.axes.fill(homing::FarSensorStage());
  config.cards = {card};
  impl_->bus = marvek_sim::Bus::Create(config);
  // The driver must be in place before initSystem, which opens the card through it.
  platform::kdrv::InstallKernelDriver(impl_->bus);
  for (std::uint16_t ch = 0; ch < 6; ++ch) {
    MACH_PARAM record{};
    HOME_PARAM home{};
    // Reads the current record first, so fields that FillHomingRecords leaves alone keep their
    // values.
    pelmor.getMachParam(&record, ch, 0);
    homing::FillHomingRecords(record, home);
    pelmor.setMachParam(&record, ch, 0);
    pelmor.setHomeConfig(&home, ch, 0);
  }
  pelmor.setGroupContent(0, 0, 0, 1, 2, 3, 4, 5);
  CARD_CONFIG cards[1]{};
  cards[0].wCardType = QMX_CARD_PCI_6;
  impl_->open = pelmor.initSystem(static_cast<std::int32_t>(homing::kPeriodMs), cards, 1) == QMX_OK;
  impl_->ok = impl_->open && impl_->Start();
}

// Closes the system while its driver is still installed. After a failed load both conditions are
// false and nothing is undone.
OlderHomingRig::~OlderHomingRig() {
  if (impl_->open) Pelmor().closeSystem();
  if (impl_->bus) platform::kdrv::InstallKernelDriver(nullptr);
}

bool OlderHomingRig::ok() const { return impl_->ok; }
void OlderHomingRig::Tick() { impl_->bus->Advance(1); }

void OlderHomingRig::Restart() {
  if (impl_->homing) Pelmor().abortGoHome();
  impl_->ok = impl_->Start();
}

// With a start at 100, a homing axis passes at 101 but not at 100 or 99, while an idle axis passes
// only at 100. One failing axis fails the whole check.
bool OlderHomingRig::Steady() const {
  const bool homing = impl_->homing;
  if (!impl_->ok || (homing && Pelmor().goHomeStatus() != 0)) return false;
  for (int ch = 0; ch < 6; ++ch) {
    const std::int64_t at = impl_->Position(ch);
    if (homing ? at <= impl_->startedAt[ch] : at != impl_->startedAt[ch]) return false;
  }
  return true;
}

}  // namespace pelmor::bench
