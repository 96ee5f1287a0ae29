#pragma once
// What an outside caller checks on every card cycle while queued moves run,
// for either library build: the output point stays on the commanded path,
// the FIFOs of the group's axes hold the same number of records (give or take
// the one the card is taking), "stopped" comes only once every count has
// left the card, and "dwelling" never comes (the runs watched queue no
// dwell). Plain C++: each build's test feeds it the card's readings.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace cycle_watch {

constexpr int kWatchedAxes = 4;                  // X, Y, Z, U
using Point = std::array<double, kWatchedAxes>;  // user units
using Counts = std::array<std::int32_t, kWatchedAxes>;

// One queued move as its path: the output point must lie on one of them.
struct PathPiece {
  enum class Kind { Line, Arc, Box } kind = Kind::Line;
  Point from{}, to{};
  // Arc and helix: centre and radius in XY; Z and U run between from and to.
  double cx = 0.0, cy = 0.0, radius = 0.0;
};

inline double Clamp01(double t) { return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t); }

// Distance in pulses of a point (pulses) from a piece (units x scale).
inline double DistanceFrom(const PathPiece& p, const std::array<double, kWatchedAxes>& at, double scale) {
  auto s = [&](const Point& u, int a) { return u[a] * scale; };
  switch (p.kind) {
    case PathPiece::Kind::Line: {
      double dd = 0.0, dot = 0.0;
      for (int a = 0; a < kWatchedAxes; ++a) {
        const double d = s(p.to, a) - s(p.from, a);
        dd += d * d;
        dot += (at[a] - s(p.from, a)) * d;
      }
      const double t = dd > 0.0 ? Clamp01(dot / dd) : 0.0;
      double e = 0.0;
      for (int a = 0; a < kWatchedAxes; ++a) {
        const double q = s(p.from, a) + t * (s(p.to, a) - s(p.from, a));
        e += (at[a] - q) * (at[a] - q);
      }
      return std::sqrt(e);
    }
    case PathPiece::Kind::Arc: {
      // Off the cylinder in XY, and outside the range of Z and U.
      double e = std::fabs(std::hypot(at[0] - p.cx * scale, at[1] - p.cy * scale) - p.radius * scale);
      for (int a = 2; a < kWatchedAxes; ++a) {
        const double lo = std::min(s(p.from, a), s(p.to, a)), hi = std::max(s(p.from, a), s(p.to, a));
        e = std::max(e, std::max(lo - at[a], at[a] - hi));
      }
      return e;
    }
    case PathPiece::Kind::Box: {  // point-to-point: each axis on its own way
      double e = 0.0;
      for (int a = 0; a < kWatchedAxes; ++a) {
        const double lo = std::min(s(p.from, a), s(p.to, a)), hi = std::max(s(p.from, a), s(p.to, a));
        e = std::max(e, std::max(lo - at[a], at[a] - hi));
      }
      return e;
    }
  }
  return 0.0;
}

// The per-cycle checks of one run of queued moves; the first fault found is kept.
class CycleWatch {
 public:
  CycleWatch(double pulsesPerUnit, double pathTolerance) : scale_(pulsesPerUnit), tolerance_(pathTolerance) {}

  // Path pieces to check the output against; none: the path is not checked
  // (a blended corner leaves the commanded pieces on purpose).
  void SetPath(std::vector<PathPiece> pieces) { pieces_ = std::move(pieces); }

  // One cycle's readings: output counters, FIFO stocks, the motion status.
  void Sample(const Counts& output, const std::array<int, kWatchedAxes>& stock, int status) {
    ++cycle_;
    const auto [lo, hi] = std::minmax_element(stock.begin(), stock.end());
    worstStockSpread_ = std::max(worstStockSpread_, *hi - *lo);
    if (*hi - *lo > 1) Fault(stockFault_, "FIFO stocks " + Text(stock) + " differ by more than one record");
    if (!pieces_.empty()) {
      std::array<double, kWatchedAxes> at{};
      for (int a = 0; a < kWatchedAxes; ++a) at[a] = output[a];
      double best = 1e300;
      for (const PathPiece& p : pieces_) best = std::min(best, DistanceFrom(p, at, scale_));
      worstDistance_ = std::max(worstDistance_, best);
      if (best > tolerance_)
        Fault(pathFault_, "output " + Text(output) + " is " + std::to_string(best) + " pulses off the path");
    }
    if (status == 1 && !stopped_) {
      stopped_ = true;
      stoppedAt_ = output;
      if (*hi != 0) Fault(stopFault_, "stopped with FIFO stocks " + Text(stock));
    } else if (stopped_ && output != stoppedAt_) {
      Fault(stopFault_, "moved to " + Text(output) + " after it read stopped at " + Text(stoppedAt_));
    }
    if (status != 1) stopped_ = false;
    if (status == kDwelling) Fault(dwellFault_, "read dwelling with no dwell queued");
  }

