/*
 * Checks the engine's exact output against clocks that the tests move by hand. Send delivers bytes
 * and then advances at `now`, At moves `now` and advances; both take the output away, so an
 * expectation covers just what came since the one before. The order of the steps therefore matters
 * within a test, while each test starts with a fresh engine at time 0. The later tests also go
 * through RunControlCommand, to tie the typed controls to what the engine then does.
 */
#include "dsp_monitor_sim/monitor_engine.h"

#include <gtest/gtest.h>

#include "dsp_monitor_sim/monitor_control.h"

namespace dsp_monitor_sim {
namespace {

// Keeps NULs inside the literal and drops just its terminator: Bytes("\0\5") holds two bytes,
// where a std::string made from the bare literal would be empty.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

class Monitor : public ::testing::Test {
 protected:
  // The wall clock stands still unless a test moves it.
  Monitor() { engine.SetWallClock([this] { return wall_us; }); }
  // Advance after Receive also runs what falls due at this same instant, such as the prompt after
  // an erase that takes 0 ms.
  std::string Send(const std::string& bytes) {
    engine.Receive(bytes, now);
    engine.Advance(now);
    return engine.TakeOutput();
  }
  // Leaves `now` at `ms`, so a following Send happens at that time too.
  std::string At(std::uint64_t ms) {
    now = ms;
    engine.Advance(now);
    return engine.TakeOutput();
  }
  DspMonitorEngine engine;
  std::uint64_t now = 0;
  std::uint64_t wall_us = 0;
};

TEST_F(Monitor, EchoesAndPromptsAfterEachLineEnd) {
  EXPECT_EQ(Send("ab\r"), "ab\r\n>");
  EXPECT_EQ(Send("\n"), "\r\n>");
  EXPECT_EQ(Send(Bytes("x;y\0")), "x\r\n>y\r\n>");
  // The lone LF counts as a line of its own: "ab", "", "x" and "y".
  ASSERT_EQ(engine.Lines().size(), 4u);
  EXPECT_EQ(engine.Lines()[0].text, "ab");
  EXPECT_EQ(engine.Lines()[1].end, '\n');
  EXPECT_EQ(engine.Lines()[2].end, ';');
  EXPECT_EQ(engine.Lines()[3].end, '\0');
  engine.SetPrompt('#');
  EXPECT_EQ(Send("q\r"), "q\r\n#");
}

TEST_F(Monitor, FlashTakesExactlyTheErasedLengthUnechoed) {
  engine.SetEraseMs(30);
  EXPECT_EQ(Send("EF 4\r"), "EF 4");
  EXPECT_EQ(At(29), "");
  EXPECT_EQ(At(30), "\r\n>");
  EXPECT_EQ(Send("PF\r"), "PF");
  EXPECT_TRUE(engine.TakingData());
  // CR, the prompt character and NUL are plain data here: no echo, no line end, three of the four
  // bytes.
  EXPECT_EQ(Send(Bytes("\r>\0")), "");
  EXPECT_EQ(Send("Zq"), "\r\n>q");  // the fourth byte ends the image; q is echoed again
  EXPECT_EQ(engine.Flash(), (std::vector<std::uint8_t>{'\r', '>', 0, 'Z'}));
  // Ends the line that "q" began within the same Send as the last data byte.
  EXPECT_EQ(Send("\r"), "\r\n>");
  EXPECT_EQ(engine.Lines().back().text, "q");
}

TEST_F(Monitor, RamTakesBytesUntilTheLineIsIdle) {
  engine.SetRamIdleGapMs(100);
  EXPECT_EQ(Send("L\r"), "L");
  // The 50 ms since "L" do not count as quiet time; with the bytes at 50 and a gap of 100 the load
  // ends at 150.
  now = 50;
  EXPECT_EQ(Send(Bytes("a\r\0")), "");
  EXPECT_EQ(At(149), "");
  EXPECT_EQ(At(150), "\r\n>");
  EXPECT_EQ(engine.Ram(), (std::vector<std::uint8_t>{'a', '\r', 0}));
  EXPECT_FALSE(engine.TakingData());
}

TEST_F(Monitor, FaultsMuteMissingAndLatePrompts) {
  engine.Faults().no_prompt_after = "EF";
  EXPECT_EQ(Send("EF 10\r"), "EF 10");
  EXPECT_EQ(At(10000), "");
  engine.Faults().no_prompt_after.clear();
  engine.Faults().late_prompt_after = "X";
  engine.Faults().late_prompt_ms = 500;
  // Sent in lower case, it still matches the fault's "X", as the command word is compared in
  // capitals.
  EXPECT_EQ(Send("x\r"), "x");
  EXPECT_EQ(At(10499), "");
  EXPECT_EQ(At(10500), "\r\n>");
  engine.Faults().late_prompt_after.clear();
  // Two lines have come so far, so the count is 3: "ab" is the third and keeps its prompt, while
  // "c" loses even its echo.
  engine.Faults().mute_after_lines = engine.Lines().size() + 1;
  EXPECT_EQ(Send("ab\rc\r"), "ab\r\n>");  // mute from the answer of the first on
  EXPECT_TRUE(engine.Faults().mute);
}

// The answer that ends a flash write or a RAM load is the answer to "PF"
// and "L": it can be kept back or made late like any other.
TEST_F(Monitor, TheAnswerEndingALoadCanBeMissingOrLate) {
  engine.SetRamIdleGapMs(100);
  engine.Faults().no_prompt_after = "PF";
  EXPECT_EQ(Send("EF 2\r"), "EF 2\r\n>");
  EXPECT_EQ(Send("PF\r"), "PF");
  EXPECT_EQ(Send("ab"), "");
  EXPECT_EQ(At(10000), "");
  EXPECT_EQ(engine.Flash().size(), 2u);
  // Holding back the answer does not hold back the end of the load: the engine reads commands
  // again.
  EXPECT_FALSE(engine.TakingData());
  engine.Faults().no_prompt_after = "L";
  EXPECT_EQ(Send("L\r"), "L");
  EXPECT_EQ(Send("cd"), "");
  EXPECT_EQ(At(20000), "");
  EXPECT_FALSE(engine.TakingData());
  engine.Faults().no_prompt_after.clear();
  engine.Faults().late_prompt_after = "PF";
  engine.Faults().late_prompt_ms = 300;
  EXPECT_EQ(Send("EF 1\r"), "EF 1\r\n>");
  // The single data byte fills the erased length at 20000, so the answer to "PF" is due 300 ms
  // later, at 20300.
  EXPECT_EQ(Send("PF\rz"), "PF");
  EXPECT_EQ(At(20299), "");
  EXPECT_EQ(At(20300), "\r\n>");
}

TEST_F(Monitor, CaptureBlocksInTimedPiecesAndStalls) {
  BlockPlan plan;
  plan.data = BlockPattern(5);
  // Offsets into the whole message of 11 bytes: marker, two count bytes, five data bytes and three
  // for CR LF and prompt. The pieces hold 2, 4 and 5 bytes.
  plan.splits = {2, 6};
  plan.gap_ms = 50;
  engine.SendBlock(plan);
  EXPECT_EQ(At(0), Bytes("\0\5"));
  EXPECT_EQ(At(49), "");
  EXPECT_EQ(At(50), Bytes("\0\0\1\2"));
  EXPECT_EQ(At(100), Bytes("\3\4\r\n>"));

  // The message is cut to 4 bytes with the same splits: the cut at 6 is clipped to 4, and nothing
  // is left for a third piece.
  plan.stall_after = 4;
  engine.SendBlock(plan);
  EXPECT_EQ(At(100), Bytes("\0\5"));
  EXPECT_EQ(At(150), Bytes("\0\0"));
  EXPECT_EQ(At(1000), "");
}

TEST_F(Monitor, ABlockAfterAQuietSpellIsTimedFromTheCommand) {
  EXPECT_EQ(Send("x"), "x");  // the caller's clock last seen at 0
  // The pieces are due at 800, 1100 and 1400. Counted from the last time seen, 0, they would be
  // due at 0, 300 and 600 and would all come at once in At(800).
  wall_us = 800'000;          // 0.8 s without a byte or a tick
  BlockPlan plan;
  plan.data = BlockPattern(10);
  plan.splits = {1, 2};
  plan.gap_ms = 300;
  engine.SendBlock(plan);
  EXPECT_EQ(At(800), Bytes("\0"));
  EXPECT_EQ(At(1099), "");
  EXPECT_EQ(At(1100), Bytes("\x0a"));
  EXPECT_EQ(At(1399), "");
  EXPECT_EQ(At(1400).size(), 1u + 10 + 3);
}

TEST_F(Monitor, AFlashWriteThatStopsShortEndsAfterTheByteTimeout) {
  engine.SetFlashByteTimeoutMs(500);
  Send("EF 8\r");
  Send("PF\r");
  EXPECT_EQ(Send("abc"), "");
  // The byte at 400 moves the end from 500 to 900; the watch that wakes at 500 finds it too early
  // and waits on.
  now = 400;
  EXPECT_EQ(Send("d"), "");  // each byte starts the wait again
  EXPECT_EQ(At(899), "");
  EXPECT_TRUE(engine.TakingData());
  EXPECT_EQ(At(900), "\r\n>");
  EXPECT_FALSE(engine.TakingData());
  // The next command is read as a command, its CR too.
  EXPECT_EQ(Send("\r"), "\r\n>");
  EXPECT_EQ(Send("EF 2\r"), "EF 2\r\n>");
  EXPECT_EQ(Send("PF\r"), "PF");
  EXPECT_EQ(Send("zz"), "\r\n>");
  EXPECT_EQ(engine.Flash(), (std::vector<std::uint8_t>{'z', 'z'}));
  EXPECT_EQ(At(5000), "");  // the finished write's watch stays quiet
}

TEST_F(Monitor, PfBelongsToTheEfJustBeforeIt) {
  struct Case {
    const char* before_pf;
    bool takes_data;
  };
  // A CR LF after "EF" keeps the length, since the empty line is passed over. Another word drops
  // it, and a first "PF" uses it up, so that the second one gets a plain prompt.
  for (const Case& c : {Case{"EF 4\r", true}, Case{"EF 4\r\n", true}, Case{"EF 4\rX\r", false},
                        Case{"EF 4\rPF\rabcd", false}, Case{"", false}}) {
    // A case that ends while taking data would otherwise swallow the commands of the next one.
    engine.Reset();
    Send(c.before_pf);
    Send("PF\r");
    EXPECT_EQ(engine.TakingData(), c.takes_data) << c.before_pf;
  }
  engine.Reset();
  Send("EF 4\r");
  engine.Reset();
  EXPECT_EQ(engine.ErasedLength(), 0u);
  EXPECT_EQ(Send("PF\r"), "PF\r\n>");
  EXPECT_FALSE(engine.TakingData());
}

TEST_F(Monitor, JunkChatterAndTheHostLog) {
  engine.SendJunk(2000);
  const std::string junk = engine.TakeOutput();
  EXPECT_EQ(junk.size(), 2000u);
  EXPECT_EQ(junk.find('>'), std::string::npos);
  EXPECT_EQ(junk.find('\0'), std::string::npos);

  bool quit = false;
  EXPECT_EQ(RunControlCommand(engine, "chatter on 10", &quit), "ok\n");
  engine.TakeOutput();
  At(35);
  EXPECT_EQ(At(35), "");
  now = 100;
  // The jump to 100 brings one line and not one for each interval passed, as the next is counted
  // from 100.
  const std::string chat = At(100);
  EXPECT_NE(chat.find("chatter"), std::string::npos);
  RunControlCommand(engine, "chatter off");
  At(200);
  EXPECT_EQ(At(300), "");

  now = 7;
  engine.Receive("ok", 7);
  ASSERT_GE(engine.HostLog().size(), 2u);
  EXPECT_EQ(engine.HostLog().back().time_ms, 300u);  // the clock never goes back
  EXPECT_EQ(engine.HostLog().back().byte, 'k');
  RunControlCommand(engine, "quit", &quit);
  EXPECT_TRUE(quit);
}

// Counts typed at the control input are taken only within their stated
// range: an endless junk stream, a chatter interval that wraps the clock or a
// block of billions of values once left the monitor spinning, growing or
// aborting.
TEST_F(Monitor, ControlCountsOutsideTheirRangeAreRefusedWithTheRange) {
  const struct {
    const char* line;
    const char* said;
  } refused[] = {
      {"junk 99999999999", "junk takes 0 to 1000000 bytes\n"},
      {"junk -1", "junk takes 0 to 1000000 bytes\n"},
      {"junk 1000001", "junk takes 0 to 1000000 bytes\n"},
      {"chatter on -1", "chatter takes 1 to 60000 ms\n"},
      {"chatter on 0", "chatter takes 1 to 60000 ms\n"},
      {"chatter on 10x", "chatter takes 1 to 60000 ms\n"},
      {"fblock samples=99999999999", "samples takes 1 to 16383 instants\n"},
      {"fblock samples=-5", "samples takes 1 to 16383 instants\n"},
      {"fblock vars=3x", "vars takes 1 to 5\n"},
      {"muteafter -1", "muteafter takes 0 to 1000000 lines\n"},
      {"late EF 99999999999", "late takes 0 to 3600000 ms\n"},
      {"erase -1", "erase takes 0 to 3600000 ms\n"},
      {"idle 18446744073709551615", "idle takes 0 to 3600000 ms\n"},
      {"block 65536", "block takes 0 to 65535 bytes\n"},
      {"block -1", "block takes 0 to 65535 bytes\n"},
      {"block 5 gap=-1", "gap takes 0 to 60000 ms\n"},
      {"block 5 split=1,-2", "split takes 0 to 65538 (each offset)\n"},
      {"block 5 stall=99999999999", "stall takes 0 to 65538 bytes\n"},
  };
  const MonitorFaults before = engine.Faults();
  for (const auto& c : refused) {
    EXPECT_EQ(RunControlCommand(engine, c.line), c.said) << c.line;
    // The clock moves on a second after each refusal, so that anything wrongly queued would fall
    // due and show up as output.
    EXPECT_EQ(At(now += 1000), "") << c.line;
  }
  EXPECT_FALSE(engine.Faults().chatter);
  EXPECT_EQ(engine.Faults().chatter_interval_ms, before.chatter_interval_ms);
  EXPECT_EQ(engine.Faults().mute_after_lines, before.mute_after_lines);
  EXPECT_FALSE(engine.NextDeadline());
  EXPECT_EQ(Send("ab\r"), "ab\r\n>");  // still answering the line

  // The ends of the ranges are taken.
  EXPECT_EQ(RunControlCommand(engine, "junk 1000000"), "ok\n");
  EXPECT_EQ(engine.TakeOutput().size(), 1000000u);
  // Each value takes four bytes: 16383 of them make 65532, which the two count bytes can still
  // state; one more would make 65536.
  EXPECT_EQ(RunControlCommand(engine, "fblock vars=1 samples=16383"), "ok, 16383 values\n");
  EXPECT_EQ(RunControlCommand(engine, "chatter on 60000"), "ok\n");
  EXPECT_EQ(RunControlCommand(engine, "block 65535 gap=60000 stall=65538"), "ok\n");
}

TEST_F(Monitor, ACaptureBlockEndsWithThePromptInUse) {
  BlockPlan plan;
  plan.data = BlockPattern(2);
  plan.gap_ms = 0;
  engine.SetPrompt('#');
  // The prompt is copied into the message during this call, so a later SetPrompt changes the
  // blocks after it and not this one.
  engine.SendBlock(plan);
  EXPECT_EQ(At(0), Bytes("\0\2\0\0\1\r\n#"));
  EXPECT_EQ(RunControlCommand(engine, "prompt k"), "ok\n");
  EXPECT_EQ(RunControlCommand(engine, "block 1"), "ok\n");
  EXPECT_EQ(At(0), Bytes("\0\1\0\0\r\nk"));
  EXPECT_EQ(RunControlCommand(engine, "fblock values=1"), "ok, 1 values\n");
  EXPECT_TRUE(At(0).ends_with("\r\nk"));
  EXPECT_EQ(Send("x\r"), "x\r\nk");  // as every other answer
}

}  // namespace
}  // namespace dsp_monitor_sim
