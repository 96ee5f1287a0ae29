// A firmware download to the boot monitor, driven step by step as the
// terminal does it: erase with the erase receive mode, then "PF" and the
// image one byte per write with the program receive mode.
#include <gtest/gtest.h>

#include "answered_code.h"
#include "drive_on_pty.h"
#include "platform/event_pump.h"

namespace drivara2 {
namespace {

using testing::DriveOnPty;
using testing::WaitForFlag;

enum class Download { kDone, kEraseRefused, kProgramFailed, kNoAnswer };

Download RunDownload(DriveLink& link, const std::string& image) {
  platform::SerialPort& port = link.MSComm1();
  link.FlashEraseDone = link.FlashEraseFailed = kFalse;
  // The terminal pauses after its bare CR; here the wait is for the monitor's
  // prompt itself, so that it cannot arrive during the erase and end it.
  const std::size_t shown = link.txtRS232C->Text.size();
  port.Write("\r");
  testing::WaitUntil(
      link, [&] { return link.txtRS232C->Text.size() > shown && link.txtRS232C->Text.back() == '>'; }, 10);
  port.SetReceiveThreshold(1);
  link.SetReceiveMode(receive_mode::kFlashErase);
  port.Write("EF " + std::to_string(image.size()) + "\r");
  testing::WaitUntil(link, [&] { return link.FlashEraseDone != kFalse || link.FlashEraseFailed != kFalse; }, 10);
  if (link.FlashEraseDone == kFalse) {
    return link.FlashEraseFailed == kTrue ? Download::kEraseRefused : Download::kNoAnswer;
  }
  link.Delay_Time(300);
  link.FlashProgramDone = link.FlashProgramReady = kFalse;
  link.FlashProgramLog.clear();
  port.SetReceiveThreshold(1);
  link.SetReceiveMode(receive_mode::kFlashProgram);
  port.Write("PF\r");
  if (!WaitForFlag(link, link.FlashProgramReady, 10)) return Download::kNoAnswer;
  for (std::size_t i = 0; i < image.size() && link.FlashProgramDone == kFalse; ++i) {
    port.Write(image.substr(i, 1));
    platform::PumpEventsOnce();
  }
  if (!WaitForFlag(link, link.FlashProgramDone, 10)) return Download::kNoAnswer;
  return link.FlashProgramLog == "PF\r\n>" ? Download::kDone : Download::kProgramFailed;
}

std::string Image(std::size_t size) {
  std::string image;
  for (std::size_t i = 0; i < size; ++i) image += static_cast<char>((i * 37 + 11) % 256);
  image[0] = '\n';  // right after "PF" CR: data, not the second half of a line end
  image[1] = '>';
  return image;
}

class FirmwareDownload : public ::testing::Test {
 protected:
  FirmwareDownload() : drive(MonitorConfig()) {
    link().txtRS232C = &terminal;
    link().TerminalOpen = kTrue;
    link().MSComm1().SetReceiveThreshold(1);  // an open terminal shows idle input
  }
  static kerv_sim::DriveConfig MonitorConfig() {
    kerv_sim::DriveConfig config;
    config.start_in_boot_monitor = true;
    config.erase_ms = 50;
    config.flash_capacity = 4096;
    return config;
  }
  DriveLink& link() { return *drive.link; }
  DriveOnPty drive;
  TerminalTextBox terminal;
};

TEST_F(FirmwareDownload, TheMonitorTakesTheImageByteForByte) {
  EXPECT_EQ(AnsweredCode(link().Exchange("ID\r", 5)), 0);
  EXPECT_NE(link().ReplyText(), "ID?\r\n") << "the boot monitor runs";
  link().MSComm1().SetReceiveThreshold(1);

  const std::string image = Image(1000);
  EXPECT_EQ(RunDownload(link(), image), Download::kDone) << link().FlashProgramLog;
  const auto& flashed = drive.engine.FlashImage();
  EXPECT_EQ(std::string(flashed.begin(), flashed.end()), image);
  EXPECT_NE(terminal.Text.find("EF 1000\r\n>"), std::string::npos) << terminal.Text;
  EXPECT_TRUE(terminal.Text.ends_with("PF\r\n>")) << terminal.Text;
  EXPECT_EQ(link().ReceiveMode(), receive_mode::kIdle);
}

TEST_F(FirmwareDownload, ARefusedEraseEndsBeforeAnythingIsSent) {
  EXPECT_EQ(RunDownload(link(), Image(5000)), Download::kEraseRefused);
  EXPECT_TRUE(drive.engine.FlashImage().empty());
  EXPECT_EQ(drive.engine.CommandLog().back().line, "EF 5000");
}

TEST_F(FirmwareDownload, ExtraTextFromTheMonitorMakesTheDownloadFail) {
  drive.engine.Faults().extra_before_prompt = "verify error\r\n";
  EXPECT_EQ(RunDownload(link(), Image(64)), Download::kProgramFailed);
}

TEST_F(FirmwareDownload, TheMainFirmwareIsNoDownloadTarget) {
  drive.engine.EnterMainFirmware();
  EXPECT_EQ(AnsweredCode(link().Exchange("ID\r", 5)), 0);
  EXPECT_EQ(link().ReplyText(), "ID?\r\n");
  link().MSComm1().SetReceiveThreshold(1);  // as the terminal does after each exchange
  EXPECT_EQ(RunDownload(link(), Image(64)), Download::kEraseRefused);
}

}  // namespace
}  // namespace drivara2
