/*
 * Turns a SensorStatus into stored parameters and answer texts. The Store functions write its
 * calibration and sub-period values to a ParameterStore, and the others format answers or update
 * its error state. A persistent alarm ties two of them together: ResetErrorCodes restarts the
 * count of bare CRs that BareCrAnswer compares with its threshold.
 */
#include "kerv_sim/sensor_status.h"

#include <algorithm>
#include <cmath>

namespace kerv_sim {

std::string CalibratedOffset(const std::string& offset, double position_um) {
  constexpr long long kPitchUm = 640;
  const long long whole = std::llround(std::clamp(position_um, -1e15, 1e15));
  // The second modulo brings negative positions into 0 to 639: -5 becomes 635, which adds 63 to
  // the offset after the integer division by 10.
  const long long within = ((whole % kPitchUm) + kPitchUm) % kPitchUm;
  return NumberText(NumberValue(offset).value_or(0) + static_cast<double>(within / 10));
}

void StoreCalibration(const SensorStatus& status, double x_um, double y_um, ParameterStore& params) {
  for (std::size_t k = 0; k < status.channels.size(); ++k) {
    const double position = k < 4 ? x_um : y_um;
    params.Write("NN" + std::to_string(k),
                 {CalibratedOffset(status.channels[k].offset, position), status.channels[k].ratio});
  }
}

void StoreSubPeriods(const SensorStatus& status, ParameterStore& params) {
  params.Write("NPS", {status.sub_periods.begin(), status.sub_periods.end()});
}

std::string FixedSignalsAnswer(const std::array<std::string, 6>& values) {
  std::string answer;
  for (const std::string& s : values) answer += " " + s;
  return answer + " ";
}

std::string ErrorCodesAnswer(const SensorStatus& status) {
  std::string answer;
  for (const std::string& code : status.error_codes) answer += " " + code;
  return answer;
}

void ResetErrorCodes(SensorStatus& status) {
  // Restarted before the early return, so a persistent alarm too counts from the latest reset.
  status.bare_crs_since_reset = 0;
  if (!status.persistent_alarm.empty()) return;
  status.error_codes.fill("0000");
}

std::string BareCrAnswer(SensorStatus& status) {
  if (status.persistent_alarm.empty()) return "";
  // Counting stops at the threshold. With a threshold of 3, two CRs get an empty answer and the
  // third and later ones the alarm.
  if (status.bare_crs_since_reset < status.alarm_from_cr) ++status.bare_crs_since_reset;
  return status.bare_crs_since_reset >= status.alarm_from_cr ? "ALARM " + status.persistent_alarm : "";
}

}  // namespace kerv_sim
