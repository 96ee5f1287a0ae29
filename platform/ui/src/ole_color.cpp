#include "platform/ui/ole_color.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace platform::ui {
namespace {

struct SystemRole {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// Desktop system colour numbers 0-30 and the palette roles that play their part.
bool RoleOf(unsigned index, SystemRole& out) {
  using P = QPalette;
  static constexpr SystemRole kRoles[] = {
      {P::Active, P::Button},            // 0 scroll bar
      {P::Active, P::Dark},              // 1 desktop
      {P::Active, P::Highlight},         // 2 active title bar
      {P::Inactive, P::Mid},             // 3 inactive title bar
      {P::Active, P::Window},            // 4 menu
      {P::Active, P::Base},              // 5 window background
      {P::Active, P::Shadow},            // 6 window frame
      {P::Active, P::WindowText},        // 7 menu text
      {P::Active, P::Text},              // 8 window text
      {P::Active, P::HighlightedText},   // 9 title bar text
      {P::Active, P::Button},            // 10 active border
      {P::Inactive, P::Button},          // 11 inactive border
      {P::Active, P::Dark},              // 12 application workspace
      {P::Active, P::Highlight},         // 13 selection
      {P::Active, P::HighlightedText},   // 14 selected text
      {P::Active, P::Button},            // 15 button face
      {P::Active, P::Mid},               // 16 button shadow
      {P::Disabled, P::Text},            // 17 grayed text
      {P::Active, P::ButtonText},        // 18 button text
      {P::Inactive, P::WindowText},      // 19 inactive title bar text
      {P::Active, P::Light},             // 20 button highlight
      {P::Active, P::Shadow},            // 21 3-D dark shadow
      {P::Active, P::Midlight},          // 22 3-D light
      {P::Active, P::ToolTipText},       // 23 tool tip text
      {P::Active, P::ToolTipBase},       // 24 tool tip background
      {P::Active, P::NoRole},            // 25 none
      {P::Active, P::Link},              // 26 hot-tracked item
      {P::Active, P::Highlight},         // 27 active title bar gradient
      {P::Inactive, P::Mid},             // 28 inactive title bar gradient
      {P::Active, P::Highlight},         // 29 menu selection
      {P::Active, P::Window},            // 30 menu bar
  };
  if (index >= std::size(kRoles) || kRoles[index].role == P::NoRole) return false;
  out = kRoles[index];
  return true;
}

}  // namespace

QColor ToQColor(OleColor color, const QPalette& palette) {
  if (IsSystemColor(color)) {
    SystemRole r;
    if (!RoleOf(color.value & 0xFFu, r)) return QColor(Qt::black);
    return palette.color(r.group, r.role);
  }
  return QColor(static_cast<int>(color.value & 0xFFu), static_cast<int>(color.value >> 8 & 0xFFu),
                static_cast<int>(color.value >> 16 & 0xFFu));
}

QColor ToQColor(OleColor color) { return ToQColor(color, QApplication::palette()); }

}  // namespace platform::ui
