#pragma once
// The graph's print window: margins, page layout, "Print...", "Print
// Preview" and "Print &Setup"; printing draws the print layout of the last
// snapshot with a QPainter.
#include <QWidget>
#include <array>
#include <memory>

#include "comtera/graph/print_layout.h"

class QListWidget;
class QLineEdit;
class QPaintDevice;
class QPainter;
class QPrinter;

namespace platform::ui {
class MessageService;
}

namespace comtera::ui {

// Lays out and draws the graph on a printer, a PDF writer or an image.
void DrawPrintedGraph(QPainter& painter, const QPaintDevice& device, const PrintSnapshot& snapshot,
                      const CurveTable& curves, const CSysState& settings, const PrintPageSetup& setup);
// The print font on that device: the plot font at the graph font height in points.
QFont PrintFont(const CSysState& settings);

class PrintWindow : public QWidget {
  Q_OBJECT
 public:
  // `open` is the program's print-window flag: set while this window exists.
  PrintWindow(const PrintSnapshot& snapshot, const CurveTable& curves, const CSysState& settings, bool& open,
              platform::ui::MessageService& messages, QWidget* owner);
  ~PrintWindow() override;

  // Reads the margins and the layout; false after the range message.
  bool ReadFields();
  void PrintPressed();
  void PreviewPressed();
  void SetupPressed();
  // Draws one page on `device` (its size and resolution) as printing does.
  void RenderPage(QPaintDevice& device);
  const PrintPageSetup& Setup() const { return setup_; }
  QPrinter& Printer() { return *printer_; }
  QLineEdit* MarginEdit(int i) { return margins_[static_cast<std::size_t>(i)]; }  // top, left, right, bottom
  QListWidget* LayoutList() { return layouts_; }

 private:
  void PrintOn(QPrinter* printer);

  const PrintSnapshot& snapshot_;
  const CurveTable& curves_;
  const CSysState& settings_;
  bool& open_;
  platform::ui::MessageService& messages_;
  PrintPageSetup setup_;
  std::unique_ptr<QPrinter> printer_;
  std::array<QLineEdit*, 4> margins_{};
  QListWidget* layouts_ = nullptr;
};

}  // namespace comtera::ui
