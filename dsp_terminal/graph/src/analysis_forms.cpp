/*
 * Backs the small graph dialogs for grid options and for bounded whole numbers. A grid is set by a
 * step or by a line count: ChooseLines and ChooseStep zero the one not in use, and For treats a
 * non-zero grid_step as a chosen step. CheckValue takes its bounds from TraitsOf and returns the
 * message to show, or nullopt when the text is accepted.
 */
#include "comtera/graph/analysis_forms.h"

#include <cstdlib>

#include "comtera/graph/array_parameters_form.h"

namespace comtera {

GridOptionsForm GridOptionsForm::For(const CurveRecord& record, const std::string& caption) {
  GridOptionsForm form;
  form.step = record.grid_step;
  form.lines = record.grid_lines;
  form.caption = caption;
  form.choice = record.grid_step != 0 ? Choice::kStep : Choice::kLines;
  return form;
}

void GridOptionsForm::ChooseLines() {
  step = 0;
  lines = 10;
  choice = Choice::kLines;
}

void GridOptionsForm::ChooseStep(const CurveRecord& record) {
  lines = 0;
  choice = Choice::kStep;
  // One tenth of the record's range: minimum -5 and maximum 15 give a step of 2.
  step = (record.maximum - record.minimum) * 0.1;
}

ValueDialogTraits TraitsOf(ValueDialogKind kind) {
  switch (kind) {
    case ValueDialogKind::kHarmonics: return {"Harmonics quantity", 0, 100, true};
    case ValueDialogKind::kPeriods: return {"Periodes quantity", 0, 40, true};
    case ValueDialogKind::kPageStep: return {"Step (%)", 0, 50, false};
  }
  return {"", 0, 0, false};
}

std::optional<std::string> CheckValue(ValueDialogKind kind, const std::string& text) {
  const ValueDialogTraits traits = TraitsOf(kind);
  const std::string message = IntegerRangeMessage(traits.low, traits.high);
  // Nine digits fit even a 32-bit long, so strtol below can't overflow; the digit loop refuses
  // signs and blanks.
  if (text.empty() || text.size() > 9) return message;
  for (const char c : text)
    if (c < '0' || c > '9') return message;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < traits.low || value > traits.high) return message;
  return std::nullopt;
}

std::optional<std::string> PageStepCorrection(const std::string& text) {
  // strtol also gives 0 for empty or non-numeric text, so that becomes 1 too.
  if (std::strtol(text.c_str(), nullptr, 10) == 0) return std::string("1");
  return std::nullopt;
}

}  // namespace comtera
