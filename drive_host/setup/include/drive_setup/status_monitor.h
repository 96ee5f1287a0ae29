#pragma once
// The position and status monitor (frmMonitor_Status), modeless: on "Renew"
// it reads the command and real positions, the homing results and the
// error codes; "Reset error" asks the drive to reset its warnings. Positions
// and homing results are shown only in close loop. The X1/X2 window
// (frmMonitor_Status_X1X2) shows the two X sensor positions behind the X
// real position. Its controls are the host's form of that name, so that
// Enable_Main_Forms switches it with the main window.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "drivara2_host/drivara2_host.h"
#include "drive_setup/reply_element.h"
#include "drive_setup/text_colour.h"

namespace drivara2::setup {

inline constexpr std::string_view kStatusMonitor = "frmMonitor_Status";
inline constexpr std::string_view kStatusMonitorX1X2 = "frmMonitor_Status_X1X2";

class StatusMonitor {
 public:
  explicit StatusMonitor(Drivara2Host& host);

  FormState& form() { return host_.Form(kStatusMonitor); }
  TextColour Colour(std::string_view label) const;

  // Reads nothing: the page waits for Renew.
  void Form_Load();
  // True when the close is refused (a sequence runs).
  bool Form_Unload();
  void cmdDataRead_Click();
  void cmdErrorReset_Click();
  void cmdDisplay_Click();

  std::int16_t DD_Read();
  std::int16_t DR_Read();
  std::int16_t FR_Read();
  std::int16_t DE_Read();

  // Shows the X1/X2 window modally.
  std::function<void()> show_x1x2;

 private:
  // Sends the command with its 5 s; the reply's elements, or false after the
  // communication error box and the reset.
  bool Read(std::string_view command, ParameterGroup& elements);
  // One exchange with the 5 s; false after the communication error box and
  // the reset.
  bool Sent(std::string_view line);
  void ResetWarnings();
  bool InCloseLoop() const;
  void Begin();
  void End();

  Drivara2Host& host_;
  std::map<std::string, TextColour, std::less<>> colours_;
};

// The X1/X2 window's load: both labels from the DR holder.
void LoadStatusX1X2(Drivara2Host& host);

}  // namespace drivara2::setup
