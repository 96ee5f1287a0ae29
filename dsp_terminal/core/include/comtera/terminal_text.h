#pragma once
// The terminal pane's text as the edit control holds it: code page 1251
// bytes, line breaks as CR LF (two characters each). Received text goes to its
// end through Append; the widget shows Text() and follows Caret().
#include <cstddef>
#include <string>
#include <string_view>

namespace comtera {

class TerminalText {
 public:
  // Beyond this many characters the oldest kTrimCount go before new text.
  static constexpr std::size_t kTrimAt = 16384;
  static constexpr std::size_t kTrimCount = 4097;

  // Appends received text: the DOS conversion (code page 866 letters to 1251)
  // when `dos_text`, "~" for bytes that cannot be shown, a CR at the end
  // carried over to the next piece, backspaces taking back characters (those
  // at the start erase characters already shown), line ends as CR LF.
  void Append(std::string_view received, bool dos_text);

  // A typed character shown by local echo (the control inserts it at the end).
  void InsertTyped(char byte) { text_ += byte; }

  const std::string& Text() const { return text_; }
  std::size_t Caret() const { return text_.size(); }
  bool PendingCr() const { return pending_cr_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
  bool pending_cr_ = false;
};

}  // namespace comtera
