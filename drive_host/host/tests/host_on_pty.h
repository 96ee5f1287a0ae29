#pragma once
// Test support: the tuning host's program logic against the simulated drive
// on a pseudo-terminal published as COM1 (a second drive as COM2 on demand),
// with scripted message boxes and file dialogs, a store in memory, and
// second timers that tick every few milliseconds.
#include <memory>
#include <string>
#include <vector>

#include "drivara2_host/capture_data.h"
#include "drivara2_host/drivara2_host.h"
#include "kerv_sim/drive_engine.h"
#include "kerv_sim/pty_transport.h"
#include "platform/termios_serial_port.h"
#include "platform/testing/com_dir.h"
#include "platform/testing/qt_app.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/message_service.h"

namespace drivara2::testing {

inline constexpr int kTickMs = 10;

struct SimulatedDrive {
  explicit SimulatedDrive(int port, kerv_sim::DriveConfig config = {})
      : engine(std::move(config)), transport(engine, kerv_sim::PtyOptions{"", port, {}}) {}
  kerv_sim::DriveEngine engine;
  kerv_sim::PtyDriveTransport transport;

  // Command lines the drive received, without their line ends.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const kerv_sim::LoggedCommand& c : engine.CommandLog()) lines.push_back(c.line);
    return lines;
  }
};

// The host program's parts on a given port and tick sources, with the boxes
// it has shown.
struct HostParts {
  HostParts(platform::SerialPort& port, std::unique_ptr<platform::TickSource> link_ticks,
            std::unique_ptr<platform::TickSource> host_ticks)
      : link(port, std::move(link_ticks)),
        host(link, table, capture, messages, files, store, std::move(host_ticks)) {}

  // Boxes shown so far, as "icon:text".
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const platform::ui::Message& m : messages.Shown()) out.push_back(IconName(m.icon) + ":" + m.text);
    return out;
  }
  static std::string IconName(platform::ui::MessageIcon icon) {
    switch (icon) {
      case platform::ui::MessageIcon::Critical: return "stop";
      case platform::ui::MessageIcon::Exclamation: return "warn";
      case platform::ui::MessageIcon::Information: return "info";
      case platform::ui::MessageIcon::Question: return "ask";
      case platform::ui::MessageIcon::None: break;
    }
    return "plain";
  }

  DriveLink link;
  ParameterTable table;
  CaptureData capture;
  platform::ui::ScriptedMessageService messages;
  platform::ui::ScriptedFileDialogService files;
  MemorySettingsStore store;
  Drivara2Host host;
};

// A port of the program's own, made before the parts that use it.
struct OwnPort {
  platform::TermiosSerialPort port;
};

// One host program: its own port, link, table, boxes, dialogs and store,
// with timers that tick every few milliseconds.
struct HostProgram : OwnPort, HostParts {
  HostProgram()
      : HostParts(port, std::make_unique<platform::QtTickSource>(kTickMs),
                  std::make_unique<platform::QtTickSource>(kTickMs)) {}
};

// The application, a COM folder of the test's own and the drive as COM1,
// made before the program and gone after it.
struct DriveOnCom1 {
  bool ready = (platform::testing::EnsureQtApplication(), true);
  platform::testing::TempComDir dir;
  SimulatedDrive drive{1};
};

struct HostOnPty : DriveOnCom1, HostProgram {
  // Starts the program against the drive and clears what start-up recorded.
  void StartLoaded() {
    host.Form_Load();
    host.Main().visible = true;
    drive_lines_before = drive.engine.CommandLog().size();
    boxes_before = messages.Shown().size();
  }
  std::vector<std::string> NewLines() const {
    std::vector<std::string> all = drive.Lines();
    return {all.begin() + static_cast<long>(drive_lines_before), all.end()};
  }
  std::vector<std::string> NewBoxes() const {
    std::vector<std::string> all = Boxes();
    return {all.begin() + static_cast<long>(boxes_before), all.end()};
  }

  std::size_t drive_lines_before = 0;
  std::size_t boxes_before = 0;
};

}  // namespace drivara2::testing