  bool Stopped() const { return stopped_; }
  // Each property's first fault, empty while it holds.
  const std::string& PathFault() const { return pathFault_; }
  const std::string& StockFault() const { return stockFault_; }
  const std::string& StopFault() const { return stopFault_; }
  const std::string& DwellFault() const { return dwellFault_; }
  bool Holds() const { return pathFault_.empty() && stockFault_.empty() && stopFault_.empty() && dwellFault_.empty(); }
  std::string Faults() const {
    return "path: " + Or(pathFault_) + "; stocks: " + Or(stockFault_) + "; stop: " + Or(stopFault_) +
           "; dwell: " + Or(dwellFault_) + " (worst " + std::to_string(worstDistance_) + " pulses off, stocks " +
           std::to_string(worstStockSpread_) + " apart)";
  }
  double WorstDistance() const { return worstDistance_; }
  int WorstStockSpread() const { return worstStockSpread_; }

 private:
  template <class A>
  static std::string Text(const A& v) {
    std::string t = "(";
    for (std::size_t a = 0; a < v.size(); ++a) t += (a ? ", " : "") + std::to_string(v[a]);
    return t + ")";
  }
  static std::string Or(const std::string& fault) { return fault.empty() ? "held" : fault; }
  void Fault(std::string& fault, const std::string& what) {
    if (fault.empty()) fault = "cycle " + std::to_string(cycle_) + ": " + what;
  }

  static constexpr int kDwelling = 3;  // the motion status of a dwelling group

  double scale_, tolerance_;
  std::vector<PathPiece> pieces_;
  long cycle_ = 0;
  bool stopped_ = false;
  Counts stoppedAt_{};
  std::string pathFault_, stockFault_, stopFault_, dwellFault_;
  double worstDistance_ = 0.0;
  int worstStockSpread_ = 0;
};

// A random mixed move from a point, as both builds' exports take it.
struct RandomMove {
  enum class Kind { Line, PointToPoint, Arc, Circle, Helix } kind = Kind::Line;
  Point to{};                     // the end
  double viaX = 0.0, viaY = 0.0;  // arc: a point between
  double cx = 0.0, cy = 0.0;      // arc, circle, helix: the centre
  int direction = 0;              // circle, helix
  double pitch = 1.0;             // helix
  PathPiece piece;
  const char* Name() const {
    switch (kind) {
      case Kind::Line:
        return "line";
      case Kind::PointToPoint:
        return "point-to-point";
      case Kind::Arc:
        return "arc";
      case Kind::Circle:
        return "circle";
      case Kind::Helix:
        return "helix";
    }
    return "?";
  }
};

class MoveSource {
 public:
  explicit MoveSource(std::uint32_t seed) : rng_(seed) {}

  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // A coordinate on a grid of 1/64 unit, within +-range.
  double Grid(double range) { return std::round(Uniform(-range, range) * 64.0) / 64.0; }

