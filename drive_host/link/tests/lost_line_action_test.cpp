// A line lost inside one action (a transfer, a multi-step exchange) ends the
// action there: nothing more is written, even to a peer that is back before
// the next byte; the next action opens the line again.
#include <gtest/gtest.h>

#include <QTimer>
#include <string>

#include "drive_link/drive_link.h"
#include "platform/event_pump.h"
#include "platform/fake_serial_port.h"
#include "platform/testing/qt_app.h"

namespace drivara2 {
namespace {

using platform::PeerOutcome;

class LostLineAction : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::EnsureQtApplication();
    ASSERT_FALSE(port.Open().failed());
    link.debug_log = [](const std::string&) {};
  }
  // The peer hangs up and is back at once, the next time events are processed.
  void HangUpAndComeBackSoon() {
    QTimer::singleShot(0, [this] {
      port.HangUp();
      port.PeerBack();
    });
  }

  platform::FakeSerialPort port;
  DriveLink link{port};
};

// The firmware download's pattern: one byte per write, events processed
// between bytes, under RunHoldingSlot.
TEST_F(LostLineAction, AByteByByteTransferEndsAtTheLossAndWritesNothingAfterIt) {
  const std::string image = "ABCDEFGH";
  std::string outcomes;
  ASSERT_TRUE(link.RunHoldingSlot([&] {
    for (std::size_t i = 0; i < image.size(); ++i) {
      if (i == 3) HangUpAndComeBackSoon();
      const platform::PeerResult sent = link.Send(image.substr(i, 1));
      outcomes += sent.ok() ? '+' : sent.outcome == PeerOutcome::kLineLost ? 'L' : '?';
      platform::PumpEventsOnce();
    }
    EXPECT_TRUE(link.LineLostInAction());
  }));
  EXPECT_EQ(port.TakeWritten(), "ABCD");
  EXPECT_EQ(outcomes, "++++LLLL");
  EXPECT_EQ(port.Opens(), 1);

  // The next action opens the line again and reaches the peer.
  EXPECT_EQ(link.Send("Z").outcome, PeerOutcome::kDone);
  EXPECT_EQ(port.TakeWritten(), "Z");
  EXPECT_EQ(port.Opens(), 2);
  EXPECT_FALSE(link.LineLostInAction());
}

// Two writes of one request ("O" and its CR), and two exchanges of one
// action: a loss noticed between them ends the action; outside an action
// each use opens a lost line again by itself.
TEST_F(LostLineAction, ALossBetweenTwoStepsOfOneActionEndsItAndEachPlainUseReopens) {
  {
    const DriveLink::Action action(link);
    ASSERT_TRUE(link.Send("O").ok());
    port.HangUp();
    port.PeerBack();
    EXPECT_EQ(link.Send("\r").outcome, PeerOutcome::kLineLost);
    EXPECT_EQ(link.Exchange("SD\r", 2).outcome, PeerOutcome::kLineLost);
  }
  EXPECT_EQ(port.TakeWritten(), "O");

  port.HangUp();
  port.PeerBack();
  EXPECT_EQ(link.Send("\r").outcome, PeerOutcome::kDone);
  EXPECT_EQ(port.TakeWritten(), "\r");
}

// A bulk wait whose line hangs up ends at once as a lost line, not at its
// bound.
TEST_F(LostLineAction, ATickWaitEndsAtOnceWhenTheLineHangsUp) {
  QTimer::singleShot(0, [this] { port.HangUp(); });
  EXPECT_EQ(link.Wait([] { return false; }, Seconds(2), SlotPolicy::kTake), PeerOutcome::kLineLost);
  EXPECT_EQ(link.Channel().TickCount, 0);
  EXPECT_FALSE(port.IsOpen());
}

}  // namespace
}  // namespace drivara2
