/*
 * Checks how received bytes become command lines and how a line is echoed, answered and logged.
 * Bytes are edited first, dropping some and applying backspaces, and a CR or LF then ends the
 * line. Values are written only if the whole line is good.
 */
#include <gtest/gtest.h>

#include "engine_talk.h"

namespace kerv_sim {
namespace {

using testing::EngineTalk;

TEST(LineDiscipline, EchoAnswerLineEndAndPrompt) {
  // The echo keeps the typed backspace while the command uses the edited text: SX, backspace, D
  // runs as SD. A backspace on an empty line, a ">" and a control byte are neither echoed nor
  // kept.
  const struct {
    const char* sent;
    const char* received;
  } cases[] = {
      {"SD\r", "SD 0 1 1 0 0\r\n>"},
      {"sd\n", "sd 0 1 1 0 0\r\n>"},
      {"Ti\r\n", "Ti 250\r\n>"},
      {"ID\r", "ID?\r\n>"},
      {"XYZ 1 2\r", "XYZ 1 2?\r\n>"},
      {"\r", "\r\n>"},
      {"   \r", "   \r\n>"},
      {"SX\bD\r", "SX\bD 0 1 1 0 0\r\n>"},
      {"\b\bTI\r", "TI 250\r\n>"},
      {"T>I\r", "TI 250\r\n>"},
      {"TI\x01\r", "TI 250\r\n>"},
      {"  TI  \r", "  TI   250\r\n>"},
      {"KX 1 2 3 4 5 6 7\r", "KX 1 2 3 4 5 6 7?\r\n>"},
      {"KX 1 abc\r", "KX 1 abc?\r\n>"},
      {"KX 1.5e2 -.5\r", "KX 1.5e2 -.5\r\n>"},
  };
  for (const auto& c : cases) {
    EngineTalk drive;
    EXPECT_EQ(drive.Send(c.sent), c.received) << c.sent;
  }
}

TEST(LineDiscipline, CrLfEndsOneLineAndLoneLineFeedsEndLinesToo) {
  EngineTalk drive;
  EXPECT_EQ(drive.Send("TI\r\nTI\nTI\r"), "TI 250\r\n>TI 250\r\n>TI 250\r\n>");
  // The previous send ended in CR, so this LF is taken as its second half. The next one has no CR
  // before it and ends an empty line, which is logged too.
  EXPECT_EQ(drive.Send("\n"), "");  // the LF of the last CR LF pair
  EXPECT_EQ(drive.Send("\n"), "\r\n>");
  ASSERT_EQ(drive.engine.CommandLog().size(), 4u);
  EXPECT_EQ(drive.engine.CommandLog()[3].line, "");
}

TEST(LineDiscipline, AWriteSetsTheLeadingValuesAndKeepsTheRest) {
  EngineTalk drive;
  EXPECT_EQ(drive.Send("kx 11  12\r"), "kx 11  12\r\n>");
  EXPECT_EQ(drive.Send("KX\r"), "KX 11 12 0 0 0 0\r\n>");
  // The two good values before the x must not be stored, as the next query shows.
  EXPECT_EQ(drive.Send("KX 1 2 x\r"), "KX 1 2 x?\r\n>");
  EXPECT_EQ(drive.Send("KX\r"), "KX 11 12 0 0 0 0\r\n>");
}

TEST(LineDiscipline, OverlongLinesAreCutAndThePromptIsOnlyEverThePrompt) {
  EngineTalk drive;
  // The line has 303 characters, so the Q is cut off and what is left is TI with trailing blanks,
  // a valid query.
  const std::string out = drive.Send("TI" + std::string(300, ' ') + "Q\r");
  EXPECT_EQ(out.size(), 255u + 4u + 3u);  // echo of 255 characters, " 250", CR LF, prompt
  EXPECT_EQ(out.find('>'), out.size() - 1);
}

TEST(LineDiscipline, EveryLineIsLogged) {
  EngineTalk drive;
  drive.Send("SD\r");
  // The clock is set directly, and the next Send passes the new time to the engine.
  drive.now = 50;
  drive.Send("kx 1\n");
  const auto& log = drive.engine.CommandLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].line, "SD");
  EXPECT_EQ(log[1].line, "kx 1");
  EXPECT_EQ(log[1].time_ms, 50u);
  EXPECT_FALSE(log[1].boot_monitor);
}

// A host polling for hours: the log keeps the latest commands, not all.
TEST(LineDiscipline, TheLogIsBounded) {
  EngineTalk drive;
  const std::size_t kept = DriveEngine::kCommandsLogged;
  for (std::size_t i = 0; i < 3 * kept; ++i) drive.Send("KX " + std::to_string(i) + "\r");
  const auto& log = drive.engine.CommandLog();
  EXPECT_GE(log.size(), kept);
  // The log may grow to twice the guaranteed size before old entries go.
  EXPECT_LE(log.size(), 2 * kept);
  EXPECT_EQ(log.back().line, "KX " + std::to_string(3 * kept - 1));
  // The last entry is number 3 * kept - 1, so the one kept places from the end is number 2 * kept.
  // This shows that the newest entries are there without gaps in their count.
  EXPECT_EQ(log[log.size() - kept].line, "KX " + std::to_string(2 * kept));
}

}  // namespace
}  // namespace kerv_sim
