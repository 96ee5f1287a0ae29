// The fake timed port's virtual clock: waits end only when the test moves
// the clock past them, and the test can tell when a thread has settled.
#include "platform/fake_timed_serial_port.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

TEST(FakeTimedPort, AReadWaitsItsTimeOutOnTheVirtualClock) {
  FakeTimedSerialPort port;
  ASSERT_FALSE(port.Open(1).failed());
  port.SetTimeouts({5, 0, 50, 0, 0});
  std::size_t got = 99;
  std::thread reader([&] {
    char buffer[8];
    got = port.Read(buffer, sizeof buffer);
  });
  ASSERT_TRUE(port.WaitSettled(1, 10));
  port.Advance(49);
  ASSERT_TRUE(port.WaitSettled(1, 10));  // still waiting
  port.Advance(1);
  ASSERT_TRUE(port.WaitSettled(0, 10));
  reader.join();
  EXPECT_EQ(got, 0u);

  port.InjectInput("ok");
  char buffer[8];
  EXPECT_EQ(port.Read(buffer, sizeof buffer), 2u);
  EXPECT_EQ(port.Send("x").outcome, PeerOutcome::kDone);
  port.FailWrites(true);
  EXPECT_EQ(port.Send("x").outcome, PeerOutcome::kWriteFailed);
  port.HangUp();
  EXPECT_EQ(port.Send("x").outcome, PeerOutcome::kLineLost);
  EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u);  // at once, as a hung-up tty does
  EXPECT_EQ(port.TakeWritten(), "x");
  EXPECT_EQ(port.ReadsSince(0), 3);
}

}  // namespace
}  // namespace platform
