// "Grid options" and the single-value dialogs.
#include <gtest/gtest.h>

#include "comtera/graph/analysis_forms.h"

namespace comtera {
namespace {

// Checks dialog logic without opening a window. The grid form holds either a step or a line count
// and keeps the other at 0, while CheckValue gives back a message when a text is refused and
// nothing when it is accepted.
TEST(GridOptionsForm, ChoicesSetStepAndLines) {
  CurveRecord r;
  r.minimum = -2, r.maximum = 8, r.grid_lines = 7;
  GridOptionsForm form = GridOptionsForm::For(r, "Speed");
  EXPECT_EQ(form.choice, GridOptionsForm::Choice::kLines);
  EXPECT_FALSE(form.StepEnabled());
  form.ChooseStep(r);
  EXPECT_EQ(form.step, 1.0);
  EXPECT_EQ(form.lines, 0);
  EXPECT_TRUE(form.StepEnabled());
  form.ChooseLines();
  EXPECT_EQ(form.step, 0);
  // The count restarts at 10; the record's 7, cleared by ChooseStep, does not come back.
  EXPECT_EQ(form.lines, 10);
  // A step above 0 wins over the 7 lines still in the record.
  r.grid_step = 0.5;
  EXPECT_EQ(GridOptionsForm::For(r, "").choice, GridOptionsForm::Choice::kStep);
}

TEST(ValueDialogs, RangesAndThePageStepCorrection) {
  EXPECT_FALSE(CheckValue(ValueDialogKind::kHarmonics, "100"));
  EXPECT_EQ(CheckValue(ValueDialogKind::kHarmonics, "101"), "Please enter an integer between 0 and 100.");
  EXPECT_FALSE(CheckValue(ValueDialogKind::kHarmonics, "0"));
  EXPECT_EQ(CheckValue(ValueDialogKind::kPeriods, "41"), "Please enter an integer between 0 and 40.");
  EXPECT_TRUE(CheckValue(ValueDialogKind::kPageStep, ""));
  // Too large for 32 bits, so it must be refused rather than wrapped.
  EXPECT_TRUE(CheckValue(ValueDialogKind::kPageStep, "99999999999"));
  EXPECT_STREQ(TraitsOf(ValueDialogKind::kPeriods).title, "Periodes quantity");
  EXPECT_EQ(PageStepCorrection("0"), "1");
  EXPECT_EQ(PageStepCorrection(""), "1");
  EXPECT_EQ(PageStepCorrection("00"), "1");
  EXPECT_FALSE(PageStepCorrection("5"));
}

}  // namespace
}  // namespace comtera
