#pragma once
// The colour dialog. Windows ask through a ColorDialogService, so that tests
// can see every dialog and answer it from a script. Colours are 0x00BBGGRR.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace platform::ui {

// Whether the dialog may show its custom-colour part.
enum class ColorDialogExtent { kFull, kBasicOnly };

struct ColorRequest {
  std::uint32_t initial = 0;
  ColorDialogExtent extent = ColorDialogExtent::kFull;
  friend bool operator==(const ColorRequest&, const ColorRequest&) = default;
};

class ColorDialogService {
 public:
  virtual ~ColorDialogService() = default;
  // The chosen colour, or nothing when the operator cancelled.
  virtual std::optional<std::uint32_t> ChooseColor(const ColorRequest& request) = 0;
};

class QtColorDialogService final : public ColorDialogService {
 public:
  explicit QtColorDialogService(QWidget* parent = nullptr) : parent_(parent) {}
  std::optional<std::uint32_t> ChooseColor(const ColorRequest& request) override;

 private:
  QWidget* parent_;
};

// Records every request and answers from a script; with the script used up
// every dialog is cancelled.
class ScriptedColorDialogService final : public ColorDialogService {
 public:
  void Script(std::optional<std::uint32_t> answer) { script_.push_back(answer); }
  std::optional<std::uint32_t> ChooseColor(const ColorRequest& request) override;

  const std::vector<ColorRequest>& Shown() const { return shown_; }
  std::size_t Unanswered() const { return script_.size(); }

 private:
  std::deque<std::optional<std::uint32_t>> script_;
  std::vector<ColorRequest> shown_;
};

}  // namespace platform::ui
