#pragma once
// The "Array parameters." dialog without its widgets: its fields, what a kind
// change and Apply do to them, and the range checks of OK and Apply.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "comtera/graph_records.h"

namespace comtera {

struct ArrayParametersFields {
  std::int32_t data_type = 2;
  double space_discrete = 1.0;
  double interrupt_period = 150.0;
  std::int32_t multiplicity = 1;
  std::array<double, kVariableCount> factor{};
  std::array<std::int32_t, kVariableCount> kind{};
  std::array<double, kVariableCount> offset{};
  friend bool operator==(const ArrayParametersFields&, const ArrayParametersFields&) = default;
};

// The edit that failed a check and the message the dialog shows.
struct FieldRefusal {
  enum class Field { kSpace, kPeriod, kMultiplicity, kFactor, kOffset } field;
  int variable = 0;  // 0..4 for factors and offsets
  std::string message;
};

inline constexpr double kParameterLimit = 2e7;

class ArrayParametersForm {
 public:
  explicit ArrayParametersForm(const ArrayParameters& params);

  ArrayParametersFields fields;

  // The kind of variable k (0..4) changed to `kind`.
  void KindChanged(int k, std::int32_t kind);
  // Apply: factors of the derived kinds follow the current fields.
  void Apply();
  bool FactorEnabled(int k) const;
  std::optional<FieldRefusal> Check() const;

  // What the decoding keeps of the fields.
  void StoreInto(ArrayParameters& params) const;

 private:
  std::array<double, kVariableCount> number_factor_{};
};

// The framework's range messages.
std::string RangeMessage(double low, double high);
std::string IntegerRangeMessage(long long low, long long high);

}  // namespace comtera
