// What an exchange with the drive says happened, on a port whose line can
// fail: a refusal, a time-out, a failed write, a hang-up in the middle of an
// exchange and a drive that comes back are told apart, each leaves the port
// idle, and the next exchange after a hang-up reaches the drive again.
#include <gtest/gtest.h>

#include <QTimer>
#include <map>
#include <string>

#include "answered_code.h"
#include "drive_link/drive_link.h"
#include "platform/testing/qt_app.h"

namespace drivara2 {
namespace {

using platform::PeerOutcome;

// A port whose line the test controls: writes can fail, the line can hang
// up, and each written line gets its scripted answer.
class ControlledLinePort final : public platform::SerialPort {
 public:
  ~ControlledLinePort() override { Close(); }

  bool LineLost() const override { return hung_up; }
  void HangUp() { hung_up = true; }
  void Answer(const std::string& line, const std::string& reply) { answers_[line] = reply; }

  std::string write_failure;  // when set, writes fail with this reason
  bool hung_up = false;
  bool refuse_open = false;
  int opens = 0;

 protected:
  platform::SerialError OpenDevice(int, const platform::SerialSettings&) override {
    if (refuse_open) return {platform::serial_error::kNoSuchPort, "COM1 does not exist"};
    ++opens;
    hung_up = false;
    return {};
  }
  void CloseDevice() override {}
  platform::SerialError ApplySettings(const platform::SerialSettings&) override { return {}; }
  platform::SerialError WriteDevice(std::string_view bytes) override {
    if (!write_failure.empty()) return {platform::serial_error::kCannotSetUp, write_failure};
    if (hung_up) return {};  // gone into a line nobody reads
    const auto it = answers_.find(std::string(bytes));
    if (it != answers_.end()) Deliver(it->second);
    return {};
  }

 private:
  std::map<std::string, std::string> answers_;
};

class ExchangeOutcomes : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::EnsureQtApplication();
    ASSERT_FALSE(port.Open().failed());
    auto ticks = std::make_unique<platform::QtTickSource>(2);
    timer = ticks.get();
    link = std::make_unique<DriveLink>(port, std::move(ticks));
    link->debug_log = [](const std::string&) {};
  }
  void ExpectIdle(const std::string& what) {
    EXPECT_EQ(link->ReceiveMode(), receive_mode::kIdle) << what;
    EXPECT_EQ(port.ReceiveThreshold(), 0) << what;
    EXPECT_FALSE(timer->IsActive()) << what;
    EXPECT_FALSE(link->ExchangeRunning()) << what;
  }

  ControlledLinePort port;
  platform::QtTickSource* timer = nullptr;
  std::unique_ptr<DriveLink> link;
};

TEST_F(ExchangeOutcomes, EachWayAnExchangeEndsIsToldApart) {
  const struct Case {
    const char* what;
    std::function<void(ControlledLinePort&)> arrange;
    std::string line;
    ExchangeWait wait;
    PeerOutcome outcome;
    std::string reply;
    std::string reason;
  } cases[] = {
      {"answered", [](ControlledLinePort& p) { p.Answer("KX\r", "KX 10 2 0\r\n>"); }, "KX\r", ExchangeWait{},
       PeerOutcome::kDone, "KX 10 2 0\r\n", ""},
      {"refused by the drive", [](ControlledLinePort& p) { p.Answer("KX 1e999\r", "KX 1e999?\r\n>"); },
       "KX 1e999\r", ExchangeWait{}, PeerOutcome::kRefused, "KX 1e999?\r\n", "refused by the drive"},
      {"a refused line of an upload", [](ControlledLinePort& p) { p.Answer("1.5 128\r", "1.5 128?\r\n>"); },
       "1.5 128\r", LineReply(), PeerOutcome::kRefused, "1.5 128?\r", "refused by the drive"},
      {"a question mark inside an answer", [](ControlledLinePort& p) { p.Answer("DE\r", "DE ? 0\r\n>"); },
       "DE\r", ExchangeWait{}, PeerOutcome::kDone, "DE ? 0\r\n", ""},
      {"no prompt in time", [](ControlledLinePort& p) { p.Answer("GS\r", "GS"); }, "GS\r", ExchangeWait{},
       PeerOutcome::kTimedOut, "GS", ""},
      {"the port refuses the write", [](ControlledLinePort& p) { p.write_failure = "Input/output error"; },
       "SD\r", ExchangeWait{}, PeerOutcome::kWriteFailed, "", "Input/output error"},
      {"abandoned by its page", [](ControlledLinePort&) {}, "G\r", PageWait([] { return true; }),
       PeerOutcome::kAbandoned, "", ""},
  };
  for (const Case& c : cases) {
    port.write_failure.clear();
    c.arrange(port);
    const platform::PeerResult r = link->Exchange(c.line, 2, c.wait);
    EXPECT_EQ(r.outcome, c.outcome) << c.what << ": " << platform::DescribeOutcome(r.outcome);
    EXPECT_EQ(r.reply, c.reply) << c.what;
    EXPECT_EQ(r.reason, c.reason) << c.what;
    EXPECT_EQ(DriveAnswered(r), c.outcome == PeerOutcome::kDone || c.outcome == PeerOutcome::kRefused) << c.what;
    ExpectIdle(c.what);
  }
}

// The drive's line hangs up while an hour-long exchange waits: the exchange
// ends at once as a lost line, not an hour later as a time-out; the next
// exchange opens the port again and reaches the drive that came back.
TEST_F(ExchangeOutcomes, AHangUpMidExchangeEndsItAndTheDriveThatCameBackIsReached) {
  QTimer::singleShot(0, [&] { port.HangUp(); });
  const platform::PeerResult lost = link->Exchange("FX 1\r", 3600);
  EXPECT_EQ(lost.outcome, PeerOutcome::kLineLost);
  EXPECT_TRUE(lost.LineFault());
  EXPECT_LT(link->Channel().TickCount, 3600);
  ExpectIdle("hang-up");

  // Still away: the port does not open, said as a lost line with the reason.
  port.refuse_open = true;
  const platform::PeerResult away = link->Exchange("TI\r", 5);
  EXPECT_EQ(away.outcome, PeerOutcome::kLineLost);
  EXPECT_EQ(away.reason, "COM1 does not exist");
  ExpectIdle("away");

  // Back.
  port.refuse_open = false;
  port.Answer("TI\r", "TI 250\r\n>");
  const int opens_before = port.opens;
  const platform::PeerResult back = link->Exchange("TI\r", 5);
  EXPECT_TRUE(back.ok()) << platform::DescribeOutcome(back.outcome);
  EXPECT_EQ(back.reply, "TI 250\r\n");
  EXPECT_EQ(port.opens, opens_before + 1);
  // Opened once: the next exchange uses the port as it is.
  EXPECT_TRUE(link->Exchange("TI\r", 5).ok());
  EXPECT_EQ(port.opens, opens_before + 1);
}

}  // namespace
}  // namespace drivara2
