#pragma once
// The terminal window (frmTerminal) as plain C++: a view of the serial link
// to the drive. Typed keys go to the drive at once and the box shows what the
// drive sends back; Edit copies and pastes line by line; Firmware downloads a
// "*.cod" file through the drive's boot monitor; closing probes the drive
// again and reloads the parameters when they had been loaded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "drive_link/terminal_text_box.h"
#include "drivara2_host/text_files.h"
#include "platform/peer_outcome.h"

namespace platform::ui {
class FileDialogService;
}

namespace drivara2 {

class Clipboard;
class Drivara2Host;
class FormState;

inline constexpr std::string_view kFirmwareDone =
    "The procedure of loading new software to KERV has finished successfully!";
inline constexpr std::string_view kFirmwareFailed = "The procedure of loading new software to KERV is failure!";

// The largest firmware file the download takes: far above any image the
// drive's flash holds, and a bound on a file that never ends.
inline constexpr std::size_t kMostFirmwareFileBytes = std::size_t{16} << 20;

// How long the download waits for the boot monitor, in command-timer seconds.
struct FirmwareWaits {
  std::int16_t erase_answer = 30;
  std::int16_t program_echo = 5;
  // After the last byte; the line's own time for the file (at the port's
  // settings) is added, since the bytes queue faster than the line sends them.
  std::int16_t final_prompt = 10;
};

class Terminal {
 public:
  Terminal(Drivara2Host& host, Clipboard& clipboard, platform::ui::FileDialogService& files);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  static constexpr std::string_view kFormName = "frmTerminal";
  FormState& Form();
  TerminalTextBox& txtRS232C() { return box_; }
  bool Open() const { return open_; }

  void Form_Load();
  // Returns true when the window must stay open (disabled, or a paste is
  // being stopped first: on_close_ready then asks for the close again).
  bool Form_Unload();
  void txtRS232C_KeyPress(char key);
  void mnuEdit_Copy_Click();
  void mnuEdit_Paste_Click();
  void mnuFirmware_Change_Click();

  std::int16_t FirmwareFileNumber = 0;
  FirmwareWaits waits;
  // A close asked for during a paste can go ahead now.
  std::function<void()> on_close_ready;

 private:
  void Firmware_Download();
  // Ends the download: progress back to 0, file closed, caption "Terminal",
  // the box and window enabled, the outcome's box.
  void EndDownload(bool success);
  // Sends typed or pasted text; a failure is said once, until a write goes
  // through again. True when it went.
  bool SendTyped(std::string_view text);
  // Waits, pumping events, until `done` holds or `seconds` of the command
  // timer have passed: kDone when `done` holds at the end, kTimedOut, or
  // kLineLost when the line hung up meanwhile.
  platform::PeerOutcome WaitBounded(const std::function<bool()>& done, std::int16_t seconds);
  void SetEnabled(bool enabled);
  void SetProgress(int value, int max = -1);
  void FillStatusBar();
  void CloseFirmwareFile();

  Drivara2Host& host_;
  Clipboard& clipboard_;
  platform::ui::FileDialogService& files_;
  TerminalTextBox box_;
  std::string firmware_image_;  // the chosen file, read whole
  bool open_ = false;
  bool pasting_ = false;
  bool stop_paste_ = false;
  bool close_after_paste_ = false;
  bool write_failure_said_ = false;
};

}  // namespace drivara2
