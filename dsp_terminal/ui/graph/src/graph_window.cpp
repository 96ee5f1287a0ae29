/*
 * Runs the graph window: input from keys, mouse, check boxes and context menus becomes calls on
 * model_ or edits of settings_, followed by a scheduled repaint. paintEvent then draws the plot,
 * legends, readouts and index box from the model and the settings. A drag in the plot grabs the
 * mouse and runs a timer from press to release. The Fourier, average and print windows are opened
 * on request beside the main one and are deleted with it at the latest.
 */
#include "comtera/ui/graph/graph_window.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include "comtera/graph/analysis_forms.h"
#include "comtera/graph/graph_decoding.h"
#include "comtera/ui/graph/analysis_windows.h"
#include "comtera/ui/graph/print_window.h"
#include "platform/ui/color_dialog_service.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/font_dialog_service.h"
#include "platform/ui/message_service.h"

namespace comtera::ui {
namespace {

// Tops in dialog units, one per curve: a single row, then groups of three. Rows in a group are 15
// apart, and each group starts 12 below its entry in kTitleTop, as 73 does below 61. Change the
// two tables together.
constexpr int kLegendTop[kCurveCount] = {46, 73, 88, 103, 130, 145, 160, 187, 202, 217, 244, 259, 274, 301, 316, 331};
constexpr int kTitleTop[6] = {34, 61, 118, 175, 232, 289};

// Drives tracking from a QTimer that ticks every 100 ms until Stop.
class QtTrackingTimer final : public TrackingTimer {
 public:
  QtTrackingTimer() { timer_.setInterval(100); }
  void Start(std::function<void()> tick) override {
    // Drops the callback of an earlier Start; otherwise each restart would add another tick per
    // timeout.
    QObject::disconnect(&timer_, nullptr, nullptr, nullptr);
    QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
    timer_.start();
  }
  void Stop() override { timer_.stop(); }

