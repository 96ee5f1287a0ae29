#pragma once
// The frame's small windows: the modeless progress window of transfers and
// downloads, the History bar and the About box.
#include <QDialog>
#include <deque>
#include <functional>
#include <string>

#include "comtera_ui/resizable_dialog_bar.h"

class QListWidget;
class QProgressBar;
class QPushButton;

namespace comtera_ui {

class ProgressWindow final : public QDialog {
 public:
  explicit ProgressWindow(QWidget* parent = nullptr);
  // The bar at `percent` (0-100).
  void SetPercent(int percent);
  int Percent() const;
  // "Cancel" only asks; the owner hides the window when the work ends.
  std::function<void()> on_cancel;
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  void reject() override;  // Esc and the close box act as Cancel

 private:
  QProgressBar* bar_;
  QPushButton* cancel_;
};

class HistoryBar final : public ResizableDialogBar {
 public:
  explicit HistoryBar(QWidget* parent = nullptr);
  // Shows the lines, the last one selected.
  void ShowLines(const std::deque<std::string>& lines);
  QListWidget* List() const { return list_; }
  // The bar's close box.
  std::function<void()> on_closed;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QListWidget* list_;
};

class AboutBox final : public QDialog {
 public:
  explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace comtera_ui
