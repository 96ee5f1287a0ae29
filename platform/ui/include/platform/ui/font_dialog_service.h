#pragma once
// The font dialog. Windows ask through a FontDialogService, so that tests can
// see every dialog and answer it from a script.
#include <deque>
#include <optional>
#include <vector>

#include "platform/ui/font_spec.h"

class QWidget;

namespace platform::ui {

class FontDialogService {
 public:
  virtual ~FontDialogService() = default;
  // The chosen font, starting from `initial`, or nothing when cancelled.
  virtual std::optional<FontSpec> ChooseFont(const FontSpec& initial) = 0;
};

class QtFontDialogService final : public FontDialogService {
 public:
  explicit QtFontDialogService(QWidget* parent = nullptr) : parent_(parent) {}
  std::optional<FontSpec> ChooseFont(const FontSpec& initial) override;

 private:
  QWidget* parent_;
};

// Records the font each dialog started from and answers from a script; with
// the script used up every dialog is cancelled.
class ScriptedFontDialogService final : public FontDialogService {
 public:
  void Script(std::optional<FontSpec> answer) { script_.push_back(std::move(answer)); }
  std::optional<FontSpec> ChooseFont(const FontSpec& initial) override;

  const std::vector<FontSpec>& Shown() const { return shown_; }
  std::size_t Unanswered() const { return script_.size(); }

 private:
  std::deque<std::optional<FontSpec>> script_;
  std::vector<FontSpec> shown_;
};

}  // namespace platform::ui
