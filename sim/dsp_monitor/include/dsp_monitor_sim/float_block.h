#pragma once
// Capture blocks of "Float DSP32" words, as the board's graph capture sends
// them: up to five variables per sampling instant, one after the other.
#include <cstdint>
#include <string>
#include <vector>

#include "dsp_monitor_sim/monitor_engine.h"

namespace dsp_monitor_sim {

// The largest block the two count bytes allow, in whole words.
inline constexpr std::size_t kMaxFloatBlockWords = 65535 / 4;

// The data bytes of the values, four per value, low byte first.
std::vector<std::uint8_t> FloatDsp32Bytes(const std::vector<double>& values);

// Value of built-in variable k (1..5) at instant i of n:
//  1: 1000 sin(2 pi 2i/n), two turns;  2: 500 cos(2 pi 2i/n);
//  3: i, a ramp;  4: 250 sin(2 pi 3i/n) + 100 sin(2 pi 5i/n);
//  5: a square wave of +-1, four half-periods.
double KnownCurveValue(int k, std::size_t i, std::size_t n);
// `variables` built-in curves, `samples` instants, interleaved.
std::vector<double> KnownCurves(int variables, std::size_t samples);

// The "fblock" control: "fblock [vars=K] [samples=N] [values=a,b,...]";
// returns what to show.
std::string RunFloatBlockCommand(DspMonitorEngine& engine, const std::vector<std::string>& args);

}  // namespace dsp_monitor_sim
