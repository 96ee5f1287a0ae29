#pragma once
// What every program's headless tour stands on besides its steps
// (tour_steps.h): message boxes printed and answered, folders of the tour's
// own, and a picture of each window it passes.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/message_service.h"

class QWidget;

namespace platform::ui::tour {

// Message boxes are printed and answered with their default button.
class PrintedMessages final : public MessageService {
 public:
  MessageAnswer Show(const Message& message) override;
  // The texts of the boxes shown so far.
  std::vector<std::string> texts;
};

// A new folder "<temp>/<name>.XXXXXX" of the tour's own; empty when none
// could be made.
std::filesystem::path TempFolder(const std::string& name);

// Where the tour leaves its pictures: the folder the command line names
// (argv[1]), else <build>/screenshots/<program folder>/tour; made if missing.
class Pictures {
 public:
  Pictures(int argc, char** argv, const std::string& program_folder);
  const std::filesystem::path& folder() const { return folder_; }
  // Lets pending events settle, then saves a picture of the widget as `name`
  // (a ".png" name) and returns the name; throws StepFailed when it cannot
  // be written.
  std::string Save(QWidget& widget, const std::string& name) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace platform::ui::tour
