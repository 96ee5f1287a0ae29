/*
 * Turns the raw bytes of a graph block into a time curve plus a value curve and two difference
 * curves for each variable in use. GraphData::Decode drives it: it lets the caller edit the
 * parameters, converts the bytes to numbers with DecodeValues, splits the interleaved numbers by
 * variable and hands each variable to LayVariable. The block's raw_present and decoded flags
 * record how far the data has come. ReplaceBlock clears decoded, so Decode has to run after it
 * before the curves match the new bytes.
 */
#include "comtera/graph/graph_decoding.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "comtera/graph/array_parameters_form.h"
#include "comtera/graph/c32_single.h"

namespace comtera {

// With space in micrometres and period in microseconds the factors come out in mm/s and m/s2.
// Space 0.5, period 100 and multiplicity 2 give 0.5 / 200 * 1000 = 2.5 and 0.5 / 40000 * 1000000 =
// 12.5.
DerivedFactors ComputeDerivedFactors(double space, double period, std::int32_t multiplicity) {
  // Zero stands for "not set" and counts as 1, which also keeps the divisions below from dividing
  // by zero.
  const double m = multiplicity == 0 ? 1.0 : static_cast<double>(multiplicity);
  const double p = period == 0 ? 1.0 : period;
  return {space / (m * p) * 1000.0, space / ((m * p) * (m * p)) * 1000000.0};
}

DerivedFactors ComputeDerivedFactors(const ArrayParameters& p) {
  return ComputeDerivedFactors(p.space_discrete, p.interrupt_period, p.multiplicity);
}

double KindFactor(std::int32_t kind, double space, const DerivedFactors& derived, double number_factor) {
  switch (static_cast<VariableKind>(kind)) {
    case VariableKind::kSpace: return space;
    case VariableKind::kVelocity: return derived.velocity;
    case VariableKind::kAcceleration: return derived.acceleration;
    case VariableKind::kNumber: return number_factor;
    // kNone and unknown kinds get factor 0, so such a variable contributes nothing but its offset.
    default: return 0.0;
  }
}

DifferenceScales ScalesOf(std::int32_t kind) {
  if (static_cast<VariableKind>(kind) == VariableKind::kSpace) return {0.001, 0.000001};
  return {1.0, 1.0};
}

std::string VariableTitle(int k, std::int32_t kind) {
  static constexpr std::array<const char*, 5> kUnits{"", "Space (mkm)", "Velocity (mm/sec)",
                                                      "Acceleration (m/sec2)", "Number"};
  // kind indexes kUnits directly, so anything outside 1 to 4 must leave here. Variable 3 of kind 2
  // gives "V3 - Velocity (mm/sec)".
  if (kind < 1 || kind > 4) return {};
  std::string title = "V";
  title += static_cast<char>('0' + k % 10);
  title += " - ";
  title += kUnits[static_cast<std::size_t>(kind)];
  return title;
}

// Returns how many values were written. The smaller of input and output sets the count, and an
// incomplete value at the end is dropped: 7 bytes of kInt16 give 3 values.
std::uint32_t DecodeValues(std::span<const std::uint8_t> bytes, std::int32_t data_type, std::span<double> out) {
  const auto type = static_cast<GraphDataType>(data_type);
  const std::size_t width = type == GraphDataType::kInt16 ? 2 : 4;
  if (data_type < 0 || data_type > 3) return 0;
  const std::size_t count = std::min(bytes.size() / width, out.size());
  const std::uint8_t* b = bytes.data();
  for (std::size_t i = 0; i < count; ++i, b += width) {
    // The word is put together low byte first, so the result doesn't depend on the byte order or
    // alignment of the host.
    const std::uint32_t word = width == 2 ? std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8
                                          : std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                                                std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    switch (type) {
      // The narrowing cast restores the sign: bytes FE FF form 65534, which becomes -2.
      case GraphDataType::kInt16: out[i] = static_cast<std::int16_t>(word); break;
      case GraphDataType::kInt32: out[i] = static_cast<std::int32_t>(word); break;
      case GraphDataType::kFloatDsp32: out[i] = C32FloatToSingle(word); break;
      case GraphDataType::kFloatPc: out[i] = std::bit_cast<float>(word); break;
    }
  }
  return static_cast<std::uint32_t>(count);
}

namespace {

double Quotient(double difference, double dt) {
  // Two samples at the same time have no finite slope, so the sign of the difference picks a limit
  // value instead of an infinity.
  if (dt != 0) return difference / dt;
  if (difference < 0) return -kQuotientLimit;
  if (difference > 0) return kQuotientLimit;
  return 0.0;
}

}  // namespace

// Writes one variable's values and its two difference curves. d1 must be finished before d2, which
// is formed from it. With a count of 1, d2[1] is written too, so d2 needs room for two values.
void LayVariable(double* v, double* d1, double* d2, const LayInput& in) {
  const std::uint32_t n = in.count;
  const double* t = in.time;
  for (std::uint32_t i = 0; i < n; ++i) v[i] = in.factor * in.values[in.position + i * in.stride] + in.offset;
  for (std::uint32_t i = 0; i + 1 < n; ++i) d1[i] = Quotient((v[i + 1] - v[i]) * in.first_scale, t[i + 1] - t[i]);
  // A difference needs a following sample, so the last entry of d1 is zero and the last two of d2
  // are; the d2 loop stops before it would use that padding zero.
  if (n >= 1) d1[n - 1] = 0;
  for (std::uint32_t i = 0; i + 2 < n; ++i)
    d2[i] = Quotient((d1[i + 1] - d1[i]) * in.second_scale, t[i + 1] - t[i]);
  if (n >= 2) {
    d2[n - 2] = 0;
    d2[n - 1] = 0;
  } else if (n == 1) {
    d2[0] = 0;
    d2[1] = 0;
  }
}

// The fixed size of values_ caps what DecodeValues can write, so no curve can get more than
// kCurveCapacity points.
GraphData::GraphData(GraphRawBlock& block, CSysState& settings)
    : block_(block), settings_(settings), values_(kCurveCapacity, 0.0) {}

std::span<const std::uint8_t> GraphData::RawBytes() const {
  // The buffer carries an extra zero byte after ReplaceBlock, so byte_count sets the length; the
  // minimum guards against a count larger than the buffer.
  const std::size_t n = std::min<std::size_t>(block_.byte_count, block_.buffer.size());
  return {block_.buffer.data(), n};
}

// The bytes must not lie inside block_.buffer, because assign overwrites that storage while
// copying.
void GraphData::ReplaceBlock(std::span<const std::uint8_t> bytes) {
  block_.buffer.assign(bytes.begin(), bytes.end());
  block_.buffer.push_back(0);
  block_.byte_count = static_cast<std::uint32_t>(bytes.size());
  block_.raw_present = 1;
  block_.decoded = 0;
}

// Returns false only when the caller's dialog declines; nothing is changed then. Data that yields
// no samples still returns true, with decoded set to 0.
bool GraphData::Decode(const AskParameters& ask) {
  ArrayParameters& params = settings_.array;
  ArrayParametersForm form(params);
  if (ask && !ask(form)) return false;
  // Runs without a dialog too, which resets number_factor to 1 for variables that aren't kNumber.
  form.StoreInto(params);
  const DerivedFactors derived = ComputeDerivedFactors(params);
  const double m = params.multiplicity == 0 ? 1.0 : static_cast<double>(params.multiplicity);
  const double period = params.interrupt_period == 0 ? 1.0 : params.interrupt_period;

  value_count_ = DecodeValues(RawBytes(), params.data_type, values_);
  std::uint32_t variables = 0;
  for (const auto kind : params.variable_kind)
    if (kind != static_cast<std::int32_t>(VariableKind::kNone)) ++variables;
  if (variables == 0 || value_count_ == 0) {
    value_count_ = 0;
    block_.decoded = 0;
    return true;
  }
  // One sample holds a value for each variable in use; leftovers are ignored, so 10 values for 3
  // variables make 3 samples.
  const std::uint32_t n = value_count_ / variables;
  if (n == 0) {
    value_count_ = 0;
    block_.decoded = 0;
    return true;
  }
  block_.decoded = 1;
  curves_.count = n;

  double* time = curves_.Curve(0);
  // Time in seconds from a period in microseconds: sample 3 with multiplicity 2 and period 50 lies
  // at 0.0003. It must be filled before LayVariable, which divides by its steps.
  for (std::uint32_t i = 0; i < n; ++i) time[i] = static_cast<double>(i) * m * period * 0.000001;
  auto& records = settings_.curves;
  records[0].state = static_cast<std::uint8_t>(CurveState::kDisplayed);

  std::uint32_t position = 0;
  for (int k = 1; k <= kVariableCount; ++k) {
    const std::int32_t kind = params.variable_kind[static_cast<std::size_t>(k - 1)];
    const int curves[3] = {ValueCurve(k), FirstDifferenceCurve(k), SecondDifferenceCurve(k)};
    if (kind == static_cast<std::int32_t>(VariableKind::kNone)) {
      for (const int c : curves) records[static_cast<std::size_t>(c)].state = 0;
      continue;
    }
    LayInput in;
    in.values = values_.data();
    in.time = time;
    in.count = n;
    in.position = position;
    // With only V1 and V3 in use the stride is 2 and V3 has position 1, so its sample 4 is value
    // 9.
    in.stride = variables;
    in.factor = KindFactor(kind, params.space_discrete, derived, params.number_factor[static_cast<std::size_t>(k - 1)]);
    const DifferenceScales scales = ScalesOf(kind);
    in.first_scale = scales.first;
    in.second_scale = scales.second;
    in.offset = params.offset[static_cast<std::size_t>(k - 1)];
    LayVariable(curves_.Curve(curves[0]), curves_.Curve(curves[1]), curves_.Curve(curves[2]), in);
    for (const int c : curves) {
      auto& state = records[static_cast<std::size_t>(c)].state;
      // Only a state of 0 is raised, so a curve already chosen for display stays displayed when
      // the data is decoded again.
      if (state == 0) state = static_cast<std::uint8_t>(CurveState::kDataPresent);
    }
    // Advances only for variables in use, because the unused ones take no place in the data.
    ++position;
  }
  return true;
}

}  // namespace comtera
