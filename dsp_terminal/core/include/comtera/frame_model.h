#pragma once
// The main frame's side of the worker notifications, apart from its widgets:
// codes 0-4 update the terminal text, the progress window, the frame's
// enabling, the History list and the graph block, and tell the view what to
// show. Runs on the window thread only.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "comtera/history_log.h"
#include "comtera/terminal_text.h"
#include "comtera/thread_notification.h"

namespace comtera {

// What the frame's widgets do for the model.
class FrameView {
 public:
  virtual ~FrameView() = default;
  virtual void ShowProgress(const std::string& caption) = 0;  // created and shown at 0
  virtual void SetProgress(int percent) = 0;
  virtual void HideProgress() = 0;  // hidden and destroyed
  virtual void EnableFrame(bool enabled) = 0;
  virtual void FocusTerminal() = 0;
  virtual void TerminalChanged() = 0;  // show Terminal().Text(), caret at its end
  virtual void HistoryChanged() = 0;   // show History(), its last line selected
};

// The block the reader received last, as the graph code reads it.
struct GraphRawBlock {
  std::vector<std::uint8_t> buffer;  // the data bytes and the 0 after them
  std::uint32_t byte_count = 0;
  int raw_present = 0;
  int decoded = 0;
};

class FrameModel {
 public:
  // `decode` is the graph code's decoding of the GraphRawBlock.
  FrameModel(FrameView& view, TransferShared& shared, std::function<void()> decode = {});

  void OnNotification(const ThreadNotification& n);

  void AddHistoryLine(const std::string& line);
  // Received text (also the text a port re-open drained).
  void AppendTerminalText(std::string_view text);
  void SetDosText(bool on) { dos_text_ = on; }

  TerminalText& Terminal() { return terminal_; }
  const HistoryLog& History() const { return history_; }
  const GraphRawBlock& Block() const { return block_; }
  // The graph commands read files into the block and mark it decoded.
  GraphRawBlock& Block() { return block_; }
  // Whether the decoder asks for the array parameters first (off while a
  // received block is decoded).
  bool AskArrayParameters() const { return ask_array_parameters_; }

  // Caption of the progress window for a TransferMode (0 from the reader).
  static std::string ProgressCaption(long mode);

 private:
  FrameView& view_;
  TransferShared& shared_;
  std::function<void()> decode_;
  TerminalText terminal_;
  HistoryLog history_;
  GraphRawBlock block_;
  bool dos_text_ = false;
  bool ask_array_parameters_ = true;
};

}  // namespace comtera
