// Harmonic analysis against a long-double transform, the result text and the
// intervals it cannot analyse.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "comtera/graph/harmonic_analysis.h"

namespace comtera {
namespace {

// x and y run in parallel: element i of both belongs to the same sample.
struct Signal {
  std::vector<double> x, y;
};

// Samples over exactly one period T, the last at T.
Signal Harmonics(int n, double period, std::initializer_list<std::array<double, 3>> parts) {
  Signal s;
  // Gives n + 1 samples, so the last index to pass to HarmonicAnalysis is n.
  for (int i = 0; i <= n; ++i) {
    const double t = period * i / n;
    double v = 0;
    // Each part is order, amplitude and phase in radians.
    for (const auto& p : parts) v += p[1] * std::sin(2 * M_PI * p[0] * t / period + p[2]);
    s.x.push_back(t);
    s.y.push_back(v);
  }
  return s;
}

// The same sums in long double with the exact pi, for the coefficients.
void Oracle(const Signal& s, int k, long double& c, long double& si) {
  const long double period = s.x.back() - s.x.front();
  c = si = 0;
  // Each sample is weighted with the distance to the next X. The last one only closes the period
  // and adds nothing, otherwise the period's two ends would count twice.
  for (std::size_t i = 0; i + 1 < s.x.size(); ++i) {
    const long double theta = (s.x[i] - s.x[0]) * k * 2 * 3.14159265358979323846L / period;
    c += std::cos(theta) * (s.x[i + 1] - s.x[i]) * s.y[i];
    si += std::sin(theta) * (s.x[i + 1] - s.x[i]) * s.y[i];
  }
  c /= period / 2;
  si /= period / 2;
}

TEST(HarmonicAnalysis, ThreeKnownHarmonics) {
  // Amplitudes 2, 1, 0.5 at orders 1, 2, 3.
  const Signal s = Harmonics(20000, 0.02, {{1, 2.0, 0.0}, {2, 1.0, 0.5}, {3, 0.5, -1.0}});
  FourierTables t;
  ASSERT_EQ(HarmonicAnalysis(0, 20000, s.x.data(), s.y.data(), 5, t), 0);
  // Index 0 holds the absolute amplitude of the strongest order; the other entries are relative to
  // it. Order 3 thus gives 0.5 / 2 = 0.25.
  EXPECT_NEAR(t.amplitude[0], 2.0, 1e-3);
  EXPECT_NEAR(t.amplitude[1], 1.0, 1e-9);
  EXPECT_NEAR(t.amplitude[2], 0.5, 1e-3);
  EXPECT_NEAR(t.amplitude[3], 0.25, 1e-3);
  EXPECT_NEAR(t.amplitude[4], 0.0, 1e-3);
  for (int k = 1; k <= 3; ++k) {
    long double c, si;
    Oracle(s, k, c, si);
    // The stored coefficients are relative too, so they are multiplied by the reference amplitude
    // before the comparison.
    EXPECT_NEAR(t.cosine[static_cast<std::size_t>(k)] * t.amplitude[0], static_cast<double>(c), 1e-6) << k;
    EXPECT_NEAR(t.sine[static_cast<std::size_t>(k)] * t.amplitude[0], static_cast<double>(si), 1e-6) << k;
  }
  // A sine of phase 0 is the reference: phase[0] = 270 + 90 brought to 0.
  EXPECT_NEAR(t.phase[0], 0.0, 1e-3);
  EXPECT_NEAR(t.phase[1], 0.0, 1e-3);
  // sin(2wt + 0.5) against sin(wt): the phase shift in degrees relative to
  // order times the reference's.
  EXPECT_NEAR(t.phase[2], 0.5 * 180 / M_PI, 0.05);
  EXPECT_NEAR(t.phase[3], -1.0 * 180 / M_PI, 0.05);
}

TEST(HarmonicAnalysis, SineOverOnePeriodWithThreeHarmonics) {
  const Signal s = Harmonics(10000, 1.0, {{1, 1.0, 0.0}});
  FourierTables t;
  HarmonicAnalysis(0, 10000, s.x.data(), s.y.data(), 3, t);
  EXPECT_NEAR(t.amplitude[1], 1.0, 1e-12);
  EXPECT_NEAR(t.amplitude[0], 1.0, 1e-3);
  EXPECT_LT(t.amplitude[2], 1e-3);
  EXPECT_LT(t.amplitude[3], 1e-3);
  EXPECT_NEAR(t.phase[1], 0.0, 1e-3);
}

TEST(HarmonicAnalysis, ATieTakesTheLowerOrder) {
  // One non-zero sample at the interval's start: every order has the same
  // amplitude, exactly.
  const std::vector<double> x{0, 1, 2, 3};
  const std::vector<double> y{1, 0, 0, 0};
  FourierTables t;
  HarmonicAnalysis(0, 3, x.data(), y.data(), 3, t);
  EXPECT_EQ(t.amplitude[1], 1.0);
  EXPECT_EQ(t.amplitude[2], 1.0);
  EXPECT_EQ(t.amplitude[3], 1.0);
  // Only the first sample counts: 1 x 1 divided by half the period, 3 / 2. All of it is cosine,
  // which gives the reference phase 90.
  EXPECT_DOUBLE_EQ(t.amplitude[0], 1.0 / 1.5);
  EXPECT_EQ(t.phase[0], 90.0);
  EXPECT_EQ(t.phase[1], 0.0);  // order 1 is the reference
  // The reference phase is subtracted once per order: 90 - 2 x 90 = -90, and for order 3, 90 - 3 x
  // 90 = -180.
  EXPECT_EQ(t.phase[2], -90.0);
  EXPECT_EQ(t.phase[3], -180.0);
}

TEST(HarmonicAnalysis, IntervalsWithNothingToAnalyseShowZeroRows) {
  FourierTables t;
  const Signal s = Harmonics(100, 1.0, {{1, 1.0, 0.0}});
  HarmonicAnalysis(0, 100, s.x.data(), s.y.data(), 3, t);
  // Proves that the tables hold real values, so the zeros expected below have to be written by the
  // analysis.
  ASSERT_GT(t.amplitude[1], 0.5);
  const std::vector<double> flat_x{1, 2, 3, 1};  // equal X at both ends
  const std::vector<double> zero_y(100, 0.0);
  // The interval is only 1e-300 long while X reaches 2e300, so their quotient overflows. The
  // results need only be finite.
  const std::vector<double> far_x{0, 1e300, 2e300, 1e-300};
  const struct {
    const char* name;
    std::uint32_t start, end;
    const double* x;
    const double* y;
    int result;
  } cases[] = {
      {"one sample", 5, 5, s.x.data(), s.y.data(), -1},
      {"X equal at both ends", 0, 3, flat_x.data(), s.y.data(), 0},
      {"no amplitude", 0, 99, s.x.data(), zero_y.data(), 0},
      {"X far outside its ends", 0, 3, far_x.data(), s.y.data(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fills the tables again before every case; otherwise zeros left by the previous one would
    // pass.
    HarmonicAnalysis(0, 100, s.x.data(), s.y.data(), 3, t);
    // Only the single sample returns -1. The other cases return 0 although there is nothing, or
    // nothing sensible, to show.
    EXPECT_EQ(HarmonicAnalysis(c.start, c.end, c.x, c.y, 3, t), c.result);
    for (int k = 0; k <= 3; ++k) {
      EXPECT_TRUE(std::isfinite(t.amplitude[static_cast<std::size_t>(k)]));
      EXPECT_TRUE(std::isfinite(t.phase[static_cast<std::size_t>(k)]));
      if (std::string(c.name) != "X far outside its ends") {
        EXPECT_EQ(t.amplitude[static_cast<std::size_t>(k)], 0.0);
        EXPECT_EQ(t.phase[static_cast<std::size_t>(k)], 0.0);
      }
    }
  }
}

TEST(HarmonicAnalysis, UnevenNonMonotonicXAndOrdersAboveHalfTheSamples) {
  // X steps back from 0.3 to 0.1 and from 0.7 to 0.65, so some weights are negative and must keep
  // their sign.
  const std::vector<double> x{0, 0.3, 0.1, 0.7, 0.65, 1.0};
  const std::vector<double> y{1, -2, 0.5, 3, -1, 2};
  FourierTables t;
  ASSERT_EQ(HarmonicAnalysis(0, 5, x.data(), y.data(), 140, t), 0);
  Signal s{x, y};
  // Order 140 is far above what six samples can resolve, but the sums stay defined and must match
  // the direct calculation.
  for (const int k : {1, 7, 140}) {
    long double c, si;
    Oracle(s, k, c, si);
    EXPECT_NEAR(t.cosine[static_cast<std::size_t>(k)] * t.amplitude[0], static_cast<double>(c), 1e-6) << k;
    EXPECT_NEAR(t.sine[static_cast<std::size_t>(k)] * t.amplitude[0], static_cast<double>(si), 1e-6) << k;
  }
}

TEST(FourierResultText, ByteExactWithPeriodsSkipped) {
  FourierTables t;
  for (int k = 0; k < 6; ++k) {
    t.amplitude[static_cast<std::size_t>(k)] = k * 0.125;
    t.phase[static_cast<std::size_t>(k)] = -k * 10.5;
  }
  // Two periods are skipped, so row 1 shows index 3: 3 x 0.125 = 0.375 and -3 x 10.5 = -31.5. The
  // line above the rows is index 0, the reference.
  EXPECT_EQ(FourierResultText(t, 3, 2),
            "             Amplitude               Phase\r\n\r\n"
            "             0.0000000           0.0000000\r\n\r\n"
            " 1           0.3750000         -31.5000000\r\n"
            " 2           0.5000000         -42.0000000\r\n"
            " 3           0.6250000         -52.5000000\r\n");
  // Both ends are included: (1 + 2 + 4) / 3 = 2.3333333. The temporary vector lives until the end
  // of the full expression, so its pointer stays valid during the call.
  EXPECT_EQ(MeanText(std::vector<double>{1, 2, 4}.data(), 0, 2), "        2.3333333");
}

}  // namespace
}  // namespace comtera
