#pragma once
// What the simulated drive records for a capture: the signals of its own
// state, stepped on its clock at the control period (TI element 1), while the
// axes follow a move "PR"/"PA" or stand still ("CB", or the move's end).
//
// Three axes: X (the gantry's mean of X1 and X2), Y, and the rotary axis
// (the yaw between X1 and X2, X1 = X + R/2, X2 = X - R/2, commanded to 0 and
// pushed by 2 % of the X force), each an AxisLoop with the gains of KX, KY
// and KF. Signals, in the units "DD" reports (um, newtons):
//   1-6   sensor waves of X1 (A, B), X2 (A, B), Y (A, B): SensorWave
//   7/8/9 X1, X2, Y feedback position      10/11 X, Y command position
//   12/13/14 rotary, X, Y error one period earlier
//   15/16/17 rotary, X, Y command force    18/19/20 rotary, X, Y error
//   21 X, 22 and 23 Y feed forward: mass x command acceleration
// Sample k of a record lies k sampling periods after the start.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kerv_sim/axis_loop.h"
#include "kerv_sim/parameter_store.h"

namespace kerv_sim {

// The six raw sensor signals ("G" and capture signals 1-6) at the positions
// of X1, X2 and Y: 1000 sin(position / 640 um x 2 pi + i) for wave i = 0..5.
double SensorWave(int wave, double x1_um, double x2_um, double y_um);

// Faults of the "O" answer, for tests of the host's download.
struct CaptureBlockFaults {
  std::optional<std::uint8_t> marker;          // instead of 0x00
  std::optional<std::uint16_t> announced;      // count field; as many data bytes are sent
  std::optional<std::uint32_t> silent_after;   // data bytes sent before the drive falls silent
  std::string stray_before_trailer;            // bytes between the data and CR LF ">"
};

class CaptureModel {
 public:
  static constexpr std::size_t kMostDataBytes = 32000;
  // The sampling time the drive can take: a multiple (NS element 5) that
  // fits its 16-bit element, of a base period (TI element 1) of at most
  // 500 us, the longest the drive runs.
  static constexpr double kMostSamplingMultiple = 32767;
  static constexpr double kLongestBasePeriodUs = 500;

  CaptureModel();

  // Starts a record with the NS set-up, the axes moving from `from` to `to`
  // (equal for a record at rest) with the FA feed, at `now_ms`. A sampling
  // time beyond the drive's is refused: false, and the last record stays.
  bool Start(const ParameterStore& params, const std::array<double, 2>& from_um,
             const std::array<double, 2>& to_um, std::uint64_t now_ms);

  // The answer to "O" after its echo: marker, count, data, CR LF, with the
  // faults applied (the prompt is the engine's). A block asked for before
  // the record is complete carries the samples recorded so far and, after
  // them, what the previous record held there.
  std::string Block(std::uint64_t now_ms);
  // The data bytes of the last block sent.
  const std::vector<std::uint8_t>& LastBlockData() const { return last_data_; }

  // The record: values in the order of the block (channels interleaved).
  const std::vector<double>& RecordedValues() const { return current_; }
  const std::vector<int>& Signals() const { return signals_; }
  double PeriodSeconds() const { return period_s_; }
  std::uint64_t CompleteAtMs() const;

  CaptureBlockFaults& Faults() { return faults_; }
  // X, Y and rotary axis (0, 1, 2), to set a load or friction.
  AxisPhysics& Physics(int axis) { return physics_[static_cast<std::size_t>(axis)]; }

 private:
  std::vector<double> Sent(std::uint64_t now_ms) const;

  std::array<AxisPhysics, 3> physics_;
  CaptureBlockFaults faults_;
  std::vector<int> signals_{1, 2, 3};
  double period_s_ = 0.001;
  std::uint64_t start_ms_ = 0;
  std::vector<double> previous_;
  std::vector<double> current_;
  std::vector<std::uint8_t> last_data_;
};

}  // namespace kerv_sim
