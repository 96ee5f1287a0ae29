#include "halvesto/channel_table.h"

namespace halvesto {

void ChannelTables::Recreate(int steps) {
  steps_ = steps;
  exist_ = true;
  has_readings_ = false;
  for (auto& table : tables_) table.assign(static_cast<std::size_t>(LastPoint() + 1), ChannelRow{});
}

const std::string& ChannelTables::At(int channel, int point, Column column) const {
  static const std::string kNone;
  if (!exist_ || channel < 0 || channel >= kChannels || point < 0 || point > LastPoint()) return kNone;
  return tables_[static_cast<std::size_t>(channel)][static_cast<std::size_t>(point)]
                [static_cast<std::size_t>(column)];
}

void ChannelTables::Store(int channel, int point, const std::array<std::string, 3>& words) {
  if (!exist_ || channel < 0 || channel >= kChannels || point < 0 || point > LastPoint()) return;
  ChannelRow& row = tables_[static_cast<std::size_t>(channel)][static_cast<std::size_t>(point)];
  has_readings_ = true;
  row[1] = words[0];
  row[2] = words[1];
  row[3] = words[2];
}

}  // namespace halvesto
