#pragma once
// A terminal's text box as a receive handler writes into it: its text (bytes
// as received) and its selection, and the simple terminal editing with which
// received text is appended.
#include <cstddef>
#include <string>

namespace platform {

// Above this many characters an append first drops the oldest kTerminalTrimBy.
inline constexpr std::size_t kTerminalTrimAbove = 16000;
inline constexpr std::size_t kTerminalTrimBy = 4096;

struct TerminalTextBox {
  std::string Text;
  int SelStart = 0;
  int SelLength = 0;
};

// Appends received text with simple terminal editing: the box is trimmed by
// its oldest 4096 characters when it holds more than 16000; a backspace
// removes the character before it, or, at the start of the text, the last
// character of the box (nothing when the box is empty); LF is dropped and CR
// becomes CR LF. The caret ends after the new text.
void AppendTerminalText(TerminalTextBox& box, std::string text);

}  // namespace platform
