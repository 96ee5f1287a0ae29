/*
 * Builds the table that ties each key name in the parameter file to a variable in Settings and,
 * for many keys, to a permitted range. Reading and writing the file both loop over this one table,
 * so a setting without an entry here is neither loaded nor saved. A number outside its range is
 * dropped by ReadParameterFile, which keeps the default.
 */
#include "movanta/settings.h"

namespace movanta {
namespace {

using Range = ParameterKey::Range;

// The boxes: digits only, at most 7 (speed), 8 (upper limits) or 5 (times)
// of them; a lower limit may start with "-" within its 9 characters.
constexpr Range kSpeedBox{0, 9'999'999};
constexpr Range kHighLimitBox{0, 99'999'999};
// The ends differ because the minus uses up one of the nine characters: eight digits remain below
// zero, nine above.
constexpr Range kLowLimitBox{-99'999'999, 999'999'999};
constexpr Range kTimeBox{0, 99'999};
// Lists and check boxes by their entries.
constexpr Range kThreeEntries{0, 2};
constexpr Range kTwoEntries{0, 1};

template <class T>
void AddPerAxis(std::vector<ParameterKey>& keys, const char* name, std::array<T, 4> Settings::*array,
                std::optional<Range> range = std::nullopt) {
  // Makes one key per array element, named "HighLimit(0)" to "HighLimit(3)" for instance. These
  // names are the file format, so changing them orphans stored values.
  for (std::size_t axis = 0; axis < 4; ++axis) {
    keys.push_back(
        {std::string(name) + "(" + std::to_string(axis) + ")", ParameterKey::PerAxis<T>{array, axis}, range});
  }
}

std::vector<ParameterKey> MakeKeys() {
  std::vector<ParameterKey> keys;
  keys.push_back({"MaxSpeed", &Settings::MaxSpeed, kSpeedBox});
  AddPerAxis(keys, "HighLimit", &Settings::HighLimit, kHighLimitBox);
  AddPerAxis(keys, "LowLimit", &Settings::LowLimit, kLowLimitBox);
  AddPerAxis(keys, "OverTravelUp", &Settings::OverTravelUp, kThreeEntries);
  AddPerAxis(keys, "OverTravelDown", &Settings::OverTravelDown, kThreeEntries);
  AddPerAxis(keys, "EncoderType", &Settings::EncoderType, kThreeEntries);
  AddPerAxis(keys, "ABPhaseSwap", &Settings::ABPhaseSwap, kTwoEntries);
  AddPerAxis(keys, "PulseMode", &Settings::PulseMode, kThreeEntries);
  keys.push_back({"CoordinateMode", &Settings::CoordinateMode, kTwoEntries});
  keys.push_back({"AccelerationCurve", &Settings::AccelerationCurve, kTwoEntries});
  keys.push_back({"DecelerationCurve", &Settings::DecelerationCurve, kTwoEntries});
  keys.push_back({"AccTime", &Settings::AccTime, kTimeBox});
  keys.push_back({"DecTime", &Settings::DecTime, kTimeBox});
  AddPerAxis(keys, "HomeType", &Settings::HomeType, kThreeEntries);
  AddPerAxis(keys, "SensorMode", &Settings::SensorMode, kTwoEntries);
  AddPerAxis(keys, "FindHome", &Settings::FindHome, kTwoEntries);
  AddPerAxis(keys, "LeftHome", &Settings::LeftHome, kTwoEntries);
  // No range, because this holds codes and not list positions; Load replaces a code that the list
  // doesn't know.
  AddPerAxis(keys, "PulseWidth", &Settings::PulseWidth);
  // These flags have no range either. The form acts only on 0 and 1 and leaves its controls alone
  // for other values.
  keys.push_back({"CheckOTX", &Settings::CheckOTX});
  keys.push_back({"CheckOTY", &Settings::CheckOTY});
  keys.push_back({"CheckOTZ", &Settings::CheckOTZ});
  keys.push_back({"CheckOTU", &Settings::CheckOTU});
  keys.push_back({"CheckLimitSwitchMode", &Settings::CheckLimitSwitchMode});
  return keys;
}

}  // namespace

const std::vector<ParameterKey>& ParameterKeys() {
  // Built once, on the first call, so references to the table stay valid until the program ends.
  static const std::vector<ParameterKey> keys = MakeKeys();
  return keys;
}

}  // namespace movanta
