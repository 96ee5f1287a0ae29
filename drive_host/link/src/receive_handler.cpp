// The receive notification of the drive's port: one character per
// notification in the text modes, the whole waiting input in the capture mode.
#include "drive_link/drive_link.h"

namespace drivara2 {

void DriveLink::MSComm1_Receive(int comm_event) {
  if (comm_event != platform::kCommEventReceive) return;

  switch (channel_.ReceiveMode) {
    case receive_mode::kCommandReply:
    case receive_mode::kLineReply: {
      const std::string c = port_.Input();
      const bool ends = c == ">" || (channel_.ReceiveMode == receive_mode::kLineReply && c == "\n");
      if (ends) {
        channel_.ReplyComplete = kTrue;
        ReturnToIdle();
      } else {
        channel_.ReplyText += c;
      }
      break;
    }
    case receive_mode::kBulkRead: {
      const std::string c = port_.Input();
      BulkReplyText += c;
      if (c == ">") BulkReplyComplete = kTrue;
      break;
    }
    case receive_mode::kFlashErase: {
      const std::string s = port_.Input();
      AppendToTerminal(s);
      if (!s.empty() && s.back() == '?') {
        FlashEraseFailed = kTrue;
        ReturnToIdle();
      }
      if (!s.empty() && s.back() == '>') {
        FlashEraseDone = kTrue;
        ReturnToIdle();
      }
      break;
    }
    case receive_mode::kFlashProgram: {
      const std::string s = port_.Input();
      AppendToTerminal(s);
      FlashProgramLog += s;
      if (!s.empty() && s.back() == 'F') FlashProgramReady = kTrue;
      if (!s.empty() && s.back() == '>') {
        FlashProgramDone = kTrue;
        ReturnToIdle();
      }
      break;
    }
    case receive_mode::kHold:
      break;
    case receive_mode::kCaptureBlock:
      TakeCaptureBytes();
      break;
    default: {
      const std::string s = port_.Input();
      if (TerminalOpen == kTrue) AppendToTerminal(s);
      break;
    }
  }
}

void DriveLink::TakeCaptureBytes() {
  // Every byte waiting when the notification came is read; those after the
  // end of the block (its end mark or a bad marker) are dropped. Bytes that
  // arrive meanwhile are left for the next notification, so a peer that never
  // stops sending cannot hold the window thread here.
  bool ended = false;
  for (int waiting = port_.BytesWaiting(); waiting > 0; --waiting) {
    const std::string b = port_.Input();
    if (b.empty()) break;
    if (ended) continue;
    const CaptureByteResult r = TakeCaptureByte(capture, static_cast<std::uint8_t>(b[0]));
    if (r != CaptureByteResult::kContinue) {
      ended = true;
      port_.SetInputMode(platform::InputMode::kText);
      ReturnToIdle();
    }
  }
}

void DriveLink::AppendToTerminal(const std::string& text) {
  if (txtRS232C) TextBox_Append(*txtRS232C, text);
}

}  // namespace drivara2
