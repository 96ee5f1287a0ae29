#pragma once
// The terminal pane's font: kept as LOGFONT data in the settings, shown and
// chosen as a FontSpec. Heights are pixels at 96 dots per inch (-16: a
// 12-point character height).
#include "comtera/log_font.h"
#include "comtera/sys_state.h"
#include "platform/ui/font_spec.h"

namespace platform::ui {
class FontDialogService;
}

namespace comtera {

platform::ui::FontSpec ToFontSpec(const LogFont& font);
// The chosen font over `base`: the fields a FontSpec does not carry (character
// set, precisions, quality, pitch and family) stay as they were.
LogFont FromFontSpec(const platform::ui::FontSpec& spec, const LogFont& base);

// SetTerminalFont with choose = 1: the dialog starts from the saved terminal
// font; on OK the choice becomes the saved font. Returns the font to create
// (the saved one, chosen or not).
platform::ui::FontSpec ChooseTerminalFont(platform::ui::FontDialogService& dialogs, CSysState& state);

}  // namespace comtera
