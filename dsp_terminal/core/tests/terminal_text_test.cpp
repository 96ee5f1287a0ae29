/*
 * Checks how received bytes become pane text, how CP1251 maps to Unicode and back, and how the
 * history list is bounded. Append keeps state between calls, so the pane tests feed text in
 * several pieces and compare the whole result. The conversion and history tests need no pane.
 */
#include <gtest/gtest.h>

#include "comtera/code_page_1251.h"
#include "comtera/history_log.h"
#include "comtera/terminal_text.h"

namespace comtera {
namespace {

struct AppendCase {
  const char* name;
  std::string before;
  std::vector<std::string> pieces;
  bool dos = false;
  std::string after;
};

TEST(TerminalText, AppendRules) {
  const AppendCase cases[] = {
      {"CR carried to the next piece", "", {"AB\r", "\nC"}, false, "AB\r\nC"},
      {"LF alone is dropped, CR becomes CR LF", "", {"a\nb\rc\r\n"}, false, "ab\r\nc\r\n"},
      {"backspace inside the piece", "", {"abX\bc"}, false, "abc"},
      {"leading backspace erases the last shown character", "hello", {"\bX"}, false, "hellX"},
      {"three leading backspaces erase three", "hello", {"\b\b\b"}, false, "he"},
      {"erasures limited to what the pane holds", "ab", {"\b\b\b\bz"}, false, "z"},
      {"CR LF counts as two characters", "x\r\n", {"\b\b"}, false, "x"},
      {"unprintable bytes become tildes", "", {"\x01\x7F\x80\xBF\t\xC0\xFF"}, false, "~~~~\t\xC0\xFF"},
      {"DOS text: 866 letters to 1251", "", {"\x80\xAF\xB0\xE0\xEF\xF0"}, true, "\xC0\xEF~\xF0\xFF\xF0"},
      {"empty piece changes nothing", "keep", {""}, false, "keep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalText pane;
    pane.Append(c.before, false);
    // All pieces go to one pane, so a CR ending one piece can still pair with the LF that opens
    // the next.
    for (const auto& p : c.pieces) pane.Append(p, c.dos);
    EXPECT_EQ(pane.Text(), c.after);
  }
}

TEST(TerminalText, TrimsOnlyFrom16384Characters) {
  TerminalText pane;
  pane.Append(std::string(16383, 'a'), false);
  pane.Append("b", false);
  EXPECT_EQ(pane.Text().size(), 16384u);
  // The pane now holds 16384 characters, so this append first drops 4097 and then adds its own:
  // 16384 - 4097 + 1 = 12288.
  pane.Append("c", false);
  EXPECT_EQ(pane.Text().size(), 16384u - 4097u + 1u);
  EXPECT_EQ(pane.Text().back(), 'c');
}

TEST(TerminalText, PendingCrSurvivesAnEmptyPieceAndAppearsWithTheNext) {
  TerminalText pane;
  // A trailing CR is held back, since an LF may follow; the next non-empty piece brings it out as
  // CR LF.
  pane.Append("x\r", false);
  EXPECT_TRUE(pane.PendingCr());
  EXPECT_EQ(pane.Text(), "x");
  pane.Append("", false);
  pane.Append("y", false);
  EXPECT_EQ(pane.Text(), "x\r\ny");
}

TEST(CodePage1251, CyrillicBothWays) {
  EXPECT_EQ(Cp1251ToUtf8("\xC0\xFF ok \xA8\xB8"), "\u0410\u044F ok \u0401\u0451");
  EXPECT_EQ(Cp1251ByteOf(U'\u0416'), 0xC6);
  EXPECT_EQ(Cp1251ByteOf(U'\u0451'), 0xB8);
  EXPECT_EQ(Cp1251ByteOf(U'a'), 'a');
  EXPECT_EQ(Cp1251ByteOf(U'\u4E2D'), std::nullopt);
  for (int b = 0xC0; b <= 0xFF; ++b) {
    const std::string one(1, static_cast<char>(b));
    const std::string utf8 = Cp1251ToUtf8(one);
    // Decodes a two-byte UTF-8 sequence, which fits all letters in this range: 0xC0 gives D0 90,
    // then 0x10 << 6 | 0x10 = U+0410.
    const char32_t ch = ((utf8[0] & 0x1F) << 6) | (utf8[1] & 0x3F);
    EXPECT_EQ(Cp1251ByteOf(ch), b);
  }
}

TEST(HistoryLog, KeepsTheLast500AndSelectsTheNewest) {
  HistoryLog log;
  for (int i = 0; i < 502; ++i) log.Add("line " + std::to_string(i));
  ASSERT_EQ(log.Lines().size(), 500u);
  EXPECT_EQ(log.Lines().front(), "line 2");
  EXPECT_EQ(log.Selected(), 499);
}

}  // namespace
}  // namespace comtera
