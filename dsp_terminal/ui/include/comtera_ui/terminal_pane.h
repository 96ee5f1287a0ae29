#pragma once
// The frame's client pane: shows the terminal text model (code page 1251,
// CR LF line ends) and hands typed characters and F12 to the program instead
// of inserting them. Copy, paste, cut and undo act on the pane only; nothing
// pasted is sent.
#include <QPlainTextEdit>
#include <functional>
#include <string>

namespace comtera_ui {

class TerminalPane final : public QPlainTextEdit {
 public:
  explicit TerminalPane(QWidget* parent = nullptr);

  std::function<void(char32_t)> on_typed;
  std::function<void()> on_f12;

  // Shows the model's text, caret and view at its end.
  void ShowText(const std::string& cp1251_text);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool EditCommand(QKeyEvent* event);
  static bool IsEditKey(const QKeyEvent* event);
  std::string shown_;
};

}  // namespace comtera_ui
