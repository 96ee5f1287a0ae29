#pragma once
// The operator program's settings, kept between runs in "Parameter.txt":
// section "Parameter", one key per value, named after the value. Lengths are
// pulses and speeds pulses per second; per-axis arrays hold X, Y, Z, U.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace movanta {

struct Settings {
  double MaxSpeed = 50000;
  std::array<double, 4> HighLimit{100000, 100000, 100000, 100000};
  std::array<double, 4> LowLimit{-100000, -100000, -100000, -100000};
  std::array<std::int16_t, 4> OverTravelUp{};    // 0 normally open, 1 normally closed, 2 not configured
  std::array<std::int16_t, 4> OverTravelDown{};  // likewise
  std::array<std::int16_t, 4> EncoderType{};     // 0 A/B, 1 CW/CCW, 2 pulse/direction
  std::array<std::int16_t, 4> ABPhaseSwap{};     // 1 = A and B swapped
  std::array<std::int16_t, 4> PulseMode{1, 1, 1, 1};  // 0 step/direction, 1 CW/CCW, 2 A/B
  std::int16_t CoordinateMode = 0;     // 0 relative, 1 absolute
  std::int16_t AccelerationCurve = 0;  // 0 trapezoid, 1 S-curve
  std::int16_t DecelerationCurve = 0;
  std::int32_t AccTime = 200;  // ms
  std::int32_t DecTime = 200;
  std::array<std::int16_t, 4> HomeType{};    // 0 normal, 1 home sensor only, 2 index only
  std::array<std::int16_t, 4> SensorMode{};  // 0 normally open, 1 normally closed
  std::array<std::int16_t, 4> FindHome{};    // direction while finding home
  std::array<std::int16_t, 4> LeftHome{};    // direction while leaving home
  std::array<std::int16_t, 4> PulseWidth{};  // output pulse width code
  std::int32_t CheckOTX = 0;  // software over-travel check per axis: 0 off, 1 on
  std::int32_t CheckOTY = 0;
  std::int32_t CheckOTZ = 0;
  std::int32_t CheckOTU = 0;
  std::int32_t CheckLimitSwitchMode = 0;  // 0 direction-sensitive, 1 non-direction-sensitive

  friend bool operator==(const Settings&, const Settings&) = default;
};

// One key of the file and the value it holds.
struct ParameterKey {
  template <class T>
  struct PerAxis {
    std::array<T, 4> Settings::*array;
    std::size_t axis;
  };
  using Field = std::variant<double Settings::*, std::int16_t Settings::*, std::int32_t Settings::*,
                             PerAxis<double>, PerAxis<std::int16_t>>;
  // What the window lets an operator enter: list positions, or the digits
  // and length a box takes.
  struct Range {
    double low;
    double high;
  };
  std::string name;
  Field field;
  // None: the value is taken as read (the window deals with any value).
  std::optional<Range> range = std::nullopt;
};

// The 59 keys in the order a file written from scratch lists them.
const std::vector<ParameterKey>& ParameterKeys();

inline constexpr const char* kParameterSection = "Parameter";

// "Parameter.txt" in the program's folder of the user's configuration
// ($XDG_CONFIG_HOME, or ~/.config when that is unset or not absolute).
std::filesystem::path DefaultParameterFile();

// Reads every key. A missing file, section or key, and a value that is not a
// number or does not fit its variable, gives the key's default. So does a
// number outside what the window lets an operator enter; the names of such
// keys are added to `out_of_range` when given. A file that is there but
// cannot be read, or is no regular file, gives every default, and the
// reason in `read_error` when given (a missing file is no error).
Settings ReadParameterFile(const std::filesystem::path& file = DefaultParameterFile(),
                           std::vector<std::string>* out_of_range = nullptr, std::error_code* read_error = nullptr);

// Writes all 59 keys (creating the folder, file and section when missing);
// every other line of an existing file stays as it was. Returns the failure,
// if any: the file is then left as it was.
std::error_code WriteParameterFile(const Settings& settings,
                                   const std::filesystem::path& file = DefaultParameterFile());

// The texts the file holds: f64 with at most 15 significant digits and no
// trailing zeros, integers plain.
std::string FormatNumber(double value);
std::string FormatNumber(std::int32_t value);

}  // namespace movanta
