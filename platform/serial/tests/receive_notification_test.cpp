// Receive notifications and port state of the serial layer, on the in-memory port.
#include <gtest/gtest.h>

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/fake_serial_port.h"
#include "platform/testing/bounded_pump.h"
#include "platform/testing/qt_app.h"

namespace platform {
namespace {

using platform::testing::PumpFor;
using platform::testing::PumpUntil;

class ReceiveNotification : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::EnsureQtApplication();
    port.SetInputLength(1);
    // A fatal failure in SetUp keeps the test body from running, so the tests below can rely on an
    // open port.
    ASSERT_FALSE(port.Open().failed());
  }
  FakeSerialPort port;
  QObject marker_;  // context of events posted behind the port's
};

// At threshold 0 input is queued without a notification. Raising it to 1 must not lose those
// bytes: when "cd" arrives the handler is called for "ab" too, one byte a call, and sees "abcd".
TEST_F(ReceiveNotification, ThresholdZeroQueuesInputAndOneNotifiesQueuedBytesFirst) {
  std::string seen;
  port.SetReceiveHandler([&](int event) {
    EXPECT_EQ(event, kCommEventReceive);
    seen += port.Input();
  });
  port.InjectInput("ab");
  PumpFor(20);
  EXPECT_EQ(seen, "");
  EXPECT_EQ(port.BytesWaiting(), 2);

  port.SetReceiveThreshold(1);
  port.InjectInput("cd");
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 4; }));
  EXPECT_EQ(seen, "abcd");
  EXPECT_EQ(port.BytesWaiting(), 0);
}

// Notifications follow the number of bytes that arrived, not what is left in the queue. Three
// unread bytes give three calls and then silence, rather than calls without end.
TEST_F(ReceiveNotification, OneNotificationPerByteEvenWhenTheHandlerReadsNothing) {
  int notifications = 0;
  port.SetReceiveHandler([&](int) { ++notifications; });
  port.SetReceiveThreshold(1);
  port.InjectInput("xyz");
  PumpFor(30);
  EXPECT_EQ(notifications, 3);
  EXPECT_EQ(port.BytesWaiting(), 3);
  EXPECT_FALSE(port.NotificationPending());
}

// Input length 0 makes the first call take all ten bytes, and with the queue empty the remaining
// nine notifications must not come.
TEST_F(ReceiveNotification, AHandlerThatDrainsTheQueueEndsTheNotifications) {
  int notifications = 0;
  port.SetInputLength(0);
  port.SetReceiveHandler([&](int) {
    ++notifications;
    port.Input();
  });
  port.SetReceiveThreshold(1);
  port.InjectInput("0123456789");
  PumpFor(30);
  EXPECT_EQ(notifications, 1);
}

// The handler may switch notifications off in the middle of a series, and that holds from the very
// next byte. Of "ok>late" it sees "ok>"; the direct read then takes "l" and leaves three bytes.
TEST_F(ReceiveNotification, ThresholdZeroFromTheHandlerLeavesTheRestWaiting) {
  std::string seen;
  port.SetReceiveHandler([&](int) {
    const std::string c = port.Input();
    seen += c;
    if (c == ">") port.SetReceiveThreshold(0);
  });
  port.SetReceiveThreshold(1);
  port.InjectInput("ok>late");
  PumpFor(30);
  EXPECT_EQ(seen, "ok>");
  EXPECT_EQ(port.Input(), "l");
  EXPECT_EQ(port.BytesWaiting(), 3);
}

// What waits when the port's event runs is handed over in that one event:
// an event posted after the input runs only once every byte was notified.
TEST_F(ReceiveNotification, WhatWaitsIsHandedOverInOneEvent) {
  std::string seen;
  port.SetReceiveHandler([&](int) { seen += port.Input(); });
  port.SetReceiveThreshold(1);
  port.InjectInput(std::string(500, 'x'));
  std::size_t seen_by_the_next_event = 0;
  // Queued after the input, so it runs behind the port's own event. Had the port handed over one
  // byte per event and posted itself again, this would record 1 instead of 500.
  QMetaObject::invokeMethod(
      &marker_, [&] { seen_by_the_next_event = seen.size(); }, Qt::QueuedConnection);
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 500; }));
  EXPECT_EQ(seen_by_the_next_event, 500u);
}

