#pragma once
// Harmonic analysis of the Y-axis curve against the X-axis curve over an
// interval, by direct sums over the (possibly uneven) X steps.
#include <array>
#include <cstdint>
#include <string>

namespace comtera {

inline constexpr int kFourierTableSize = 200;
inline constexpr int kMaxHarmonics = 140;  // H + P at most

struct FourierTables {
  std::array<double, kFourierTableSize> amplitude{};
  std::array<double, kFourierTableSize> cosine{};
  std::array<double, kFourierTableSize> phase{};
  std::array<double, kFourierTableSize> sine{};
};

// The routine's own constants.
inline constexpr double kTwoPi = 6.283185307;
inline constexpr double kPi = 3.1415926535;
inline constexpr double kDegreesPerRadian = 57.29577951471995;

// Harmonics 0..count of samples start..end. Returns -1 for start >= end.
// An interval with no X extent, or with no non-zero amplitude, leaves every
// amplitude and phase 0.
int HarmonicAnalysis(std::uint32_t start, std::uint32_t end, const double* x, const double* y, int count,
                     FourierTables& tables);

// The text of the result window: the strongest harmonic, then harmonics
// periods+1 .. periods+harmonics numbered 1..harmonics.
std::string FourierResultText(const FourierTables& tables, int harmonics, int periods);

// "%17.7f" of the mean of samples from..to (both included).
std::string MeanText(const double* curve, std::uint32_t from, std::uint32_t to);

}  // namespace comtera
