#include "drivara2_host/terminal.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "drivara2_host/clipboard.h"
#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/firmware_probe.h"
#include "platform/event_pump.h"

namespace drivara2 {
namespace {

using platform::ui::MessageIcon;

constexpr std::int32_t kPastePauseMs = 150;
constexpr std::int32_t kMonitorPauseMs = 300;

// Whole seconds the line needs for `bytes` at the port's settings: the bytes
// written last may still wait in the port's queues when the loop ends.
std::int16_t LineSeconds(const platform::SerialPort& port, long bytes) {
  const platform::SerialSettings& line = port.LineSettings();
  if (line.baud <= 0) return 0;
  const double seconds = std::ceil(static_cast<double>(bytes) * line.BitsPerCharacter() / line.baud);
  return static_cast<std::int16_t>(std::min(seconds, 3000.0));
}

}  // namespace

Terminal::Terminal(Drivara2Host& host, Clipboard& clipboard, platform::ui::FileDialogService& files)
    : host_(host), clipboard_(clipboard), files_(files) {
  Form().Declare({"txtRS232C", "prbTerminal", "StatusBarTerminal"});
  Form().caption = "Terminal";
}

Terminal::~Terminal() {
  DriveLink& link = host_.link();
  if (link.txtRS232C == &box_) {
    link.txtRS232C = nullptr;
    link.TerminalOpen = kFalse;
  }
}

FormState& Terminal::Form() { return host_.Form(kFormName); }

void Terminal::FillStatusBar() {
  platform::SerialPort& port = host_.link().MSComm1();
  std::string text = "COM " + std::to_string(port.PortNumber()) + " Setting:";
  text += port.IsOpen() ? port.Settings() : std::string(" NOT OPENED");
  Form()["StatusBarTerminal"].text = text;
}

void Terminal::Form_Load() {
  DriveLink& link = host_.link();
  link.txtRS232C = &box_;
  link.TerminalOpen = kTrue;
  open_ = true;
  FormState& form = Form();
  form.caption = "Terminal";
  form.visible = true;
  SetEnabled(true);
  SetProgress(0, 100);
  FillStatusBar();
  // Idle input from the drive is shown as it comes.
  link.MSComm1().SetReceiveThreshold(1);
  host_.Changed();
}

void Terminal::SetEnabled(bool enabled) {
  FormState& form = Form();
  form.enabled = enabled;
  form["txtRS232C"].enabled = enabled;
  host_.Changed();
}

void Terminal::SetProgress(int value, int max) {
  FormControl& bar = Form()["prbTerminal"];
  if (max >= 0) bar.max = max;
  bar.value = value;
  host_.Changed();
}

void Terminal::txtRS232C_KeyPress(char key) {
  if (!Form().enabled) return;
  if (key == 3 || key == 22) return;  // Ctrl+C and Ctrl+V belong to the Edit menu
  // The drive echoes: the box shows only what comes back.
  SendTyped(std::string(1, key));
}

bool Terminal::SendTyped(std::string_view text) {
  const platform::PeerResult sent = host_.link().Send(text);
  if (sent.ok()) {
    write_failure_said_ = false;
    return true;
  }
  if (!write_failure_said_) host_.CommunicationErrorBox();
  write_failure_said_ = true;
  return false;
}

void Terminal::mnuEdit_Copy_Click() {
  const auto size = static_cast<int>(box_.Text.size());
  const int start = std::clamp(box_.SelStart, 0, size);
  const int length = std::clamp(box_.SelLength, 0, size - start);
  clipboard_.SetText(box_.Text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
  box_.SelStart = size;
  box_.SelLength = 0;
  host_.Changed();
}

// Line by line, 150 ms apart; the LF of a CR LF pair is not sent. A paste in
// progress takes no second one, and closing the terminal stops it.
void Terminal::mnuEdit_Paste_Click() {
  if (pasting_ || !Form().enabled) return;
  pasting_ = true;
  stop_paste_ = false;
  const DriveLink::Action paste(host_.link());  // a line lost between two lines ends the paste
  std::string s = clipboard_.Text();
  while (!s.empty() && !stop_paste_) {
    const std::size_t cr = s.find('\r');
    if (cr == std::string::npos) {
      SendTyped(s);
      break;
    }
    // What did not go stays unsent: the rest would only fail the same way.
    if (!SendTyped(s.substr(0, cr + 1))) break;
    const std::size_t next = cr + 1 < s.size() && s[cr + 1] == '\n' ? cr + 2 : cr + 1;
    s.erase(0, next);
    host_.link().Delay_Time(kPastePauseMs);
  }
  pasting_ = false;
  if (close_after_paste_) {
    close_after_paste_ = false;
    if (on_close_ready) on_close_ready();
  }
}

void Terminal::CloseFirmwareFile() {
  firmware_image_.clear();
  firmware_image_.shrink_to_fit();
}

void Terminal::mnuFirmware_Change_Click() {
  if (!Form().enabled || pasting_) return;
  DriveLink& link = host_.link();
  // The probe, the file chosen meanwhile and the download are one action: a
  // line lost after the probe erases nothing in a drive that came back.
  const DriveLink::Action action(link);
  SetEnabled(false);
  const FirmwareProbe probe = ProbeFirmware(link, {.wake_with_cr = false, .id_seconds = 5, .after_wake = {}});
  if (probe.firmware == Firmware::kNone) {
    host_.SayUnanswered(probe.result, OnLineFault::kUnload);
  } else if (probe.firmware == Firmware::kMainProgram) {
    host_.ProgramMode = std::string(kMotorMainProgram);
    host_.Box("This function must be executed in monitor program!", MessageIcon::Exclamation);
  } else {
    host_.ProgramMode = std::string(kMonitorProgram);
    link.MSComm1().SetReceiveThreshold(1);
    // A file a failed download left open is closed before the next one.
    if (FirmwareFileNumber != 0) CloseFirmwareFile();
    FirmwareFileNumber = 1;
    const auto path = files_.OpenFile({"Select File", {{"Binary File (*.cod)", "*.cod"}}, {}});
    // Read whole as every chosen file is: a FIFO, a device or a /proc file
    // is refused at once with its reason, never opened to wait.
    std::optional<std::string> image;
    if (path)
      image = ReadChosenTextFile(*path, kMostFirmwareFileBytes,
                                 [this](const std::string& why) { host_.Box(why, MessageIcon::Critical); });
    if (image) {
      firmware_image_ = std::move(*image);
      Form().caption = "Terminal -< " + std::filesystem::absolute(*path).string() + " >";
      Firmware_Download();
    }
  }
  SetEnabled(true);
  link.MSComm1().SetReceiveThreshold(1);
}

platform::PeerOutcome Terminal::WaitBounded(const std::function<bool()>& done, std::int16_t seconds) {
  const platform::PeerOutcome ended = host_.link().Wait(done, Seconds(seconds), SlotPolicy::kHeld);
  return ended == platform::PeerOutcome::kTimedOut && done() ? platform::PeerOutcome::kDone : ended;
}

void Terminal::Firmware_Download() {
  DriveLink& link = host_.link();
  platform::SerialPort& port = link.MSComm1();
  const long n = static_cast<long>(firmware_image_.size());
  if (n <= 0) {
    // Nothing to program: refused before the monitor erases anything.
    EndDownload(false);
    return;
  }
  link.FlashEraseDone = kFalse;
  link.FlashEraseFailed = kFalse;
  SetEnabled(false);

  enum class End { kEraseRefused, kFailed, kProgrammed };
  End end = End::kFailed;
  // A line lost anywhere ends the transfer there: nothing goes to a monitor
  // that came back meanwhile (RunHoldingSlot is one action on the link).
  const auto transfer = [&] {
    if (!link.Send("\r").ok()) return;
    link.Delay_Time(kMonitorPauseMs);
    port.SetReceiveThreshold(1);
    link.SetReceiveMode(receive_mode::kFlashErase);
    if (!link.Send("EF " + std::to_string(n) + "\r").ok()) return;
    WaitBounded([&] { return link.FlashEraseDone != kFalse || link.FlashEraseFailed != kFalse; },
                waits.erase_answer);
    if (link.LineLostInAction()) return;
    if (link.FlashEraseFailed != kFalse) {
      end = End::kEraseRefused;
      return;
    }
    if (link.FlashEraseDone == kFalse) return;
    link.Delay_Time(kMonitorPauseMs);
    link.FlashProgramDone = kFalse;
    link.FlashProgramReady = kFalse;
    link.FlashProgramLog.clear();
    port.SetReceiveThreshold(1);
    link.SetReceiveMode(receive_mode::kFlashProgram);
    if (!link.Send("PF\r").ok()) return;
    if (WaitBounded([&] { return link.FlashProgramReady != kFalse; }, waits.program_echo) !=
        platform::PeerOutcome::kDone)
      return;
    SetProgress(0, static_cast<int>(n));
    // One byte per write; a ">" before the last byte ends the sending early.
    for (long i = 1; i <= n && link.FlashProgramDone == kFalse; ++i) {
      if (!link.Send(std::string_view(firmware_image_).substr(static_cast<std::size_t>(i - 1), 1)).ok()) return;
      SetProgress(static_cast<int>(i));
      platform::PumpEventsOnce();
    }
    // The bound counts from when the last byte can have left on the line.
    const auto final_wait = static_cast<std::int16_t>(waits.final_prompt + LineSeconds(port, n));
    if (WaitBounded([&] { return link.FlashProgramDone != kFalse; }, final_wait) != platform::PeerOutcome::kDone)
      return;
    end = link.FlashProgramLog == "PF\r\n>" ? End::kProgrammed : End::kFailed;
  };
  bool line_lost = false;
  const bool ran = link.RunHoldingSlot([&] {
    transfer();
    line_lost = link.LineLostInAction();
  });
  // Whatever stopped it, the monitor's answers are no longer awaited.
  link.SetReceiveMode(receive_mode::kIdle);
  if (line_lost) host_.CommunicationErrorBox();
  if (ran && end == End::kEraseRefused) {
    // The monitor's own answer is in the box; the caption keeps the file.
    CloseFirmwareFile();
    SetEnabled(true);
    return;
  }
  EndDownload(ran && end == End::kProgrammed);
}

void Terminal::EndDownload(bool success) {
  SetProgress(0);
  CloseFirmwareFile();
  Form().caption = "Terminal";
  SetEnabled(true);
  if (success)
    host_.Box(kFirmwareDone, MessageIcon::None);
  else
    host_.Box(kFirmwareFailed, MessageIcon::Critical);
}

bool Terminal::Form_Unload() {
  if (!Form().enabled) return true;
  if (pasting_) {
    // The paste stops after its current pause; the close follows then.
    stop_paste_ = true;
    close_after_paste_ = true;
    return true;
  }
  DriveLink& link = host_.link();
  const DriveLink::Action probe_and_load(link);
  SetEnabled(false);
  link.TerminalOpen = kFalse;
  const FirmwareProbe probe = ProbeFirmware(link, {.wake_with_cr = true, .id_seconds = 5, .after_wake = {}});
  if (probe.firmware == Firmware::kNone) {
    host_.SayUnanswered(probe.result, OnLineFault::kUnload);
  } else if (probe.firmware == Firmware::kMainProgram) {
    host_.ProgramMode = std::string(kMotorMainProgram);
    if (host_.ParametersLoaded == kTrue && host_.Firmware_Version_Check() != -1) {
      host_.Load_KERV_Parameters(LoadProgressTarget::kTerminal);
      host_.Drivara2_Object(host_.ParametersLoaded);
    }
  } else {
    host_.ProgramMode = std::string(kMonitorProgram);
    host_.Reset_Object_State();
  }
  host_.ParametersSaved = kFalse;
  SetEnabled(true);
  open_ = false;
  Form().visible = false;
  host_.Changed();
  return false;
}

}  // namespace drivara2
