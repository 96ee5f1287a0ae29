#pragma once
// The text colours that the monitors and the wizard give their value labels.
#include <cstddef>
#include <string_view>

namespace drivara2::setup {

enum class TextColour {
  kButtonText,  // the labels' default: the system's button-text colour
  kBlack,
  kRed,         // RGB (255, 0, 0): out of range, or an error code
};

// The element of a reply, or the empty text when the reply is shorter.
template <class Group>
std::string_view ElementOrEmpty(const Group& group, std::size_t element) {
  return element < group.size() ? std::string_view(group[element]) : std::string_view();
}

}  // namespace drivara2::setup
