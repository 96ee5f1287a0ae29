#pragma once
// "VOLQ COMPENSATION TOOL": the terminal page, the "Collect Hall Sensor Data"
// page and the six buttons, with the two small windows that show while a
// run collects ("Collecting") and while a file is sent; a thin view over
// HalvestoTool.
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "halvesto/halvesto_tool.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace halvesto::views {

enum class MainButton { kStart, kStop, kSave, kLoadFile, kHome, kExit };

// Form4: "DATA COLLECTING...." while a run collects.
class CollectingWindow final : public QWidget {
 public:
  CollectingWindow();
  QLabel* Label() const { return label_; }

 private:
  QLabel* label_;
};

// Form2: "FILE TRANSMITTING......." while Load File sends.
class TransmittingWindow final : public QWidget {
 public:
  TransmittingWindow();
};

// The terminal box catches up with the tool's text at most once in this
// many milliseconds: a drive streaming single characters would otherwise
// have the box laid out and painted once per character. Ten catch-ups a
// second keep up with a stream to the eye; on X11 each paint costs as much
// as the rest of what the stream brings.
inline constexpr std::uint32_t kTerminalFrameMs = 100;

class MainWindow final : public QWidget {
 public:
  // `ticks` paces the terminal box's catch-up.
  MainWindow(HalvestoTool& tool, TickSourceFactory ticks);
  ~MainWindow() override;

  void Refresh();
  // The box is behind the tool's text, or may still catch up (a frame runs).
  bool TerminalFramePending() const { return terminal_frame_.Pending(); }
  QPushButton* Button(MainButton b) const;
  QPlainTextEdit* Terminal() const { return terminal_; }
  QTabWidget* Pages() const { return pages_; }
  QLineEdit* StartX() const { return start_x_; }
  QLineEdit* StartY() const { return start_y_; }
  QLineEdit* Step() const { return step_; }
  QLineEdit* StepCount() const { return step_count_; }
  QRadioButton* YAxis() const { return y_axis_; }
  CollectingWindow& Collecting() { return *collecting_; }
  TransmittingWindow& Transmitting() { return *transmitting_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* TerminalPage();
  QWidget* CollectionPage();
  void TakeInputs();
  void ShowButtons(const ButtonState& state);
  void CatchUpTerminal();
  // False when the box already showed `text`.
  bool ShowTerminal(const std::string& text);

  HalvestoTool& tool_;
  QTabWidget* pages_;
  QPlainTextEdit* terminal_;
  QLineEdit* start_x_;
  QLineEdit* start_y_;
  QLineEdit* step_;
  QLineEdit* step_count_;
  QRadioButton* close_loop_;
  QRadioButton* open_loop_;
  QRadioButton* x_axis_;
  QRadioButton* y_axis_;
  std::vector<QPushButton*> buttons_;
  std::unique_ptr<CollectingWindow> collecting_;
  std::unique_ptr<TransmittingWindow> transmitting_;
  std::optional<ButtonState> shown_buttons_;
  std::string shown_terminal_;
  OneShotWait terminal_frame_;
  bool terminal_behind_ = false;
};

}  // namespace halvesto::views
