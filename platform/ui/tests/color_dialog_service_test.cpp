/*
 * Checks the colour dialog service in its scripted and Qt forms, and the conversion of dialog
 * units to pixels. The Qt cases queue an answer first and then call ChooseColor, which returns
 * only once the dialog is closed.
 */
#include "platform/ui/color_dialog_service.h"

#include <gtest/gtest.h>

#include <QColorDialog>

#include "platform/ui/dialog_units.h"
#include "platform/ui/testing/modal_answer.h"
#include "platform/ui/testing/test_app.h"

namespace {

using namespace platform::ui;

TEST(ScriptedColorDialog, RecordsRequestsAndAnswersFromTheScript) {
  ScriptedColorDialogService dialogs;
  dialogs.Script(0x123456u);
  EXPECT_EQ(dialogs.ChooseColor({0x99CCCC, ColorDialogExtent::kFull}), 0x123456u);
  // The script held one answer, so the second request counts as cancelled, yet it is still
  // recorded.
  EXPECT_EQ(dialogs.ChooseColor({0x663333, ColorDialogExtent::kBasicOnly}), std::nullopt);
  EXPECT_EQ(dialogs.Shown(), (std::vector<ColorRequest>{{0x99CCCC, ColorDialogExtent::kFull},
                                                        {0x663333, ColorDialogExtent::kBasicOnly}}));
}

TEST(QtColorDialog, OkGivesTheColourAsBgrAndCancelNothing) {
  test_support::TestApp();
  QtColorDialogService dialogs;
  test_support::AnswerNextModal<QColorDialog>([](QColorDialog& d) {
    d.setCurrentColor(QColor(0x11, 0x22, 0x33));
    d.accept();
  });
  // Red sits in the lowest byte: 0x11, 0x22, 0x33 becomes 0x332211.
  EXPECT_EQ(dialogs.ChooseColor({0x0000FF}), 0x332211u);
  test_support::AnswerNextModal<QColorDialog>([](QColorDialog& d) { d.reject(); });
  EXPECT_EQ(dialogs.ChooseColor({0x0000FF}), std::nullopt);
}

TEST(DialogUnits, QuartersAndEighthsOfTheBaseUnits) {
  const DialogUnits units(6, 13);
  // X is 540 * 6 / 4 = 810.
  EXPECT_EQ(units.X(540), 810);
  EXPECT_EQ(units.Y(348), 566);  // 565.5 rounded
  // Each value is rounded to nearest: 31 * 13 / 8 = 50.375 gives 50, and 411 * 6 / 4 = 616.5 gives
  // 617.
  EXPECT_EQ(units.Rect(112, 31, 411, 315), QRect(168, 50, 617, 512));
  test_support::TestApp();
  const DialogUnits measured(DialogFont());
  EXPECT_GT(measured.BaseX(), 2);
  EXPECT_GT(measured.BaseY(), 6);
}

}  // namespace
