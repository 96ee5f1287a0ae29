#pragma once
// Turning the received block into curves: values by data type, variables
// scaled by their kind, two difference quotients each, the time axis.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "comtera/frame_model.h"
#include "comtera/graph/curve_table.h"
#include "comtera/graph_records.h"
#include "comtera/sys_state.h"

namespace comtera {

enum class GraphDataType : std::int32_t { kInt16 = 0, kInt32 = 1, kFloatDsp32 = 2, kFloatPc = 3 };
enum class VariableKind : std::int32_t { kNone = 0, kSpace = 1, kVelocity = 2, kAcceleration = 3, kNumber = 4 };

inline constexpr std::array<const char*, 4> kDataTypeNames{"Int 16", "Int 32", "Float DSP32", "Float PC"};
inline constexpr std::array<const char*, 5> kVariableKindNames{"None", "Space", "Velocity", "Acceleration",
                                                                 "Number"};

// A quotient over a zero time step.
inline constexpr double kQuotientLimit = 3.4028235e38;

struct DerivedFactors {
  double velocity = 0;
  double acceleration = 0;
};

// With a multiplicity of 0 taken as 1 and a period of 0 as 1.0.
DerivedFactors ComputeDerivedFactors(double space_discrete, double interrupt_period, std::int32_t multiplicity);
DerivedFactors ComputeDerivedFactors(const ArrayParameters& p);

// Factor of a variable of `kind` ("Number" gives `number_factor`).
double KindFactor(std::int32_t kind, double space_discrete, const DerivedFactors& derived, double number_factor);

struct DifferenceScales {
  double first = 1.0;
  double second = 1.0;
};
DifferenceScales ScalesOf(std::int32_t kind);

// "V2 - Velocity (mm/sec)"; empty for "None" or an unknown kind.
std::string VariableTitle(int k, std::int32_t kind);

// Values of the block's bytes by data type into `out` (at most its size);
// returns how many. An unknown type gives none.
std::uint32_t DecodeValues(std::span<const std::uint8_t> bytes, std::int32_t data_type, std::span<double> out);

// One variable laid into its three curves.
struct LayInput {
  const double* values = nullptr;  // the decoded values
  const double* time = nullptr;    // curve 0
  std::uint32_t count = 0;         // N
  std::uint32_t position = 0;
  std::uint32_t stride = 1;
  double factor = 1.0;
  double first_scale = 1.0;
  double second_scale = 1.0;
  double offset = 0.0;
};
void LayVariable(double* value, double* first, double* second, const LayInput& in);

class ArrayParametersForm;

// The graph data of the program: the received block, the settings that steer
// decoding and display, and the curves.
class GraphData {
 public:
  // Shows the "Array parameters." dialog on the form; false: cancelled.
  using AskParameters = std::function<bool(ArrayParametersForm&)>;

  GraphData(GraphRawBlock& block, CSysState& settings);

  GraphRawBlock& Block() { return block_; }
  const GraphRawBlock& Block() const { return block_; }
  CSysState& Settings() { return settings_; }
  const CSysState& Settings() const { return settings_; }
  CurveTable& Curves() { return curves_; }
  const CurveTable& Curves() const { return curves_; }
  std::uint32_t ValueCount() const { return value_count_; }

  // Decodes the block into the curves; with `ask` the dialog comes first and
  // its Cancel changes nothing. Returns false when cancelled.
  bool Decode(const AskParameters& ask = {});

  // The block's bytes (without the 0 after them).
  std::span<const std::uint8_t> RawBytes() const;
  // A new block: raw-present set, decoded cleared.
  void ReplaceBlock(std::span<const std::uint8_t> bytes);

 private:
  GraphRawBlock& block_;
  CSysState& settings_;
  CurveTable curves_;
  std::vector<double> values_;
  std::uint32_t value_count_ = 0;
};

// The hook the core calls when a block is complete; the graph data may be
// attached after the core exists.
class BlockDecoderSlot {
 public:
  void Attach(GraphData* data) { data_ = data; }
  std::function<void()> Hook() {
    return [this] {
      if (data_) data_->Decode();
    };
  }

 private:
  GraphData* data_ = nullptr;
};

}  // namespace comtera
