#pragma once
// The terminal window: a thin Qt view over Terminal. A monospace box shows
// what the drive sends and hands every typed character to the model; the
// Edit and Firmware menus, the status bar and the progress bar in the
// bottom-right corner mirror the model's form.
#include <QDialog>
#include <string>

#include "drivara2_host/clipboard.h"
#include "drivara2_host/terminal.h"

class QAction;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class QTimer;

namespace drivara2 {

// The system clipboard's text.
class QtClipboard final : public Clipboard {
 public:
  std::string Text() const override;
  void SetText(const std::string& text) override;
};

class FrmTerminal final : public QDialog {
 public:
  FrmTerminal(Terminal& model, QWidget* parent);
  // Loads the model and shows the window modally until it closes.
  void Run();
  void Sync();

  QPlainTextEdit* txtRS232C() const { return box_; }
  QProgressBar* prbTerminal() const { return bar_; }
  QStatusBar* StatusBarTerminal() const { return status_; }
  QAction* Menu(const std::string& name) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override { close(); }  // Esc closes through the closing probe

 private:
  void Form_Resize();

  Terminal& model_;
  QPlainTextEdit* box_;
  QStatusBar* status_;
  QProgressBar* bar_;
  QAction* copy_;
  QAction* paste_;
  QAction* firmware_;
  QTimer* refresh_;
  std::string shown_;  // the box's text as last shown
};

}  // namespace drivara2
