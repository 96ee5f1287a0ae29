#pragma once
// Real time: a card's own timer fires on time, a sleeping thread wakes late.
// The clock thread therefore sleeps until a little before an event is due and
// watches the clock for the rest. The lead follows how late this machine's
// wake-ups come (about the 90th percentile of recent ones, by a streaming
// estimate), up to kLongestNs, so an idle machine spends little time watching.
#include <cstdint>

namespace marvek_sim {

class WakeLead {
 public:
  static constexpr std::uint64_t kLongestNs = 150'000;

  std::uint64_t Ns() const { return lead_ns_; }

  // How late the last sleep ended.
  void Observe(std::uint64_t lateness_ns) {
    if (lateness_ns > lead_ns_)
      lead_ns_ = lead_ns_ + kUpNs < kLongestNs ? lead_ns_ + kUpNs : kLongestNs;
    else
      lead_ns_ = lead_ns_ > kDownNs ? lead_ns_ - kDownNs : 0;
  }

 private:
  // Nine steps down for every step up settles where one wake-up in ten is
  // later than the lead.
  static constexpr std::uint64_t kDownNs = 500;
  static constexpr std::uint64_t kUpNs = 9 * kDownNs;

  std::uint64_t lead_ns_ = 50'000;
};

}  // namespace marvek_sim
