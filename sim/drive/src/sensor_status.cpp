#include "kerv_sim/sensor_status.h"

namespace kerv_sim {

void StoreCalibration(const SensorStatus& status, ParameterStore& params) {
  for (std::size_t k = 0; k < status.channels.size(); ++k)
    params.Write("NN" + std::to_string(k), {status.channels[k].offset, status.channels[k].ratio});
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
  status.bare_crs_since_reset = 0;
  if (!status.persistent_alarm.empty()) return;
  status.error_codes.fill("0000");
}

std::string BareCrAnswer(SensorStatus& status) {
  if (status.persistent_alarm.empty()) return "";
  if (status.bare_crs_since_reset < status.alarm_from_cr) ++status.bare_crs_since_reset;
  return status.bare_crs_since_reset >= status.alarm_from_cr ? "ALARM " + status.persistent_alarm : "";
}

}  // namespace kerv_sim
