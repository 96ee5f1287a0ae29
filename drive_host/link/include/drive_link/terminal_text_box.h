#pragma once
// The terminal's text box as the receive handler writes into it: its text
// (bytes as received) and its selection.
#include <string>

namespace drivara2 {

struct TerminalTextBox {
  std::string Text;
  int SelStart = 0;
  int SelLength = 0;
};

// Appends received text with simple terminal editing: the box is trimmed by
// its oldest 4096 characters when it holds more than 16000; a backspace
// removes the character before it, or, at the start of the text, the last
// character of the box (nothing when the box is empty); LF is dropped and CR
// becomes CR LF.
void TextBox_Append(TerminalTextBox& box, std::string text);

}  // namespace drivara2
