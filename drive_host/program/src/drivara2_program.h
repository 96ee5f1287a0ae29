#pragma once
// Everything the tuning host program is made of, wired together: the port,
// the command channel, the parameter table, the capture data, the program
// logic and its main window. The program's main and the window tests build
// one of these.
#include <memory>

#include "drive_capture/capture_data.h"
#include "drive_link/drivara2_host.h"
#include "drive_setup/page_dialog.h"
#include "frm_drivara2.h"
#include "platform/termios_serial_port.h"

namespace drivara2 {

struct Drivara2Program {
  // Services and timers may be given by tests; the program's own otherwise.
  Drivara2Program(platform::ui::MessageService& messages, platform::ui::FileDialogService& files,
                  SettingsStore& settings, std::unique_ptr<platform::TickSource> command_timer = nullptr,
                  std::unique_ptr<platform::TickSource> timer1 = nullptr)
      : link(port, std::move(command_timer)),
        host(link, table, capture, messages, files, settings, std::move(timer1)),
        window(host) {
    host.on_changed = [this] { window.Sync(); };
    setup::RegisterSetupPages(host);
  }

  // Start-up: the probe, then the window.
  void Start() {
    host.Form_Load();
    window.show();
    window.Sync();
  }

  platform::TermiosSerialPort port;
  DriveLink link;
  ParameterTable table;
  CaptureData capture;
  Drivara2Host host;
  FrmDrivara2 window;
};

}  // namespace drivara2
