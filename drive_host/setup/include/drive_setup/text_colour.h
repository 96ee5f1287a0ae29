#pragma once
// The text colours that the monitors and the wizard give their value labels.

namespace drivara2::setup {

enum class TextColour {
  kButtonText,  // the labels' default: the system's button-text colour
  kBlack,
  kRed,         // RGB (255, 0, 0): out of range, or an error code
};

}  // namespace drivara2::setup
