#pragma once
// The capture controls of the main window as plain C++: "Confirm" writes the
// NS set-up and sends it, "Receive" starts the drive's recording and the
// countdown, "Plot" downloads the recorded block (behind the "Notice" dialog
// while the drive still records), converts and sorts the samples and hands
// them to the plot; "Save Graphic Data" writes the last download as CSV.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "drivara2_host/capture_data.h"
#include "drive_capture/wait_dialog.h"
#include "drive_link/capture_block.h"
#include "platform/tick_source.h"

namespace drivara2 {

class Drivara2Host;

inline constexpr const char* kBlockErrorText = "Loading binary data from KERV with error!!";
inline constexpr const char* kBlockErrorAdvice =
    "Please push OK button and wait several minutes. Then reopen the Drivara2 software.";
inline constexpr const char* kNotLoadedText = "Please download the parameters from KERV once.";

// Stores a completed block: converts the first min(N, 32000) / 4 samples,
// sorts them by the live channels into the value and difference planes, and
// writes the captured-data record (signals, channel count, bytes, period).
// `data_bytes` is the block's N. Returns the samples stored per channel.
int StoreCaptureBlock(CaptureData& capture, const CaptureDownloadState& block, std::int32_t data_bytes);

// The CSV text of the last download (lines ended by CR LF), from the record.
std::string CaptureCsvText(const CaptureData& capture);

class CaptureControls {
 public:
  // The watchdog of the download and the wait dialog's timer tick once a
  // second; tests give sources on a virtual clock.
  CaptureControls(Drivara2Host& host, std::unique_ptr<platform::TickSource> timer_o_command = nullptr,
                  std::unique_ptr<platform::TickSource> wait_timer = nullptr);
  ~CaptureControls();
  CaptureControls(const CaptureControls&) = delete;
  CaptureControls& operator=(const CaptureControls&) = delete;

  // --- Set-up.
  void cmdNSSetup_Click();
  void txtTotalDataNumber_LostFocus();
  void NSDataCombo1_GotFocus();
  void NSDataCombo1_LostFocus();

  // --- Start.
  void cmdCB_Click();

  // --- Download.
  void cmdPlot_Click();
  void Timer_O_Command_Timer();
  platform::TickSource& TimerOCommand() { return *timer_o_command_; }
  WaitDialog& Wait() { return wait_; }
  // Draws the main plot from the samples; the plot fills it in. Nothing
  // draws while it is empty.
  std::function<void(bool auto_scale)> graphic_display;
  void Graphic_Display(bool auto_scale);

  // --- CSV export.
  void cmdSave_Click();
  void SaveProcedure();

 private:
  void EndDownloadIdle();
  void SetProgress(double value);

  Drivara2Host& host_;
  std::unique_ptr<platform::TickSource> timer_o_command_;
  WaitDialog wait_;
  int remembered_channel1_ = 0;
  bool downloading_ = false;
};

}  // namespace drivara2
