// A whole run over a pseudo-terminal: the tool on its tty port against the
// simulated drive published as COM1, procedures short and the tool's waits
// scaled to a twentieth; the saved files hold the drive's readings.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "halvesto/halvesto_tool.h"
#include "kerv_sim/drive_engine.h"
#include "kerv_sim/pty_transport.h"
#include "platform/termios_serial_port.h"
#include "platform/testing/bounded_pump.h"
#include "platform/testing/com_dir.h"
#include "platform/testing/qt_app.h"

namespace halvesto {
namespace {

// The tool on its tty port, its waits scaled to a twentieth.
ToolServices OnTty(platform::TermiosSerialPort& port, platform::ui::ScriptedMessageService& messages,
                   platform::ui::ScriptedFileDialogService& files, const std::filesystem::path& folder = {}) {
  port.SetSettings("9600,n,8,1");
  return {.port = port,
          .ticks = QtTicks(0.05),
          .messages = messages,
          .files = files,
          .raw_data_folder = folder,
          .dialog_folder = folder};
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RunOverPty, OneStepOnXIsSavedAsTheDriveMeasuredIt) {
  platform::testing::EnsureQtApplication();
  platform::testing::TempComDir com_dir;
  QTemporaryDir save_dir;
  const std::filesystem::path folder = save_dir.path().toStdString();
  kerv_sim::DriveEngine drive;
  for (const char* procedure : {"GS", "CL"}) drive.SetProcedure(procedure, {50, kerv_sim::Outcome::kOk});
  drive.Parameters().Write("FA", {"250", "3"});
  kerv_sim::PtyDriveTransport transport(drive, {.link_dir = com_dir.path(), .port = 1, .pace = {}});
  ASSERT_TRUE(transport.ok()) << transport.error();

  platform::TermiosSerialPort port;
  platform::ui::ScriptedMessageService messages;
  platform::ui::ScriptedFileDialogService files;
  HalvestoTool tool(OnTty(port, messages, files, folder));
  tool.Load();
  ASSERT_TRUE(port.IsOpen());
  tool.inputs = {"100", "200", "50", "1", Axis::kX, true};
  tool.StartClicked();
  ASSERT_TRUE(tool.Run().Active());
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return !tool.Run().Active(); }, 30000));
  EXPECT_TRUE(messages.Shown().empty());
  ASSERT_TRUE(platform::testing::PumpUntil(
      [&] { return drive.Parameters().Values("FA") == std::vector<std::string>{"250", "3"}; }));

  files.Script(folder / "hall");
  tool.SaveClicked();
  // X1A (offset 12) at x = 100 and 150: 12 + 10 and 12 + 15, forward and back.
  const std::string table = ReadFile(folder / "hall.txt");
  const std::string head = "TOA 2 \r\n22\r\n27\r\n\r\r\nTAA 2 \r\n2.01\r\n2.01\r\n";
  EXPECT_EQ(table.substr(0, head.size()), head);
  EXPECT_NE(table.find("TOG 2 \r\n22\r\n27\r\n\r\r\n"), std::string::npos);
  EXPECT_NE(table.find("TOJ 2 \r\n7\r\n12\r\n\r\r\n"), std::string::npos);  // X2B: -3 + 10, -3 + 15
  const std::string raw = ReadFile(folder / "Raw_Data_X.txt");
  const std::string second_row =
      "27\t7\t20\t12\t27\t9\t2.01\t1.98\t2.03\t1.96\t2\t1.99\t27\t7\t20\t12\t27\t9\t2.01\t1.98\t2.03\t1.96\t2\t1.99\r\n";
  EXPECT_EQ(raw.substr(raw.size() - second_row.size()), second_row);
}

// The simulated drive goes away (its end of the pseudo-terminal closes) and
// comes back on a new one published as COM1 again: the tool's next command
// opens the line again and reaches it, with nothing said.
TEST(RunOverPty, ADriveThatGoesAwayAndComesBackIsReachedByTheNextCommand) {
  platform::testing::EnsureQtApplication();
  platform::testing::TempComDir com_dir;
  kerv_sim::DriveEngine drive;
  const kerv_sim::PtyOptions on_com1{.link_dir = com_dir.path(), .port = 1, .pace = {}};
  auto transport = std::make_unique<kerv_sim::PtyDriveTransport>(drive, on_com1);
  ASSERT_TRUE(transport->ok()) << transport->error();
  platform::TermiosSerialPort port;
  platform::ui::ScriptedMessageService messages;
  platform::ui::ScriptedFileDialogService files;
  HalvestoTool tool(OnTty(port, messages, files));
  tool.Load();
  ASSERT_TRUE(port.IsOpen());

  transport.reset();
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return port.LineLost(); }));
  transport = std::make_unique<kerv_sim::PtyDriveTransport>(drive, on_com1);
  ASSERT_TRUE(transport->ok()) << transport->error();

  for (char c : std::string("ver\r")) tool.TerminalKey(c);
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return tool.Terminal().Text.find("ver 2.13") != std::string::npos; }));
  tool.HomeClicked();
  ASSERT_TRUE(platform::testing::PumpUntil(
      [&] { return !drive.CommandLog().empty() && drive.CommandLog().back().line == "GS"; }));
  EXPECT_TRUE(messages.Shown().empty());
}

}  // namespace
}  // namespace halvesto
