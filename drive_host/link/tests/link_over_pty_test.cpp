// The host's exchanges with the simulated drive over a pseudo-terminal.
#include <gtest/gtest.h>

#include <QTimer>

#include "answered_code.h"
#include "drive_on_pty.h"
#include "kerv_sim/sim_control.h"
#include "platform/testing/bounded_pump.h"

namespace drivara2 {
namespace {

using testing::BulkRead;
using testing::DriveOnPty;

// The reply of a group query without its CR LF, split into the group.
ParameterGroup TrimAndSplit(const std::string& reply) {
  // A reply under two characters counts as empty. Without the test the unsigned subtraction would
  // wrap and substr would keep the whole reply.
  return SplitAtBlanks(reply.size() >= 2 ? reply.substr(0, reply.size() - 2) : std::string());
}

TEST(LinkOverPty, AGroupQueryReturnsTheGroupAndTheProbeTellsTheFirmware) {
  DriveOnPty drive;
  ASSERT_FALSE(drive.open_error.failed()) << drive.open_error.description;
  DriveLink& link = *drive.link;

  // The prompt ends the exchange but is left out of ReplyText, so a bare CR gives just a line end.
  EXPECT_EQ(AnsweredCode(link.Exchange("\r", 5)), 0);
  EXPECT_EQ(link.ReplyText(), "\r\n");
  EXPECT_EQ(AnsweredCode(link.Exchange("ID\r", 10)), 0);
  // A question mark from the drive still counts as an answer with code 0, so the firmware is told
  // apart by the reply text. Here the main firmware does not know ID; the boot monitor below
  // answers something else.
  EXPECT_EQ(link.ReplyText(), "ID?\r\n");
  EXPECT_EQ(AnsweredCode(link.Exchange("KX\r", 10)), 0);
  EXPECT_EQ(link.ReplyText(), "KX 10 2 0 0 0 0\r\n");
  EXPECT_EQ(TrimAndSplit(link.ReplyText()), (ParameterGroup{"KX", "10", "2", "0", "0", "0", "0"}));
  EXPECT_EQ(AnsweredCode(link.Exchange("VER2\r", 5)), 0);
  EXPECT_EQ(link.ReplyText(), "VER2\r\nKERV-2 main firmware 2.13\r\n");
  EXPECT_EQ(link.ReceiveMode(), receive_mode::kIdle);
  EXPECT_EQ(drive.port.ReceiveThreshold(), 0);

  drive.engine.EnterBootMonitor();
  EXPECT_EQ(AnsweredCode(link.Exchange("ID\r", 10)), 0);
  EXPECT_NE(link.ReplyText(), "ID?\r\n");
}

TEST(LinkOverPty, AMuteDriveTimesOutAndLeavesThePortIdle) {
  DriveOnPty drive;
  DriveLink& link = *drive.link;
  drive.engine.Faults().mute = true;
  EXPECT_EQ(AnsweredCode(link.Exchange("SD\r", 5)), -1);
  // The time-out is counted in ticks of the command timer, so a limit of 5 ends with the count at
  // exactly 5.
  EXPECT_EQ(link.Channel().TickCount, 5);
  EXPECT_EQ(link.ReceiveMode(), receive_mode::kIdle);
  EXPECT_EQ(drive.port.ReceiveThreshold(), 0);
  // The command did reach the drive; only its answer was missing.
  EXPECT_EQ(drive.engine.CommandLog().back().line, "SD");

  drive.engine.Faults().mute = false;
  EXPECT_EQ(AnsweredCode(link.Exchange("SD\r", 5)), 0);
}

// (Answers that come too late or carry text of their own are taken on the
// lockstep link, where the drive's clock is the test's: long_waits_test.cpp.)

TEST(LinkOverPty, AnAlarmBetweenExchangesIsDiscarded) {
  DriveOnPty drive;
  DriveLink& link = *drive.link;
  // The wait below needs all 13 bytes of this text in the port. If the exchange began earlier, the
  // rest could arrive inside it and end up in the reply.
  const std::string alarm = "\r\nALARM E12\r\n";
  drive.engine.RaiseAlarm("E12");
  // The alarm has arrived before the exchange begins.
  ASSERT_TRUE(platform::testing::PumpUntil(
      [&] { return drive.port.BytesWaiting() == static_cast<int>(alarm.size()); }));
  EXPECT_EQ(AnsweredCode(link.Exchange("FX\r", 5)), 0);
  EXPECT_EQ(link.ReplyText(), "FX 0\r\n");
}

TEST(LinkOverPty, LineRepliesCarryACompensationTableUpload) {
  DriveOnPty drive;
  DriveLink& link = *drive.link;
  // LineReply ends the exchange at the echoed CR, without LF or prompt, as the drive is still
  // collecting the 45 values announced here.
  EXPECT_EQ(AnsweredCode(link.Exchange("TKX 0  45\r", 10, LineReply())), 0);
  EXPECT_EQ(link.ReplyText(), "TKX 0  45\r");
  std::vector<std::string> lines(3);
  // Twenty values go on a line, so 45 fill lines of 20, 20 and 5. The values cycle from -3 to 3: p
  // = 0 gives -3, p = 20 gives 3.
  for (int p = 0; p < 45; ++p) lines[p / 20] += " " + std::to_string(p % 7 - 3);
  for (const std::string& line : lines) {
    EXPECT_EQ(AnsweredCode(link.Exchange(line + "\r", 10, LineReply())), 0);
    EXPECT_EQ(link.ReplyText(), line + "\r");
  }
  EXPECT_EQ(AnsweredCode(link.Exchange("NKX 0 600\r", 10)), 0);
  // Skips the nine characters of the echoed query and the one after them, which would otherwise be
  // split off as values.
  const ParameterGroup values = TrimAndSplit(link.ReplyText().substr(10));
  ASSERT_EQ(values.size(), 600u);
  for (int p = 0; p < 45; ++p) EXPECT_EQ(values[p], std::to_string(p % 7 - 3)) << p;
  // The first point past the 45 uploaded ones.
  EXPECT_EQ(values[45], "0");
}

// The close-loop busy dialog's Cancel: a bare CR to the drive, then one count
// per second; at 10 the waiting exchange gives up.
// Cancel is pressed once the drive runs the close loop. Where the drive
// answers the abort, the dialog counts at the real once a second, so the
// answer's way over the terminal never races the give-up; where it stays
// mute, the count runs fast, as nothing can arrive.
TEST(LinkOverPty, CancelEndsACloseLoopThatTheDriveDoesNotAbort) {
  const struct {
    bool drive_answers_the_abort;
    int count_interval_ms;
    std::int16_t result;
    std::int16_t counter_after;
    const char* reply;
  } cases[] = {{true, 1000, 0, 3, "FX 1 bad\r\n"}, {false, 20, -1, -1, "FX 1"}};
  for (const auto& c : cases) {
    DriveOnPty drive;
    DriveLink& link = *drive.link;
    // The procedure would run for 600 seconds, so within this test only the cancel can end the
    // exchange.
    drive.engine.SetProcedure("FX1", {600000, kerv_sim::Outcome::kOk});
    int timer_process_stopped = 0;
    link.busy_dialogs.stop_servo_timer_process = [&] { ++timer_process_stopped; };

    QTimer cancel_press, timer_process;
    QObject::connect(&cancel_press, &QTimer::timeout, [&] {
      // A CR sent before the close loop runs would have nothing to abort, so the press is retried
      // every 5 ms until it does.
      if (!drive.engine.ProcedureRunning()) return;
      cancel_press.stop();
      // Muted before the CR goes out, so the abort gets no answer and the reply stays at the echo
      // "FX 1".
      if (!c.drive_answers_the_abort) drive.engine.Faults().mute = true;
      drive.port.Write("\r");
      link.ServoCancelTicks() = 0;
      timer_process.start(c.count_interval_ms);
    });
    QObject::connect(&timer_process, &QTimer::timeout, [&] {
      // Giving up sets the counter to -1. The stop callback here only counts its calls, so this
      // timer may tick again, and without the test it would lift the counter back to 0.
      if (link.ServoCancelTicks() >= 0) ++link.ServoCancelTicks();
    });
    cancel_press.start(5);
    link.ServoCancelTicks() = 0;
    EXPECT_EQ(AnsweredCode(link.Exchange("FX 1\r", 3600)), c.result);
    timer_process.stop();
    EXPECT_EQ(link.ReplyText(), c.reply);
    if (c.result == -1) {
      EXPECT_EQ(link.ServoCancelTicks(), -1);
      EXPECT_EQ(timer_process_stopped, 1);
      EXPECT_LT(link.Channel().TickCount, 3600);
    } else {
      // An upper bound, well short of the 10 at which the exchange gives up.
      EXPECT_LE(link.ServoCancelTicks(), c.counter_after);
      EXPECT_EQ(timer_process_stopped, 0);
    }
  }
}

// Cuts the text at each line end followed by a prompt and drops those three characters. Text
// ending in a prompt leaves an empty last piece: "A\r\n>B\r\n>" gives "A", "B" and "".
std::vector<std::string> SplitAtPromptLines(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n>"); end != std::string::npos; end = text.find("\r\n>", start)) {
    pieces.push_back(text.substr(start, end - start));
    start = end + 3;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

TEST(LinkOverPty, BulkReadsLoadTheTableInStandardOrder) {
  for (const bool stand_alone : {false, true}) {
    // A new drive for each pass, so its command log holds this pass's queries only.
    DriveOnPty drive;
    DriveLink& link = *drive.link;
    std::string list(StandardGroupList);
    if (stand_alone) list += " " + std::string(StandAloneGroupList);
    const std::vector<std::string> keywords = SplitAtBlanks(list);
    ASSERT_EQ(keywords.size(), stand_alone ? 51u : 47u);

    ASSERT_EQ(BulkRead(link, keywords), 0);
    const std::vector<std::string> pieces = SplitAtPromptLines(link.BulkReplyText);
    ASSERT_EQ(pieces.size(), keywords.size() + 1);
    // Nothing followed the last prompt, so the final answer was complete.
    EXPECT_EQ(pieces.back(), "");
    ParameterTable table;
    for (const std::string& piece : pieces) table.AllCommand_String_Analysis(piece);

    const auto& log = drive.engine.CommandLog();
    // Each keyword was sent once, with no repeats; the loop below also relies on equal sizes to
    // index the log.
    ASSERT_EQ(log.size(), keywords.size());
    for (std::size_t i = 0; i < keywords.size(); ++i) {
      EXPECT_EQ(log[i].line, keywords[i]);
      ParameterGroup expected{keywords[i]};
      for (const auto& v : drive.engine.Parameters().Values(keywords[i])) expected.push_back(v);
      EXPECT_EQ(*table.Find(keywords[i]), expected) << keywords[i];
    }
    EXPECT_EQ(table.Find("FA")->empty(), !stand_alone);
    EXPECT_EQ(drive.port.ReceiveThreshold(), 0);
  }
}

TEST(LinkOverPty, ABulkReadEndsOnTheFirstUnansweredQuery) {
  DriveOnPty drive;
  DriveLink& link = *drive.link;
  const std::vector<std::string> keywords = SplitAtBlanks(StandardGroupList);
  // The drive falls silent while handling CLS, so the groups before it are answered normally and
  // CLS is the first to time out.
  drive.engine.AddCommand("CLS", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) {
    e.Faults().mute = true;
  });
  EXPECT_EQ(BulkRead(link, keywords, 3), -1);
  EXPECT_EQ(link.Channel().TickCount, 3);
  // No keyword after CLS was sent.
  EXPECT_EQ(drive.engine.CommandLog().back().line, "CLS");
  EXPECT_EQ(link.ReceiveMode(), receive_mode::kIdle);
  EXPECT_EQ(drive.port.ReceiveThreshold(), 0);
}

}  // namespace
}  // namespace drivara2
