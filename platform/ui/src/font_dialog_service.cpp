/*
 * Gets a font through Qt's dialog or from a queue of prepared answers.
 */
#include "platform/ui/font_dialog_service.h"

#include <QFontDialog>

namespace platform::ui {

std::optional<FontSpec> QtFontDialogService::ChooseFont(const FontSpec& initial) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, ToQFont(initial), parent_);
  // getFont returns the initial font on cancel, so only `ok` tells a cancel from an unchanged
  // choice.
  if (!ok) return std::nullopt;
  return FromQFont(chosen);
}

std::optional<FontSpec> ScriptedFontDialogService::ChooseFont(const FontSpec& initial) {
  shown_.push_back(initial);
  if (script_.empty()) return std::nullopt;
  auto answer = std::move(script_.front());
  script_.pop_front();
  return answer;
}

}  // namespace platform::ui
