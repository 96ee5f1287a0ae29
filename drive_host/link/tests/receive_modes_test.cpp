// The receive handler in each mode, on byte streams that arrive whole, byte
// by byte, and split in two at every position: the outcome must not depend on
// how the line cut the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "drive_link/drive_link.h"
#include "platform/fake_serial_port.h"
#include "platform/testing/bounded_pump.h"
#include "platform/testing/qt_app.h"

namespace drivara2 {
namespace {

// A snapshot of what a stream can change in the link, the terminal box and the port. The defaults
// describe a link that has gone back to rest (mode 0, which is kIdle, threshold 0, text input,
// nothing waiting), so a case names just the fields that differ. Flags hold -1 when set.
struct Outcome {
  std::string reply_text{};
  std::int16_t reply_complete = 0;
  std::string bulk_text{};
  std::int16_t bulk_complete = 0;
  std::int16_t erase_done = 0, erase_failed = 0, program_ready = 0, program_done = 0;
  std::string program_log{};
  std::string terminal{};
  std::int16_t block_complete = 0, block_error = 0;
  std::int32_t block_count = 0;
  std::string block_data{};  // the stored data bytes
  std::uint8_t mode = 0;
  int threshold = 0;
  platform::InputMode input = platform::InputMode::kText;
  int waiting = 0;
  // Comparing each field also catches side effects, such as an erase that sets a program flag.
  bool operator==(const Outcome&) const = default;
};

// GoogleTest prints both outcomes through this when they differ. Block data is shown by its size
// because it may hold unprintable bytes, and the mode is cast to int because a std::uint8_t would
// print as a character.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "{reply \"" << o.reply_text << "\" " << o.reply_complete << ", bulk \"" << o.bulk_text
            << "\" " << o.bulk_complete << ", erase " << o.erase_done << "/" << o.erase_failed
            << ", program " << o.program_ready << "/" << o.program_done << " \"" << o.program_log
            << "\", terminal \"" << o.terminal << "\", block " << o.block_complete << "/" << o.block_error
            << " count " << o.block_count << " data " << o.block_data.size() << " bytes, mode " << int(o.mode)
            << ", threshold " << o.threshold << ", input " << int(o.input) << ", waiting " << o.waiting << "}";
}

// One stream with the mode it is received in and the single outcome that each way of cutting it
// must give.
struct Case {
  const char* name;
  std::uint8_t mode;
  bool terminal_open;
  std::string stream;
  Outcome expected;
};

class ReceiveModes : public ::testing::Test {
 protected:
  void SetUp() override { platform::testing::EnsureQtApplication(); }

  // Runs the stream through a fresh link, cut into the given pieces.
  Outcome Run(const Case& c, const std::vector<std::string>& pieces) {
    // A new port and link for each run, so nothing gathered from one cut can carry over into the
    // next.
    platform::FakeSerialPort port;
    EXPECT_FALSE(port.Open().failed());
    DriveLink link(port);
    TerminalTextBox box;
    link.txtRS232C = &box;
    link.TerminalOpen = c.terminal_open ? kTrue : kFalse;
    link.SetReceiveMode(c.mode);
    // The switch to binary is made by the test; going back to text is left to the handler, and the
    // input field of the outcome shows whether it did.
    if (c.mode == receive_mode::kCaptureBlock) port.SetInputMode(platform::InputMode::kBinary);
    // With a threshold of 1 a single waiting byte is notified. A mode that ends sets it back to 0,
    // while one that goes on leaves the 1 in place.
    port.SetReceiveThreshold(1);
    for (const std::string& piece : pieces) {
      port.InjectInput(piece);
      // Waiting here makes the cut real: without it the next piece would join bytes not yet
      // handled, and the handler would see them as one.
      EXPECT_TRUE(platform::testing::PumpUntil([&] { return !port.NotificationPending(); }));
    }
    Outcome o;
    o.reply_text = link.ReplyText();
    o.reply_complete = link.Channel().ReplyComplete;
    o.bulk_text = link.BulkReplyText;
    o.bulk_complete = link.BulkReplyComplete;
    o.erase_done = link.FlashEraseDone;
    o.erase_failed = link.FlashEraseFailed;
    o.program_ready = link.FlashProgramReady;
    o.program_done = link.FlashProgramDone;
    o.program_log = link.FlashProgramLog;
    o.terminal = box.Text;
    o.block_complete = link.capture.BlockComplete;
    o.block_error = link.capture.BlockError;
    o.block_count = link.capture.ByteCount;
    // Data bytes are stored from index 1, so the element at index 0 is left out of the comparison.
    const auto stored = link.capture.CaptureBytes.begin() + 1;
    // The bound keeps the copy within the array should BytesReceived exceed the capacity.
    o.block_data.assign(stored, stored + std::min(link.capture.BytesReceived, kCaptureByteCapacity));
    o.mode = link.ReceiveMode();
    o.threshold = port.ReceiveThreshold();
    o.input = port.GetInputMode();
    o.waiting = port.BytesWaiting();
    return o;
  }

