// The exchange routines on the in-memory port, with a scripted peer and a
// fast command timer.
#include <gtest/gtest.h>

#include <QTimer>
#include <map>
#include <string>

#include "answered_code.h"
#include "drive_link/drive_link.h"
#include "platform/fake_serial_port.h"
#include "platform/testing/qt_app.h"

namespace drivara2 {
namespace {

// At 2 ms a tick, a limit of 5 passes in about 10 ms and one of 3600 in about 7 seconds.
constexpr int kTickMs = 2;

// Answers each written line with the scripted bytes (nothing when unscripted).
class ScriptedPeer {
 public:
  // The port's hook keeps this pointer, so the peer must stay at its address for as long as the
  // port can be written to.
  explicit ScriptedPeer(platform::FakeSerialPort& port) : port_(port) {
    port_.on_output = [this](std::string_view bytes) {
      line_ += bytes;
      // Bytes are gathered until a CR closes the line, so a command written in several pieces is
      // still looked up as one.
      if (line_.empty() || line_.back() != '\r') return;
      const auto it = answers_.find(line_);
      lines_.push_back(line_);
      // Cleared before the answer goes in, so whatever is written next starts a new line.
      line_.clear();
      if (it != answers_.end()) port_.InjectInput(it->second);
    };
  }
  // A second answer for the same line replaces the first.
  void Answer(const std::string& line, const std::string& reply) { answers_[line] = reply; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  platform::FakeSerialPort& port_;
  std::map<std::string, std::string> answers_;
  std::string line_;
  std::vector<std::string> lines_;
};

class SendCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::EnsureQtApplication();
    ASSERT_FALSE(port.Open().failed());
    auto ticks = std::make_unique<platform::QtTickSource>(kTickMs);
    // The raw pointer is taken before the move; it stays valid because the link then owns the tick
    // source.
    timer = ticks.get();
    link = std::make_unique<DriveLink>(port, std::move(ticks));
    link->debug_log = [this](const std::string& text) { log += text + "\n"; };
  }
  // Holds after each exchange, whether it was answered, timed out or failed at once: a mode or
  // threshold left behind would let later input land in a finished reply.
  void ExpectIdle() {
    EXPECT_EQ(link->ReceiveMode(), receive_mode::kIdle);
    EXPECT_EQ(port.ReceiveThreshold(), 0);
    EXPECT_FALSE(timer->IsActive());
  }

