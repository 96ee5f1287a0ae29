// The drive's position readings and its alignment as the quick motor
// initialisation sees them: "DR" counts each sensor in the direction of the
// drive's own sign (PX elements 1 to 3) times the sensor's mounting, so a
// host that learns the signs from a test move sees every reading rise; "SL"
// aligns the forcer, after which "FF" reports sub-period values that lie
// the configured offsets away from the sub-period group NPS.
#include <cmath>

#include "kerv_sim/drive_engine.h"

namespace kerv_sim {
namespace {

std::string Whole(double v) { return std::to_string(std::lround(v)); }

// The drive's sign for a sensor: a negative PX element counts backwards.
int DriveSign(const ParameterStore& params, std::size_t element) {
  const std::vector<std::string>& px = params.Values("PX");
  if (element >= px.size()) return 1;
  const std::optional<double> v = NumberValue(px[element]);
  return v && *v < 0 ? -1 : 1;
}

}  // namespace

void DriveEngine::RegisterSensorCommands() {
  main_commands_["DR"] = &DriveEngine::SensorReadings;
  main_commands_["FF"] = &DriveEngine::SubPeriods;
  main_commands_["SL"] = &DriveEngine::Alignment;
}

void DriveEngine::SetSensorDirections(const std::array<int, 3>& directions) {
  config_.sensor_direction = directions;
}

void DriveEngine::SetSubPeriodOffsets(const std::array<double, 3>& offsets) {
  config_.sub_period_offset = offsets;
}

void DriveEngine::SensorReadings(const CommandLine& c) {
  if (!c.args.empty()) return ReplyUnknown();
  const double position[3] = {x_um_, x_um_, y_um_};
  std::string answer;
  for (std::size_t i = 0; i < 3; ++i) {
    answer += ' ';
    answer += Whole(DriveSign(params_, i) * config_.sensor_direction[i] * position[i]);
  }
  Reply(answer);
}

// Before any alignment the drive reports its sub-period group unchanged.
void DriveEngine::SubPeriods(const CommandLine& c) {
  if (!c.args.empty()) return ReplyUnknown();
  const std::vector<std::string>& nps = params_.Values("NPS");
  std::string answer;
  for (std::size_t i = 0; i < nps.size(); ++i) {
    if (!aligned_ || i >= config_.sub_period_offset.size()) {
      answer += ' ';
      answer += nps[i];
      continue;
    }
    const double value = NumberValue(nps[i]).value_or(0) + config_.sub_period_offset[i];
    answer += ' ';
    answer += NumberText(value);
  }
  Reply(answer);
}

void DriveEngine::Alignment(const CommandLine& c) {
  if (!c.args.empty()) return ReplyUnknown();
  StartProcedure("SL", [this] { aligned_ = true; });
}

}  // namespace kerv_sim
