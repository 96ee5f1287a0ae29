#pragma once
// The stage both builds' travel tests drive: its switches and their poll, and
// the cycle routine that hands the running test's watch the stage's positions
// on every card cycle (one test at a time in a test program).
#include <cstdint>

#include "marvek_sim/card.h"
#include "travel_watch.h"

namespace travel_watch {

constexpr std::int64_t kSwitch = 90000;  // pulses, either side

// The switch poll's spacing in cycles: about every 5 ms.
inline int PollEvery(int periodMs) { return 5 / periodMs; }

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