  // A stream of n bytes is run n + 1 times: once whole, once as n single bytes and once for each
  // of the n - 1 inner cuts. The two bytes "O\x01" thus give three runs.
  void Check(const Case& c) {
    EXPECT_EQ(Run(c, {c.stream}), c.expected) << c.name << ", whole";
    std::vector<std::string> bytes;
    for (char ch : c.stream) bytes.emplace_back(1, ch);
    EXPECT_EQ(Run(c, bytes), c.expected) << c.name << ", byte by byte";
    // The cut starts at 1 and stays below the size, so neither piece is empty.
    for (std::size_t cut = 1; cut < c.stream.size(); ++cut)
      EXPECT_EQ(Run(c, {c.stream.substr(0, cut), c.stream.substr(cut)}), c.expected)
          << c.name << ", cut at " << cut;
  }
};

TEST_F(ReceiveModes, TextModesTakeOneCharacterPerNotification) {
  using namespace receive_mode;
  // A prompt or LF that ends a reply is taken from the port but not stored, and what follows it
  // stays there: "ID?\r\n>ALARM" leaves the 5 bytes of ALARM. Cut into single bytes the result is
  // the same, because by then the threshold is 0 and the later bytes are not notified. The idle
  // terminal shows CR as CR LF and drops the LF, so "ab\rc\n" becomes "ab\r\nc".
  const Case cases[] = {
      {"reply ends at the prompt", kCommandReply, false, "SD 1 0\r\n>",
       {.reply_text = "SD 1 0\r\n", .reply_complete = -1}},
      {"text after the prompt waits in the port", kCommandReply, false, "ID?\r\n>ALARM",
       {.reply_text = "ID?\r\n", .reply_complete = -1, .waiting = 5}},
      {"line reply ends at LF", kLineReply, false, "TKX 0 5\r\n>",
       {.reply_text = "TKX 0 5\r", .reply_complete = -1, .waiting = 1}},
      {"line reply ends at a prompt before any LF", kLineReply, false, "5 -3>\r\n",
       {.reply_text = "5 -3", .reply_complete = -1, .waiting = 2}},
      {"bulk read keeps gathering", kBulkRead, false, "KX 1 2\r\n>KY 3\r\n>",
       {.bulk_text = "KX 1 2\r\n>KY 3\r\n>", .bulk_complete = -1, .mode = kBulkRead, .threshold = 1}},
      {"erase refused", kFlashErase, true, "EF 10?",
       {.erase_failed = -1, .terminal = "EF 10?"}},
      {"erase done", kFlashErase, true, "EF 10\r\n>",
       {.erase_done = -1, .terminal = "EF 10\r\n>"}},
      {"program ready on the echo", kFlashProgram, true, "PF",
       {.program_ready = -1, .program_log = "PF", .terminal = "PF", .mode = kFlashProgram,
        .threshold = 1}},
      {"program done at the prompt", kFlashProgram, true, "PF\r\n>",
       {.program_ready = -1, .program_done = -1, .program_log = "PF\r\n>", .terminal = "PF\r\n>"}},
      {"idle input to the open terminal", kIdle, true, "ab\rc\n",
       {.terminal = "ab\r\nc", .threshold = 1}},
      {"idle input dropped without a terminal", kIdle, false, "ab\rc\n", {.threshold = 1}},
      {"unknown modes act as idle", 77, true, "x>", {.terminal = "x>", .mode = 77, .threshold = 1}},
      {"hold leaves input in the port", kHold, false, "abc",
       {.mode = kHold, .threshold = 1, .waiting = 3}},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(ReceiveModes, CaptureBlocksArriveInAnyNumberOfPieces) {
  // The header is the letter O, a marker that is 0 for a good block, and the byte count with its
  // low byte first: 08 00 is 8. The length is given because the string would otherwise end at the
  // first zero byte.
  const std::string header("O\x00\x08\x00", 4);
  // The third to fifth data bytes spell the end mark "\r\n>", so a handler that searched for the
  // mark instead of counting 8 bytes would end the block too early.
  const std::string data("\x01\x02\r\n>\xff\x00\x7f", 8);
  const Outcome complete{.block_complete = -1, .block_count = 8, .block_data = data};
  const Case good{"worked block", receive_mode::kCaptureBlock, false, header + data + "\r\n>", complete};
  Check(good);
  // The CR before the x begins an end mark that is then broken off; the search has to start again
  // and still find the full one.
  const Case stray{"stray bytes before the end mark", receive_mode::kCaptureBlock, false,
                   header + data + "\rx\r\n>", complete};
  Check(stray);
  // The second byte alone decides: with a marker other than 0 the block fails before any count or
  // data arrives, and the link goes back to rest.
  const Case bad{"bad marker", receive_mode::kCaptureBlock, false, std::string("O\x01", 2), {.block_error = -1}};
  Check(bad);

  // The same streams again, this time after capture.Prepare(), which Run does not call.
  for (const auto& stream : {header + data + "\r\n>", header + data + "\rx\r\n>"}) {
    platform::FakeSerialPort port;
    ASSERT_FALSE(port.Open().failed());
    DriveLink link(port);
    link.capture.Prepare();
    link.SetReceiveMode(receive_mode::kCaptureBlock);
    port.SetInputMode(platform::InputMode::kBinary);
    port.SetReceiveThreshold(1);
    for (char ch : stream) {
      port.InjectInput(std::string(1, ch));
      ASSERT_TRUE(platform::testing::PumpUntil([&] { return !port.NotificationPending(); }));
    }
    EXPECT_EQ(link.capture.BlockComplete, -1);
    EXPECT_EQ(link.capture.ByteCount, 8);
    EXPECT_EQ(std::string(link.capture.CaptureBytes.begin() + 1, link.capture.CaptureBytes.begin() + 9),
              data);
    EXPECT_EQ(port.GetInputMode(), platform::InputMode::kText);
  }
}

TEST_F(ReceiveModes, OneCaptureNotificationDrainsTheBlockAndDropsWhatFollowsIt) {
  // Marker 0 announces a good block of one byte (01 00, then 2a), marker 5 a bad one. Both streams
  // go on after the end mark.
  for (const char marker : {'\x00', '\x05'}) {
    platform::FakeSerialPort port;
    ASSERT_FALSE(port.Open().failed());
    DriveLink link(port);
    link.capture.Prepare();
    link.SetReceiveMode(receive_mode::kCaptureBlock);
    port.SetReceiveThreshold(1);
    port.InjectInput(std::string("O") + marker + std::string("\x01\x00\x2a\r\n>after", 10));
    ASSERT_TRUE(platform::testing::PumpUntil([&] { return !port.NotificationPending(); }));
    // Unlike the text modes, capture leaves nothing in the port: neither the text behind the end
    // mark nor, after a bad marker, the rest of the block.
    EXPECT_EQ(port.BytesWaiting(), 0);
    EXPECT_EQ(link.ReceiveMode(), receive_mode::kIdle);
    EXPECT_EQ(port.ReceiveThreshold(), 0);
    EXPECT_EQ(link.capture.BlockComplete, marker == 0 ? -1 : 0);
    EXPECT_EQ(link.capture.BlockError, marker == 0 ? 0 : -1);
  }
}

// A line that never falls silent: every look at it finds one more byte of a
// block that announced the largest count.
class EndlessPeer final : public platform::SerialPort {
 public:
  // Counts the bytes delivered so far, which tells the test how far the handler went on looking.
  std::size_t sent = 0;

 protected:
  platform::SerialError OpenDevice(int, const platform::SerialSettings&) override { return {}; }
  void CloseDevice() override {}
  platform::SerialError ApplySettings(const platform::SerialSettings&) override { return {}; }
  platform::SerialError WriteDevice(std::string_view) override { return {}; }
  // Adds one byte per call: the four header bytes first, with ff ff announcing 65535 data bytes,
  // then 0x11 for as long as it is asked.
  void PullFromDevice() override {
    static const std::string header("O\x00\xff\xff", 4);
    // The stop at a million bytes lets a handler that chases the stream come to an end, so the
    // test fails instead of hanging.
    if (sent >= 1'000'000) return;
    Deliver(sent < header.size() ? header.substr(sent, 1) : std::string("\x11"));
    ++sent;
  }
};

TEST_F(ReceiveModes, ACaptureNotificationEndsWhileThePeerKeepsSending) {
  EndlessPeer port;
  ASSERT_FALSE(port.Open().failed());
  DriveLink link(port);
  link.capture.Prepare();
  link.SetReceiveMode(receive_mode::kCaptureBlock);
  port.SetReceiveThreshold(1);
  // These looks pile up input before the handler begins, as each of them pulls in one more byte.
  for (int i = 0; i < 10; ++i) port.BytesWaiting();
  const std::size_t waiting = port.BytesWaiting();

  // Called directly and not through the event queue, so exactly one run of the handler is
  // measured.
  link.MSComm1_Receive(platform::kCommEventReceive);
  // The handler's own looks pull in bytes too, so the bound leaves room for about one per byte
  // that was waiting: with 11 waiting it is 32, far below the announced 65535.
  EXPECT_LT(port.sent, 2 * waiting + 10) << "the handler went on reading what came after it began";
  EXPECT_EQ(link.capture.ParseStep, 5);
  // The block is still unfinished, so the link must stay in capture mode for the next notification
  // to carry on.
  EXPECT_EQ(link.ReceiveMode(), receive_mode::kCaptureBlock);
  EXPECT_TRUE(port.NotificationPending()) << "what came meanwhile is notified";
}

}  // namespace
}  // namespace drivara2