  // One random move from `at`; `at` becomes its end.
  RandomMove Next(Point& at) {
    RandomMove m;
    m.piece.from = at;
    switch (Pick(0, 4)) {
      case 0:
      case 1:
        m.kind = Pick(0, 1) ? RandomMove::Kind::Line : RandomMove::Kind::PointToPoint;
        m.to = Point{Grid(20), Grid(20), Grid(10), Grid(10)};
        m.piece.kind = m.kind == RandomMove::Kind::Line ? PathPiece::Kind::Line : PathPiece::Kind::Box;
        break;
      case 2: {  // three points in XY: quarter turns about a grid centre, so the end is on the grid too
        m.kind = RandomMove::Kind::Arc;
        do {
          m.cx = at[0] + Grid(4);
          m.cy = at[1] + Grid(4);
        } while (std::hypot(at[0] - m.cx, at[1] - m.cy) < 0.25);
        const int quarters = Pick(1, 3) * (Pick(0, 1) ? 1 : -1);
        const double dx = at[0] - m.cx, dy = at[1] - m.cy, half = quarters * 0.25 * std::acos(-1.0);
        m.viaX = m.cx + dx * std::cos(half) - dy * std::sin(half);
        m.viaY = m.cy + dx * std::sin(half) + dy * std::cos(half);
        m.to = at;
        for (int q = 0; q < (quarters + 4) % 4; ++q) {  // counter-clockwise quarter turns, exactly
          const double x = m.to[0] - m.cx, y = m.to[1] - m.cy;
          m.to[0] = m.cx - y;
          m.to[1] = m.cy + x;
        }
        break;
      }
      case 3:
        m.kind = RandomMove::Kind::Circle;
        do {
          m.cx = at[0] + Grid(4);
          m.cy = at[1] + Grid(4);
        } while (std::hypot(at[0] - m.cx, at[1] - m.cy) < 0.25);
        m.direction = Pick(0, 1);
        m.to = at;
        break;
      default: {  // whole or half turns, so the end is known without the exports' arithmetic
        m.kind = RandomMove::Kind::Helix;
        do {
          m.cx = at[0] + Grid(3);
          m.cy = at[1] + Grid(3);
        } while (std::hypot(at[0] - m.cx, at[1] - m.cy) < 0.25);
        m.pitch = Pick(0, 1) ? 0.5 : 1.0;
        const int halves = Pick(1, 4);
        m.direction = Pick(0, 1);
        m.to = at;
        m.to[2] = at[2] + (Pick(0, 1) ? 1 : -1) * halves * 0.5 * m.pitch;
        if (halves % 2 == 1) {
          m.to[0] = 2.0 * m.cx - at[0];
          m.to[1] = 2.0 * m.cy - at[1];
        }
        break;
      }
    }
    if (m.kind == RandomMove::Kind::Arc || m.kind == RandomMove::Kind::Circle || m.kind == RandomMove::Kind::Helix) {
      m.piece.kind = PathPiece::Kind::Arc;
      m.piece.cx = m.cx;
      m.piece.cy = m.cy;
      m.piece.radius = std::hypot(at[0] - m.cx, at[1] - m.cy);
    }
    m.piece.to = m.to;
    at = m.to;
    return m;
  }

 private:
  std::mt19937 rng_;
};

// The seeded soak both builds run: random batches of mixed moves, blending
// on every other batch, ramps from a short list; each batch is watched on
// every cycle (the path only without blending: a blended corner leaves the
// pieces on purpose) and must end exactly on its last target. `build`
// speaks to one library:
//   bool Prepare(int ramp, bool blend)           ramps and blending set
//   bool Queue(const RandomMove&)                the export took the move
//   bool WatchUntilStopped(CycleWatch&)          false: it never stopped
//   std::int32_t ErrorCode()
//   std::string OffTarget(const Point&)          empty when on it exactly
// The first failure, with its seed and batch; empty when every batch held.
template <class Build>
std::string RunSoak(Build& build, std::initializer_list<std::uint32_t> seeds, int batches, double pulsesPerUnit) {
  const int ramps[] = {1, 2, 6, 10, 17, 30};
  Point at{};
  for (const std::uint32_t seed : seeds) {
    MoveSource source(seed);
    for (int batch = 0; batch < batches; ++batch) {
      const bool blend = batch % 2 == 1;
      const int ramp = ramps[source.Pick(0, 5)];
      std::string where = "seed " + std::to_string(seed) + " batch " + std::to_string(batch) + " ramp " +
                          std::to_string(ramp) + (blend ? " blending:" : " not blending:");
      if (!build.Prepare(ramp, blend)) return where + " settings refused";
      std::vector<PathPiece> pieces;
      const int count = source.Pick(4, 16);
      for (int k = 0; k < count; ++k) {
        const RandomMove m = source.Next(at);
        where += std::string(" ") + m.Name();
        pieces.push_back(m.piece);
        if (!build.Queue(m)) return where + " refused";
      }
      CycleWatch watch(pulsesPerUnit, 2.0);
      if (!blend) watch.SetPath(pieces);
      if (!build.WatchUntilStopped(watch)) return where + ": never stopped";
      if (!watch.Holds()) return where + ": " + watch.Faults();
      if (const std::int32_t code = build.ErrorCode(); code != 0) return where + ": error " + std::to_string(code);
      if (const std::string off = build.OffTarget(at); !off.empty()) return where + ":" + off;
    }
  }
  return {};
}

// The whole pulse a target stands on: truncated toward zero once moved a
// hair away from zero, as the end-point correction does.
inline std::int32_t WholePulse(double units, double pulsesPerUnit) {
  const double d = units * pulsesPerUnit;
  return static_cast<std::int32_t>(std::trunc(d + std::copysign(1e-10, d)));
}

}  // namespace cycle_watch
