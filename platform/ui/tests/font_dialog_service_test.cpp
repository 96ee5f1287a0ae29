#include "platform/ui/font_dialog_service.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFontDialog>

#include "platform/ui/testing/modal_answer.h"
#include "platform/ui/testing/test_app.h"

namespace {

using namespace platform::ui;

const FontSpec kCourier{"Courier", 12, false, false, false, false};

TEST(ScriptedFontDialog, RecordsTheStartingFontAndAnswersFromTheScript) {
  ScriptedFontDialogService dialogs;
  const FontSpec bold{"Courier New", 10, true, false, false, false};
  dialogs.Script(bold);
  EXPECT_EQ(dialogs.ChooseFont(kCourier), bold);
  EXPECT_EQ(dialogs.ChooseFont(bold), std::nullopt);  // script used up: cancelled
  EXPECT_EQ(dialogs.Shown(), (std::vector<FontSpec>{kCourier, bold}));
  EXPECT_EQ(dialogs.Unanswered(), 0u);
}

TEST(QtFontDialog, OkGivesTheFontShownAndCancelGivesNothing) {
  test_support::TestApp();
  QtFontDialogService dialogs;
  // Accepted untouched, so the result comes from the starting font.
  test_support::AnswerNextModal<QFontDialog>([](QFontDialog& d) { d.accept(); });
  const auto chosen = dialogs.ChooseFont(kCourier);
  ASSERT_TRUE(chosen.has_value());
  // Only the size is compared, since the family found can depend on the fonts installed.
  EXPECT_EQ(chosen->size, 12);
  test_support::AnswerNextModal<QFontDialog>([](QFontDialog& d) { d.reject(); });
  EXPECT_EQ(dialogs.ChooseFont(kCourier), std::nullopt);
}

}  // namespace
