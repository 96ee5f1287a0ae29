#pragma once
// What the drive reports beyond its parameter groups about its position
// sensors and its faults: the six sensor channels that calibration ("CL")
// measures into NN0..NN5, the sub-periods that collecting the alignment data
// ("NP") measures into NPS, fixed sensor signals for "G", the error codes of
// "DE" with their reset "BF 0", and an alarm that a reset cannot clear.
#include <array>
#include <optional>
#include <string>

#include "kerv_sim/parameter_store.h"

namespace kerv_sim {

// Offset and amplitude ratio of one sensor channel as calibration finds them.
struct SensorChannel {
  std::string offset;
  std::string ratio;
};

struct SensorStatus {
  // X1 A, X1 B, X2 A, X2 B, Y A, Y B: offsets within -2048..2047 and ratios
  // within 1.7..2.3 unless a test or the operator sets others.
  std::array<SensorChannel, 6> channels = {
      {{"12", "2.01"}, {"-8", "1.98"}, {"5", "2.03"}, {"-3", "1.96"}, {"7", "2"}, {"-11", "1.99"}}};
  // Sub-periods of X1, X2 and Y in micrometres.
  std::array<std::string, 3> sub_periods = {"640.2", "639.7", "640.4"};
  // "G" answers these texts instead of the live signals.
  std::optional<std::array<std::string, 6>> fixed_signals;
  // X, Y and rotary error codes; "0000" is no error.
  std::array<std::string, 3> error_codes = {"0000", "0000", "0000"};
  // Empty: none. Otherwise "BF 0" keeps the codes and bare CRs from the
  // `alarm_from_cr`-th after it on answer "ALARM <text>".
  std::string persistent_alarm;
  int alarm_from_cr = 1;
  int bare_crs_since_reset = 0;
};

// "CL" ended well at the drive's position (x, y in micrometres): NN0..NN5
// take each channel's offset shifted by where the forcer stands within the
// 640 um pitch, and its ratio unchanged:
//   offset(k) = channel k's offset + floor_mod(round(p), 640) div 10,
// p being x for the X channels 0..3 and y for the Y channels 4 and 5. So at
// the origin calibration reports the channels as set, and each step of 10 um
// shifts the offset by one.
void StoreCalibration(const SensorStatus& status, double x_um, double y_um, ParameterStore& params);
// One channel's offset text at a position (see StoreCalibration).
std::string CalibratedOffset(const std::string& offset, double position_um);
// "NP" ended well: NPS takes the sub-periods.
void StoreSubPeriods(const SensorStatus& status, ParameterStore& params);
// The answer to "G" when fixed signals are set: each value after one blank,
// a blank after the last.
std::string FixedSignalsAnswer(const std::array<std::string, 6>& values);
std::string ErrorCodesAnswer(const SensorStatus& status);
// "BF 0": the codes go back to "0000" unless the alarm persists.
void ResetErrorCodes(SensorStatus& status);
// The answer text to a bare CR.
std::string BareCrAnswer(SensorStatus& status);

}  // namespace kerv_sim
