#include "platform/terminal_text.h"

#include <algorithm>

namespace platform {
namespace {
constexpr char kBackspace = 8;
}  // namespace

void AppendTerminalText(TerminalTextBox& box, std::string text) {
  if (box.Text.size() > kTerminalTrimAbove) box.Text.erase(0, kTerminalTrimBy);
  const int length = static_cast<int>(box.Text.size());
  box.SelStart = length;
  box.SelLength = 0;

  for (std::size_t p = text.find(kBackspace); p != std::string::npos; p = text.find(kBackspace)) {
    if (p == 0) {
      // A backspace that starts the text takes back the last character shown;
      // with nothing shown there is nothing to take back.
      if (length > 0) {
        box.SelStart = length - 1;
        box.SelLength = 1;
      }
      text.erase(0, 1);
    } else {
      text.erase(p - 1, 2);
    }
  }

  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  std::string expanded;
  expanded.reserve(text.size() * 2);
  for (char c : text) {
    expanded += c;
    if (c == '\r') expanded += '\n';
  }

  box.Text.replace(static_cast<std::size_t>(box.SelStart), static_cast<std::size_t>(box.SelLength),
                   expanded);
  box.SelStart = static_cast<int>(box.Text.size());
  box.SelLength = 0;
}

}  // namespace platform