// A peer that never stops sending: bytes arriving during a series get an
// event of their own, so a timer still runs between the batches.
TEST_F(ReceiveNotification, TimerTicksInterleaveWithAPeerThatNeverStops) {
  int notifications = 0;
  std::vector<int> notifications_at_tick;
  port.SetReceiveHandler([&](int) {
    ++notifications;
    port.Input();
    // Injecting from inside the handler keeps a byte waiting whenever a call returns; the limit of
    // 500 is what lets the test end.
    if (notifications < 500) port.InjectInput("x");  // the next byte is already on its way
  });
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { notifications_at_tick.push_back(notifications); });
  tick.start(0);
  port.SetReceiveThreshold(1);
  port.InjectInput("x");
  ASSERT_TRUE(PumpUntil([&] { return notifications == 500; }));
  tick.stop();
  ASSERT_FALSE(notifications_at_tick.empty());
  // The first tick has to come before the series is over. If bytes added by the handler were
  // served in the same event, the timer would first run with the count already at 500.
  EXPECT_LT(notifications_at_tick.front(), 500);
  EXPECT_GT(notifications_at_tick.size(), 10u);
}

TEST_F(ReceiveNotification, AHandlerThatPumpsEventsIsNotReentered) {
  int depth = 0, max_depth = 0, notifications = 0;
  port.SetReceiveHandler([&](int) {
    ++depth;
    max_depth = std::max(max_depth, depth);
    ++notifications;
    port.Input();
    // Runs a nested event loop while further bytes wait. Their notifications must be held until
    // this call returns, which keeps the depth at 1, and must still come afterwards, which brings
    // the count to 3.
    PumpFor(2);  // as a message box would
    --depth;
  });
  port.SetReceiveThreshold(1);
  port.InjectInput("abc");
  ASSERT_TRUE(PumpUntil([&] { return notifications == 3; }));
  EXPECT_EQ(max_depth, 1);
}

TEST_F(ReceiveNotification, InputLengthOneTakesOneByteAndZeroTakesAll) {
  port.InjectInput("abc");
  EXPECT_EQ(port.Input(), "a");
  port.SetInputLength(0);
  EXPECT_EQ(port.Input(), "bc");
  EXPECT_EQ(port.Input(), "");
}

TEST_F(ReceiveNotification, ClosingDropsQueuedInputAndPendingNotifications) {
  int notifications = 0;
  port.SetReceiveHandler([&](int) { ++notifications; });
  port.SetReceiveThreshold(1);
  port.InjectInput("abc");
  // No events are pumped between the input and the close, so the notifications are still
  // outstanding when the port closes.
  port.Close();
  PumpFor(20);
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(port.BytesWaiting(), 0);
}

TEST(SerialPortState, OpenCloseNumberAndSettingsErrors) {
  platform::testing::EnsureQtApplication();
  FakeSerialPort port;
  port.SetExistingPorts({1, 2, 3});
  port.SetPortsInUse({3});

  EXPECT_EQ(port.Write("x").code, serial_error::kPortNotOpen);
  EXPECT_EQ(port.SetPortNumber(0).code, serial_error::kNoSuchPort);
  EXPECT_EQ(port.PortNumber(), 1);
  // A number is accepted without looking for the port; only opening finds out that port 4 does not
  // exist. Number 0 is refused straight away.
  ASSERT_FALSE(port.SetPortNumber(4).failed());
  EXPECT_EQ(port.Open().code, serial_error::kNoSuchPort);
  ASSERT_FALSE(port.SetPortNumber(3).failed());
  EXPECT_EQ(port.Open().code, serial_error::kPortInUse);
  ASSERT_FALSE(port.SetPortNumber(2).failed());
  ASSERT_FALSE(port.Open().failed());
  // Opening a port that is already open, or renumbering it while open, gives the same code as a
  // port held by someone else, and the number stays at 2.
  EXPECT_EQ(port.Open().code, serial_error::kPortInUse);
  EXPECT_EQ(port.SetPortNumber(1).code, serial_error::kPortInUse);
  EXPECT_EQ(port.PortNumber(), 2);

  ASSERT_FALSE(port.SetSettings("9600,O,8,2").failed());
  EXPECT_EQ(port.Settings(), "9600,o,8,2");
  const SerialError refused = port.SetSettings("19200,n,7,1.5");
  EXPECT_EQ(refused.code, serial_error::kInvalidSettings);
  EXPECT_FALSE(refused.description.empty());
  EXPECT_EQ(port.Settings(), "9600,o,8,2");

  EXPECT_FALSE(port.Write("VER\r").failed());
  // Only this write shows up: the "x" refused while the port was closed left nothing behind.
  EXPECT_EQ(port.TakeWritten(), "VER\r");
  port.Close();
  EXPECT_FALSE(port.IsOpen());
}

}  // namespace
}  // namespace platform
