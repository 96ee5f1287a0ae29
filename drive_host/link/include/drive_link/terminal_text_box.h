#pragma once
// The terminal's text box as the receive handler writes into it; the rules
// are the platform's (platform/terminal_text.h).
#include <string>
#include <utility>

#include "platform/terminal_text.h"

namespace drivara2 {

using TerminalTextBox = platform::TerminalTextBox;

inline void TextBox_Append(TerminalTextBox& box, std::string text) {
  platform::AppendTerminalText(box, std::move(text));
}

}  // namespace drivara2
