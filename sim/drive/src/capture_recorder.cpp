/*
 * Builds a synthetic capture block from sine waves, with no axis model behind it. Record turns the
 * set-up into channels, a value count and a sample period; BlockBody computes the samples from
 * these on each call, so its bytes stay the same until the next Record.
 */
#include "capture_recorder.h"

#include <cmath>
#include <numbers>

#include "kerv_sim/c32_float.h"
#include "kerv_sim/parameter_store.h"

namespace kerv_sim {
namespace {

double Number(const std::vector<std::string>& v, std::size_t i, double fallback) {
  return i < v.size() ? NumberValue(v[i]).value_or(fallback) : fallback;
}

// The count field is 16 bits: at most 16383 four-byte values fit.
constexpr long kMaxValues = 0xFFFF / 4;

}  // namespace

double CaptureSignalValue(int signal, double t) {
  if (signal == 0) return 0.0;
  // Amplitude and frequency both follow the signal number, which tells channels apart: signal 3
  // swings by 3 at 8 Hz.
  return signal * std::sin(2 * std::numbers::pi * (5.0 + signal) * t);
}

void CaptureRecorder::Record(const std::vector<std::string>& ns, const std::string& ti) {
  signals_.clear();
  signals_.push_back(static_cast<int>(std::lround(Number(ns, 0, 1))));
  for (std::size_t i : {1u, 2u}) {
    const int s = static_cast<int>(std::lround(Number(ns, i, 0)));
    // Zeros are dropped only here; the first signal is kept even at 0, so BlockBody never takes a
    // remainder by zero.
    if (s != 0) signals_.push_back(s);
  }
  const double total = std::floor(Number(ns, 3, 8004)) - 4;
  values_ = total < 0 ? 0 : total > kMaxValues ? kMaxValues : static_cast<long>(total);
  period_s_ = NumberValue(ti).value_or(250) * Number(ns, 4, 1) * 1e-6;
}

std::string CaptureRecorder::BlockBody() const {
  const long count = values_ * 4;
  std::string body;
  body.reserve(3 + static_cast<std::size_t>(count));
  body += '\0';
  body += static_cast<char>(count & 0xFF);
  body += static_cast<char>((count >> 8) & 0xFF);
  const long channels = static_cast<long>(signals_.size());
  for (long v = 0; v < values_; ++v) {
    const int signal = signals_[static_cast<std::size_t>(v % channels)];
    // Samples count from 1: on three channels v = 7 is the second channel's sample 3, taken three
    // periods after the start.
    const long sample = v / channels + 1;
    for (std::uint8_t b : EncodeC32Float(CaptureSignalValue(signal, sample * period_s_)))
      body += static_cast<char>(b);
  }
  return body;
}

}  // namespace kerv_sim
