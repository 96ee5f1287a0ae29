#pragma once
// The decoded curves: 16 arrays of samples sharing one count. Curve 0 is the
// time axis in seconds; curves 3k-2, 3k-1 and 3k hold variable k's values and
// its first and second difference quotients.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "comtera/graph_records.h"

namespace comtera {

inline constexpr std::uint32_t kCurveCapacity = 33000;  // samples per curve
inline constexpr std::uint32_t kRawBlockCapacity = 66000;  // bytes of one block

class CurveTable {
 public:
  CurveTable();

  double* Curve(int c) { return curves_[static_cast<std::size_t>(c)].data(); }
  const double* Curve(int c) const { return curves_[static_cast<std::size_t>(c)].data(); }
  std::span<const double> Samples(int c) const { return {Curve(c), count}; }

  std::uint32_t count = 0;  // samples per variable

 private:
  std::array<std::vector<double>, kCurveCount> curves_;
};

// The three curves of variable k (1..5).
constexpr int ValueCurve(int k) { return 3 * k - 2; }
constexpr int FirstDifferenceCurve(int k) { return 3 * k - 1; }
constexpr int SecondDifferenceCurve(int k) { return 3 * k; }

}  // namespace comtera
