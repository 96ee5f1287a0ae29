#pragma once
// Colours as the layouts give them: 0x00BBGGRR, or 0x800000nn for the
// desktop's system colour number nn (button face, window text, ...).
#include <cstdint>

class QColor;
class QPalette;

namespace platform::ui {

struct OleColor {
  std::uint32_t value = 0;
  friend bool operator==(const OleColor&, const OleColor&) = default;
};

inline constexpr std::uint32_t kSystemColorFlag = 0x80000000u;

constexpr bool IsSystemColor(OleColor c) { return (c.value & 0xFF000000u) == kSystemColorFlag; }
constexpr OleColor SystemColor(unsigned index) { return {kSystemColorFlag | (index & 0xFFu)}; }
constexpr OleColor Rgb(unsigned red, unsigned green, unsigned blue) {
  return {(red & 0xFFu) | (green & 0xFFu) << 8 | (blue & 0xFFu) << 16};
}

// System colours used by the package's layouts.
inline constexpr OleColor kCaptionText = SystemColor(9);
inline constexpr OleColor kButtonFace = SystemColor(15);
inline constexpr OleColor kWindowFrame = SystemColor(6);
inline constexpr OleColor kButtonText = SystemColor(18);

// The colour on screen. A system colour is taken from the palette's matching
// role; an unknown system colour number shows black, as the desktop gives
// for it. Other values use their low 24 bits.
QColor ToQColor(OleColor color, const QPalette& palette);
// The same with the application's palette.
QColor ToQColor(OleColor color);

}  // namespace platform::ui
