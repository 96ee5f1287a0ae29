#pragma once
// The graph window: a modal dialog over the window model, with the curve
// list and its legend boxes on the left, the read-outs along the top and the
// plot, drawn into off-screen images and copied.
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

#include "comtera/graph/graph_window_model.h"
#include "comtera/ui/graph/analysis_windows.h"
#include "comtera/ui/graph/graph_paint_support.h"
#include "comtera/ui/graph/print_window.h"
#include "comtera/ui/graph/plot_painter.h"

class QCheckBox;
class QLabel;
class QMenu;

namespace platform::ui {
class ColorDialogService;
class FileDialogService;
class FontDialogService;
class MessageService;
}  // namespace platform::ui

namespace comtera::ui {

class GraphWindow;

// The 100 ms tick that ends a fresh press; tests tick it by hand.
class TrackingTimer {
 public:
  virtual ~TrackingTimer() = default;
  virtual void Start(std::function<void()> tick) = 0;
  virtual void Stop() = 0;
};
std::unique_ptr<TrackingTimer> MakeQtTrackingTimer();

struct GraphWindowServices {
  platform::ui::MessageService* messages = nullptr;
  platform::ui::ColorDialogService* colours = nullptr;
  platform::ui::FontDialogService* fonts = nullptr;
  std::function<bool()> write_options;  // "Write graph data and options from file "
  std::unique_ptr<TrackingTimer> timer;  // default: a Qt timer
};

// The window's one tab stop: hands the cursor keys, F2..F9, "+" and "-" to
// the window and keeps no text.
class KeyForwardEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit KeyForwardEdit(GraphWindow& window);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool) override { return false; }

 private:
  GraphWindow& window_;
};

// Where the window's parts lie, in its own pixels.
struct GraphWindowGeometry {
  QRect plot;
  QRect index_box;
  std::array<QRect, 6> readouts;  // Xbeg, Xend, Ybeg, Yend, Xdif, Ydif
  std::array<QRect, kCurveCount> legends;
  QRect ReadoutArea() const { return readouts[0].united(readouts[5]); }
  QRect LegendArea() const { return legends[0].united(legends[kCurveCount - 1]); }
};

enum class LegendCommand {
  kAxisX = 32807, kAxisY = 32808, kGraphColor = 32809, kInvertedColor = 32837, kGridOptions = 32812,
};
enum class PlotCommand {
  kZoomToFit = 32828, kFourier = 32839, kAverage = 32852, kHarmonics = 32843, kPeriods = 32856, kPage = 32840,
  kGridOn = 32816, kCaptionOn = 32848, kGridColor = 32817, kPrint = 32849, kRefreshPrinting = 32851,
  kWriteOptions = 32855, kPlotBackground = 32813, kPlotFont = 32814, kPlotFontColor = 32815,
  kBackground = 32829, kFontColor = 32832, kFontBackground = 32830, kFontSize = 32831,
};

class GraphWindow : public QDialog {
  Q_OBJECT
 public:
  GraphWindow(const CurveTable& curves, CSysState& settings, GraphWindowServices services, QWidget* parent = nullptr);
  ~GraphWindow() override;

  GraphWindowModel& Model() { return model_; }
  const GraphWindowGeometry& Geometry() const { return geometry_; }
  QCheckBox* CheckBox(int curve) { return checks_[static_cast<std::size_t>(curve)]; }
  KeyForwardEdit* Keys() { return keys_; }
  FourierWindow* Fourier() { return fourier_; }
  AverageWindow* Average() { return average_; }
  PrintWindow* Print() { return print_; }
  TrackingTimer& Timer() { return *timer_; }

  // Keys as the edit hands them over.
  void HandleKey(GraphKey key);
  void LegendCommandRun(LegendCommand command, int curve);
  void SetLineWeight(int curve, int weight);
  void SetLineStyle(int curve, int style);
  void PlotCommandRun(PlotCommand command);
  // The context menus as the right button opens them (for a legend box, the
  // plot, elsewhere); the caller owns the menu.
  QMenu* LegendMenu(int curve);
  QMenu* PlotMenu();
  QMenu* CommonMenu();

  void accept() override;  // Enter: zoom to the selection
  void reject() override;  // Escape: analysis windows first, then the question

  // Draws the plot bitmap now (also what painting copies).
  const QImage& PaintPlot();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void BuildControls();
  void RefreshAfterChange();
  void PaintLegend(QPainter& p, int curve);
  void PaintReadouts(QPainter& p);
  void PaintIndex(QPainter& p);
  int LegendAt(const QPoint& point) const;
  void OpenFourier();
  void OpenAverage();
  void OpenPrint();
  void CloseFourier();
  void CloseAverage();
  bool ChooseColour(std::int32_t& colour, bool full);
  void ValueCommand(int kind);
  void CheckClicked(int curve, bool checked);
  void UpdateTitles();
  void MakeFonts();

  const CurveTable& curves_;
  CSysState& settings_;
  GraphWindowServices services_;
  std::unique_ptr<TrackingTimer> timer_;
  GraphWindowModel model_;
  GraphWindowGeometry geometry_;
  QImage plot_;
  QImage legend_;
  QFont legend_font_;
  QFont plot_font_;
  std::unique_ptr<QtTextMetrics> plot_metrics_;
  PlotPainter plot_painter_;
  KeyForwardEdit* keys_ = nullptr;
  std::array<QCheckBox*, kCurveCount> checks_{};
  std::array<QLabel*, 6> titles_{};
  QPointer<FourierWindow> fourier_;
  QPointer<AverageWindow> average_;
  QPointer<PrintWindow> print_;
};

}  // namespace comtera::ui
