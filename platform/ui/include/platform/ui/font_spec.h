#pragma once
// A font as a layout names it: face name, size in points and styles.
#include <string>

class QFont;

namespace platform::ui {

struct FontSpec {
  std::string name;
  double size = 0;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

QFont ToQFont(const FontSpec& font);
FontSpec FromQFont(const QFont& font);

}  // namespace platform::ui
