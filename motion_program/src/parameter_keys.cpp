#include "movanta/settings.h"

namespace movanta {
namespace {

template <class T>
void AddPerAxis(std::vector<ParameterKey>& keys, const char* name, std::array<T, 4> Settings::*array) {
  for (std::size_t axis = 0; axis < 4; ++axis) {
    keys.push_back({std::string(name) + "(" + std::to_string(axis) + ")", ParameterKey::PerAxis<T>{array, axis}});
  }
}

std::vector<ParameterKey> MakeKeys() {
  std::vector<ParameterKey> keys;
  keys.push_back({"MaxSpeed", &Settings::MaxSpeed});
  AddPerAxis(keys, "HighLimit", &Settings::HighLimit);
  AddPerAxis(keys, "LowLimit", &Settings::LowLimit);
  AddPerAxis(keys, "OverTravelUp", &Settings::OverTravelUp);
  AddPerAxis(keys, "OverTravelDown", &Settings::OverTravelDown);
  AddPerAxis(keys, "EncoderType", &Settings::EncoderType);
  AddPerAxis(keys, "ABPhaseSwap", &Settings::ABPhaseSwap);
  AddPerAxis(keys, "PulseMode", &Settings::PulseMode);
  keys.push_back({"CoordinateMode", &Settings::CoordinateMode});
  keys.push_back({"AccelerationCurve", &Settings::AccelerationCurve});
  keys.push_back({"DecelerationCurve", &Settings::DecelerationCurve});
  keys.push_back({"AccTime", &Settings::AccTime});
  keys.push_back({"DecTime", &Settings::DecTime});
  AddPerAxis(keys, "HomeType", &Settings::HomeType);
  AddPerAxis(keys, "SensorMode", &Settings::SensorMode);
  AddPerAxis(keys, "FindHome", &Settings::FindHome);
  AddPerAxis(keys, "LeftHome", &Settings::LeftHome);
  AddPerAxis(keys, "PulseWidth", &Settings::PulseWidth);
  keys.push_back({"CheckOTX", &Settings::CheckOTX});
  keys.push_back({"CheckOTY", &Settings::CheckOTY});
  keys.push_back({"CheckOTZ", &Settings::CheckOTZ});
  keys.push_back({"CheckOTU", &Settings::CheckOTU});
  keys.push_back({"CheckLimitSwitchMode", &Settings::CheckLimitSwitchMode});
  return keys;
}

}  // namespace

const std::vector<ParameterKey>& ParameterKeys() {
  static const std::vector<ParameterKey> keys = MakeKeys();
  return keys;
}

}  // namespace movanta
