#pragma once
// What Run keeps of a line move from one press to the next, and the state
// of the Repeat refill: the forward-back pairs it queued that have not run
// to their end yet, by their command indices.
#include <array>
#include <cstdint>
#include <deque>

#include "movanta/program_state.h"

namespace movanta {

struct LineRun {
  std::array<double, kAxes> target{};  // library units; U stays 0
  double feed_speed = 0;               // library units per second
  std::uint32_t delay_ms = 0;
  std::array<double, 6> start{};  // the position at Run, absolute mode only
};

// The command indices of one queued forward-back pair, first to last.
struct QueuedPair {
  std::int32_t first = 0;
  std::int32_t last = 0;
  bool Holds(std::int32_t index) const {
    return first <= last ? index >= first && index <= last : index >= first || index <= last;
  }
};

struct RepeatRefill {
  bool active = false;
  std::deque<QueuedPair> pairs;  // oldest first
};

// Pairs the refill keeps queued, the running one included: enough to cover
// a refill interval, few enough never to fill the library's queue.
inline constexpr std::size_t kRepeatPairsAhead = 4;
inline constexpr int kRepeatRefillMs = 20;

}  // namespace movanta
