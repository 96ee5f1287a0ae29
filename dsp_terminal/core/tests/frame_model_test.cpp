/*
 * Sends hand-built notifications to a FrameModel and compares what it asks of its view, kept as
 * one ordered list of strings, with the expected calls. The fixture and the model work on the same
 * TransferShared, so a test sets the transfer fields first and then sends the notification that
 * makes the model read them. Terminal text, History lines and the received block are read back
 * from the model itself.
 */
#include "comtera/frame_model.h"

#include <gtest/gtest.h>

namespace comtera {
namespace {

class LogView final : public FrameView {
 public:
  void ShowProgress(const std::string& caption) override { log.push_back("show " + caption); }
  void SetProgress(int percent) override { log.push_back("bar " + std::to_string(percent)); }
  void HideProgress() override { log.push_back("hide"); }
  void EnableFrame(bool enabled) override { log.push_back(enabled ? "enable" : "disable"); }
  void FocusTerminal() override { log.push_back("focus"); }
  void TerminalChanged() override { log.push_back("terminal"); }
  void HistoryChanged() override { log.push_back("history"); }
  std::vector<std::string> log;
};

class Frame : public ::testing::Test {
 protected:
  void Send(NotificationCode code, long arg = 0, std::string_view text = {},
            std::span<const std::uint8_t> block = {}) {
    model.OnNotification({code, arg, text, block});
  }
  LogView view;
  TransferShared shared;
  int decoded = 0;
  // Starts as true, so the block test's EXPECT_FALSE can pass only if the decoder callback really
  // ran.
  bool asked_while_decoding = true;
  // Declared after view and shared, which must exist before it is built. The callback uses model
  // itself, so it must not run before construction has ended.
  FrameModel model{view, shared, [this] {
                     ++decoded;
                     asked_while_decoding = model.AskArrayParameters();
                   }};
};

TEST_F(Frame, CaptionsByMode) {
  const std::pair<long, const char*> cases[] = {
      {1, "Send Symbol data via COM"},           {2, "Write DSP program to Flash via COM"},
      {3, "Download DSP program to RAM via COM"}, {4, "Send Binary data via COM"},
      {0, "Processing..."},                      {7, "Processing..."}};
  for (const auto& [mode, caption] : cases) {
    view.log.clear();
    Send(NotificationCode::kStarted, mode);
    EXPECT_EQ(view.log, (std::vector<std::string>{std::string("show ") + caption, "bar 0"}));
  }
}

TEST_F(Frame, ProgressIsTheShareSentAndATotalOfZeroShowsComplete) {
  // 300 of 400 are sent, so the bar shows 75. A total of 0 leaves nothing to divide by and shows
  // 100.
  shared.progress_total = 400;
  shared.progress_remaining = 100;
  Send(NotificationCode::kProgress);
  shared.progress_total = 0;
  shared.progress_remaining = 0;
  Send(NotificationCode::kProgress);
  EXPECT_EQ(view.log, (std::vector<std::string>{"bar 75", "bar 100"}));
}

TEST_F(Frame, EndOfATransferEnablesTheFrameAndLogsItsOutcome) {
  // Mode 1 adds the line count to the closing text and mode 2 does not; a text carried by the
  // notification replaces both.
  shared.transfer_mode = 1;
  shared.lines_sent = 3;
  Send(NotificationCode::kEnded);
  EXPECT_EQ(model.History().Lines().back(), "Loading finished. Lines sent: 3");
  EXPECT_EQ(shared.cancel_flag, 1);
  EXPECT_EQ(view.log, (std::vector<std::string>{"enable", "hide", "focus", "history"}));
  shared.transfer_mode = 2;
  Send(NotificationCode::kEnded);
  EXPECT_EQ(model.History().Lines().back(), "Loading finished");
  Send(NotificationCode::kEnded, 0, "Echo timeout error (PF)");
  EXPECT_EQ(model.History().Lines().back(), "Echo timeout error (PF)");
}

TEST_F(Frame, TextGoesToTheTerminalAndABlockToTheDecoderWithoutTheParametersDialog) {
  Send(NotificationCode::kTextArrived, 0, "ok\r");
  Send(NotificationCode::kTextArrived, 0, "\n>");
  EXPECT_EQ(model.Terminal().Text(), "ok\r\n>");
  const std::uint8_t data[] = {1, 2, 3};
  Send(NotificationCode::kBlockComplete, 0, {}, data);
  EXPECT_EQ(decoded, 1);
  EXPECT_FALSE(asked_while_decoding);
  EXPECT_TRUE(model.AskArrayParameters());
  EXPECT_EQ(model.Block().byte_count, 3u);
  // The buffer holds one zero byte past the data, which byte_count leaves out.
  EXPECT_EQ(model.Block().buffer, (std::vector<std::uint8_t>{1, 2, 3, 0}));
  EXPECT_EQ(model.Block().raw_present, 1);
  Send(NotificationCode::kBlockComplete, 0, {}, {});  // a count-0 block: decoded empty
  EXPECT_EQ(model.Block().byte_count, 0u);
  EXPECT_EQ(decoded, 2);
}

}  // namespace
}  // namespace comtera
