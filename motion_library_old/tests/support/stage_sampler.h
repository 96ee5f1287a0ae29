#pragma once
// The stage both builds' travel tests drive: its switches and their poll, and
// the cycle routine that hands the running test's watch the stage's positions
// on every card cycle (one test at a time in a test program).
#include <cstdint>
#include <string>

#include "marvek_sim/card.h"
#include "travel_watch.h"

namespace travel_watch {

constexpr std::int64_t kSwitch = 90000;  // pulses, either side

// The switch poll's spacing in cycles: about every 5 ms.
inline int PollEvery(int periodMs) { return 5 / periodMs; }

// Moves that end a little or well past a switch: both cycles, two speeds,
// 100, 2000 and 5000 pulses past, on either side.
struct PastTheSwitch {
  int periodMs;
  double speed;  // units per second
  int direction;
  std::int64_t past;  // pulses beyond the switch where the move ends
};

inline constexpr PastTheSwitch kPastTheSwitch[] = {
    {1, 20.0, 1, 100},   {1, 20.0, 1, 2000},  {1, 20.0, 1, 5000},  {1, 40.0, 1, 100},
    {1, 40.0, 1, 2000},  {1, 40.0, 1, 5000},  {5, 20.0, 1, 100},   {5, 20.0, 1, 2000},
    {5, 20.0, 1, 5000},  {5, 40.0, 1, 100},   {5, 40.0, 1, 2000},  {5, 40.0, 1, 5000},
    {1, 40.0, -1, 2000}, {5, 40.0, -1, 100},  {5, 40.0, -1, 5000},
};

inline std::string Describe(const PastTheSwitch& c) {
  return "cycle " + std::to_string(c.periodMs) + " ms, " + std::to_string(c.speed) + " units/s, " +
         std::to_string(c.past) + " pulses past the " + (c.direction > 0 ? "+" : "-") + " switch";
}

class StageSampler {
 public:
  static void Attach(marvek_sim::Card& card, TravelWatch& watch) {
    card_ = &card;
    watch_ = &watch;
  }
  static void Detach() {
    card_ = nullptr;
    watch_ = nullptr;
  }
  // The cycle routine.
  static void Sample() {
    if (card_ == nullptr || watch_ == nullptr) return;
    Positions at{};
    for (int a = 0; a < kWatchedAxes; ++a) at[a] = card_->AxisPosition(a);
    watch_->Sample(at);
  }

 private:
  static inline marvek_sim::Card* card_ = nullptr;
  static inline TravelWatch* watch_ = nullptr;
};

}  // namespace travel_watch
