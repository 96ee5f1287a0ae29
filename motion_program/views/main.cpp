// movanta: the operator program. Binds the motion command library at run
// time, starts with the machine-parameter window and ends by its Exit button.
#include <QApplication>

#include "main_window.h"
#include "platform/ui/sink_message_route.h"
#include "movanta/loaded_library.h"
#include "movanta/program.h"
#include "platform/ui/message_service.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::ui::QtMessageService messages;
  movanta::LoadedLibrary library(movanta::kLibraryFile, [&messages](const std::string& text) {
    messages.Show({.text = text, .caption = "Error", .icon = platform::ui::MessageIcon::Critical});
  });
  platform::ui::SinkMessageRoute library_messages(messages);
  movanta::Program program(library, messages, movanta::DefaultParameterFile());
  int status = 0;
  program.OnEnd([&status, &app](int code) {
    status = code;
    app.exit(code);
  });
  movanta::views::MainWindow window(program);
  program.Load();
  if (program.Ended()) return status;
  window.Refresh();
  window.show();
  app.exec();
  return status;
}