 private:
  QTimer timer_;
};

// Centres text in a box, one pixel high of the middle. QRect::bottom() is the last row inside,
// hence the +1: a box with top 0 and height 20 and text 12 high gives (20 - 12 - 2) / 2 = 3.
int TextTop(const QRect& box, int text_height) { return box.top() + (box.bottom() + 1 - text_height - box.top() - 2) / 2; }

}  // namespace

std::unique_ptr<TrackingTimer> MakeQtTrackingTimer() { return std::make_unique<QtTrackingTimer>(); }

KeyForwardEdit::KeyForwardEdit(GraphWindow& window) : QLineEdit(&window), window_(window) {
  setObjectName("KeyForwardEdit");
}

// This edit holds the keyboard focus for the whole window, so the table below is the window's key
// map. Return and Enter go to the window's accept, Escape to its reject, and other keys are
// swallowed.
void KeyForwardEdit::keyPressEvent(QKeyEvent* event) {
  static const struct {
    int key;
    GraphKey graph_key;
  } kKeys[] = {{Qt::Key_Left, GraphKey::kLeft},     {Qt::Key_Up, GraphKey::kUp},
               {Qt::Key_Right, GraphKey::kRight},   {Qt::Key_Down, GraphKey::kDown},
               {Qt::Key_PageUp, GraphKey::kPageUp}, {Qt::Key_PageDown, GraphKey::kPageDown},
               {Qt::Key_Home, GraphKey::kHome},     {Qt::Key_End, GraphKey::kEnd},
               {Qt::Key_F2, GraphKey::kF2},         {Qt::Key_F3, GraphKey::kF3},
               {Qt::Key_F4, GraphKey::kF4},         {Qt::Key_F5, GraphKey::kF5},
               {Qt::Key_F6, GraphKey::kF6},         {Qt::Key_F7, GraphKey::kF7},
               {Qt::Key_F8, GraphKey::kF8},         {Qt::Key_F9, GraphKey::kF9},
               {Qt::Key_Plus, GraphKey::kPlus},     {Qt::Key_Minus, GraphKey::kMinus}};
  for (const auto& k : kKeys) {
    if (event->key() == k.key) {
      window_.HandleKey(k.graph_key);
      return;
    }
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    window_.accept();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    window_.reject();
    return;
  }
  event->accept();  // nothing reaches the edit itself
}

GraphWindow::GraphWindow(const CurveTable& curves, CSysState& settings, GraphWindowServices services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      curves_(curves),
      settings_(settings),
      services_(std::move(services)),
      timer_(services_.timer ? std::move(services_.timer) : MakeQtTrackingTimer()),
      model_(curves, settings) {
  setObjectName("GraphWindow");
  setFont(platform::ui::DialogFont());
  const platform::ui::DialogUnits du(font());
  setFixedSize(du.X(540), du.Y(348));
  move(0, 0);
  // Rectangles are given in dialog units and stored in pixels, ready for painting and hit tests.
  geometry_.plot = du.Rect(112, 31, 411, 315);
  geometry_.index_box = du.Rect(1, 0, 66, 15);
  geometry_.readouts = {du.Rect(107, 0, 135, 14), du.Rect(253, 0, 130, 14), du.Rect(107, 14, 135, 14),
                        du.Rect(253, 14, 130, 14), du.Rect(393, 0, 130, 14), du.Rect(393, 14, 130, 14)};
  for (int c = 0; c < kCurveCount; ++c) geometry_.legends[static_cast<std::size_t>(c)] = du.Rect(10, kLegendTop[c], 98, 14);
  // The order from here on matters: MakeFonts creates the metrics that Open needs, BuildControls
  // creates the check boxes set below, and the plot image must have its size before Open reads it.
  MakeFonts();
  BuildControls();
  plot_ = QImage(geometry_.plot.size(), QImage::Format_RGB32);
  legend_ = QImage(geometry_.legends[0].size(), QImage::Format_RGB32);
  model_.Open(plot_.width(), plot_.height(), *plot_metrics_);
  // Only after Open can the model say which curves may be checked and which are displayed; until
  // then BuildControls leaves the boxes disabled.
  for (int c = 0; c < kCurveCount; ++c) {
    checks_[static_cast<std::size_t>(c)]->setEnabled(model_.CheckEnabled(c));
    checks_[static_cast<std::size_t>(c)]->setChecked(model_.Displayed(c));
  }
  keys_->setFocus();
}

// The side windows are children of this dialog, but the base class would delete them only after
// model_ is gone, and the print window was built from the model's data. Deleting them here keeps
// that data alive long enough; a null pointer is harmless.
GraphWindow::~GraphWindow() {
  delete fourier_.data();
  delete average_.data();
  delete print_.data();
}

// Rebuilds the fonts and the plot metrics from the settings. Painting uses these cached fonts, so
// a changed font setting has no effect until this runs.
void GraphWindow::MakeFonts() {
  legend_font_ = ToQFont(settings_.graph.legend_font);
  plot_font_ = ToQFont(settings_.graph.plot_font);
  plot_metrics_ = std::make_unique<QtTextMetrics>(plot_font_);
}

void GraphWindow::BuildControls() {
  const platform::ui::DialogUnits du(font());
  keys_ = new KeyForwardEdit(*this);
  // One unit wide: the edit has to exist and be visible to take focus, but should take almost no
  // room.
  keys_->setGeometry(du.Rect(0, 0, 1, 16));
  for (int t = 0; t < 6; ++t) {
    auto* title = new QLabel(this);
    title->setGeometry(du.Rect(10, kTitleTop[t], 98, 12));
    titles_[static_cast<std::size_t>(t)] = title;
  }
  UpdateTitles();
  for (int c = 0; c < kCurveCount; ++c) {
    auto* box = new QCheckBox(this);
    box->setGeometry(du.Rect(1, kLegendTop[c] + 3, 8, 8));
    box->setEnabled(false);
    // A click on a box must not take the keyboard away from keys_.
    box->setFocusPolicy(Qt::NoFocus);
    // clicked comes from user action only, so the constructor's setChecked calls do not run
    // CheckClicked.
    connect(box, &QCheckBox::clicked, this, [this, c](bool checked) { CheckClicked(c, checked); });
    checks_[static_cast<std::size_t>(c)] = box;
  }
}

// Slot 0 is the time title, and slot k belongs to variable k, whose kind is stored at k - 1. The
// background colour is written into the style sheet, so this must run again whenever that colour
// changes.
void GraphWindow::UpdateTitles() {
  const QString style = QString("color: black; background: %1;").arg(FromColorRef(settings_.graph.window_background).name());
  titles_[0]->setText(" Time (sec)");
  for (int k = 1; k <= kVariableCount; ++k)
    titles_[static_cast<std::size_t>(k)]->setText(
        Latin1(VariableTitle(k, settings_.array.variable_kind[static_cast<std::size_t>(k - 1)])));
  for (auto* t : titles_) t->setStyleSheet(style);
}

// update() only schedules a paint, so several changes in one event are merged into a single
// redraw.
void GraphWindow::RefreshAfterChange() { update(); }

void GraphWindow::HandleKey(GraphKey key) {
  // The model handles the key itself and returns a request only for work that needs a window or a
  // service.
  switch (model_.Key(key)) {
    case GraphRequest::kFourier: OpenFourier(); break;
    case GraphRequest::kAverage: OpenAverage(); break;
    case GraphRequest::kPrint: OpenPrint(); break;
    case GraphRequest::kWriteOptions:
      if (services_.write_options) services_.write_options();
      break;
    case GraphRequest::kNone: break;
  }
  RefreshAfterChange();
}

// Overrides the dialog's accept so that Enter acts on the model and does not close the window.
void GraphWindow::accept() {
  model_.Enter();
  RefreshAfterChange();
}

void GraphWindow::reject() {
  // Each Escape undoes one step: the model names an open side window to close first, and only when
  // none is left is the user asked about closing. Without a message service the window closes
  // unasked.
  switch (model_.Escape()) {
    case EscapeStep::kCloseFourier: CloseFourier(); return;
    case EscapeStep::kCloseAverage: CloseAverage(); return;
    case EscapeStep::kAskClose: break;
  }
  using namespace platform::ui;
  if (!services_.messages ||
      services_.messages->Show(Message{"Close the window?", "", MessageIcon::Question, MessageButtons::YesNo}) ==
          MessageAnswer::Yes)
    QDialog::reject();
}

void GraphWindow::CheckClicked(int curve, bool checked) {
  model_.Check(curve, checked);
  keys_->setFocus();
  RefreshAfterChange();
}

// Returns false and leaves the colour as it was if there is no colour service or the user cancels.
bool GraphWindow::ChooseColour(std::int32_t& colour, bool full) {
  if (!services_.colours) return false;
  const auto chosen = services_.colours->ChooseColor(
      {static_cast<std::uint32_t>(colour) & 0xFFFFFFu,
       full ? platform::ui::ColorDialogExtent::kFull : platform::ui::ColorDialogExtent::kBasicOnly});
  if (!chosen) return false;
  colour = static_cast<std::int32_t>(*chosen);
  return true;
}

void GraphWindow::LegendCommandRun(LegendCommand command, int curve) {
  model_.context_curve = curve;
  CurveRecord& r = settings_.curves[static_cast<std::size_t>(curve)];
  switch (command) {
    case LegendCommand::kAxisX: model_.AxisX(curve); break;
    case LegendCommand::kAxisY: model_.AxisY(curve); break;
    case LegendCommand::kGraphColor:
      // The X axis curve gets no colour choice here, matching the menu entry that LegendMenu
      // disables for it.
      if (curve != model_.XAxis()) ChooseColour(r.curve_colour, false);
      break;
    case LegendCommand::kInvertedColor: ChooseColour(r.light_colour, false); break;
    case LegendCommand::kGridOptions: {
      GridOptionsForm form = GridOptionsForm::For(r, settings_.axis_captions[static_cast<std::size_t>(curve)]);
      GridOptionsDialog dialog(form, r, this);
      // The dialog edits a separate form, and its step, lines and caption reach the model only on
      // acceptance.
      if (dialog.exec() == QDialog::Accepted) model_.ApplyGridOptions(curve, form.step, form.lines, form.caption);
      break;
    }
  }
  RefreshAfterChange();
}

void GraphWindow::SetLineWeight(int curve, int weight) {
  model_.SetLineWeight(curve, weight);
  RefreshAfterChange();
}

void GraphWindow::SetLineStyle(int curve, int style) {
  model_.SetLineStyle(curve, style);
  RefreshAfterChange();
}

void GraphWindow::ValueCommand(int kind_number) {
  if (!services_.messages) return;
  const auto kind = static_cast<ValueDialogKind>(kind_number);
  GraphSettings& g = settings_.graph;
  // The current number is read from the settings, but the new one goes back through the model's
  // setters.
  const int value = kind == ValueDialogKind::kHarmonics ? g.harmonics_quantity
                    : kind == ValueDialogKind::kPeriods ? g.periods_quantity
                                                        : g.page_step;
  ValueDialog dialog(kind, value, *services_.messages, this);
  if (kind == ValueDialogKind::kPageStep) {
    const QPoint corner = mapToGlobal(geometry_.index_box.bottomRight());
    // Lines up the right edges of dialog and index box, with the dialog just below. With the
    // corner at x 300 and a width of 200 it starts at 101 and covers 101 to 300.
    dialog.move(corner.x() - dialog.width() + 1, corner.y() + 1);
  }
  if (dialog.exec() != QDialog::Accepted) return;
  if (kind == ValueDialogKind::kHarmonics) model_.SetHarmonics(dialog.Value());
  if (kind == ValueDialogKind::kPeriods) model_.SetPeriods(dialog.Value());
  if (kind == ValueDialogKind::kPageStep) model_.SetPagePercent(dialog.Value());
  // The Fourier text is fetched again because the harmonics or periods have changed; the page step
  // does not call for it.
  if (fourier_ && kind != ValueDialogKind::kPageStep) fourier_->SetText(model_.FourierText());
}

// Colours are written straight into the settings, since painting reads them afresh and the repaint
// at the end is enough. Fonts and titles hold derived copies and need an extra call.
void GraphWindow::PlotCommandRun(PlotCommand command) {
  GraphSettings& g = settings_.graph;
  switch (command) {
    case PlotCommand::kZoomToFit:
      if (model_.CanZoomToFit()) model_.ZoomToFit();
      break;
    case PlotCommand::kFourier: OpenFourier(); break;
    case PlotCommand::kAverage: OpenAverage(); break;
    case PlotCommand::kHarmonics: ValueCommand(static_cast<int>(ValueDialogKind::kHarmonics)); break;
    case PlotCommand::kPeriods: ValueCommand(static_cast<int>(ValueDialogKind::kPeriods)); break;
    case PlotCommand::kPage: ValueCommand(static_cast<int>(ValueDialogKind::kPageStep)); break;
    case PlotCommand::kGridOn: model_.ToggleGrid(); break;
    case PlotCommand::kCaptionOn: model_.ToggleCaptions(); break;
    case PlotCommand::kGridColor: ChooseColour(g.grid_colour, true); break;
    case PlotCommand::kPrint:
      if (!model_.print_open) {
        // The print window is built from the last snapshot, so the snapshot must be taken first.
        // While printing is open nothing happens here; kRefreshPrinting is the command that takes
        // a new one.
        model_.TakeSnapshot();
        OpenPrint();
      }
      break;
    case PlotCommand::kRefreshPrinting: model_.TakeSnapshot(); break;
    case PlotCommand::kWriteOptions:
      if (services_.write_options) services_.write_options();
      break;
    case PlotCommand::kPlotBackground: ChooseColour(g.plot_background, true); break;
    case PlotCommand::kPlotFontColor: ChooseColour(g.plot_text, false); break;
    case PlotCommand::kPlotFont:
      if (services_.fonts) {
        if (const auto chosen = services_.fonts->ChooseFont(ToFontSpec(g.plot_font))) {
          // Starts from the old font to keep the fields that the dialog does not return.
          g.plot_font = WithFontSpec(g.plot_font, *chosen);
          MakeFonts();
          // The model has to measure with the metrics of the new font, so this follows MakeFonts.
          model_.PlotFontChanged(*plot_metrics_);
        }
      }
      break;
    case PlotCommand::kBackground:
      ChooseColour(g.window_background, true);
      UpdateTitles();
      break;
    case PlotCommand::kFontColor: ChooseColour(g.text_colour, false); break;
    case PlotCommand::kFontBackground: ChooseColour(g.text_background, true); break;
    case PlotCommand::kFontSize:
      if (services_.fonts) {
        if (const auto chosen = services_.fonts->ChooseFont(ToFontSpec(g.legend_font))) {
          g.legend_font = WithFontSpec(g.legend_font, *chosen);
          MakeFonts();
        }
      }
      break;
  }
  RefreshAfterChange();
}

void GraphWindow::OpenFourier() {
  // The transform runs on every call, even with the window open, so a repeated request refreshes
  // the text below. Without a Y axis only a message appears.
  if (model_.Fourier() == FourierOutcome::kNoYAxis) {
    if (services_.messages)
      services_.messages->Show(platform::ui::Message{"You must choose the Y coordinate.", "",
                                                     platform::ui::MessageIcon::Exclamation});
    return;
  }
  if (!fourier_) {
    // The close callback is queued, so CloseFourier disposes of the window only after the window's
    // own event handler has returned.
    fourier_ = new FourierWindow(this, [this] { QMetaObject::invokeMethod(this, [this] { CloseFourier(); }, Qt::QueuedConnection); });
    fourier_->move(mapToGlobal(QPoint(1, geometry_.index_box.bottom() + 1)));
    fourier_->show();
    // Showing the side window may activate it; this takes activation back so that keys keep
    // reaching the graph.
    activateWindow();
  }
  fourier_->SetText(model_.FourierText());
}

void GraphWindow::OpenAverage() {
  // Computed before the window is touched, so both a new and an already open window show current
  // means.
  model_.Average();
  if (!average_) {
    average_ = new AverageWindow(this, settings_.graph,
                                 [this] { QMetaObject::invokeMethod(this, [this] { CloseAverage(); }, Qt::QueuedConnection); });
    average_->move(mapToGlobal(geometry_.index_box.topLeft()));
    average_->SetTexts(model_.XMean(), model_.YMean());
    average_->show();
    activateWindow();
    return;
  }
  average_->SetTexts(model_.XMean(), model_.YMean());
}

// Serves both Escape and the side window's own callback, and does nothing to the window if none
// exists. The pointer is cleared at once, so a new window can be opened before the old one is
// actually deleted.
void GraphWindow::CloseFourier() {
  model_.fourier_open = false;
  if (fourier_) fourier_->deleteLater();
  fourier_ = nullptr;
}

void GraphWindow::CloseAverage() {
  model_.average_open = false;
  if (average_) average_->deleteLater();
  average_ = nullptr;
}

void GraphWindow::OpenPrint() {
  // Allows one print window at a time and needs the message service, which is passed on by
  // reference.
  if (print_ || !services_.messages) return;
  print_ = new PrintWindow(model_.LastSnapshot(), curves_, settings_, model_.print_open, *services_.messages, this);
  print_->show();
}

// Builds a fresh menu for one curve, with check marks and enabled states taken from the model at
// that moment. The caller must delete it.
QMenu* GraphWindow::LegendMenu(int curve) {
  model_.context_curve = curve;
  auto* menu = new QMenu("Graph", this);
  auto command = [this, menu, curve](const char* text, LegendCommand c) {
    QAction* a = menu->addAction(text);
    connect(a, &QAction::triggered, this, [this, c, curve] { LegendCommandRun(c, curve); });
    return a;
  };
  QAction* x = command("Axis X", LegendCommand::kAxisX);
  x->setCheckable(true);
  x->setChecked(curve == model_.XAxis());
  QAction* y = command("Axis Y", LegendCommand::kAxisY);
  y->setCheckable(true);
  y->setChecked(curve == model_.YAxis());
  command("Graph color", LegendCommand::kGraphColor)->setEnabled(curve != model_.XAxis());
  command("Inverted color", LegendCommand::kInvertedColor);
  QMenu* weight = menu->addMenu("Lines weight");
  const char* weights[] = {"Single", "Double", "Triple", "Four", "Five"};
  // Weights are passed on from 1, so "Triple" at w = 2 gives 3. Styles further down start at 0 and
  // must keep the order that PenStyleOf expects, where 2 is a dotted line.
  for (int w = 0; w < 5; ++w)
    connect(weight->addAction(weights[w]), &QAction::triggered, this, [this, curve, w] { SetLineWeight(curve, w + 1); });
  QMenu* style = menu->addMenu("Lines style");
  const char* styles[] = {"Solid", "Dash", "Dot", "Dash - dot", "Dash - dot - dot"};
  for (int s = 0; s < 5; ++s)
    connect(style->addAction(styles[s]), &QAction::triggered, this, [this, curve, s] { SetLineStyle(curve, s); });
  command("Grid options", LegendCommand::kGridOptions);
  return menu;
}

// The text after each tab is only shown as a shortcut hint; the keys themselves are handled by
// KeyForwardEdit, so the two have to be kept in step. The caller owns the menu.
QMenu* GraphWindow::PlotMenu() {
  auto* menu = new QMenu("Plot", this);
  auto command = [this, menu](const char* text, PlotCommand c) {
    QAction* a = menu->addAction(text);
    connect(a, &QAction::triggered, this, [this, c] { PlotCommandRun(c); });
    return a;
  };
  command("Zoom to fit\tF2", PlotCommand::kZoomToFit)->setEnabled(model_.CanZoomToFit());
  command("Fourier transformation\tF3", PlotCommand::kFourier)->setEnabled(!model_.fourier_open);
  command("Average value\tF4", PlotCommand::kAverage);
  command("Harmonics quantity", PlotCommand::kHarmonics);
  command("Period quantity", PlotCommand::kPeriods);
  command("Page", PlotCommand::kPage);
  QAction* grid = command("Grid on\tF5", PlotCommand::kGridOn);
  grid->setCheckable(true);
  grid->setChecked(model_.GridOn());
  QAction* caption = command("Axis caption on\tF6", PlotCommand::kCaptionOn);
  caption->setCheckable(true);
  caption->setChecked(settings_.graph.axis_caption_flag != 0);
  command("Grid color", PlotCommand::kGridColor);
  command("Print...\tF7", PlotCommand::kPrint)->setEnabled(!model_.print_open);
  command("Refresh printing data\tF8", PlotCommand::kRefreshPrinting);
  command("Write graph data and options from file \tF9", PlotCommand::kWriteOptions);
  command("Background color for graph", PlotCommand::kPlotBackground);
  command("Font size for graph", PlotCommand::kPlotFont);
  command("Font color for graph", PlotCommand::kPlotFontColor);
  return menu;
}

QMenu* GraphWindow::CommonMenu() {
  auto* menu = new QMenu("Common", this);
  auto command = [this, menu](const char* text, PlotCommand c) {
    connect(menu->addAction(text), &QAction::triggered, this, [this, c] { PlotCommandRun(c); });
  };
  command("Background color", PlotCommand::kBackground);
  command("Font color", PlotCommand::kFontColor);
  command("Font's background  color ", PlotCommand::kFontBackground);
  command("Font size", PlotCommand::kFontSize);
  return menu;
}

// Returns -1 when the point is on no legend, so callers must test the result before using it as an
// index.
int GraphWindow::LegendAt(const QPoint& point) const {
  for (int c = 0; c < kCurveCount; ++c)
    if (geometry_.legends[static_cast<std::size_t>(c)].contains(point)) return c;
  return -1;
}

void GraphWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  if (geometry_.plot.contains(at)) {
    const QPoint local = at - geometry_.plot.topLeft();
    // If the model refuses the press, control falls through to the legend test. That finds
    // nothing, since the legends end at unit 108 and the plot starts at 112.
    if (model_.Press(local.x(), local.y())) {
      // With the mouse grabbed, moves and the release arrive even when the pointer leaves the
      // window, and the timer keeps the model ticking while the pointer stands still.
      grabMouse();
      timer_->Start([this] { model_.TimerTick(); });
      RefreshAfterChange();
      return;
    }
  }
  const int c = LegendAt(at);
  if (c >= 0) {
    model_.LegendLeftClick(c);
    RefreshAfterChange();
  }
}

void GraphWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!model_.Tracking()) return;
  // The grab lets the pointer go outside the plot, so the coordinates passed to Move can be
  // negative or beyond its size.
  const QPoint local = event->position().toPoint() - geometry_.plot.topLeft();
  model_.Move(local.x(), local.y());
  RefreshAfterChange();
}

