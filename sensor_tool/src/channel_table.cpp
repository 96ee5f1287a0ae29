/*
 * Holds a run's readings as the drive's own words, one table per channel and one row per point,
 * with a bit mask per point for the channels read; Recreate sizes everything and must come before
 * Store has any effect.
 */
#include "halvesto/channel_table.h"

namespace halvesto {

void ChannelTables::Recreate(int steps) {
  steps_ = steps;
  exist_ = true;
  const auto points = static_cast<std::size_t>(LastPoint() + 1);
  for (auto& table : tables_) table.assign(points, ChannelRow{});
  channels_read_.assign(points, 0u);
  readings_ = 0;
}

int ChannelTables::PointsRead() const {
  constexpr unsigned kAllChannels = (1u << kChannels) - 1;
  int points = 0;
  for (const unsigned read : channels_read_) points += read == kAllChannels ? 1 : 0;
  return points;
}

// Out-of-range requests give a shared empty string, so the reference is valid there too.
const std::string& ChannelTables::At(int channel, int point, Column column) const {
  static const std::string kNone;
  if (!exist_ || channel < 0 || channel >= kChannels || point < 0 || point > LastPoint()) return kNone;
  return tables_[static_cast<std::size_t>(channel)][static_cast<std::size_t>(point)]
                [static_cast<std::size_t>(column)];
}

void ChannelTables::Store(int channel, int point, const std::array<std::string, 3>& words) {
  if (!exist_ || channel < 0 || channel >= kChannels || point < 0 || point > LastPoint()) return;
  ChannelRow& row = tables_[static_cast<std::size_t>(channel)][static_cast<std::size_t>(point)];
  unsigned& read = channels_read_[static_cast<std::size_t>(point)];
  const unsigned bit = 1u << channel;
  // Counts a channel and point once: a second reading replaces the words but leaves readings_
  // alone.
  if ((read & bit) == 0) ++readings_;
  read |= bit;
  row[1] = words[0];
  row[2] = words[1];
  row[3] = words[2];
}

}  // namespace halvesto
