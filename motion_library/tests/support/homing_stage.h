#pragma once
// The library on a lockstep simulated card whose stage has a home sensor,
// two limit switches and index marks at known places, for homing tests.
// Positions of the stage are physical output pulses; 1000 pulses per mm.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QMXLPCI_50.h"
#include "marvek_sim/bus.h"
#include "qmx_testing/sim_fixture.h"
#include "straight_moves.h"

namespace qmx::test {

// The stage of every homing test, in pulses.
struct StageGeometry {
  static constexpr std::int64_t kLimitMinus = 4000;  // pressed at and below
  static constexpr std::int64_t kLimitPlus = 18000;  // pressed at and above
  static constexpr std::int64_t kHomeLow = 10000;    // the sensor sees [low, high]
  static constexpr std::int64_t kHomeHigh = 12000;
  static constexpr std::int64_t kIndexOffset = 500;  // marks at 500 + k x 1000
  static constexpr std::int64_t kIndexPeriod = 1000;
  static constexpr double kPulsesPerMm = 1000.0;

  // The sensor edge met first when moving in `dir` (+1 / -1).
  static std::int64_t EntryEdge(int dir) { return dir > 0 ? kHomeLow : kHomeHigh; }
  // The edge through which the axis leaves the sensor moving in `dir`.
  static std::int64_t ExitEdge(int dir) { return dir > 0 ? kHomeHigh : kHomeLow; }
  static std::int64_t LimitAhead(int dir) { return dir > 0 ? kLimitPlus : kLimitMinus; }
  // The (skip + 1)-th index mark strictly beyond `from` in `dir`.
  static std::int64_t MarkBeyond(std::int64_t from, int dir, int skip = 0);
};

// One homed channel.
struct HomeAxis {
  int channel = 0;
  std::uint16_t mode = 0;
  int findDir = +1;                 // physical direction of the search
  std::optional<int> leaveDir;      // modes 0-2; default: against the search
  double offsetMm = 0.25;
  int indexSkip = 0;
  double findSpeed = 4.0;           // mm/s: 19.66 pulses per 4.9152 ms cycle
  double leaveSpeed = 0.5;          // mm/s: 2.46 pulses per cycle
  double accMs = 50.0, decMs = 50.0;
  std::uint16_t direction = 0;      // wDirection
  std::int64_t start = 6000;
};

// Channel 0 in `mode`, searching in `findDir` from `start`, the rest as above.
inline HomeAxis ModeAxis(std::uint16_t mode, int findDir, std::int64_t start) {
  HomeAxis axis;
  axis.mode = mode;
  axis.findDir = findDir;
  axis.start = start;
  return axis;
}

class HomingStageTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stage of channel `channel` (all channels get the same geometry).
  marvek_sim::AxisConfig Stage(std::int64_t start) const;
  // Installs the lockstep card with the stages, sets the axis records, opens
  // the system with group 0 on channels 0-3 and sets the FIFO threshold.
  // Channels not listed stand at 6000 with mode 3.
  std::int32_t Open(const std::vector<HomeAxis>& axes, int threshold = 8);
  // Advances until QMX_GetGoHomeStatus is no longer 0; returns the status,
  // 0 when `limit` cycles passed.
  std::int32_t RunHoming(int limit = 20000);
  std::int64_t Position(int channel) { return lib->Card().AxisPosition(channel); }
  bool Advance(unsigned cycles) { return lib->Advance(cycles); }

  std::vector<marvek_sim::AxisConfig> stages;  // filled by Open, may be changed before
  std::optional<qmx_testing::SimulatedCardLibrary> lib;
  StraightMoves moves;
  bool normallyClosed = false;   // switch polarity of every sensor of the stage
  std::int64_t limitMinus = StageGeometry::kLimitMinus;  // where the limits of every stage lie
  std::int64_t limitPlus = StageGeometry::kLimitPlus;
  int cardCount = 1;             // further cards are listed after card 0 and left alone
  int encoderSign = 1;
  std::int64_t indexPeriod = StageGeometry::kIndexPeriod;  // 0: a stage without index marks
};

}  // namespace qmx::test