void GraphWindow::mouseReleaseEvent(QMouseEvent* event) {
  // Acts only on a drag that the model accepted, so releaseMouse and Stop pair with the grab and
  // Start in mousePressEvent.
  if (event->button() != Qt::LeftButton || !model_.Tracking()) return;
  releaseMouse();
  timer_->Stop();
  model_.Release();
  RefreshAfterChange();
}

void GraphWindow::contextMenuEvent(QContextMenuEvent* event) {
  const int c = LegendAt(event->pos());
  // The menus are children of the window and would pile up until it closes; the pointer deletes
  // each one once exec returns.
  std::unique_ptr<QMenu> menu;
  // The legend of a curve that is not displayed does not get the curve menu and falls through to
  // the common one.
  if (c >= 0 && model_.Displayed(c)) {
    menu.reset(LegendMenu(c));
  } else if (geometry_.plot.contains(event->pos())) {
    menu.reset(PlotMenu());
  } else {
    menu.reset(CommonMenu());
  }
  menu->exec(event->globalPos());
}

// Draws one curve's legend by its state: 0 draws nothing, 2 draws text and colour marks, and other
// values only the background. The X axis curve swaps text and background colours and has no marks.
void GraphWindow::PaintLegend(QPainter& window_painter, int curve) {
  const CurveRecord& r = settings_.curves[static_cast<std::size_t>(curve)];
  if (r.state == 0) return;
  const GraphSettings& g = settings_.graph;
  const int w = legend_.width(), h = legend_.height();
  const bool is_x = curve == model_.XAxis();
  {
    // One image serves all legends, so the fill must cover what the previous curve left. The inner
    // scope ends this painter before the image is copied to the window.
    QPainter p(&legend_);
    p.fillRect(0, 0, w, h, FromColorRef(is_x && r.state == 2 ? g.text_colour : g.text_background));
    if (r.state == 2) {
      if (!is_x) {
        p.setPen(QPen(FromColorRef(r.curve_colour), 1));
        p.drawLine(0, h - 1, w, h - 1);
        // Colour mark at the lower right, six columns by seven rows: with w = 100 it covers
        // columns 94 to 99. The light colour's mark at the top is five columns wide.
        for (int x = w - 6; x <= w - 1; ++x) p.drawLine(x, h - 2, x, h - 8);
        p.setPen(QPen(FromColorRef(r.light_colour), 1));
        for (int x = w - 5; x <= w - 1; ++x) p.drawLine(x, 1, x, 7);
      }
      p.setFont(legend_font_);
      p.setPen(FromColorRef(is_x ? g.text_background : g.text_colour));
      const QFontMetrics m(legend_font_);
      p.drawText(QRect(1, (h - m.height() - 2) / 2, w, m.height()), Qt::AlignLeft | Qt::AlignTop,
                 Latin1(model_.LegendText(curve)));
    }
  }
  window_painter.drawImage(geometry_.legends[static_cast<std::size_t>(curve)].topLeft(), legend_);
}

