/*
 * Formats numbers with a fixed count of decimals and counts the decimals of a text.
 */
#include "drive_capture/plot_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace drivara2 {

std::string FixedText(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 15);
  if (!std::isfinite(value)) return {};
  // Holds the longest case: a sign, 309 digits, the point, 15 decimals and the closing null.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // A negative value that rounds to zero shows as zero.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

int DecimalsOf(const std::string& text) {
  const std::size_t point = text.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

}  // namespace drivara2
