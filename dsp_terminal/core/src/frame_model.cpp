/*
 * Turns worker notifications into changes of the terminal, the history, the progress display and
 * the captured block, and tells the view after each visible change. The workers' text and block
 * are valid only during the call, so what is kept is copied here. Progress figures, the mode and
 * the line count do not travel in the notification but are read from the shared integers when it
 * is handled.
 */
#include "comtera/frame_model.h"

namespace comtera {

FrameModel::FrameModel(FrameView& view, TransferShared& shared, std::function<void()> decode)
    : view_(view), shared_(shared), decode_(std::move(decode)) {
  block_.buffer.assign(1, 0);
}

std::string FrameModel::ProgressCaption(long mode) {
  switch (mode) {
    case 1: return "Send Symbol data via COM";
    case 2: return "Write DSP program to Flash via COM";
    case 3: return "Download DSP program to RAM via COM";
    case 4: return "Send Binary data via COM";
    default: return "Processing...";
  }
}

void FrameModel::AddHistoryLine(const std::string& line) {
  history_.Add(line);
  view_.HistoryChanged();
}

void FrameModel::AppendTerminalText(std::string_view text) {
  terminal_.Append(text, dos_text_);
  view_.TerminalChanged();
}

void FrameModel::OnNotification(const ThreadNotification& n) {
  switch (n.code) {
    case NotificationCode::kTextArrived:
      AppendTerminalText(n.text);
      break;
    case NotificationCode::kStarted:
      view_.ShowProgress(ProgressCaption(n.arg));
      view_.SetProgress(0);
      break;
    case NotificationCode::kProgress: {
      // With a total of 200 and 50 remaining, done is 0.75 and the bar shows 75; the cast drops
      // fractions.
      const long total = shared_.progress_total;
      // Nothing to send counts as done.
      const double done =
          total <= 0 ? 1.0 : static_cast<double>(total - shared_.progress_remaining) / total;
      view_.SetProgress(static_cast<int>(done * 100));
      break;
    }
    case NotificationCode::kEnded:
      view_.EnableFrame(true);
      view_.HideProgress();
      view_.FocusTerminal();
      if (!n.text.empty()) {
        AddHistoryLine(std::string(n.text));  // the transfer failed, or the block was cut
      } else {
        // A cancelled transfer is no finished one: the board may hold part of it.
        const std::string said = n.arg == static_cast<long>(TransferEnd::kCancelled) ? "Loading cancelled"
                                                                                      : "Loading finished";
        // The mode is read now, so the sender must leave it standing until this notification has
        // been handled. Only a Symbol transfer reports a line count.
        if (shared_.transfer_mode == static_cast<int>(TransferMode::kSymbol)) {
          AddHistoryLine(said + ". Lines sent: " + std::to_string(shared_.lines_sent.load()));
        } else {
          AddHistoryLine(said);
        }
      }
      shared_.cancel_flag = 1;
      break;
    case NotificationCode::kBlockComplete:
      block_.buffer.assign(n.block.begin(), n.block.end());
      // The closing zero is not counted: a block of 3 bytes gives a buffer of 4 and a byte_count
      // of 3.
      block_.buffer.push_back(0);
      block_.byte_count = static_cast<std::uint32_t>(n.block.size());
      block_.raw_present = 1;
      block_.decoded = 0;
      // The flag is down only while decode_ runs. The decoder gets no arguments, so block_ must be
      // completely filled before the call.
      ask_array_parameters_ = false;
      if (decode_) decode_();
      ask_array_parameters_ = true;
      break;
  }
}

}  // namespace comtera