void GraphWindow::PaintReadouts(QPainter& p) {
  const GraphSettings& g = settings_.graph;
  p.fillRect(geometry_.ReadoutArea(), FromColorRef(g.text_background));
  // The area is already cleared, so with fewer than two curves displayed old readouts vanish.
  if (!model_.TwoDisplayed()) return;
  p.setFont(legend_font_);
  p.setPen(FromColorRef(g.text_colour));
  const QFontMetrics m(legend_font_);
  const Readouts r = model_.ReadoutTexts();
  auto text = [&](int box, int dx, const std::string& s) {
    if (s.empty()) return;
    const QRect& b = geometry_.readouts[static_cast<std::size_t>(box)];
    // drawText with a point expects the baseline, so the ascent is added to the top of the text.
    p.drawText(QPoint(b.left() + dx, TextTop(b, m.height()) + m.ascent()), Latin1(s));
  };
  // Boxes 0, 1 and 4 form the upper row with the X values; 2, 3 and 5 form the lower row with the
  // Y values.
  text(0, 10, r.xbeg);
  text(1, 1, r.xend);
  text(4, 0, r.xdif);
  text(2, 10, r.ybeg);
  text(3, 1, r.yend);
  text(5, 0, r.ydif);
  // Without a Y axis there is no curve whose colour could be looked up. Otherwise the lower row is
  // underlined and marked in that curve's colour, like its legend.
  if (model_.YAxis() != kNoCurve) {
    const QRect& b = geometry_.readouts[2];
    p.setPen(QPen(FromColorRef(settings_.curves[static_cast<std::size_t>(model_.YAxis())].curve_colour), 1));
    p.drawLine(b.left(), b.bottom(), geometry_.ReadoutArea().right(), b.bottom());
    for (int x = b.left() + 1; x <= b.left() + 6; ++x) p.drawLine(x, b.bottom() - 1, x, b.bottom() - 7);
  }
}

