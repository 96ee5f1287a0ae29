/*
 * Checks the faults a test can switch on in the engine and the text commands that set the same
 * things by hand. Fault flags are written straight to the engine or through RunControlCommand,
 * which returns the text to show the user. Their effect is then seen in the bytes the drive sends
 * or in the engine's state. Settings stay in force until changed, so the command tables reuse one
 * engine and depend on the order of their lines.
 */
#include <gtest/gtest.h>

#include "engine_talk.h"
#include "kerv_sim/capture_model.h"
#include "kerv_sim/sim_control.h"

namespace kerv_sim {
namespace {

using testing::EngineTalk;

TEST(Faults, EachFaultChangesOnlyWhatItNames) {
  const struct {
    const char* name;
    // A lambda without captures converts to this plain function pointer, so the cases must not
    // capture anything.
    void (*set)(FaultInjection&);
    const char* sent;
    const char* received;
  } cases[] = {
      {"mute", [](FaultInjection& f) { f.mute = true; }, "TI\r", ""},
      {"dropped prompt", [](FaultInjection& f) { f.drop_prompt = true; }, "TI\r", "TI 250\r\n"},
      {"extra text before the prompt", [](FaultInjection& f) { f.extra_before_prompt = "W1\r\n"; },
       "TI\r", "TI 250\r\nW1\r\n>"},
      {"extra text after the prompt", [](FaultInjection& f) { f.extra_after_prompt = "\r\nW2"; },
       "TI\r", "TI 250\r\n>\r\nW2"},
      {"garbled answer", [](FaultInjection& f) { f.garble = true; }, "TI\r", "TI_MJO\r\n>"},
  };
  for (const auto& c : cases) {
    EngineTalk drive;
    // In the garbled case only the answer text " 250" changes. The echo, the line end and the
    // prompt stay readable.
    c.set(drive.engine.Faults());
    EXPECT_EQ(drive.Send(c.sent), c.received) << c.name;
    // The line is logged even when the drive is mute, so a test can tell a lost answer from a lost
    // command.
    EXPECT_EQ(drive.engine.CommandLog().size(), 1u) << c.name;
  }
}

TEST(Faults, ADelayedAnswerFollowsItsEchoLater) {
  EngineTalk drive;
  drive.engine.Faults().reply_delay_ms = 700;
  EXPECT_EQ(drive.Send("TI\r"), "TI");
  // The deadline is a time on the engine's clock, not a remaining wait. It equals the delay here
  // because the clock still stands at 0.
  EXPECT_EQ(drive.engine.NextDeadline(), std::optional<std::uint64_t>(700));
  EXPECT_EQ(drive.Wait(699), "");
  EXPECT_EQ(drive.Wait(1), " 250\r\n>");
}

TEST(Faults, GarbledTextNeverFakesAPromptOrALineEnd) {
  EngineTalk drive;
  drive.engine.Faults().garble = true;
  drive.engine.Faults().drop_prompt = true;
  // Runs through the printable ASCII characters, 32 to 126, so an answer character that garbles
  // into a prompt would show up.
  for (char c = 32; c < 127; ++c) {
    // Writing into the table directly bypasses the number check of the command path, which would
    // refuse most of these characters.
    drive.engine.Parameters().Values("TI")[0] = std::string(1, c);
    const std::string out = drive.Send("TI\r");
    // The echo TI fills positions 0 and 1, the garbled blank and character fill 2 and 3, and the
    // line end starts at 4. The prompt is dropped so that a ">" found earlier could only come from
    // garbling.
    EXPECT_EQ(out.find_first_of(">\r\n"), 4u) << int(c);
  }
}

TEST(Faults, AnAlarmIsUnsolicitedText) {
  EngineTalk drive;
  drive.engine.RaiseAlarm("E12 overcurrent");
  // No command was sent, so there is no echo, and the alarm brings its own line ends but no
  // prompt.
  EXPECT_EQ(drive.engine.TakeOutput(), "\r\nALARM E12 overcurrent\r\n");
}

TEST(SimControl, CommandsSetTheEngine) {
  EngineTalk drive;
  DriveEngine& e = drive.engine;
  bool quit = false;
  const struct {
    const char* line;
    // These checks capture the engine and the quit flag by reference, so they see the state after
    // the command has run.
    std::function<bool()> holds;
  } cases[] = {
      {"monitor", [&] { return e.InBootMonitor(); }},
      {"main", [&] { return !e.InBootMonitor(); }},
      {"mute on", [&] { return e.Faults().mute; }},
      {"mute off", [&] { return !e.Faults().mute; }},
      {"delay 250", [&] { return e.Faults().reply_delay_ms == 250; }},
      {"garble on", [&] { return e.Faults().garble; }},
      {"drop-prompt on", [&] { return e.Faults().drop_prompt; }},
      {"extra-before  two  blanks", [&] { return e.Faults().extra_before_prompt == " two  blanks"; }},
      {"extra-after X", [&] { return e.Faults().extra_after_prompt == "X"; }},
      {"extra off", [&] { return e.Faults().extra_before_prompt.empty() && e.Faults().extra_after_prompt.empty(); }},
      {"duration gs 600000", [&] { return e.Procedure("GS").duration_ms == 600000; }},
      {"outcome FX1 bad", [&] { return e.Procedure("FX1").outcome == Outcome::kBad; }},
      {"outcome SL sensor", [&] { return e.Procedure("SL").outcome == Outcome::kSensorFault; }},
      {"answer GS  OK, done", [&] { return e.Procedure("GS").answer.set && e.Procedure("GS").answer.text == " OK, done"; }},
      {"answer GS off", [&] { return !e.Procedure("GS").answer.set; }},
      {"abort-answer FX1 stopped", [&] { return e.Procedure("FX1").abort_answer.text == "stopped"; }},
      {"quit", [&] { return quit; }},
  };
  // The lines share one engine, so "mute off" and "extra off" prove something only because earlier
  // lines switched those settings on. One blank ends the command word and further blanks belong to
  // the text, as in "extra-before  two  blanks".
  for (const auto& c : cases) {
    const std::string shown = RunControlCommand(e, c.line, &quit);
    EXPECT_TRUE(c.holds()) << c.line << " -> " << shown;
  }
  // A bad line yields a message instead of an exception. The exact wording is left open between
  // the two forms.
  for (const char* bad : {"mute maybe", "delay -1", "duration XX 5", "outcome GS great", "answer XX 1", "frobnicate"}) {
    const std::string shown = RunControlCommand(e, bad, &quit);
    EXPECT_TRUE(shown.find("unknown") != std::string::npos || shown.find("bad value") != std::string::npos)
        << bad << " -> " << shown;
  }
  RunControlCommand(e, "alarm E7");
  EXPECT_EQ(e.TakeOutput(), "\r\nALARM E7\r\n");
  drive.Send("TI\r");
  EXPECT_NE(RunControlCommand(e, "log").find(" TI\n"), std::string::npos);
}

TEST(Controls, CaptureBlockFaultsAndLoadsByHand) {
  EngineTalk drive;
  const struct {
    const char* line;
    const char* answer;
  } lines[] = {
      {"block marker 62", "block marker 62\n"},
      {"block count 36000", "block count 36000\n"},
      {"block silent-after 100", "block silent-after 100\n"},
      {"block stray ?x", "stray bytes before the end mark set\n"},
      {"block marker 256", "bad value 256\n"},
      {"block count -1", "bad value -1\n"},
      {"load Y 3.5", "load of Y 3.5 N\n"},
      {"load Z 1", "load X|Y|R NEWTONS (within +-1000)\n"},
  };
  // The refused marker 256 and count -1 come after valid ones, so the checks below also show that
  // a refused value leaves the earlier setting alone.
  for (const auto& l : lines) EXPECT_EQ(RunControlCommand(drive.engine, l.line, nullptr), l.answer) << l.line;
  const CaptureBlockFaults& f = drive.engine.Capture().Faults();
  EXPECT_EQ(f.marker, std::optional<std::uint8_t>(62));
  EXPECT_EQ(f.announced, std::optional<std::uint16_t>(36000));
  EXPECT_EQ(f.silent_after, std::optional<std::uint32_t>(100));
  EXPECT_EQ(f.stray_before_trailer, "?x");
  // Index 1 is the Y axis, the one named in the load command.
  EXPECT_EQ(drive.engine.Capture().Physics(1).load_n, 3.5);
  EXPECT_EQ(RunControlCommand(drive.engine, "block off", nullptr), "capture block faults off\n");
  // One "block off" clears the marker that was set above.
  EXPECT_FALSE(drive.engine.Capture().Faults().marker.has_value());
  EXPECT_NE(ControlHelp().find("block marker"), std::string::npos);
}

}  // namespace
}  // namespace kerv_sim
