/*
 * Puts a six-axis homing run, or the same system idle, under a cycle benchmark. The constructor
 * opens the system with Stage(), then Start() notes the positions, launches homing and ticks
 * through the warm-up. Steady() judges movement against those noted positions.
 */
#include "homing_rig.h"

#include "QMXLPCI_50.h"
#include "marvek_sim/card.h"
#include "motion_common/bench/homing_bench.h"

namespace qmx::bench {

namespace homing = motion_common::bench::homing;

namespace {

void StoreHomingRecords(int cards) {
  for (int card = 0; card < cards; ++card)
    for (std::uint16_t ch = 0; ch < 6; ++ch) {
      const auto c = static_cast<std::uint16_t>(card);
      MACH_PARAM record{};
      HOME_PARAM home{};
      // Read first, so that fields the fill leaves alone keep their stored values.
      QMX_GetMachParam(&record, ch, c);
      homing::FillHomingRecords(record, home);
      QMX_SetMachParam(&record, ch, c);
      QMX_SetHomeConfig(&home, ch, c);
    }
}

const StageSetup& Stage() {
  static const StageSetup stage{homing::FarSensorStage(), &StoreHomingRecords};
  return stage;
}

}  // namespace

HomingRig::HomingRig(bool homing) : system_(6, true, nullptr, &Stage()), homing_(homing) {
  ok_ = system_.ok() && Start();
}

bool HomingRig::Start() {
  for (int ch = 0; ch < 6; ++ch) startedAt_[ch] = system_.bus()->card(0).AxisPosition(ch);
  // The abort before hands the axes back to their group over a few cycles.
  bool started = !homing_;
  // A refused start costs one cycle before the next try, at most 100 tries.
  for (int n = 0; n < 100 && !started; ++n) {
    started = QMX_Home(0, 0, 0, 0, 0, 0, 0) == QMX_OK;
    if (!started) Tick();
  }
  for (int n = 0; n < homing::kWarmCycles; ++n) Tick();
  return started;
}

void HomingRig::Restart() {
  if (homing_) QMX_AbortGoHome();
  ok_ = Start();
}

bool HomingRig::Steady() const {
  if (!ok_ || (homing_ && QMX_GetGoHomeStatus() != 0)) return false;
  for (int ch = 0; ch < 6; ++ch) {
    const std::int64_t at = system_.bus()->card(0).AxisPosition(ch);
    // Homing has to travel in the positive direction: an axis still at its start fails too.
    if (homing_ ? at <= startedAt_[ch] : at != startedAt_[ch]) return false;
  }
  return true;
}

}  // namespace qmx::bench