void GraphWindow::PaintIndex(QPainter& p) {
  const GraphSettings& g = settings_.graph;
  const QRect& b = geometry_.index_box;
  p.fillRect(b, FromColorRef(g.text_background));
  // Fetched after the fill, so an empty text leaves a blank box.
  const std::string text = model_.IndexText();
  if (text.empty()) return;
  p.setFont(legend_font_);
  p.setPen(FromColorRef(g.text_colour));
  const QFontMetrics m(legend_font_);
  p.drawText(QPoint(b.left() + 5, TextTop(b, m.height()) + m.ascent()), Latin1(text));
}

// Renders into the off-screen image and returns a reference to it, so the next paint overwrites
// what a caller holds.
const QImage& GraphWindow::PaintPlot() {
  plot_painter_.Paint(plot_, model_, plot_font_);
  return plot_;
}

void GraphWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), FromColorRef(settings_.graph.window_background));
  // Keep this ahead of the readouts, which ask the model whether two curves are displayed. The
  // finished image is copied to the window last.
  PaintPlot();  // also counts the displayed curves
  for (int c = 0; c < kCurveCount; ++c) PaintLegend(p, c);
  PaintReadouts(p);
  PaintIndex(p);
  p.drawImage(geometry_.plot.topLeft(), plot_);
}

}  // namespace comtera::ui
