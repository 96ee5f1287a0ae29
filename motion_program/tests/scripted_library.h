#pragma once
// A library stand-in that answers with out-values: switch and sensor states,
// the homing status, the running command and command indices handed out one
// after another. Wrapped in the recording library, tests see every call.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "movanta/library.h"
#include "movanta/program_state.h"

namespace movanta_test {

// Every function answers 0 and leaves its out-values.
class ZeroLibrary : public movanta::Library {
 public:
#define MOVANTA_ZERO(result, name, parameters, arguments) \
  result name parameters override { return Zero arguments; }
  MOVANTA_LIBRARY_FUNCTIONS(MOVANTA_ZERO)
#undef MOVANTA_ZERO

 private:
  template <class... T>
  static int Zero(T...) {
    return 0;
  }
};

class ScriptedLibrary final : public ZeroLibrary {
 public:
  QMX_RESULT QMX_GetMotionStatus(uint16_t) override { return motion_status; }
  QMX_RESULT QMX_GetGoHomeStatus() override { return home_status; }
  QMX_RESULT QMX_GoHome(double, double, double, double, double, double, int32_t, int32_t, int32_t, int32_t, int32_t,
                        int32_t, uint16_t) override {
    return go_home_result;
  }
  QMX_RESULT QMX_GetErrorCode(uint16_t) override { return error_code; }
  // The scripted answers in turn, then QMX_OK.
  QMX_RESULT QMX_AbortGoHome() override {
    if (abort_go_home.empty()) return QMX_OK;
    const QMX_RESULT result = abort_go_home.front();
    abort_go_home.erase(abort_go_home.begin());
    return result;
  }
  QMX_RESULT QMX_JogConti(int32_t, double, int8_t, uint16_t) override { return jog_result; }
  QMX_RESULT QMX_JogSpace(double, double, int8_t, uint16_t) override { return jog_result; }
  QMX_RESULT QMX_GetCurCommand(CUR_COMMAND* info, uint16_t) override {
    if (running_index < 0) return QMX_FAILED;
    info->nCommandIndex = running_index;
    return QMX_OK;
  }
  QMX_RESULT QMX_Line(double, double, double, double, double, double, uint16_t, uint32_t) override {
    return Queued("QMX_Line");
  }
  double QMX_SetFeedSpeed(double speed, uint16_t) override {
    if (auto it = refuse_after.find("QMX_SetFeedSpeed"); it != refuse_after.end() && it->second.first-- <= 0) {
      return it->second.second;
    }
    return speed;
  }
  QMX_RESULT QMX_DelayMotion(uint32_t ms, uint16_t) override {
    return ms == 0 ? QMX_BAD_ARGUMENT : Queued("QMX_DelayMotion");
  }
  QMX_RESULT QMX_GetCurPos(double* x, double* y, double* z, double* u, double* v, double* w, uint16_t) override {
    double* out[] = {x, y, z, u, v, w};
    for (std::size_t i = 0; i < 6; ++i) *out[i] = position[i];
    return QMX_OK;
  }
  QMX_RESULT QMX_GetLimitSwitchStatus(uint16_t* state, uint16_t which, uint16_t axis, uint16_t) override {
    *state = limit[which][axis];
    return QMX_OK;
  }
  QMX_RESULT QMX_GetHomeSensorStatus(uint16_t* state, uint16_t axis, uint16_t) override {
    *state = home_sensor[axis];
    return QMX_OK;
  }
  QMX_RESULT QMX_GetEmgcStopStatus(uint16_t* state, uint16_t) override {
    *state = emergency_stop;
    return QMX_OK;
  }

  QMX_RESULT motion_status = QMX_MOVING;
  QMX_RESULT home_status = 0;
  QMX_RESULT go_home_result = QMX_OK;
  QMX_RESULT error_code = 0;  // the group's held error, or the query's refusal
  std::vector<QMX_RESULT> abort_go_home;
  QMX_RESULT jog_result = 0;
  std::int32_t running_index = -1;  // none: the group is idle
  std::int32_t next_index = 0;
  // A queuing call named here is refused with the code once its count runs out.
  std::map<std::string, std::pair<int, QMX_RESULT>> refuse_after;
  std::array<double, 6> position{};
  std::array<std::array<std::uint16_t, movanta::kAxes>, 2> limit{};  // [0 negative, 1 positive][axis]
  std::array<std::uint16_t, movanta::kAxes> home_sensor{};
  std::uint16_t emergency_stop = 0;

 private:
  QMX_RESULT Queued(const std::string& name) {
    if (auto it = refuse_after.find(name); it != refuse_after.end() && it->second.first-- <= 0) {
      return it->second.second;
    }
    return next_index++;
  }
};

}  // namespace movanta_test
