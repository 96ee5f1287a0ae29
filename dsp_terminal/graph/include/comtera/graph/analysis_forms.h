#pragma once
// The small dialogs of the graph window without their widgets: "Grid
// options" and the single-value dialogs.
#include <cstdint>
#include <optional>
#include <string>

#include "comtera/graph_records.h"

namespace comtera {

struct GridOptionsForm {
  enum class Choice { kStep = 0, kLines = 1 };

  // From the curve's record and caption.
  static GridOptionsForm For(const CurveRecord& record, const std::string& caption);

  void ChooseLines();                              // "Grid lines" clicked
  void ChooseStep(const CurveRecord& record);      // "Grid step" clicked
  bool StepEnabled() const { return choice == Choice::kStep; }
  bool LinesEnabled() const { return choice == Choice::kLines; }

  Choice choice = Choice::kLines;
  double step = 0;
  std::int32_t lines = 0;
  std::string caption;
};

enum class ValueDialogKind { kHarmonics, kPeriods, kPageStep };

struct ValueDialogTraits {
  const char* title;
  int low;
  int high;
  bool stays_on_top;
};
ValueDialogTraits TraitsOf(ValueDialogKind kind);

// The range check of OK: the message to show, or nothing when accepted.
std::optional<std::string> CheckValue(ValueDialogKind kind, const std::string& text);
// The page-step dialog replaces a text whose value is 0 (also an empty one)
// by "1"; other texts are left alone.
std::optional<std::string> PageStepCorrection(const std::string& text);

}  // namespace comtera
