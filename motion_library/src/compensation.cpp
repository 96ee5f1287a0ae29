/*
 * Corrects pulse positions by a 256-point table per direction of motion, interpolating linearly
 * between neighbouring points. The forward path returns just the change in correction and keeps
 * the running total in the channel's appliedCompensation; the inverse path searches the same table
 * and stores nothing. Both leave an unmapped axis or a zero interval uncorrected.
 */
#include "compensation.h"

#include <algorithm>
#include <cmath>

#include "conversions.h"
#include "lookups.h"

namespace qmx {
namespace {
constexpr int kTablePoints = 256;

const Shared<std::int32_t>* Table(int slot, bool positive) {
  const CompensationTables& t = State().compTables[slot];
  return positive ? t.forward : t.backward;
}
}  // namespace

std::int32_t RoundHalfAway(double x) { return SaturateToI32(std::round(x)); }

std::int32_t CompensationStep(int group, int axis, double position, bool positive) {
  const int slot = AxisSlot(group, axis);
  if (slot < 0) return 0;
  ChannelState& ch = State().channels[slot];
  const std::int32_t interval = ch.compInterval.Load();
  if (interval == 0) return 0;
  const double e = position / interval + ch.compOrigin.Load();
  // Negated so that NaN is refused too. Outside the table the applied correction stays as it was,
  // so the next step inside it returns the whole change since then.
  if (!(e >= 0.0 && e <= kTablePoints - 1)) return 0;
  const Shared<std::int32_t>* table = Table(slot, positive);
  const int m = static_cast<int>(std::floor(e));
  const int n = static_cast<int>(std::ceil(e));
  const double lower = table[m].Load();
  // With interval 1000, origin 0 and position 2500, e is 2.5; points 2 and 3 holding 40 and 60
  // give 50, and with 45 already applied the step returns 5.
  const std::int32_t v =
      m == n ? table[m].Load() : RoundHalfAway((static_cast<double>(table[n].Load()) - lower) * (e - m) + lower);
  const std::int32_t increment = WrapAdd(v, WrapSigned(ch.appliedCompensation.Load(), -1));
  ch.appliedCompensation.Store(v);
  return increment;
}

std::int32_t InverseCompensation(int group, int axis, bool positive, std::int32_t b) {
  const int slot = AxisSlot(group, axis);
  if (slot < 0) return b;
  const ChannelState& ch = State().channels[slot];
  const std::int32_t interval = ch.compInterval.Load();
  if (interval == 0 || b == 0) return b;
  const double origin = ch.compOrigin.Load();
  const double f = static_cast<double>(b) / interval + origin;
  const double lower = std::floor(f);
  const double upper = std::ceil(f);
  const Shared<std::int32_t>* table = Table(slot, positive);
  // Segments [lower + r, upper + r] that lie in the table, nearest shift first
  // (r = 0, +1, -1, +2, ...); at most 256 of them exist.
  const double rMin = -lower;
  const double rMax = (kTablePoints - 1) - upper;
  if (rMin > rMax) return b;
  // When shift 0 misses the table, the search starts just short of the first shift that fits: for
  // f = 300.5 rMax is -46, so k starts at 45.
  const double start = std::max(0.0, std::min(std::fabs(rMin), std::fabs(rMax)) - 1.0);
  const double nearest = (rMin <= 0.0 && rMax >= 0.0) ? 0.0 : start;
  for (double k = nearest; k <= std::max(std::fabs(rMin), std::fabs(rMax)); k += 1.0) {
    for (int side = 0; side < 2; ++side) {
      if (side == 1 && k == 0.0) break;
      const double r = side == 0 ? k : -k;
      if (r < rMin || r > rMax) continue;
      const int l = static_cast<int>(lower + r);
      const int u = static_cast<int>(upper + r);
      const double w = (l - origin) * interval + table[l].Load();
      const double t = (u - origin) * interval + table[u].Load();
      // The compensated ends must enclose b. With the same points and b = 2550, w is 2040 and t is
      // 3060, so the correction is 50 and the result 2500. Equal ends are handled apart because
      // the slope would divide by zero.
      if (!(w <= b && b <= t)) continue;
      const double correction = t == w ? static_cast<double>(table[l].Load())
                                       : table[l].Load() + (b - w) * (static_cast<double>(table[u].Load()) - table[l].Load()) / (t - w);
      return WrapAdd(b, WrapSigned(RoundHalfAway(correction), -1));
    }
  }
  return b;
}

}  // namespace qmx
