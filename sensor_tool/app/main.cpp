// halvesto: collects the Hall-sensor offsets and amplitudes of one axis of a
// VOLQ planar motor from the KERV drive over RS-232 (COM1 at 9600,n,8,1 to
// start with; "RS232 Settings" chooses another).
#include <QApplication>

#include "halvesto_program.h"
#include "platform/termios_serial_port.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/message_service.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Halvesto");
  platform::TermiosSerialPort port;
  port.SetPortNumber(1);
  port.SetSettings("9600,n,8,1");
  platform::ui::QtMessageService messages;
  platform::ui::QtFileDialogService files;
  halvesto::QtSettingsWriter settings;
  int status = 0;
  halvesto::views::HalvestoProgram program({.port = port,
                                            .ticks = halvesto::QtTicks(),
                                            .messages = messages,
                                            .files = files,
                                            .settings = settings,
                                            .raw_data_folder = {},
                                            .dialog_folder = {}});
  program.OnEnd([&status](int s) {
    status = s;
    QCoreApplication::exit(s);
  });
  program.Begin();
  const int loop = QApplication::exec();
  return status != 0 ? status : loop;
}
