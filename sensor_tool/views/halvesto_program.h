#pragma once
// The program's windows in their order: the start window, "RS232 Settings"
// (whose load loads the main form and opens the port), then the main form;
// Cancel on the settings or Exit on the main form ends the program.
#include <filesystem>
#include <functional>
#include <memory>

#include "halvesto/halvesto_tool.h"
#include "halvesto/port_settings_form.h"
#include "main_window.h"
#include "port_settings_window.h"
#include "splash_form.h"

namespace halvesto::views {

struct ProgramServices {
  platform::SerialPort& port;
  TickSourceFactory ticks;
  platform::ui::MessageService& messages;
  platform::ui::FileDialogService& files;
  SettingsWriter& settings;
  std::filesystem::path raw_data_folder;  // empty: the current folder
  std::filesystem::path dialog_folder;    // empty: the home folder
};

class HalvestoProgram {
 public:
  explicit HalvestoProgram(ProgramServices services);
  ~HalvestoProgram();

  // Shows the start window.
  void Begin();
  void OnEnd(std::function<void(int)> f) { end_ = std::move(f); }

  HalvestoTool& Tool() { return *tool_; }
  SplashForm& Splash() { return *splash_; }
  PortSettingsWindow& Settings() { return *settings_; }
  MainWindow& Main() { return *main_; }

 private:
  void End(int status);

  ProgramServices services_;
  std::unique_ptr<HalvestoTool> tool_;
  std::unique_ptr<SplashForm> splash_;
  std::unique_ptr<PortSettingsWindow> settings_;
  std::unique_ptr<MainWindow> main_;
  std::function<void(int)> end_;
};

}  // namespace halvesto::views
