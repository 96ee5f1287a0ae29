/*
 * Checks the typed inputs of a collection and builds its step command. The texts go to the drive
 * as typed, so the plain-decimal test also keeps blanks and line ends out of commands.
 */
#include "halvesto/collection_inputs.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace halvesto {
namespace {

// The value of a plain decimal; nothing for any other text or one beyond a double.
std::optional<double> DecimalValue(std::string_view text) {
  if (!IsPlainDecimal(text)) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool AboveZero(std::string_view text) {
  const std::optional<double> value = DecimalValue(text);
  return value && *value > 0;
}

}  // namespace

// Takes "5", ".5" and "5."; refuses "", ".", "-5", "1e3" and " 5".
bool IsPlainDecimal(std::string_view text) {
  const auto digits = std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const auto points = std::count(text.begin(), text.end(), '.');
  return digits > 0 && points <= 1 && static_cast<std::size_t>(digits + points) == text.size();
}

std::optional<int> StepCountOf(std::string_view text) {
  const std::optional<double> value = DecimalValue(text);
  if (!value) return std::nullopt;
  const double rounded = std::nearbyint(*value);  // halves to the even neighbour
  // Compared before the cast, so a huge number never reaches int; "2.5" gives 2 and "3.5" gives 4.
  if (rounded > kMostSteps) return std::nullopt;
  return static_cast<int>(rounded);
}

bool InputsAccepted(const CollectionInputs& inputs) {
  // The start positions are only tested for having a value, so "0" passes; the step must be above
  // zero.
  return DecimalValue(inputs.start_x) && DecimalValue(inputs.start_y) && AboveZero(inputs.step) &&
         AboveZero(inputs.step_count) && StepCountOf(inputs.step_count);
}

std::string StepCommand(Axis axis, const std::string& step) {
  return axis == Axis::kX ? "pr " + step + " 0\n" : "pr  0 " + step + "\n";
}

}  // namespace halvesto
