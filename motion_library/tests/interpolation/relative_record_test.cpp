// Raw records with the relative flag: their targets count from where the
// command starts, and are made absolute once, when it is planned.
#include <gtest/gtest.h>

#include <ostream>

#include "support/simulated_group.h"

namespace qmx::test {
namespace {

struct RelativeCase {
  const char* name;
  IPO_COMMAND record;  // queued with the relative flag after a line to (5, 1, 0)
  Axes end;
};

void PrintTo(const RelativeCase& c, std::ostream* os) { *os << c.name; }

IPO_COMMAND Relative(IPO_COMMAND record) {
  record.relative = 1;
  return record;
}

class RelativeRecords : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(RelativeRecords, CountFromTheCommandStartOnce) {
  const RelativeCase& c = GetParam();
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(LineRecord({5, 1, 0, 0, 0, 0}, 50.0)));
  ASSERT_TRUE(g.Queue(c.record));
  ASSERT_TRUE(g.RunToIdle());
  EXPECT_EQ(g.kernel().interpolationError.Load(), 0);
  EXPECT_EQ(g.Position(), c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RelativeRecords,
    ::testing::Values(
        RelativeCase{"Line", Relative(LineRecord({3, -1, 0, 0.5, 0, 0}, 50.0)), {8, 0, 0, 0.5, 0, 0}},
        RelativeCase{"PointToPoint", Relative(PointToPointRecord({1, -3, 0, 0, 0, 1}, 80.0)), {6, -2, 0, 0, 0, 1}},
        RelativeCase{"Jog", Relative(JogRecord({0, 0, 2, 0, 0, 0}, 80.0)), {5, 1, 2, 0, 0, 0}},
        // End and centre of an arc count from the start: a half circle to (11, 1).
        RelativeCase{"Arc", Relative(ArcRecord({6, 0, 0, 0, 0, 0}, {3, 0, 0}, 1, QMX_PLANE_XY, 30.0)),
                     {11, 1, 0, 0, 0, 0}},
        // A helix's targets count from the start, its centre does not: two turns about (8, 1).
        RelativeCase{"Helix", Relative(HelixRecord({0, 0, 4, 0, 0, 0}, {8, 1, 0}, 1, QMX_PLANE_XY, 2.0, 30.0)),
                     {5, 1, 4, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qmx::test
