#include "segment_generators.h"

#include <cmath>

#include "profile_codes.h"

namespace qmx {

// Ramp times are whole cycles (steps x period); the quotient of such a
// product by the period may round a hair above the whole number, which must
// not cost a cycle.
double WholeCycles(double duration, double period) {
  constexpr double kSlack = 1e-9;
  return period > 0.0 ? std::ceil(duration / period - kSlack) : 0.0;
}

namespace {

enum class Segment { kAcceleration, kConstant, kDeceleration };

struct Cursor {
  std::int32_t& state;
  double& clock;
  double& fraction;
};

constexpr std::int32_t StartValue(Segment s) {
  return s == Segment::kAcceleration ? kAccStart : s == Segment::kConstant ? kConstStart : kDecStart;
}

// Share of the speed-change distance covered at the fraction u. Any shape but
// the trapezoid runs as the S-curve, the library's default shape, so that a
// record with an unknown shape still moves smoothly instead of standing still
// through the ramp and jumping at its end.
double RampShare(Segment segment, std::int32_t shape, double u) {
  if (segment == Segment::kAcceleration) return shape == kTrapezoid ? u * u : u * u * u * (2.0 - u);
  return shape == kTrapezoid ? u * (2.0 - u) : u * (2.0 - 2.0 * u * u + u * u * u);
}

// The clock is rebuilt from the number of cycles run, not summed, so that the
// end of a long segment is found exactly instead of drifting past it.
double Step(Segment segment, Cursor c, double speed, double distance, double duration, std::int32_t shape,
            double period) {
  const std::int32_t start = StartValue(segment);
  if (c.state == start) {
    c.clock = 0.0;
    c.state = start + 1;
  } else if (c.state == start + 2) {  // a done segment stays done at its end
    c.fraction = 1.0;
    return distance;
  }
  const double cycles = WholeCycles(duration, period);
  if (!(cycles >= 1.0)) {  // no time at all: the segment is over at once
    c.clock = 0.0;
    c.fraction = 1.0;
    c.state = start + 2;
    return distance;
  }
  const double total = cycles * period;
  const double run = std::floor(c.clock / period + 0.5) + 1.0;
  c.clock = run * period;
  const double u = c.clock / total;
  c.fraction = u;
  if (run >= cycles) c.state = start + 2;
  if (segment == Segment::kConstant) return distance * u;
  const double ramp = speed * c.clock / 1000.0;
  return ramp + (distance - speed * total / 1000.0) * RampShare(segment, shape, u);
}

Cursor GroupCursor(GroupKernel& k) { return {k.segmentState, k.plan.segmentClock, k.plan.segmentFraction}; }

Cursor AxisCursor(GroupKernel& k, int axis) {
  return {k.axisSegmentState[axis], k.axisPlans[axis].segmentClock, k.axisPlans[axis].segmentFraction};
}

}  // namespace

void AccSegmentStep(GroupKernel& k, double& out, double startSpeed, double distance, double duration,
                    std::int32_t shape, double period) {
  out = Step(Segment::kAcceleration, GroupCursor(k), startSpeed, distance, duration, shape, period);
}

void ConstSegmentStep(GroupKernel& k, double& out, double, double distance, double duration, double period) {
  out = Step(Segment::kConstant, GroupCursor(k), 0.0, distance, duration, kTrapezoid, period);
}

void DecSegmentStep(GroupKernel& k, double& out, double endSpeed, double distance, double duration,
                    std::int32_t shape, double period) {
  out = Step(Segment::kDeceleration, GroupCursor(k), endSpeed, distance, duration, shape, period);
}

void AxisAccSegmentStep(GroupKernel& k, double& out, double startSpeed, double distance, double duration,
                        std::int32_t shape, int axis) {
  out = Step(Segment::kAcceleration, AxisCursor(k, axis), startSpeed, distance, duration, shape, k.geometry.period);
}

void AxisConstSegmentStep(GroupKernel& k, double& out, double, double distance, double duration, int axis) {
  out = Step(Segment::kConstant, AxisCursor(k, axis), 0.0, distance, duration, kTrapezoid, k.geometry.period);
}

void AxisDecSegmentStep(GroupKernel& k, double& out, double endSpeed, double distance, double duration,
                        std::int32_t shape, int axis) {
  out = Step(Segment::kDeceleration, AxisCursor(k, axis), endSpeed, distance, duration, shape, k.geometry.period);
}

}  // namespace qmx
