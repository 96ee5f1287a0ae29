// The line to the drive failing under the tool: a hang-up in the middle of an
// exchange, a write the port refuses, an unexpected reply, and the drive
// coming back. Each run ends with its real cause, said once, and the next
// command after the drive is back works without a restart.
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace halvesto {
namespace {

using platform::ui::Message;
using testing::ToolOnLockstep;

// Each test lets a run or a click reach a chosen point in the exchange with the simulated drive,
// breaks the line or the reply there, and checks the boxes shown, the drive's FA values and
// whether the next command gets through. The fixture loads the tool first; then a test starts a
// run, pumps until the wanted command is out, strikes and pumps to the end. The simulated drive,
// its port and the list of shown boxes last through a whole test. So the table-driven tests count
// boxes from where a case began, lift the fault and call Settle before the next case.
class LineFaults : public ToolOnLockstep {
 protected:
  LineFaults() { tool->Load(); }

  // The drive's late answers go out and its FA values are as at the start.
  void Settle() {
    // The run's own waiting is over by now, so Settle brings its own ticks to carry the engine
    // past its remaining deadlines.
    auto settle = sim.MakeTickSource(100);
    settle->Start();
    ASSERT_TRUE(PumpUntil([&] { return !sim.Engine().NextDeadline(); }));
    settle->Stop();
    // Set inside the simulated drive, not sent over the line. Cases that end without FA given back
    // would otherwise start the next run from other values, and the expected "fa 250 3" would not
    // match.
    sim.Engine().Parameters().Write("FA", {"250", "3"});
  }
  const std::vector<std::string>& FaValues() { return sim.Engine().Parameters().Values("FA"); }
};

TEST_F(LineFaults, ARunEndsWithItsRealCauseAndTheDriveIsReachedAgain) {
  const struct {
    const char* fault;
    // Polled while the pump runs; strike is called once, as soon as this holds.
    std::function<bool(ToolOnLockstep&)> reached;
    std::function<void(ToolOnLockstep&)> strike;
    std::string said;
    bool fa_given_back;
  } cases[] = {
      {"hang-up in a channel reply wait",
       [](ToolOnLockstep& t) { return t.LastCommand() == "nn2" && t.tool->Run().AwaitingReply(); },
       [](ToolOnLockstep& t) { t.sim.Port().HangUp(); },
       "The line to the drive was lost (the line has hung up). Collection stopped. The drive did not get its FA "
       "values back: fa 250 3.",
       false},
      {"hang-up in a timed wait", [](ToolOnLockstep& t) { return t.LastCommand() == "pa 100 200"; },
       [](ToolOnLockstep& t) { t.sim.Port().HangUp(); },
       "The line to the drive was lost (the line has hung up). Collection stopped. The drive did not get its FA "
       "values back: fa 250 3.",
       false},
      {"a write the port refuses", [](ToolOnLockstep& t) { return t.LastCommand() == "cl"; },
       [](ToolOnLockstep& t) { t.sim.Port().FailWrites("output buffer full"); },
       "A command could not be sent to the drive (output buffer full). Collection stopped. The drive did not get "
       "its FA values back: fa 250 3.",
       false},
      {"an unexpected reply",
       [](ToolOnLockstep& t) { return t.LastCommand() == "nn1" && t.tool->Run().AwaitingReply(); },
       [](ToolOnLockstep& t) {
         // Muted first, so the drive's own answer cannot mix with the injected text: the echo
         // "nn1" and "?" join into the line "nn1?". Mute silences answers only; the drive still
         // takes the command that gives FA back.
         t.sim.Engine().Faults().mute = true;
         t.sim.Port().InjectInput("?\r\n>");  // after the drive's echo of "nn1"
       },
       "The drive answered \"nn1?\" unexpectedly. Collection stopped.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // The delay holds the tool in its reply wait long enough for the pump to find AwaitingReply
    // true.
    sim.Engine().Faults().reply_delay_ms = 300;
    const std::size_t boxes = messages.Shown().size();
    Start("100", "200", "50", "2");
    ASSERT_TRUE(PumpUntil([&] { return c.reached(*this); }));
    c.strike(*this);
    ASSERT_TRUE(RunToEnd());
    // The box may come after the run has ended, so its arrival is waited for separately.
    ASSERT_TRUE(PumpUntil([&] { return messages.Shown().size() > boxes; }));
    EXPECT_EQ(messages.Shown().back().text, c.said);
    EXPECT_EQ(messages.Shown().back().caption, "ERROR");
    // Compares two booleans, so a case marked false fails if the drive does hold 250 3 after all.
    EXPECT_EQ(FaValues() == (std::vector<std::string>{"250", "3"}), c.fa_given_back);
    EXPECT_EQ(tool->Buttons().start_caption, kStartCaptionAfterRun);
    EXPECT_FALSE(tool->CollectingWindowShown());

    // The drive is back: the next command reaches it, with nothing more said.
    sim.Port().PeerBack();
    // An empty text ends the refusal. Every kind of fault is lifted here, whichever one the case
    // used.
    sim.Port().FailWrites("");
    sim.Engine().Faults().mute = false;
    Settle();
    // Taken after Settle, so the commands from here on are just those Home causes.
    const std::size_t from = sim.Engine().CommandLog().size();
    tool->HomeClicked();
    EXPECT_TRUE(sim.Port().IsOpen());
    EXPECT_EQ(Commands(from), std::vector<std::string>{"GS"});
    EXPECT_EQ(messages.Shown().size(), boxes + 1);
    // Lets the GS that Home started finish before the next case begins a run.
    Settle();
  }
}

TEST_F(LineFaults, TypedKeysOnALostLineAreSaidOnceAndReachTheDriveOnceItIsBack) {
  sim.Port().HangUp();
  for (char c : std::string("ver\r")) tool->TerminalKey(c);
  ASSERT_EQ(messages.Shown().size(), 1u);
  // rfind with position 0 is a prefix test; the cause after "line lost: " is left open.
  EXPECT_EQ(messages.Shown()[0].text.rfind("Typed keys did not reach the drive (line lost: ", 0), 0u)
      << messages.Shown()[0].text;
  EXPECT_TRUE(tool->Terminal().Text.empty());  // not typed into the box either

  sim.Port().PeerBack();
  const int opens = sim.Port().Opens();
  for (char c : std::string("ver\r")) tool->TerminalKey(c);
  // Four keys, one opening: the first key opens the line again and the other three use it.
  EXPECT_EQ(sim.Port().Opens(), opens + 1);
  ASSERT_TRUE(PumpUntil([&] { return tool->Terminal().Text.find("ver 2.13") != std::string::npos; }));
  EXPECT_EQ(messages.Shown().size(), 1u);
}

TEST_F(LineFaults, AFailedWriteOfStopOrHomeIsSaidOnceAndStopStillStopsTheRun) {
  sim.Engine().Faults().reply_delay_ms = 300;
  Start("100", "200", "50", "2");
  // The tool is waiting for a reply here, so the first write to be refused is the one from Stop
  // and not one of the run's own.
  ASSERT_TRUE(PumpUntil([&] { return LastCommand() == "nn3" && tool->Run().AwaitingReply(); }));
  sim.Port().FailWrites("device error");
  tool->StopClicked();
  tool->StopClicked();
  tool->HomeClicked();
  ASSERT_TRUE(RunToEnd());
  ASSERT_TRUE(PumpUntil([&] { return messages.Shown().size() >= 2; }));
  EXPECT_EQ(messages.Shown()[0].text, "Stop did not reach the drive (write failed: device error).");
  EXPECT_EQ(messages.Shown()[1].text.rfind("A command could not be sent to the drive (device error).", 0), 0u)
      << messages.Shown()[1].text;
  // Two clicks on Stop, one on Home and the failing run leave two boxes: the first for Stop, the
  // second for the run's end.
  EXPECT_EQ(messages.Shown().size(), 2u);
}

TEST_F(LineFaults, ExitGivesFaBackOverALineOpenedAgainOrSaysItCouldNot) {
  const struct {
    const char* fault;
    std::function<void(ToolOnLockstep&)> strike;
    bool given_back;
  } cases[] = {
      {"the line was lost and is back",
       [](ToolOnLockstep& t) {
         // The drive is back at once, but the line the tool had open is gone: Exit has to open it
         // again to send FA.
         t.sim.Port().HangUp();
         t.sim.Port().PeerBack();
       },
       true},
      {"the write is refused", [](ToolOnLockstep& t) { t.sim.Port().FailWrites("device error"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // Exit ends a tool for good, so each case gets a new one.
    MakeTool();
    std::optional<int> ended;
    tool->OnEnd([&](int status) { ended = status; });
    tool->Load();
    const std::size_t boxes = messages.Shown().size();
    Start("100", "200", "50", "2");
    // By this command the run has already changed FA, so finding 250 3 later proves it was given
    // back.
    ASSERT_TRUE(PumpUntil([&] { return LastCommand() == "pa 100 200"; }));
    c.strike(*this);
    tool->ExitClicked();
    ASSERT_TRUE(PumpUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(FaValues() == (std::vector<std::string>{"250", "3"}), c.given_back);
    if (c.given_back) {
      EXPECT_EQ(messages.Shown().size(), boxes);
    } else {
      ASSERT_EQ(messages.Shown().size(), boxes + 1);
      EXPECT_EQ(messages.Shown().back().text,
                "The drive did not get its FA values back (write failed: device error): fa 250 3.");
    }
    sim.Port().FailWrites("");
    Settle();
  }
}

}  // namespace
}  // namespace halvesto
