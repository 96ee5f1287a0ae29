// comtera: the serial terminal and DSP downloader.
//   comtera [--lpt-direct] [--lpt-sim] [--parport DEVICE]
// The parallel port goes through its driver's requests by default;
// --lpt-direct writes and reads its registers instead; --lpt-sim takes the
// simulated port in place of DEVICE (/dev/parport0).
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "comtera_ui/main_frame.h"
#include "parallel_port_sim/simulated_parallel_port.h"
#include "platform/parallel/ppdev_parallel_port.h"
#include "platform/ui/color_dialog_service.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/font_dialog_service.h"
#include "platform/ui/message_service.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Drivara");
  bool direct = false, simulated = false;
  std::string device = "/dev/parport0";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lpt-direct") == 0) {
      direct = true;
    } else if (std::strcmp(argv[i], "--lpt-sim") == 0) {
      simulated = true;
    } else if (std::strcmp(argv[i], "--parport") == 0 && i + 1 < argc) {
      device = argv[++i];
    } else {
      std::fprintf(stderr, "usage: comtera [--lpt-direct] [--lpt-sim] [--parport DEVICE]\n");
      return 2;
    }
  }
  // A missing driver is silent here; the LPT commands say so when used.
  std::unique_ptr<platform::parallel::ParallelPort> lpt;
  std::string lpt_error;  // the LPT commands' History says it
  if (simulated) lpt = std::make_unique<parallel_port_sim::SimulatedParallelPort>();
  else lpt = platform::parallel::PpdevParallelPort::Open(device, &lpt_error);

  platform::ui::QtMessageService messages;
  platform::ui::QtFileDialogService files;
  platform::ui::QtFontDialogService fonts;
  platform::ui::QtColorDialogService colours;
  comtera_ui::FrameSetup setup;
  setup.messages = &messages;
  setup.files = &files;
  setup.fonts = &fonts;
  setup.colours = &colours;
  setup.lpt_port = lpt.get();
  setup.lpt_error = lpt_error;
  setup.lpt_path = direct ? comtera::LptPath::kRegisters : comtera::LptPath::kDriver;
  comtera_ui::MainFrame frame(setup);
  frame.Start();
  frame.showMaximized();
  return app.exec();
}
