#pragma once
// The tour's steps through the "Error compensation" editor: opened from its
// menu entry, a table loaded from the drive and saved to a text file through
// the chooser, then read back from the file in a reopened editor.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "drivara2_program.h"
#include "kerv_sim/drive_engine.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/testing/tour_steps.h"

class QWidget;

namespace drivara2::tour {

struct CompensationTourContext {
  Drivara2Program& program;
  kerv_sim::DriveEngine& drive;
  platform::ui::ScriptedFileDialogService& files;
  const std::vector<std::string>& message_texts;
  std::filesystem::path folder;
  // Saves a picture of the widget under that name; returns the file's name.
  std::function<std::string(QWidget*, const std::string&)> picture;
};

std::vector<platform::ui::tour::Step> CompensationTourSteps(CompensationTourContext& context);

}  // namespace drivara2::tour
