/*
 * Runs the font choice through a scripted dialog, so no window opens, and checks what lands in the
 * saved state.
 */
#include "comtera/terminal_font.h"

#include <gtest/gtest.h>

#include "platform/ui/font_dialog_service.h"

namespace comtera {
namespace {

using platform::ui::FontSpec;
using platform::ui::ScriptedFontDialogService;

TEST(TerminalFont, TheDialogStartsFromTheSavedFontAndOkStoresTheChoice) {
  CSysState state;
  ScriptedFontDialogService dialogs;
  dialogs.Script(FontSpec{"Terminus", 9, true, true, false, false});
  const FontSpec shown = ChooseTerminalFont(dialogs, state);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0], (FontSpec{"Courier", 12, false, false, false, false}));
  EXPECT_EQ(shown.name, "Terminus");
  EXPECT_EQ(state.terminal_font.FaceName(), "Terminus");
  // 9 points become 9 * 4 / 3 = 12 pixels, stored negative as a LogFont character height.
  EXPECT_EQ(state.terminal_font.height, -12);
  EXPECT_EQ(state.terminal_font.weight, 700);
  EXPECT_EQ(state.terminal_font.italic, 1);
  EXPECT_EQ(state.terminal_font.char_set, kCyrillicCharSet);  // kept
  EXPECT_EQ(state.terminal_font.pitch_and_family, 0x11);

  const LogFont before = state.terminal_font;
  // The single scripted answer is used up, so this call acts as a cancel and must leave every
  // field alone.
  ChooseTerminalFont(dialogs, state);  // cancelled
  EXPECT_EQ(state.terminal_font, before);
}

TEST(TerminalFont, LongFaceNamesKeepTheirNul) {
  LogFont f;
  // 40 characters are cut to 31, because the last slot, index 31, is kept for the NUL.
  f.SetFaceName(std::string(40, 'n'));
  EXPECT_EQ(f.FaceName(), std::string(31, 'n'));
  EXPECT_EQ(f.face_name[31], '\0');
}

}  // namespace
}  // namespace comtera
