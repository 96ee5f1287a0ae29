#pragma once
// The six-axis homing run both builds' homing benchmarks time: all six
// channels of one six-axis card home in mode 3 (search the sensor, watching
// both limits) in one order step, searching in plus from a start far before
// the sensor, so that every interrupt measured is one of a search in progress.
// The stage and the record values are the same for both builds; each build's
// rig stores them through its own exports.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "marvek_sim/config.h"

namespace motion_common::bench::homing {

// The stage of every channel, in pulses: the sensor and the limits lie
// beyond anything a run of the benchmark reaches (50 million cycles away).
inline marvek_sim::AxisConfig FarSensorStage() {
  marvek_sim::AxisConfig a;
  a.start_position = 0;
  a.home_low = std::int64_t{1} << 30;
  a.home_high = a.home_low + 2000;
  a.limit_plus = a.home_high + 100000;
  a.limit_minus = -100000;
  return a;
}

// Axis records: 1000 pulses per mm, 3000 rpm; the home sensor and the limits
// read pressed at 0 (normally open contacts).
inline constexpr std::uint16_t kMode = 3;
inline constexpr std::uint16_t kRpm = 3000;
inline constexpr std::uint32_t kPulsesPerRev = 1000;
inline constexpr double kFindSpeed = 4.0;   // mm/s: about 20 pulses per 5 ms cycle
inline constexpr double kLeaveSpeed = 0.5;  // mm/s
inline constexpr double kRampMs = 50.0;     // acceleration and deceleration
inline constexpr double kPeriodMs = 5.0;

// Both builds' MACH_PARAM and HOME_PARAM have these fields; `record` is the
// record read back from the build, changed where homing needs it.
template <class MachParam, class HomeParam>
void FillHomingRecords(MachParam& record, HomeParam& home) {
  record.wRPM = kRpm;
  record.dwPPR = kPulsesPerRev;
  record.dfPitch = 1.0;
  record.dfGearRatio = 1.0;
  record.wOverTravelUpSensorMode = 0;
  record.wOverTravelDownSensorMode = 0;
  record.HomeConfig.wType = kMode;
  record.HomeConfig.wPhase0Dir = 0;  // plus
  record.HomeConfig.wPhase1Dir = 1;
  record.HomeConfig.wSensorMode = 0;
  record.HomeConfig.dfOffset = 0.0;
  home = HomeParam{};
  home.wType = kMode;
  home.wPhase0Dir = 0;
  home.wSensorMode = 0;
  home.dfAccTime = kRampMs;
  home.dfDecTime = kRampMs;
  home.dfFindSpeed = kFindSpeed;
  home.dfLeaveSpeed = kLeaveSpeed;
}

// Interrupts of one run before the rig starts it again, and the untimed ones
// after each start (the start, the ramp up, the FIFOs filling).
inline constexpr int kRunCycles = 2000;
inline constexpr int kWarmCycles = 40;

// Times one cycle interrupt per iteration; the run is started again
// (untimed) every kRunCycles. A rig has Tick(), Restart() and Steady(): with
// homing, the run goes on and every axis has moved since it started; idle
// (the baseline: the same system open, nothing homing), every axis stands.
template <class Rig>
void TimeHomingCycles(benchmark::State& state, Rig& rig) {
  if (!rig.Steady()) {
    state.SkipWithError("the rig is not as set up (homing: searching; idle: standing)");
    return;
  }
  int sinceStart = 0;
  for (auto _ : state) {
    rig.Tick();
    if (++sinceStart == kRunCycles) {
      state.PauseTiming();
      const bool searching = rig.Steady();
      if (searching) rig.Restart();
      sinceStart = 0;
      state.ResumeTiming();
      if (!searching) {
        state.SkipWithError("the rig left its state (homing: searching; idle: standing)");
        return;
      }
    }
  }
  if (!rig.Steady()) state.SkipWithError("the rig left its state (homing: searching; idle: standing)");
  state.counters["per_cycle"] =
      benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace motion_common::bench::homing
