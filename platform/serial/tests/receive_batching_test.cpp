// Receive batching on the tty port: a stream taken once a hold still hands
// over every byte, in order, one notification each; a hang-up is still seen;
// reads by the owner and a new open do not wait for a hold.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/termios_serial_port.h"
#include "platform/testing/bounded_pump.h"
#include "platform/testing/com_dir.h"
#include "platform/testing/qt_app.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using platform::testing::PtyPair;
using platform::testing::PumpUntil;
using platform::testing::TempComDir;

class ReceiveBatching : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::EnsureQtApplication();
    pty->Publish(dir.path(), 1);
  }
  // Opens the port with the handler the programs use: `length` bytes a call
  // (1: one at a time; 0: all that waits), each call counted.
  void Open(int length, std::chrono::milliseconds hold) {
    port.SetInputLength(length);
    port.SetReceiveBatching(hold);
    port.SetReceiveHandler([this](int event) {
      if (event != kCommEventReceive) return;
      ++calls;
      received += port.Input();
    });
    ASSERT_FALSE(port.Open().failed());
    port.SetReceiveThreshold(1);
  }
  TempComDir dir;
  std::unique_ptr<PtyPair> pty = std::make_unique<PtyPair>();
  TermiosSerialPort port;
  std::string received;
  int calls = 0;
};

// The peer sends one byte at a time, as a paced line does, from a thread of
// its own, so that bytes keep arriving during the holds.
TEST_F(ReceiveBatching, AStreamArrivesWholeAndInOrderForEitherHandler) {
  std::string stream;
  for (int i = 0; i < 400; ++i) stream += static_cast<char>(i % 256);
  for (const int length : {1, 0}) {
    SCOPED_TRACE(length);
    Open(length, 5ms);
    std::thread peer([&] {
      for (const char c : stream) {
        pty->Send(std::string(1, c));
        std::this_thread::sleep_for(200us);
      }
    });
    const bool whole = PumpUntil([&] { return received.size() >= stream.size(); }, 20000);
    peer.join();
    ASSERT_TRUE(whole) << received.size();
    EXPECT_EQ(received, stream);
    if (length == 1) {
      EXPECT_EQ(calls, static_cast<int>(stream.size()));
    }
    port.Close();
    received.clear();
    calls = 0;
  }
}

TEST_F(ReceiveBatching, AHangUpDuringAStreamIsStillReported) {
  Open(0, 5ms);
  pty->Send("AB");
  ASSERT_TRUE(PumpUntil([&] { return received == "AB"; }));
  pty->Send("C");
  pty.reset();  // the master closed: the line hangs up, perhaps during a hold
  ASSERT_TRUE(PumpUntil([&] { return port.LineLost(); }));
  EXPECT_EQ(received.substr(0, 2), "AB");
  EXPECT_FALSE(port.LineLossReason().empty());
}

// A hold of an hour never ends within the test: what comes during it is read
// when the owner asks for it, and closing the port ends the hold.
TEST_F(ReceiveBatching, TheOwnersReadsAndANewOpenDoNotWaitForTheHold) {
  Open(0, std::chrono::hours(1));
  pty->Send("A");
  ASSERT_TRUE(PumpUntil([&] { return received == "A"; }));  // after a quiet spell: at once
  pty->Send("B");
  ASSERT_TRUE(PumpUntil([&] { return port.BytesWaiting() == 1 || received == "AB"; }));
  ASSERT_TRUE(PumpUntil([&] { return received == "AB"; }));

  port.Close();
  ASSERT_FALSE(port.Open().failed());
  port.SetReceiveThreshold(1);
  pty->Send("C");
  ASSERT_TRUE(PumpUntil([&] { return received == "ABC"; }));
}

}  // namespace
}  // namespace platform
