/*
 * Sends a file to the board over the parallel port in small steps, so that the caller gets control
 * back between them. Begin opens the file, tests the port, asks for confirmation if the settings
 * want it and skips the first 4 bytes; Step then sends one word or one block per call and returns
 * whether to call again. Once the frame is disabled a download ends through Finish, which restores
 * the view and then calls End; before that point End alone closes the file.
 */
#include "comtera/lpt_download.h"

#include <algorithm>
#include <vector>

#include "platform/parallel/lpt_encoding.h"
#include "platform/ui/message_service.h"

namespace comtera {

using platform::ui::Message;
using platform::ui::MessageAnswer;
using platform::ui::MessageButtons;
using platform::ui::MessageIcon;

namespace {
constexpr char kConfirmText[] = "Turn on the DSP board supply and press OK";
constexpr char kConfirmCaption[] = "Download via LPT";
constexpr char kFinished[] = "Loading finished";
constexpr char kCancelled[] = "Loading cancelled";
}  // namespace

LptDownload::LptDownload(LptAccess& access, platform::ui::MessageService& messages, FrameView& view,
                         std::function<void(const std::string&)> history)
    : access_(access), messages_(messages), view_(view), history_(std::move(history)) {}

void LptDownload::ShowProgress() {
  // A file of 4 bytes or fewer has nothing to send: complete, not a division by zero.
  const double done = length_ <= 0 ? 1.0 : static_cast<double>(length_ - remaining_) / length_;
  // The skipped 4 bytes count as done: a 1004-byte file with 500 bytes left gives 504 / 1004,
  // shown as 50.
  percent_ = std::clamp(static_cast<int>(done * 100), 0, 100);
  view_.SetProgress(percent_);
}

// True means that Step has to be called. False means that there is nothing to step: the start
// failed, was refused or cancelled, the file had no data to send, or another download is running.
bool LptDownload::Begin(const CSysState& settings) {
  if (running_) return false;
  // A cancel asked for while nothing was running must not stop this download; one that comes
  // during the boxes below is still seen before the first step.
  cancel_ = false;
  // Only a regular file is sent: a FIFO, a device or a /proc file is refused here, at once.
  std::error_code error;
  if (!file_.Open(settings.selected_path, error)) {
    ReportCannotOpen(messages_, history_, settings.selected_path, error);
    return false;
  }
  length_ = static_cast<long long>(file_.Size());
  // Kept for the whole download: a later SetPorts does not change the register address that Step
  // passes on.
  data_register_ = access_.Ports().data;

  if (!access_.HasDevice()) {
    access_.Report(kNoDeviceText);
    End("Loading not started: " + access_.NoDeviceReason());
    return false;
  }
  const bool registers = access_.Path() == LptPath::kRegisters;
  // The idle byte is not 0, so 0 means the request failed (the register path never fails).
  if (access_.PortWrite(data_register_, platform::parallel::kIdleByte) == 0) {
    End({});  // reported by PortWrite; nothing went
    return false;
  }
  if (settings.dsp_on_confirmation != 0) {
    const Message box = registers
        ? Message{kConfirmText, kConfirmCaption, MessageIcon::Information, MessageButtons::OkCancel}
        : Message{std::string("   ") + kConfirmCaption + "\r\n" + kConfirmText, "", MessageIcon::Information,
                  MessageButtons::OkCancel};
    if (messages_.Show(box) == MessageAnswer::Cancel) {
      End({});
      return false;
    }
  }
  view_.EnableFrame(false);
  view_.ShowProgress(kLptDownloadCaption);
  view_.SetProgress(0);
  // From here on an early exit has to go through Finish, since End alone would leave the frame
  // disabled and the progress showing.
  running_ = true;
  char skipped[4];
  if (const std::size_t skip = static_cast<std::size_t>(std::min<long long>(4, length_));
      file_.Read(skipped, skip, error) != skip) {
    Finish(file_.ReadFailureText(error), true);
    return false;
  }
  // Negative for a file shorter than 4 bytes: 2 bytes give -2, the progress is held at 100, and
  // the download ends as finished without a step.
  remaining_ = length_ - 4;
  ShowProgress();
  if (remaining_ <= 0 || cancel_) {
    Finish(remaining_ > 0 ? kCancelled : kFinished);
    return false;
  }
  return true;
}

bool LptDownload::Step() {
  if (!running_) return false;
  if (in_step_) return true;  // a box of this step is open
  in_step_ = true;
  bool more = false;
  std::string failure;
  bool failure_boxed = false;  // its box was shown already
  if (!cancel_ && remaining_ > 0) {
    const bool registers = access_.Path() == LptPath::kRegisters;
    const std::size_t want = registers ? 4 : platform::parallel::kMaxBlockBytes;
    // Filled with zeros because a short read leaves the rest of the buffer untouched, and the last
    // word is sent from all 4 bytes.
    std::vector<std::uint8_t> bytes(want, 0);
    std::error_code error;
    const std::size_t got = file_.Read(reinterpret_cast<char*>(bytes.data()), want, error);
    if (error) {
      failure = file_.ReadFailureText(error);  // cut or unreadable: nothing more goes
    } else {
      // Has to be taken before remaining_ changes, as the failure text names the bytes sent before
      // this block: with length_ 1004 and remaining_ 700 it is 300.
      const long long sent = length_ - 4 - remaining_;
      // The register path counts whole words, so 2 bytes left less 4 would be -2 and is held at 0.
      remaining_ = std::max<long long>(0, remaining_ - static_cast<long long>(registers ? want : got));
      ShowProgress();
      if (registers) {
        // An incomplete last word goes padded with zero bytes.
        std::vector<std::uint8_t> pairs;
        platform::parallel::AppendWordBytes(platform::parallel::WordsOf(bytes).front(), pairs);
        // The results are not looked at, because the register path with a device present has no
        // failure to return.
        for (const std::uint8_t b : pairs) access_.PortWrite(data_register_, b);
        more = remaining_ > 0;
      } else if (!access_.SendBlock(std::span(bytes.data(), got))) {
        // Shown while in_step_ is still set, so a Step called from within this box returns at once
        // and sends nothing.
        access_.Report(kRequestFailedText);
        failure = "Loading stopped: the driver did not take a block (" + std::to_string(sent) + " of " +
                  std::to_string(length_ - 4) + " bytes sent)";
        failure_boxed = true;
      } else {
        more = remaining_ > 0;
      }
    }
  }
  // Can be cleared before Finish shows its box, because Finish clears running_ first and a nested
  // Step then returns false.
  in_step_ = false;
  // A failure outranks a cancel, and a cancel counts only while bytes are left: if it comes during
  // the last block, the download still ends as finished.
  if (!failure.empty()) {
    Finish(failure, !failure_boxed);
  } else if (cancel_ && remaining_ > 0) {
    Finish(kCancelled);
  } else if (!more || cancel_) {
    Finish(kFinished);
  }
  return running_;
}

void LptDownload::Finish(const std::string& said, bool box) {
  if (!running_) return;
  // Cleared before the view and the box are touched, so a Step or Finish called from them does
  // nothing.
  running_ = false;
  view_.EnableFrame(true);
  view_.HideProgress();
  view_.FocusTerminal();
  End(said, box);
}

void LptDownload::End(const std::string& said, bool box) {
  // Closed before the box, so the file is not held open while the user reads it. An empty text
  // adds no history line.
  file_.Close();
  if (box) messages_.Show(Message{said, "", MessageIcon::None, MessageButtons::Ok});
  if (!said.empty()) history_(said);
  // Cleared last, so a cancel that arrives while the box is open is dropped with this download.
  cancel_ = false;
}

}  // namespace comtera
