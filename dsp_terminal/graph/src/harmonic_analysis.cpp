/*
 * Estimates Fourier coefficients of one sampled curve over another by summing Y times the X step,
 * so the samples need not be evenly spaced. HarmonicAnalysis first stores raw cosine and sine
 * sums, then derives amplitudes and phases and scales them by the strongest order. Row 0 ends up
 * with that order's amplitude and phase, and FourierResultText prints it above the requested
 * harmonics.
 */
#include "comtera/graph/harmonic_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace comtera {
namespace {

double IntoHalfTurn(double degrees) {
  if (!std::isfinite(degrees)) return 0.0;
  // Whole turns at once, then the routine's own steps.
  if (degrees > 180 || degrees < -180) degrees -= 360.0 * std::trunc(degrees / 360.0);
  while (degrees > 180) degrees -= 360;
  while (degrees < -180) degrees += 360;
  return degrees;
}

// An angle above one turn less its whole turns, left in (0, 2 pi] as
// subtracting one turn at a time would leave it.
double WholeTurnsOff(double theta) {
  const double turns = theta / kTwoPi;
  if (!(turns < 1e15)) return std::fmod(theta, kTwoPi);  // far beyond any plot; NaN stays NaN
  auto whole = static_cast<long long>(turns);
  // For exactly two turns, one is taken off and 2 pi remains, not 0.
  if (static_cast<double>(whole) == turns) --whole;  // an exact multiple keeps one turn
  theta -= static_cast<double>(whole) * kTwoPi;
  if (theta > kTwoPi) theta -= kTwoPi;
  return theta;
}

void ClearRows(FourierTables& t, int count) {
  for (int k = 0; k <= count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    t.amplitude[i] = t.cosine[i] = t.phase[i] = t.sine[i] = 0;
  }
}

}  // namespace

// Returns -1 if the range holds no interval, otherwise 0, even when a zero period or a flat result
// leaves the rows cleared. The sample at end closes the last X step; its Y value is not used.
int HarmonicAnalysis(std::uint32_t start, std::uint32_t end, const double* x, const double* y, int count,
                     FourierTables& t) {
  count = std::clamp(count, 0, kFourierTableSize - 1);
  t.amplitude[0] = t.phase[0] = 0;
  if (start >= end) {
    ClearRows(t, count);
    return -1;
  }
  const double period = x[end] - x[start];
  const double omega = kTwoPi / period;
  const double x0 = x[start];
  if (period == 0 || !std::isfinite(omega)) {
    ClearRows(t, count);
    return 0;
  }
  // What does not depend on the order, once: each sample's distance from
  // the start and its weight, the X step times Y.
  const std::uint32_t n = end - start;
  std::vector<double> distance(n), weight(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    distance[i] = x[start + i] - x0;
    weight[i] = (x[start + i + 1] - x[start + i]) * y[start + i];
  }
  for (int k = 0; k <= count; ++k) {
    double c = 0, s = 0;
    const double kw = k * omega;
    for (std::uint32_t i = 0; i < n; ++i) {
      double theta = distance[i] * kw;
      if (theta > kTwoPi) theta = WholeTurnsOff(theta);
      c += std::cos(theta) * weight[i];
      s += std::sin(theta) * weight[i];
    }
    const auto i = static_cast<std::size_t>(k);
    t.cosine[i] = c / (period * 0.5);
    t.sine[i] = s / (period * 0.5);
  }
  double largest = 0, shift = 0;
  int strongest = count;
  for (int k = 1; k <= count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    t.amplitude[i] = std::sqrt(t.cosine[i] * t.cosine[i] + t.sine[i] * t.sine[i]);
    double phi = std::atan(-t.sine[i] / t.cosine[i]);
    // The arctangent covers just half a turn, so a negative cosine needs the other half: cosine -1
    // with sine 0 gives 180 degrees.
    if (t.cosine[i] < 0) phi += kPi;
    if (phi < 0) phi += kTwoPi;
    // Both coefficients being zero makes the quotient NaN, which is stored as phase 0.
    t.phase[i] = std::isfinite(phi) ? phi * kDegreesPerRadian : 0.0;
    if (t.amplitude[i] > largest) {
      largest = t.amplitude[i];
      strongest = k;
      // Shift per order that brings the strongest one to phase 0 in the last loop. If order 2 is
      // strongest at 30 degrees, the shift is -60, and 30 + 90 - 120 = 0.
      shift = (-90 - t.phase[i]) / strongest;
    }
  }
  if (!(largest > 0) || !std::isfinite(largest)) {
    ClearRows(t, count);
    return 0;
  }
  t.amplitude[0] = largest;
  t.phase[0] = IntoHalfTurn(t.phase[static_cast<std::size_t>(strongest)] + 90);
  for (int k = 1; k <= count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    t.amplitude[i] /= largest;
    t.cosine[i] /= largest;
    t.sine[i] /= largest;
    t.phase[i] = IntoHalfTurn(t.phase[i] + 90 + k * shift);
  }
  return 0;
}

std::string FourierResultText(const FourierTables& t, int harmonics, int periods) {
  std::string text = "             Amplitude               Phase\r\n\r\n";
  char line[128];
  std::snprintf(line, sizeof line, "  %20.7f%20.7f", t.amplitude[0], t.phase[0]);
  text += line;
  text += "\r\n\r\n";
  for (int i = 1; i <= harmonics; ++i) {
    // Skips the orders up to periods, so with 2 periods the line numbered 1 shows order 3; the
    // clamp keeps the index inside the table.
    const auto k = static_cast<std::size_t>(std::clamp(periods + i, 0, kFourierTableSize - 1));
    std::snprintf(line, sizeof line, "%2d%20.7f%20.7f", i, t.amplitude[k], t.phase[k]);
    text += line;
    text += "\r\n";
  }
  return text;
}

// Both ends are included, so from equal to to averages one sample.
std::string MeanText(const double* curve, std::uint32_t from, std::uint32_t to) {
  double sum = 0;
  for (std::uint32_t i = from; i <= to; ++i) sum += curve[i];
  char text[512];
  std::snprintf(text, sizeof text, "%17.7f", sum / (static_cast<double>(to) - from + 1));
  return text;
}

}  // namespace comtera
