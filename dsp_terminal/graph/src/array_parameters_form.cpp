/*
 * Holds the editable copy of the ArrayParameters while they are being changed. The constructor
 * fills the fields and works out a factor for each variable, KindChanged and Apply bring factors
 * up to date after edits, Check finds the first value out of range, and StoreInto copies the
 * result back. Only a variable of kind kNumber has a factor of its own; the others get theirs from
 * space, period and multiplicity through the functions of graph_decoding.
 */
#include "comtera/graph/array_parameters_form.h"

#include <cstdio>

#include "comtera/graph/graph_decoding.h"

namespace comtera {
namespace {

bool Within(double v, double low, double high) { return v >= low && v <= high; }  // NaN fails

}  // namespace

std::string RangeMessage(double low, double high) {
  char text[128];
  std::snprintf(text, sizeof text, "Please enter a number between %.15g and %.15g.", low, high);
  return text;
}

std::string IntegerRangeMessage(long long low, long long high) {
  return "Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + ".";
}

ArrayParametersForm::ArrayParametersForm(const ArrayParameters& p) : number_factor_(p.number_factor) {
  fields.data_type = p.data_type;
  fields.space_discrete = p.space_discrete;
  fields.interrupt_period = p.interrupt_period;
  fields.multiplicity = p.multiplicity;
  fields.kind = p.variable_kind;
  fields.offset = p.offset;
  const DerivedFactors derived = ComputeDerivedFactors(p);
  // number_factor_ matters only for kNumber; KindFactor ignores it for the other kinds.
  for (std::size_t k = 0; k < kVariableCount; ++k)
    fields.factor[k] = KindFactor(fields.kind[k], fields.space_discrete, derived, number_factor_[k]);
}

void ArrayParametersForm::KindChanged(int k, std::int32_t kind) {
  const auto i = static_cast<std::size_t>(k);
  // ComputeDerivedFactors already counts a zero multiplicity or period as 1; storing the 1 makes
  // the fields agree with the factors computed from them.
  if (fields.multiplicity == 0) fields.multiplicity = 1;
  if (fields.interrupt_period == 0) fields.interrupt_period = 1.0;
  fields.kind[i] = kind;
  const DerivedFactors derived =
      ComputeDerivedFactors(fields.space_discrete, fields.interrupt_period, fields.multiplicity);
  // A variable that becomes a plain number starts again from factor 1, whatever factor it had
  // before.
  if (kind == static_cast<std::int32_t>(VariableKind::kNumber)) number_factor_[i] = 1.0;
  fields.factor[i] = KindFactor(kind, fields.space_discrete, derived, 1.0);
}

// Refreshes the factors that depend on space, period or multiplicity after one of those was
// edited. Factors of kNumber and kNone variables stay as they are.
void ArrayParametersForm::Apply() {
  const DerivedFactors derived =
      ComputeDerivedFactors(fields.space_discrete, fields.interrupt_period, fields.multiplicity);
  for (std::size_t k = 0; k < kVariableCount; ++k) {
    const auto kind = static_cast<VariableKind>(fields.kind[k]);
    if (kind == VariableKind::kSpace || kind == VariableKind::kVelocity || kind == VariableKind::kAcceleration)
      fields.factor[k] = KindFactor(fields.kind[k], fields.space_discrete, derived, 1.0);
  }
}

bool ArrayParametersForm::FactorEnabled(int k) const {
  return fields.kind[static_cast<std::size_t>(k)] == static_cast<std::int32_t>(VariableKind::kNumber);
}

// Stops at the first refusal, in the order space, period, multiplicity, factors, offsets. The
// index in the refusal is the zero-based variable and is 0 for the single fields.
std::optional<FieldRefusal> ArrayParametersForm::Check() const {
  using F = FieldRefusal::Field;
  const std::string real = RangeMessage(0, kParameterLimit);
  if (!Within(fields.space_discrete, 0, kParameterLimit)) return FieldRefusal{F::kSpace, 0, real};
  if (!Within(fields.interrupt_period, 0, kParameterLimit)) return FieldRefusal{F::kPeriod, 0, real};
  if (fields.multiplicity < 0 || fields.multiplicity > 20000000)
    return FieldRefusal{F::kMultiplicity, 0, IntegerRangeMessage(0, 20000000)};
  for (int k = 0; k < kVariableCount; ++k) {
    // Derived factors are tested as well, so a tiny period can be refused here through the large
    // velocity factor it causes.
    if (!Within(fields.factor[static_cast<std::size_t>(k)], 0, kParameterLimit))
      return FieldRefusal{F::kFactor, k, real};
  }
  for (int k = 0; k < kVariableCount; ++k) {
    if (!Within(fields.offset[static_cast<std::size_t>(k)], -kParameterLimit, kParameterLimit))
      return FieldRefusal{F::kOffset, k, RangeMessage(-kParameterLimit, kParameterLimit)};
  }
  return std::nullopt;
}

// Copies without testing ranges; Check is a separate call.
void ArrayParametersForm::StoreInto(ArrayParameters& p) const {
  p.data_type = fields.data_type;
  p.space_discrete = fields.space_discrete;
  p.interrupt_period = fields.interrupt_period;
  p.multiplicity = fields.multiplicity;
  p.offset = fields.offset;
  p.variable_kind = fields.kind;
  // Derived factors are not stored, since they can be computed again; variables of other kinds get
  // a neutral 1.0.
  for (std::size_t k = 0; k < kVariableCount; ++k)
    p.number_factor[k] =
        fields.kind[k] == static_cast<std::int32_t>(VariableKind::kNumber) ? fields.factor[k] : 1.0;
}

}  // namespace comtera
