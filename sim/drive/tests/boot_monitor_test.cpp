/*
 * Runs a drive engine in its boot monitor by sending raw command bytes and moving a clock by hand.
 * The monitor answers ID with a version line and takes EF and PF, while the main firmware refuses
 * ID and EF with a question mark. An erase has to finish before PF is taken, and the flash
 * contents are then read straight from the engine.
 */
#include <gtest/gtest.h>

#include "engine_talk.h"

namespace kerv_sim {
namespace {

using testing::EngineTalk;

DriveConfig MonitorConfig(std::uint32_t erase_ms) {
  DriveConfig config;
  config.erase_ms = erase_ms;
  config.start_in_boot_monitor = true;
  return config;
}

TEST(BootMonitor, IdTellsTheFirmwareApart) {
  EngineTalk drive;
  EXPECT_EQ(drive.Send("ID\r"), "ID?\r\n>");
  drive.engine.EnterBootMonitor();
  const std::string monitor = drive.Send("ID\r");
  EXPECT_NE(monitor, "ID?\r\n>");
  EXPECT_EQ(monitor, "ID KERV boot monitor 1.02\r\n>");
  EXPECT_EQ(drive.Send("SD\r"), "SD?\r\n>");
  drive.engine.EnterMainFirmware();
  EXPECT_EQ(drive.Send("EF 10\r"), "EF 10?\r\n>");
}

TEST(BootMonitor, EraseThenProgramTakesExactlyTheAnnouncedRawBytes) {
  EngineTalk drive(MonitorConfig(300));
  // The length 10 is passed because the NUL inside the literal would otherwise end the string
  // after three bytes.
  const std::string image("\n\r>\0\xff\bPF\r\x7f", 10);  // line ends and prompts are data here
  EXPECT_EQ(drive.Send("EF 10\r"), "EF 10");
  EXPECT_EQ(drive.Send("PF\r"), "") << "busy while erasing";
  EXPECT_EQ(drive.Wait(300), "\r\n>");
  EXPECT_EQ(drive.Send("PF\r"), "PF");
  EXPECT_EQ(drive.Send(image.substr(0, 9)), "");
  // The tenth byte completes the size given in EF 10, so the ID behind it in the same send is read
  // as a command again.
  EXPECT_EQ(drive.Send(image.substr(9) + "ID\r"), "\r\n>ID KERV boot monitor 1.02\r\n>");
  EXPECT_EQ(std::string(drive.engine.FlashImage().begin(), drive.engine.FlashImage().end()), image);
  EXPECT_EQ(drive.Send("PF\r"), "PF?\r\n>") << "a new image needs a new erase";
}

TEST(BootMonitor, RefusedEraseAndProgramRequests) {
  // A fresh drive for each line means PF is refused here because no erase came before it.
  for (const char* line : {"EF 0", "EF", "EF abc", "EF 1.5", "EF 600000", "EF 1 2", "PF"}) {
    EngineTalk drive(MonitorConfig(200));
    EXPECT_EQ(drive.Send(std::string(line) + "\r"), std::string(line) + "?\r\n>");
  }
}

}  // namespace
}  // namespace kerv_sim
