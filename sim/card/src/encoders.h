#pragma once
// Encoder module: nine counters in three groups of three, with latch,
// compare and index logic.
#include <array>
#include <cstdint>

#include "request_latch.h"

namespace marvek_sim {

// How an encoder channel sees the position it follows: counts per pulse,
// sign, and the index marks of its scale (in pulses).
struct EncoderScale {
  std::int64_t numerator = 1;
  std::int64_t denominator = 1;
  int sign = 1;
  std::int64_t index_period = 0;  // 0: no marks
  std::int64_t index_offset = 0;
};

class Encoders {
 public:
  static constexpr int kChannels = 9;

  explicit Encoders(RequestLatch& latch) : latch_(latch) {}

  void PowerOn();
  void ResetGroup(int group);  // counters, latches, holds, conditions of one group

  bool Read(std::uint32_t offset, std::uint16_t& value);
  bool Write(std::uint32_t offset, std::uint16_t value);

  // Moves channel ch's input to a position (1/65536 pulse) on its scale.
  // Call for every channel once per cycle, then Settle() once.
  void Follow(int ch, std::int64_t position, const EncoderScale& scale);
  // Returns the channels (bit per channel) that passed an index mark.
  unsigned Settle();
  // Places the input without counting (power-on position of the stage).
  void Place(int ch, std::int64_t position, const EncoderScale& scale);

  std::int32_t Count(int ch) const { return static_cast<std::int32_t>(channels_[ch].count); }
  std::int32_t Latch(int ch) const { return channels_[ch].latch; }
  bool Started() const { return (control_ & kStart) != 0; }
  bool GroupPending(int group) const { return group_condition_[group] != 0; }

 private:
  static constexpr std::uint16_t kStart = 0x8000;

  struct Channel {
    std::uint16_t input_config = 0;
    std::uint16_t trigger = 0;
    std::int64_t position = 0;  // input position, 1/65536 pulse
    std::int64_t edges = 0;     // input position in counts at four-fold evaluation
    std::int64_t zero = 0;   // edges where the counter reads 0
    std::int64_t count = 0;
    std::int32_t latch = 0;
    bool one_shot_armed = true;
    std::int32_t compare = 0;
    std::uint16_t compare_low = 0;
    std::uint16_t count_high_hold = 0;
    bool count_held = false;
    std::uint16_t latch_high_hold = 0;
    bool latch_held = false;
    bool on_mark = false;
    // Marks met during the current cycle, in order of travel.
    int marks_met = 0;
    std::int64_t first_mark_count = 0;
    std::int64_t last_mark_count = 0;
  };

  std::int64_t Divisor(const Channel& c) const;
  std::int64_t CountAt(const Channel& c, std::int64_t edges) const;
  void Raise(int ch, unsigned enable_bit);

  RequestLatch& latch_;
  std::array<Channel, kChannels> channels_{};
  std::array<std::uint16_t, 3> group_enable_{};
  std::array<std::uint16_t, 3> group_condition_{};
  std::uint16_t control_ = 0;
};

}  // namespace marvek_sim
