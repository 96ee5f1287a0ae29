#include "comtera/terminal_font.h"

#include <cmath>
#include <cstdlib>

#include "platform/ui/font_dialog_service.h"

namespace comtera {
namespace {

constexpr double kPointsPerPixel = 72.0 / 96.0;
constexpr std::int32_t kBold = 700;
constexpr std::int32_t kNormal = 400;

}  // namespace

platform::ui::FontSpec ToFontSpec(const LogFont& f) {
  platform::ui::FontSpec spec;
  spec.name = f.FaceName();
  spec.size = std::abs(f.height) * kPointsPerPixel;
  spec.bold = f.weight >= kBold;
  spec.italic = f.italic != 0;
  spec.underline = f.underline != 0;
  spec.strikethrough = f.strike_out != 0;
  return spec;
}

LogFont FromFontSpec(const platform::ui::FontSpec& spec, const LogFont& base) {
  LogFont f = base;
  f.SetFaceName(spec.name);
  if (spec.size > 0) f.height = -static_cast<std::int32_t>(std::lround(spec.size / kPointsPerPixel));
  f.width = 0;
  f.weight = spec.bold ? kBold : kNormal;
  f.italic = spec.italic ? 1 : 0;
  f.underline = spec.underline ? 1 : 0;
  f.strike_out = spec.strikethrough ? 1 : 0;
  return f;
}

platform::ui::FontSpec ChooseTerminalFont(platform::ui::FontDialogService& dialogs, CSysState& state) {
  if (const auto chosen = dialogs.ChooseFont(ToFontSpec(state.terminal_font)))
    state.terminal_font = FromFontSpec(*chosen, state.terminal_font);
  return ToFontSpec(state.terminal_font);
}

}  // namespace comtera
