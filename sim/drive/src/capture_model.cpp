/*
 * Computes a whole capture record at the moment a capture starts, by stepping three control loops
 * along the commanded move, and then reveals it as time passes. Start leaves the samples, their
 * period and the start time; Sent mixes the part already due with the preceding record; Block
 * encodes that mixture as the binary answer. Nothing here waits: the caller passes the current
 * time in milliseconds.
 */
#include "kerv_sim/capture_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kerv_sim/c32_float.h"
#include "kerv_sim/move_profile.h"

namespace kerv_sim {
namespace {

constexpr double kSensorPitchUm = 640.0;
constexpr double kRotaryCoupling = 0.02;  // share of the X force that turns the gantry
// Control periods a record may step; a longer record holds its last state.
constexpr std::uint64_t kMostSteps = 2'000'000;  // 500 s at 250 us

// A missing element gives the fallback just like one that is no number, which covers a group
// shortened by a loaded file.
double Element(const ParameterStore& params, std::string_view keyword, std::size_t i, double fallback) {
  const std::vector<std::string>& v = params.Values(keyword);
  return i < v.size() ? NumberValue(v[i]).value_or(fallback) : fallback;
}

AxisGains Gains(const ParameterStore& params, std::string_view keyword) {
  // Index 3 is skipped on purpose of the layout: the fourth gain comes from the group's fifth
  // element.
  return {Element(params, keyword, 0, 0), Element(params, keyword, 1, 0), Element(params, keyword, 2, 0),
          Element(params, keyword, 4, 0)};
}

struct Axes {
  AxisLoop x, y, r;
  double x_command = 0, y_command = 0, x_acceleration = 0, y_acceleration = 0;
};

double Signal(int signal, const Axes& a) {
  // The rotary position is the difference between the two X readings: x at 1000 and r at 10 give
  // X1 1005 and X2 995.
  const double x1 = a.x.position() + a.r.position() / 2;
  const double x2 = a.x.position() - a.r.position() / 2;
  switch (signal) {
    case 1: case 2: case 3: case 4: case 5: case 6:
      return SensorWave(signal - 1, x1, x2, a.y.position());
    case 7: return x1;
    case 8: return x2;
    case 9: return a.y.position();
    case 10: return a.x_command;
    case 11: return a.y_command;
    // Signals 12 to 14 lag 18 to 20 by one control step, because Step saves the last error before
    // it computes the new one.
    case 12: return a.r.old_error();
    case 13: return a.x.old_error();
    case 14: return a.y.old_error();
    case 15: return a.r.force();
    case 16: return a.x.force();
    case 17: return a.y.force();
    case 18: return a.r.error();
    case 19: return a.x.error();
    case 20: return a.y.error();
    // This is the force the commanded acceleration calls for, not the loop's own. Acceleration is
    // in um/s^2, so 1e-6 brings the product to newtons.
    case 21: return a.x.physics().mass_kg * a.x_acceleration * 1e-6;
    case 22: case 23: return a.y.physics().mass_kg * a.y_acceleration * 1e-6;
    default: return 0.0;
  }
}

}  // namespace

double SensorWave(int wave, double x1_um, double x2_um, double y_um) {
  const double position = wave < 2 ? x1_um : wave < 4 ? x2_um : y_um;
  // The wave number is a phase in radians: at position 0, wave 0 gives 0 and wave 1 about 841.
  return 1000 * std::sin(position / kSensorPitchUm * 2 * std::numbers::pi + wave);
}

CaptureModel::CaptureModel() {
  physics_[1].mass_kg = 1.5;
  physics_[2] = {0.5, 10.0, 0.2, 0.0};
}

std::uint64_t CaptureModel::CompleteAtMs() const {
  // Before the first capture there are no signals, and the minimum of 1 avoids a division by zero.
  // The sample count rounds up: 8000 values on three channels take 2667 samples.
  const std::size_t channels = std::max<std::size_t>(signals_.size(), 1);
  const double samples = static_cast<double>((current_.size() + channels - 1) / channels);
  return start_ms_ + static_cast<std::uint64_t>(std::ceil(samples * period_s_ * 1000));
}

bool CaptureModel::Start(const ParameterStore& params, const std::array<double, 2>& from_um,
                         const std::array<double, 2>& to_um, std::uint64_t now_ms) {
  const auto ns_element = [&](std::size_t i, double fallback) { return Element(params, "NS", i, fallback); };
  const double base_us = Element(params, "TI", 0, 250);
  const double multiple = std::max(1.0, std::floor(ns_element(4, 1)));
  // Refusal comes before any member changes, so the preceding record can still be sent.
  if (multiple > kMostSamplingMultiple || base_us > kLongestBasePeriodUs) return false;
  const double dt = base_us > 0 ? base_us * 1e-6 : 250e-6;

  // This must come first: Sent still needs the old start time, period, channels and record, which
  // the lines below overwrite.
  previous_ = Sent(now_ms);
  start_ms_ = now_ms;
  signals_.clear();
  for (std::size_t i = 0; i < 3; ++i) {
    // The first channel stays even when its signal is 0, so the divisions by the channel count
    // hold; a 0 in the other two drops the channel.
    const long s = std::lround(ns_element(i, i == 0 ? 1 : 0));
    if (i == 0 || s != 0) signals_.push_back(static_cast<int>(std::clamp(s, 0L, 23L)));
  }
  // A block carries at most 32000 data bytes.
  const double asked = std::floor(ns_element(3, 8004)) - 4;
  // The element counts four more than the values, so 8004 asks for 8000, and 4 or less gives an
  // empty record.
  const std::size_t values =
      asked <= 0 ? 0 : static_cast<std::size_t>(std::min(asked, static_cast<double>(kMostDataBytes / 4)));
  period_s_ = dt * multiple;

  const AxisGains gx = Gains(params, "KX"), gy = Gains(params, "KY"), gr = Gains(params, "KF");
  const double velocity = Element(params, "FA", 0, 0), acceleration = Element(params, "FA", 1, 0);
  const MoveProfile px(from_um[0], to_um[0], velocity, acceleration);
  const MoveProfile py(from_um[1], to_um[1], velocity, acceleration);
  Axes a{AxisLoop(physics_[0]), AxisLoop(physics_[1]), AxisLoop(physics_[2])};
  a.x.Settle(from_um[0], gx);
  a.y.Settle(from_um[1], gy);
  a.r.Settle(0, gr);
  a.x_command = from_um[0];
  a.y_command = from_um[1];

  current_.assign(values, 0.0);
  const std::size_t channels = signals_.size();
  const std::size_t samples = (values + channels - 1) / channels;
  const auto steps_per_sample = static_cast<std::uint64_t>(multiple);
  std::uint64_t step = 0;
  for (std::size_t k = 1; k <= samples; ++k) {
    // A sample is read after its steps, so four steps of 250 us put sample 1 at 1 ms, not at 0.
    for (std::uint64_t n = 0; n < steps_per_sample && step < kMostSteps; ++n) {
      ++step;
      const double t = static_cast<double>(step) * dt;
      a.x_command = px.Position(t);
      a.y_command = py.Position(t);
      a.x_acceleration = px.Acceleration(t);
      a.y_acceleration = py.Acceleration(t);
      // X must step before the rotary axis, which is driven by the X force of the same control
      // period.
      a.x.Step(a.x_command, px.Velocity(t), dt, gx);
      a.y.Step(a.y_command, py.Velocity(t), dt, gy);
      // The force that accelerates X, not the one that holds its load.
      a.r.Step(0, 0, dt, gr, kRotaryCoupling * (a.x.force() - a.x.physics().load_n));
    }
    for (std::size_t j = 0; j < channels; ++j) {
      const std::size_t v = (k - 1) * channels + j;
      // The last sample may be partial: of 8000 values on three channels it stores 7998 and 7999
      // and drops 8000.
      if (v < values) current_[v] = Signal(signals_[j], a);
    }
  }
  return true;
}

std::vector<double> CaptureModel::Sent(std::uint64_t now_ms) const {
  if (now_ms >= CompleteAtMs()) return current_;
  const std::size_t channels = std::max<std::size_t>(signals_.size(), 1);
  // Only whole samples count as done. At 10 ms with a 4 ms period that is two, so on three
  // channels values 0 to 5 are new and the rest come from the preceding record, or are 0 beyond
  // its end. The time must not precede the start, as the difference is unsigned.
  const auto done_samples =
      static_cast<std::size_t>(std::floor(static_cast<double>(now_ms - start_ms_) / 1000.0 / period_s_));
  const std::size_t done = std::min(current_.size(), done_samples * channels);
  std::vector<double> sent(current_.size(), 0.0);
  for (std::size_t v = 0; v < sent.size(); ++v)
    sent[v] = v < done ? current_[v] : v < previous_.size() ? previous_[v] : 0.0;
  return sent;
}

std::string CaptureModel::Block(std::uint64_t now_ms) {
  last_data_.clear();
  for (double v : Sent(now_ms))
    for (std::uint8_t b : EncodeC32Float(v)) last_data_.push_back(b);
  std::size_t count = last_data_.size();
  if (faults_.announced) {
    count = *faults_.announced;
    // As many data bytes as announced: the record, then encoded zeros.
    const std::array<std::uint8_t, 4> zero = EncodeC32Float(0.0);
    // Zero encodes as the bytes 00 00 00 80, so padding with null bytes would not read as zeros.
    // The record's length is a multiple of four, which keeps the index in step with the pattern. A
    // smaller announced count cuts the record instead.
    for (std::size_t i = last_data_.size(); i < count; ++i) last_data_.push_back(zero[i % 4]);
    last_data_.resize(count);
  }
  std::string block;
  block += static_cast<char>(faults_.marker.value_or(0));
  block += static_cast<char>(count & 0xFF);
  block += static_cast<char>((count >> 8) & 0xFF);
  std::size_t sent = last_data_.size();
  // The limit counts data bytes only: even at 0 the three header bytes go out, and above the data
  // length just the ending is withheld.
  if (faults_.silent_after) sent = std::min<std::size_t>(sent, *faults_.silent_after);
  block.append(reinterpret_cast<const char*>(last_data_.data()), sent);
  if (faults_.silent_after) return block;  // and nothing more
  block += faults_.stray_before_trailer;
  block += "\r\n";
  return block;
}

}  // namespace kerv_sim
