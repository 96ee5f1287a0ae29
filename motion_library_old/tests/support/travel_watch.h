#pragma once
// What an outside caller checks on every card cycle while axes run at the
// ends of their travel, for either library build: once an over-travel switch
// is pressed, the axis goes no further into it later than the library's
// switch poll allows (while the library's switch check is on), a jog never
// moves its axis against the jog's direction, and after a refused jog
// nothing moves. Plain
// C++: each build's test feeds it the stage's positions from its cycle
// routine (the card's interrupt thread), so every card cycle is seen even
// while a library wait runs the card.
#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>

namespace travel_watch {

constexpr int kWatchedAxes = 2;  // X, Y
using Positions = std::array<std::int64_t, kWatchedAxes>;

// The stage's switches in output pulses, pressed at and beyond, on every axis.
struct Switches {
  std::int64_t minus = 0, plus = 0;
};

// A jog as the watch knows it: its axis and direction; refused: nothing may move.
struct Jog {
  int axis = -1;  // -1: no jog
  int direction = 0;
  bool refused = false;
};

class TravelWatch {
 public:
  // `pollEvery`: the cycles between two switch polls of the library. The poll
  // after the cycle that pressed a switch sees it and stops the pulses on the
  // card; the cycle after that poll outputs nothing toward it.
  TravelWatch(Switches switches, int pollEvery) : switches_(switches), allowed_(pollEvery) {}

  void SetSwitchCheck(bool on) {
    std::lock_guard lock(mutex_);
    checking_ = on;
  }
  void SetJog(Jog jog) {
    std::lock_guard lock(mutex_);
    jog_ = jog;
  }

  // One card cycle's stage positions.
  void Sample(const Positions& now) {
    std::lock_guard lock(mutex_);
    ++cycle_;
    if (cycle_ > 1) {
      for (int a = 0; a < kWatchedAxes; ++a) Check(a, last_[a], now[a]);
    }
    for (int a = 0; a < kWatchedAxes; ++a) {
      plusFor_[a] = now[a] >= switches_.plus ? plusFor_[a] + 1 : 0;
      minusFor_[a] = now[a] <= switches_.minus ? minusFor_[a] + 1 : 0;
    }
    last_ = now;
  }

  // The first fault seen, empty while every cycle held.
  std::string Fault() const {
    std::lock_guard lock(mutex_);
    return fault_;
  }
  long Cycles() const {
    std::lock_guard lock(mutex_);
    return cycle_;
  }
  // The most cycles an axis went on into a pressed switch after it was pressed.
  int WorstLateCycles() const {
    std::lock_guard lock(mutex_);
    return worstLate_;
  }

 private:
  void Check(int a, std::int64_t from, std::int64_t to) {
    const std::string axis = "axis " + std::to_string(a);
    const std::string move = " moved " + std::to_string(from) + " -> " + std::to_string(to);
    if (checking_ && to > from && plusFor_[a] > 0) {
      worstLate_ = std::max(worstLate_, plusFor_[a]);
      if (plusFor_[a] > allowed_)
        Fail(axis + move + " into the + switch " + std::to_string(plusFor_[a]) + " cycles after it was pressed");
    }
    if (checking_ && to < from && minusFor_[a] > 0) {
      worstLate_ = std::max(worstLate_, minusFor_[a]);
      if (minusFor_[a] > allowed_)
        Fail(axis + move + " into the - switch " + std::to_string(minusFor_[a]) + " cycles after it was pressed");
    }
    if (jog_.axis < 0 || to == from) return;
    if (jog_.refused) {
      Fail(axis + move + " after a refused jog");
    } else if (a == jog_.axis && (to - from) * jog_.direction < 0) {
      Fail(axis + move + " against its jog's direction " + std::to_string(jog_.direction));
    }
  }
  void Fail(const std::string& what) {
    if (fault_.empty()) fault_ = "cycle " + std::to_string(cycle_) + ": " + what;
  }

