#pragma once
// The readings of one collection run: six tables, one per Hall-sensor channel
// (X1A, X1B, X2A, X2B, YA, YB), each with columns 0..3 (0 unused, 1 the echoed
// query word, 2 the offset, 3 the amplitude) at points 0..2N+1. Values are
// the drive's texts.
//
// Points of a run of N steps: 0..N forward at positions 0..N, 2N+1 at the
// turn (position N again), and 2N+1-i after the i-th backward step, so point
// N+1+k is the backward reading at position k.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace halvesto {

inline constexpr int kChannels = 6;
inline constexpr int kColumns = 4;

enum class Column { kUnused = 0, kWord = 1, kOffset = 2, kAmplitude = 3 };

using ChannelRow = std::array<std::string, kColumns>;

class ChannelTables {
 public:
  // Empty tables for a run of `steps` steps (points 0..2*steps+1).
  void Recreate(int steps);
  bool Exist() const { return exist_; }
  // Every channel was read at every point: the run went to its end.
  bool Complete() const { return exist_ && readings_ == kChannels * (LastPoint() + 1); }
  // The points at which all channels were read.
  int PointsRead() const;
  int Steps() const { return steps_; }
  int LastPoint() const { return 2 * steps_ + 1; }

  const std::string& At(int channel, int point, Column column) const;
  void Store(int channel, int point, const std::array<std::string, 3>& words);

 private:
  bool exist_ = false;
  int steps_ = 0;
  std::array<std::vector<ChannelRow>, kChannels> tables_;
  // Per point, the channels read there (bit k: channel k), and how many
  // channel readings that makes in all; a reading stored again counts once.
  std::vector<unsigned> channels_read_;
  int readings_ = 0;
};

}  // namespace halvesto
