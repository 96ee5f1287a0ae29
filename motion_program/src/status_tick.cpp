// tmrStatus: the limit switches, home sensors and emergency stop on the I/O
// window's lamps, and a status row per active limit switch.
#include "movanta/program.h"

namespace movanta {

void Program::tmrStatus_Timer() {
  for (int i = 0; i < kAxes; ++i) {
    const auto axis = static_cast<std::uint16_t>(i);
    for (LimitSide side : {LimitSide::Positive, LimitSide::Negative}) {
      std::uint16_t state = 0;
      library_.QMX_GetLimitSwitchStatus(&state, static_cast<std::uint16_t>(side), axis, kCard);
      if (io_lamps_ != nullptr) io_lamps_->ShowLimitSwitch(side, i, state == 1);
      if (state == 1) {
        AppendStatus(side == LimitSide::Positive ? "Touch Positive Limit Switch " : "Touch Negative Limit Switch ");
      }
    }
    std::uint16_t sensor = 0;
    library_.QMX_GetHomeSensorStatus(&sensor, axis, kCard);
    if (io_lamps_ != nullptr) io_lamps_->ShowHomeSensor(i, sensor == 1);
  }
  library_.QMX_GetEmgcStopStatus(&emergency_stop_state_, kCard);
  if (io_lamps_ != nullptr) io_lamps_->ShowEmergencyStop(emergency_stop_state_ == 1);
}

}  // namespace movanta