  mutable std::mutex mutex_;
  const Switches switches_;
  const int allowed_;
  bool checking_ = true;
  Jog jog_;
  long cycle_ = 0;
  Positions last_{};
  std::array<int, kWatchedAxes> plusFor_{}, minusFor_{};  // cycles each switch has been pressed
  int worstLate_ = 0;
  std::string fault_;
};

// The seeded soak both builds run at the ends of the travel: random lines,
// point-to-point moves and jogs (by distance, on to the travel limit, by
// pulses) of X and Y, most of them toward or past the switches, with the
// library's switch check off for a step now and then so that the axes also
// stand past the switches and the travel limits. A held error is cleared before the next
// step; a negative result is a refusal. The switches stand at +-`switchAt`,
// the travel limits at +-`travel`. `build` speaks to one library, in user
// units of 1000 pulses:
//   void SwitchCheck(bool on)
//   std::int32_t Line(double x, double y), PtP(double x, double y)
//   std::int32_t JogSpace(int axis, double distance, double ratio)
//   std::int32_t JogConti(int axis, int direction, double ratio)
//   std::int32_t JogPulse(int axis, std::int32_t pulses)
//   bool RunUntilStopped()                                 false: it never stopped
//   std::int32_t ErrorCode(); bool ClearError()
//   Positions Stage()                                      the stage's positions now
// Every step is watched on every cycle through `watch`. The first failure
// with its seed and step; empty when every step held.
template <class Build>
std::string RunSoak(Build& build, TravelWatch& watch, std::uint32_t seed, int steps, double switchAt, double travel) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  // A place near one end of the travel: mostly the end the axis stands
  // nearer, now and then the other one; half of them a little past the
  // switch, where the end of the move is already on the card when it trips.
  auto nearEnd = [&](std::int64_t from) {
    const double side = (from < 0) != (pick(0, 4) == 0) ? -1.0 : 1.0;
    return side * (pick(0, 1) ? uniform(switchAt + 0.1, switchAt + 5.0) : uniform(travel - 20.0, travel + 15.0));
  };
  bool checking = true;
  std::string previous = "none";
  for (int step = 0; step < steps; ++step) {
    std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": ";
    // The switch check off for one step in eight.
    if (const bool on = pick(0, 7) != 0; on != checking) {
      checking = on;
      build.SwitchCheck(checking);
      watch.SetSwitchCheck(checking);
    }
    const int axis = pick(0, kWatchedAxes - 1);
    const int direction = pick(0, 1) ? 1 : -1;
    const double ratio = uniform(20.0, 100.0);
    const Positions before = build.Stage();
    Jog jog{axis, direction, false};
    std::int32_t result = 0;
    switch (pick(0, 5)) {
      case 0: {
        where += "line";
        jog.axis = -1;
        const double x = nearEnd(before[0]), y = nearEnd(before[1]);  // in this order, on any compiler
        result = build.Line(x, y);
        break;
      }
      case 1: {
        where += "point-to-point";
        jog.axis = -1;
        const double x = nearEnd(before[0]), y = nearEnd(before[1]);
        result = build.PtP(x, y);
        break;
      }
      case 2:
      case 3:
        where += "jog on to the limit";
        watch.SetJog(jog);
        result = build.JogConti(axis, direction, ratio);
        break;
      case 4:
        where += "jog by distance";
        watch.SetJog(jog);
        result = build.JogSpace(axis, direction * uniform(0.5, 25.0), ratio);
        break;
      default:
        where += "jog by pulses";
        watch.SetJog(jog);
        result = build.JogPulse(axis, direction * pick(1, 2048));
        break;
    }
    where += " axis " + std::to_string(axis) + " direction " + std::to_string(direction) + " from (" +
             std::to_string(before[0]) + ", " + std::to_string(before[1]) + ") gave " + std::to_string(result);
    if (jog.axis >= 0 && result < 0) {
      jog.refused = true;
      watch.SetJog(jog);
    }
    const bool stopped = build.RunUntilStopped();
    watch.SetJog(Jog{});
    if (!stopped) return where + ": never stopped";
    if (const std::string fault = watch.Fault(); !fault.empty())
      return where + ": " + fault + " (the step before: " + previous + ")";
    previous = where;
    if (build.ErrorCode() != 0 && !build.ClearError()) return where + ": the error would not clear";
  }
  return {};
}

}  // namespace travel_watch
