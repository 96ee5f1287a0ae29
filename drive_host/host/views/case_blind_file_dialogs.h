#pragma once
// File dialogs whose filters list names without regard to case, so that
// "*.TXT" lists "a.txt" as it did where the program came from. The filter's
// own text is what the operator sees.
#include "platform/ui/file_dialog_service.h"

namespace drivara2 {

// "*.TXT" as a pattern that matches either case: "*.[Tt][Xx][Tt]".
std::string CaseBlindPattern(const std::string& pattern);

class CaseBlindFileDialogService final : public platform::ui::FileDialogService {
 public:
  explicit CaseBlindFileDialogService(QWidget* parent = nullptr);
  std::optional<std::filesystem::path> OpenFile(const platform::ui::FileRequest& request) override;
  std::optional<std::filesystem::path> SaveFile(const platform::ui::FileRequest& request) override;

 private:
  platform::ui::QtFileDialogService dialogs_;
};

}  // namespace drivara2
