/*
 * Gets a colour from the user through Qt's dialog, or from a queue of prepared answers that logs
 * each request.
 */
#include "platform/ui/color_dialog_service.h"

#include <QColorDialog>

namespace platform::ui {

std::optional<std::uint32_t> QtColorDialogService::ChooseColor(const ColorRequest& request) {
  // Red sits in the low byte, then green, then blue: 0x0000FF is pure red, 0xFF0000 pure blue.
  // Bits above these are ignored.
  const QColor initial(static_cast<int>(request.initial & 0xFF), static_cast<int>((request.initial >> 8) & 0xFF),
                       static_cast<int>((request.initial >> 16) & 0xFF));
  QColorDialog dialog(initial, parent_);
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QColor c = dialog.selectedColor();
  return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
         static_cast<std::uint32_t>(c.blue()) << 16;
}

std::optional<std::uint32_t> ScriptedColorDialogService::ChooseColor(const ColorRequest& request) {
  shown_.push_back(request);
  // A used-up script answers like a cancelled dialog.
  if (script_.empty()) return std::nullopt;
  const auto answer = script_.front();
  script_.pop_front();
  return answer;
}

}  // namespace platform::ui
