#pragma once
// A frame view that shows nothing: for a frame model run without windows
// where what the widgets are told does not matter.
#include <string>

#include "comtera/frame_model.h"

namespace comtera::testing {

class NullView final : public FrameView {
 public:
  void ShowProgress(const std::string&) override {}
  void SetProgress(int) override {}
  void HideProgress() override {}
  void EnableFrame(bool) override {}
  void FocusTerminal() override {}
  void TerminalChanged() override {}
  void HistoryChanged() override {}
};

}  // namespace comtera::testing
