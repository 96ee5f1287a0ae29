#pragma once
// The graph window's two modeless result windows and its small dialogs.
#include <QDialog>
#include <functional>
#include <string>

#include "comtera/graph/analysis_forms.h"
#include "comtera/graph_records.h"

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace platform::ui {
class MessageService;
}

namespace comtera::ui {

// "Fourier transformation": the result text, kept above other windows.
// Closing it calls `closed` (the owner then destroys it).
class FourierWindow : public QDialog {
  Q_OBJECT
 public:
  FourierWindow(QWidget* owner, std::function<void()> closed);
  void SetText(const std::string& text);
  QString Text() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override { close(); }

 private:
  QPlainTextEdit* text_ = nullptr;
  std::function<void()> closed_;
};

// "Average value": the means of the two axis curves.
class AverageWindow : public QDialog {
  Q_OBJECT
 public:
  AverageWindow(QWidget* owner, const GraphSettings& look, std::function<void()> closed);
  void SetTexts(const std::string& x_mean, const std::string& y_mean);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override { close(); }
  void paintEvent(QPaintEvent* event) override;

 private:
  const GraphSettings& look_;
  QLineEdit* x_ = nullptr;
  QLineEdit* y_ = nullptr;
  std::function<void()> closed_;
};

// "Grid options" for one curve.
class GridOptionsDialog : public QDialog {
  Q_OBJECT
 public:
  GridOptionsDialog(GridOptionsForm& form, const CurveRecord& record, QWidget* parent = nullptr);
  void accept() override;
  QRadioButton* StepChoice() { return step_choice_; }
  QRadioButton* LinesChoice() { return lines_choice_; }
  QLineEdit* StepEdit() { return step_; }
  QLineEdit* LinesEdit() { return lines_; }
  QLineEdit* CaptionEdit() { return caption_; }

 private:
  void ShowFields();
  GridOptionsForm& form_;
  const CurveRecord& record_;
  QRadioButton* step_choice_ = nullptr;
  QRadioButton* lines_choice_ = nullptr;
  QLineEdit* step_ = nullptr;
  QLineEdit* lines_ = nullptr;
  QLineEdit* caption_ = nullptr;
};

// "Harmonics quantity", "Periodes quantity", "Step (%)".
class ValueDialog : public QDialog {
  Q_OBJECT
 public:
  ValueDialog(ValueDialogKind kind, int value, platform::ui::MessageService& messages, QWidget* parent = nullptr);
  void accept() override;
  int Value() const { return value_; }
  QLineEdit* Edit() { return edit_; }

 private:
  ValueDialogKind kind_;
  platform::ui::MessageService& messages_;
  QLineEdit* edit_ = nullptr;
  int value_ = 0;
};

}  // namespace comtera::ui
