/*
 * Wires the windows of the program into a chain around one shared tool. Pressing the start button
 * loads the tool, then fills and shows the port settings. Accepting those refreshes and shows the
 * main window, while cancelling closes the port and ends with status 0. An end reported by the
 * tool takes the same exit through End.
 */
#include "halvesto_program.h"

#include <QPushButton>
#include <QTimer>

namespace halvesto::views {

HalvestoProgram::HalvestoProgram(ProgramServices services)
    : services_(std::move(services)),
      tool_(std::make_unique<HalvestoTool>(ToolServices{.port = services_.port,
                                                        .ticks = services_.ticks,
                                                        .messages = services_.messages,
                                                        .files = services_.files,
                                                        .raw_data_folder = services_.raw_data_folder,
                                                        .dialog_folder = services_.dialog_folder})),
      splash_(std::make_unique<SplashForm>()),
      settings_(std::make_unique<PortSettingsWindow>(services_.port, services_.settings, services_.messages)),
      main_(std::make_unique<MainWindow>(*tool_, services_.ticks)) {
  QObject::connect(splash_->StartButton(), &QPushButton::clicked, splash_.get(), [this] {
    splash_->hide();
    // The settings read the main form's port, which loads the main form.
    tool_->Load();
    settings_->LoadSettings();
    settings_->show();
  });
  settings_->OnAccepted([this] {
    main_->Refresh();
    main_->show();
  });
  settings_->OnCancelled([this] {
    services_.port.Close();
    End(0);
  });
  tool_->OnEnd([this](int status) { End(status); });
}

// The main window goes first because its destructor still calls the tool to clear the change
// callback.
HalvestoProgram::~HalvestoProgram() {
  main_.reset();
  tool_.reset();
}

void HalvestoProgram::Begin() { splash_->show(); }

void HalvestoProgram::End(int status) {
  main_->hide();
  // Without a registered handler the end just hides the main window.
  if (end_) end_(status);
}

}  // namespace halvesto::views