  // The port is declared first because the peer and the link refer to it; it is therefore
  // destroyed after both.
  platform::FakeSerialPort port;
  ScriptedPeer peer{port};
  platform::QtTickSource* timer = nullptr;
  std::unique_ptr<DriveLink> link;
  std::string log;
};

TEST_F(SendCommand, AReplyEndingInThePromptIsReturnedWithoutIt) {
  peer.Answer("SD\r", "SD 1 0\r\n>");
  EXPECT_EQ(AnsweredCode(link->Exchange("SD\r", 5)), 0);
  EXPECT_EQ(link->ReplyText(), "SD 1 0\r\n");
  EXPECT_EQ(link->Channel().ReplyComplete, kTrue);
  EXPECT_EQ(port.Written(), "SD\r");  // written exactly as given
  ExpectIdle();
}

TEST_F(SendCommand, NoPromptTimesOutOnTheTickLimitKeepingThePartialReply) {
  const struct {
    std::int16_t timeout;
    std::int16_t ticks;
  } cases[] = {{5, 5}, {1, 1}, {0, 1}, {-3, 1}};
  // The peer sends "GS" without a prompt, so the limit alone ends the wait. Limits of 0 and -3
  // still take one tick, because a tick has to be counted before the limit can be met.
  for (const auto& c : cases) {
    peer.Answer("GS\r", "GS");
    EXPECT_EQ(AnsweredCode(link->Exchange("GS\r", c.timeout)), -1) << c.timeout;
    EXPECT_EQ(link->Channel().TickCount, c.ticks) << c.timeout;
    EXPECT_EQ(link->Channel().TimedOut, kTrue);
    EXPECT_EQ(link->ReplyText(), "GS");
    ExpectIdle();
  }
}

TEST_F(SendCommand, InputWaitingBeforeTheExchangeIsDiscardedAndLogged) {
  port.InjectInput("FX 1 OK\r\n>ALARM 3\r\n");  // a late answer and unsolicited text
  peer.Answer("KX\r", "KX 10 2 0\r\n>");
  EXPECT_EQ(AnsweredCode(link->Exchange("KX\r", 5)), 0);
  EXPECT_EQ(link->ReplyText(), "KX 10 2 0\r\n");
  // The log spells control characters as hex, CR as \x0D and LF as \x0A.
  EXPECT_NE(log.find("FX 1 OK\\x0D\\x0A>ALARM 3"), std::string::npos) << log;
}

TEST_F(SendCommand, AClosedPortFailsAtOnceAndLeavesThePortIdle) {
  port.Close();
  // The code is the same -1 that a timeout gives.
  EXPECT_EQ(AnsweredCode(link->Exchange("SD\r", 5)), -1);
  ExpectIdle();
}

TEST_F(SendCommand, LineReplyCompletesAtTheFirstLineFeed) {
  peer.Answer("TKX 0  45\r", "TKX 0  45\r\n>");
  EXPECT_EQ(AnsweredCode(link->Exchange("TKX 0  45\r", 10, LineReply())), 0);
  EXPECT_EQ(link->ReplyText(), "TKX 0  45\r");
  ExpectIdle();
  EXPECT_EQ(port.BytesWaiting(), 1);  // the prompt stays for the next exchange to discard
}

// A busy dialog's Cancel counts seconds into its counter; at 10 the command
// wait gives up, marks the counter -1 and stops the dialog's timer. The line
// wait does not look at the counters.
TEST_F(SendCommand, CancelCountersEndOnlyTheCommandWait) {
  // The member pointers let one loop run the same steps on either dialog's counter and hook.
  const struct {
    const char* name;
    std::int16_t& (DriveLink::*counter)();
    std::function<void()> BusyDialogHooks::*hook;
  } dialogs[] = {{"servo", &DriveLink::ServoCancelTicks, &BusyDialogHooks::stop_servo_timer_process},
                 {"home", &DriveLink::HomeCancelTicks, &BusyDialogHooks::stop_home_timer_process}};
  for (const auto& d : dialogs) {
    int stopped = 0;
    // Emptied first, so only the hook of the dialog under test is set.
    link->busy_dialogs = {};
    link->busy_dialogs.*(d.hook) = [&] { ++stopped; };
    QTimer timer_process;  // the dialog's counter, started by its Cancel
    QObject::connect(&timer_process, &QTimer::timeout, [&] {
      std::int16_t& counter = ((*link).*(d.counter))();
      // Counting stays within 0 to 10, so the -1 set by the wait is not counted up again.
      if (counter >= 0 && counter < 10) ++counter;
    });
    ((*link).*(d.counter))() = 0;
    timer_process.start(1);
    // The peer has no answer for this line. The counter reaches 10 after some 10 ms, long before
    // the 3600 ticks are over.
    EXPECT_EQ(AnsweredCode(link->Exchange("FX 1\r", 3600)), -1) << d.name;
    EXPECT_EQ(((*link).*(d.counter))(), -1) << d.name;
    EXPECT_EQ(stopped, 1) << d.name;
    EXPECT_LT(link->Channel().TickCount, 3600) << d.name;
    ExpectIdle();

    ((*link).*(d.counter))() = 10;
    // The counter already stands at 10, yet the line wait runs its full 3 ticks and leaves it
    // untouched.
    EXPECT_EQ(AnsweredCode(link->Exchange("1 2 3\r", 3, LineReply())), -1) << d.name;
    EXPECT_EQ(link->Channel().TickCount, 3) << d.name;
    EXPECT_EQ(((*link).*(d.counter))(), 10) << d.name;
    ((*link).*(d.counter))() = 0;
  }
}

TEST_F(SendCommand, APromptArrivingAfterCancelStillDecides) {
  link->ServoCancelTicks() = 9;
  // Sent from the event loop, because input that is waiting when an exchange begins would be
  // discarded.
  QTimer::singleShot(0, [&] { port.InjectInput("FX 1 bad\r\n>"); });
  EXPECT_EQ(AnsweredCode(link->Exchange("FX 1\r", 3600)), 0);
  EXPECT_EQ(link->ReplyText(), "FX 1 bad\r\n");
  // Nothing counts here, so 9 stays one short of giving up. The code 0 says that the prompt came,
  // not that the drive accepted the command.
  EXPECT_EQ(link->ServoCancelTicks(), 9);
}

}  // namespace
}  // namespace drivara2
