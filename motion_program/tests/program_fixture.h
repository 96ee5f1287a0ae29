#pragma once
// The operator program headless: a temporary settings folder, scripted
// message boxes and a library stand-in (recording by default).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "movanta/parameter_form.h"
#include "movanta/program.h"
#include "movanta/recording_library.h"
#include "platform/ui/message_service.h"

namespace movanta_test {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string name = (fs::temp_directory_path() / "movanta_test.XXXXXX").string();
    if (::mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ProgramTest : public testing::Test {
 protected:
  // The program on the given library (the recording one when none).
  void Start(movanta::Library* library = nullptr) {
    program_ = std::make_unique<movanta::Program>(library ? *library : recording_, messages_, SettingsFile());
    program_->OnEnd([this](int status) { end_status_ = status; });
    program_->Load();
  }
  fs::path SettingsFile() const { return folder_.path() / "Parameter.txt"; }
  void PutSettings(const std::string& lines) const {
    std::ofstream(SettingsFile(), std::ios::binary) << "[Parameter]\n" << lines;
  }
  movanta::Program& program() { return *program_; }
  movanta::ParameterForm& form() { return program_->Parameter(); }
  // A whole press of the apply picture, as the operator gives it: the
  // release reaches the window only while it is still there.
  void Apply() {
    program_->ReleaseClosedWindows();
    movanta::ParameterForm* window = program_->ParameterIfLoaded();
    ASSERT_NE(window, nullptr);
    window->ApplyDown();
    if (program_->ParameterIfLoaded() == window && !program_->Ended()) window->ApplyUp();
  }
  // The calls since the last Clear, by name.
  std::vector<std::string> Names() const { return recording_.Names(); }

  TempFolder folder_;
  movanta::RecordingLibrary recording_;
  platform::ui::ScriptedMessageService messages_;
  std::unique_ptr<movanta::Program> program_;
  std::optional<int> end_status_;
};

}  // namespace movanta_test
