#pragma once
// "Download DSP program to RAM via LPT": the selected program, after its
// first 4 bytes, goes to the board word by word over the data register
// (register path) or in blocks of up to 4000 bytes through the port driver
// (driver path). The download runs on the window thread in steps: Begin does
// everything before the loop, then each Step sends one word or one block and
// returns, so that the event loop runs between steps (the window stays alive
// and Cancel can be pressed) without a nested loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "comtera/frame_model.h"
#include "comtera/lpt_access.h"
#include "comtera/sys_state.h"
#include "comtera/transfer_file.h"

namespace comtera {

inline constexpr char kLptDownloadCaption[] = "Download DSP program to RAM via LPT";

class LptDownload {
 public:
  LptDownload(LptAccess& access, platform::ui::MessageService& messages, FrameView& view,
              std::function<void(const std::string&)> history);

  // Up to the loop: true when Step is to be called until it returns false.
  // A download that ends before its loop (no file, no driver, the
  // confirmation cancelled, a failed first request) returns false, finished.
  // The History says how it ended: "Loading finished" only when every block
  // went; "Loading cancelled"; or the failure with its reason.
  bool Begin(const CSysState& settings);
  // One word or block; false once the download has finished.
  bool Step();
  // The progress window's Cancel: the download ends at its next step.
  void Cancel() { cancel_ = true; }
  bool Running() const { return running_; }
  int Percent() const { return percent_; }

 private:
  // After the last step, Cancel or a failure: the frame back, then End.
  void Finish(const std::string& said, bool box = false);
  void ShowProgress();
  // The file closed; `said` (if any) added to the History, and shown in a
  // box first when `box` (a failure no box has said yet).
  void End(const std::string& said, bool box = false);

  LptAccess& access_;
  platform::ui::MessageService& messages_;
  FrameView& view_;
  std::function<void(const std::string&)> history_;
  TransferFile file_;
  std::uint16_t data_register_ = 0x378;
  long long length_ = 0;
  long long remaining_ = 0;
  bool running_ = false;
  bool cancel_ = false;
  bool in_step_ = false;
  int percent_ = 0;
};

}  // namespace comtera
