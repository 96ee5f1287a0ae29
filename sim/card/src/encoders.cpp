#include "encoders.h"

#include "fixed_point.h"
#include "marvek_sim/registers.h"

namespace marvek_sim {
namespace {

std::int64_t EdgesAt(std::int64_t position, const EncoderScale& scale) {
  const __int128 scaled = static_cast<__int128>(position) * scale.numerator;
  const auto edges =
      static_cast<std::int64_t>(FloorDiv128(scaled, static_cast<__int128>(scale.denominator) * kOnePulse));
  return scale.sign * edges;
}

std::int64_t MarkEdges(std::int64_t mark, const EncoderScale& scale) {
  const __int128 scaled = static_cast<__int128>(mark) * scale.numerator;
  return scale.sign * static_cast<std::int64_t>(FloorDiv128(scaled, scale.denominator));
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// A mark is one pulse wide: the index input is on while the input stands on it.
// Reading the low word of a 32-bit value freezes its high word for the next
// read, so a low-then-high read cannot tear; a high read alone is live.
std::uint16_t ReadHalf(std::uint32_t value, bool high, std::uint16_t& hold, bool& held) {
  if (!high) {
    hold = static_cast<std::uint16_t>(value >> 16);
    held = true;
    return static_cast<std::uint16_t>(value);
  }
  const std::uint16_t result = held ? hold : static_cast<std::uint16_t>(value >> 16);
  held = false;
  return result;
}

bool OnMark(std::int64_t position, const EncoderScale& scale) {
  if (scale.index_period <= 0) return false;
  const std::int64_t from_offset = WholePulses(position) - scale.index_offset;
  return FloorDiv(from_offset, scale.index_period) * scale.index_period == from_offset;
}

}  // namespace

void Encoders::PowerOn() {
  channels_ = {};
  group_enable_ = {};
  group_condition_ = {};
  control_ = 0;
}

void Encoders::ResetGroup(int group) {
  for (int j = 0; j < 3; ++j) {
    Channel& c = channels_[group * 3 + j];
    c.zero = c.edges;
    c.count = 0;
    c.latch = 0;
    c.one_shot_armed = true;
    c.count_held = c.latch_held = false;
    c.marks_met = 0;
  }
  group_condition_[group] = 0;
}

std::int64_t Encoders::Divisor(const Channel& c) const {
  // Input rate, bits 6-7: code 1 counts x1, 2 counts x2, 3 counts x4; this
  // card also counts x4 with code 0, its power-on value.
  switch ((c.input_config >> 6) & 3) {
    case 1: return 4;
    case 2: return 2;
    default: return 1;
  }
}

std::int64_t Encoders::CountAt(const Channel& c, std::int64_t edges) const {
  return FloorDiv(edges - c.zero, Divisor(c));
}

void Encoders::Raise(int ch, unsigned enable_bit) {
  const int group = ch / 3;
  if ((group_enable_[group] & (1u << enable_bit)) == 0) return;
  group_condition_[group] |= static_cast<std::uint16_t>(1u << (enable_bit + 3));
  latch_.Raise();
}

bool Encoders::Read(std::uint32_t offset, std::uint16_t& value) {
  for (int g = 0; g < 3; ++g) {
    if (offset != reg::EncoderGroup(g)) continue;
    // Bits 0-2: index input of the members; bits 3-8: conditions, cleared by the read.
    value = group_condition_[g];
    for (int j = 0; j < 3; ++j)
      if (channels_[g * 3 + j].on_mark) value |= 1u << j;
    group_condition_[g] = 0;
    return true;
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    const std::uint32_t base = reg::EncoderBase(ch);
    if (offset < base || offset > base + 6) continue;
    Channel& c = channels_[ch];
    const auto count = static_cast<std::uint32_t>(static_cast<std::int32_t>(c.count));
    switch (offset - base) {
      case 0: value = ReadHalf(count, false, c.count_high_hold, c.count_held); return true;
      case 2: value = ReadHalf(count, true, c.count_high_hold, c.count_held); return true;
      case 4: value = ReadHalf(static_cast<std::uint32_t>(c.latch), false, c.latch_high_hold, c.latch_held); return true;
      case 6: value = ReadHalf(static_cast<std::uint32_t>(c.latch), true, c.latch_high_hold, c.latch_held); return true;
      default: return false;
    }
  }
  return false;
}

bool Encoders::Write(std::uint32_t offset, std::uint16_t value) {
  for (int g = 0; g < 3; ++g) {
    if (offset == reg::EncoderGroup(g)) {
      group_enable_[g] = value;
      return true;
    }
  }
  if (offset == reg::kEncoderControl) {
    control_ = value;  // the filter clock (bits 0-7) is kept only: inputs are clean
    return true;
  }
  if (offset == reg::kEncoderClear) {
    // Clearing moves the counter's zero to where the input stands now.
    for (int ch = 0; ch < kChannels; ++ch) {
      if (value & (1u << ch)) {
        channels_[ch].zero = channels_[ch].edges;
        channels_[ch].count = 0;
      }
    }
    return true;
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    const std::uint32_t base = reg::EncoderBase(ch);
    if (offset < base || offset > base + 6) continue;
    Channel& c = channels_[ch];
    switch (offset - base) {
      case 0:
        c.compare_low = value;
        return true;
      case 2:  // the compare value takes effect with its high word
        c.compare = static_cast<std::int32_t>((static_cast<std::uint32_t>(value) << 16) | c.compare_low);
        return true;
      case 4: {
        // Input type, inversions and A/B swap describe the encoder's signals;
        // the simulated encoder always delivers what they describe, so only
        // the rate changes counting. The count stays where it is.
        const std::int64_t count = c.count;
        c.input_config = value;
        c.zero = c.edges - count * Divisor(c);
        return true;
      }
      case 6:
        // Trigger: bits 0-8 select the index marks of channels 0-8 as latch
        // source (bits 9-14 select nothing on this card). Mode 0 (bit 15
        // clear) latches once, at the first trigger after this write; mode 1
        // latches at every trigger.
        c.trigger = value;
        c.one_shot_armed = true;
        return true;
      default:
        return false;
    }
  }
  return false;
}

void Encoders::Place(int ch, std::int64_t position, const EncoderScale& scale) {
  Channel& c = channels_[ch];
  const std::int64_t edges = EdgesAt(position, scale);
  c.zero += edges - c.edges;
  c.edges = edges;
  c.position = position;
  c.on_mark = OnMark(position, scale);
}

void Encoders::Follow(int ch, std::int64_t position, const EncoderScale& scale) {
  Channel& c = channels_[ch];
  const std::int64_t from = c.position;
  if (!Started()) {
    Place(ch, position, scale);  // a stopped counter does not count
    return;
  }
  const std::int64_t before = c.count;
  c.edges = EdgesAt(position, scale);
  c.position = position;
  c.count = CountAt(c, c.edges);

  if (c.count != before) {
    const std::int64_t target = c.compare;
    if ((before < target && target <= c.count) || (c.count <= target && target < before)) Raise(ch, ch % 3);
  }

  c.on_mark = OnMark(position, scale);
  if (scale.index_period <= 0 || position == from) return;
  const std::int64_t period = scale.index_period;
  const std::int64_t offset = scale.index_offset;
  // Marks passed in this move, at the count the counter had on each mark.
  std::int64_t lowest = 0, highest = 0;
  if (position > from) {
    lowest = FloorDiv(from, kOnePulse) + 1;
    highest = FloorDiv(position, kOnePulse);
  } else {
    lowest = CeilDiv(position, kOnePulse);
    highest = CeilDiv(from, kOnePulse) - 1;
  }
  const std::int64_t low_mark = offset + CeilDiv(lowest - offset, period) * period;
  const std::int64_t high_mark = offset + FloorDiv(highest - offset, period) * period;
  if (low_mark > high_mark) return;
  const std::int64_t first = position > from ? low_mark : high_mark;
  const std::int64_t last = position > from ? high_mark : low_mark;
  if (c.marks_met == 0) c.first_mark_count = CountAt(c, MarkEdges(first, scale));
  c.last_mark_count = CountAt(c, MarkEdges(last, scale));
  c.marks_met += static_cast<int>((high_mark - low_mark) / period + 1);
}

unsigned Encoders::Settle() {
  unsigned marks = 0;
  for (int ch = 0; ch < kChannels; ++ch) {
    Channel& c = channels_[ch];
    const unsigned sources = c.trigger & 0x1FF;
    if (sources == 0) continue;
    const bool every_trigger = (c.trigger & 0x8000) != 0;
    if (!every_trigger && !c.one_shot_armed) continue;
    bool hit = false;
    std::int64_t value = 0;
    if ((sources & (1u << ch)) && c.marks_met > 0) {
      hit = true;
      value = every_trigger ? c.last_mark_count : c.first_mark_count;
    } else {
      // Another channel's mark latches this channel's count as the cycle ends.
      for (int k = 0; k < kChannels && !hit; ++k)
        if (k != ch && (sources & (1u << k)) && channels_[k].marks_met > 0) hit = true;
      value = c.count;
    }
    if (!hit) continue;
    c.latch = static_cast<std::int32_t>(value);
    if (!every_trigger) c.one_shot_armed = false;
    Raise(ch, 3 + ch % 3);
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    if (channels_[ch].marks_met > 0) marks |= 1u << ch;
    channels_[ch].marks_met = 0;
  }
  return marks;
}

}  // namespace marvek_sim
