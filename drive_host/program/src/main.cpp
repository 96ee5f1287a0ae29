// drivara2: the KERV servo drive tuning host.
#include <QApplication>

#include "case_blind_file_dialogs.h"
#include "drivara2_program.h"
#include "platform/ui/message_service.h"
#include "platform/ui/sink_message_route.h"

// Builds the services before the program that takes them, so that on exit the program is destroyed
// first and its services after it, then starts it and runs the event loop until the last window
// closes.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Drivara2");
  platform::ui::QtMessageService messages;
  platform::ui::SinkMessageRoute library_messages(messages);  // one message path
  drivara2::CaseBlindFileDialogService files;
  drivara2::QtSettingsStore settings;
  drivara2::Drivara2Program program(messages, files, settings);
  program.Start();
  QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
  return app.exec();
}
