// Whole pulses per cycle with the fraction carried, and the whole pulses an
// end point stands on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "planner/emission.h"

using namespace pelmor::planner;

namespace {

// Checks the rounding of motion to whole pulses, both per cycle and at an end point. WholePulses
// updates the residual passed to it, so one variable must serve a whole run of cycles.
TEST(Emission, WholePulsesCarryTheFraction) {
  struct {
    double perCycle;
    std::vector<std::int32_t> pulses;
    std::vector<double> residuals;
  } cases[] = {
      {2.5, {2, 3, 2, 3}, {0.5, 0.0, 0.5, 0.0}},
      {-2.5, {-2, -3, -2, -3}, {-0.5, 0.0, -0.5, 0.0}},
      {0.999, {0, 1, 1, 1}, {0.999, 0.998, 0.997, 0.996}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.perCycle);
    double residual = 0.0, moved = 0.0;
    std::int32_t sent = 0;
    for (std::size_t k = 0; k < c.pulses.size(); ++k) {
      const std::int32_t n = WholePulses(c.perCycle, residual);
      EXPECT_EQ(n, c.pulses[k]) << k;
      EXPECT_NEAR(residual, c.residuals[k], 1e-12) << k;
      sent += n;
      moved += c.perCycle;
      // The sum is nudged because repeated addition can land just under a whole number.
      EXPECT_EQ(sent, static_cast<std::int32_t>(std::trunc(moved + (moved > 0 ? 1e-12 : -1e-12)))) << k;
    }
  }
}

// Values are cut towards zero, except just short of a whole pulse: 5e-11 short counts as 3, 1e-7
// short as 2. The rest can therefore be slightly negative.
TEST(Emission, EndPointsStandOnWholePulses) {
  struct {
    double end, whole;
  } cases[] = {
      {2.99999999995, 3.0}, {0.4, 0.0}, {-2.99999999995, -3.0}, {-0.4, 0.0}, {1000.7, 1000.0},
      {999.9999999999999, 1000.0}, {0.0, 0.0}, {2.9999999, 2.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WholeEndPoint(c.end), c.whole) << c.end;
    EXPECT_NEAR(c.end - WholeEndPoint(c.end), c.end - c.whole, 1e-15) << "the rest stays as residual";
  }
}

}  // namespace
