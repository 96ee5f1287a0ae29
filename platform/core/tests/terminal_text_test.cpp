/*
 * Tests how received text is edited into a terminal box: backspaces, line ends, the trimming of
 * old text, and the caret left at the end.
 */
#include "platform/terminal_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(AppendTerminalText, TerminalEditingOfReceivedText) {
  // Backspaces first cancel characters within the new text: "xy\b\b" shrinks to "x\b" and then to
  // nothing, so "abc" stays whole. Only one that leads the text reaches into the box.
  const struct {
    const char* before;
    const char* text;
    const char* after;
  } cases[] = {
      {"ab", "c", "abc"},
      {"", "\r", "\r\n"},
      {"ab", "\n", "ab"},
      {"ab", "\r\n", "ab\r\n"},
      {"abc", "\b", "ab"},
      {"abc", "\bz", "abz"},
      {"abc", "x\by", "abcy"},
      {"abc", "xy\b\b", "abc"},
      {"", "\b", ""},       // nothing shown, nothing to take back
      {"", "\bq", "q"},
      {"a", "\b", ""},
  };
  for (const auto& c : cases) {
    TerminalTextBox box{c.before, 0, 0};
    AppendTerminalText(box, c.text);
    EXPECT_EQ(box.Text, c.after) << "before \"" << c.before << '"';
    EXPECT_EQ(box.SelStart, static_cast<int>(box.Text.size()));
    EXPECT_EQ(box.SelLength, 0);
  }
}

TEST(AppendTerminalText, ABoxOverSixteenThousandLosesItsOldestFourKilobytes) {
  std::string text;
  // Cycling letters make a cut at the wrong end visible; 16001 - 4096 + 1 leaves 11906 characters.
  for (int i = 0; i < 16001; ++i) text += static_cast<char>('a' + i % 26);
  TerminalTextBox box{text, 0, 0};
  AppendTerminalText(box, "Z");
  EXPECT_EQ(box.Text, text.substr(4096) + "Z");

  TerminalTextBox exact{std::string(16000, 'x'), 0, 0};
  AppendTerminalText(exact, "Z");
  EXPECT_EQ(exact.Text.size(), 16001u);  // not above the limit before the append
}

}  // namespace
}  // namespace platform
