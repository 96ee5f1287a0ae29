/*
 * Shows the print window and draws the graph on paper, in a preview or on any other paint device.
 * The three buttons first pass through ReadFields, which moves the margins and the layout choice
 * into setup_. Printing and preview then meet in PrintOn, and DrawPrintedGraph asks LayOutPrint
 * for the positions and paints the result. The buttons share one printer_, so what is chosen in
 * one dialog is still set for the next.
 */
#include "comtera/ui/graph/print_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>

#include "comtera/graph/array_parameters_form.h"
#include "comtera/ui/graph/graph_paint_support.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/message_service.h"

namespace comtera::ui {
namespace {

QPixmap MarginPicture() {
  QPixmap picture(46, 63);
  picture.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&picture);
  p.fillRect(6, 4, 34, 55, Qt::white);
  p.setPen(Qt::black);
  // drawRect with a one-pixel pen covers one pixel more than its size each way, so 33 by 54
  // outlines the 34 by 55 sheet filled above.
  p.drawRect(6, 4, 33, 54);
  p.setPen(QPen(Qt::darkGray, 1, Qt::DotLine));
  p.drawRect(11, 10, 23, 42);
  p.setPen(Qt::darkBlue);
  p.drawPolyline(QPolygon({QPoint(13, 40), QPoint(18, 24), QPoint(23, 36), QPoint(28, 18), QPoint(32, 30)}));
  return picture;
}

}  // namespace

QFont PrintFont(const CSysState& settings) {
  QFont font = ToQFont(settings.graph.plot_font);
  // QFont refuses a point size of zero or less, hence the floor of 1. A size in points lets the
  // text keep its physical height at any resolution.
  font.setPointSize(std::max(1, settings.graph.graph_font_height));
  return font;
}

void DrawPrintedGraph(QPainter& p, const QPaintDevice& device, const PrintSnapshot& snapshot,
                      const CurveTable& curves, const CSysState& settings, const PrintPageSetup& setup) {
  const QFont font = PrintFont(settings);
  // Measured for the target device, so text widths are in the same pixels as the layout. Screen
  // metrics would give boxes far too small for a high-resolution printer.
  const QtTextMetrics metrics(font, &device);
  const PrintDevice d{device.width(), device.height(), device.logicalDpiX(), device.logicalDpiY()};
  const PrintLayoutResult page = LayOutPrint(snapshot, curves, settings, d, setup, metrics);
  p.save();
  p.setFont(font);
  p.setBrush(Qt::white);
  p.setPen(QPen(Qt::black, 2));
  // The frame is filled white, so it has to come before the lines, texts and curves that lie
  // inside it.
  p.drawRect(QRect(QPoint(page.frame_from.x, page.frame_from.y), QPoint(page.frame_to.x, page.frame_to.y)));
  p.setBrush(Qt::NoBrush);
  for (const PrintLine& line : page.lines) {
    QPen pen = line.pen == PrintLine::Pen::kGridDotted ? QPen(Qt::black, 1, Qt::DotLine) : QPen(QColor(0x80, 0x80, 0x80), 1);
    p.setPen(pen);
    p.drawLine(line.from.x, line.from.y, line.to.x, line.to.y);
  }
  p.setPen(Qt::black);
  // Texts follow the grid lines and blank the part they cover. The mode goes back to transparent
  // before the curves, whose pens may have gaps.
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(Qt::white);
  for (const PrintText& text : page.texts) {
    const QString s = Latin1(text.text);
    if (text.vertical) {
      p.save();
      // The origin moves to the lower end of the text because the turn makes it run upwards: top
      // 100 and width 80 put it at 180, and the text ends at 100 again.
      p.translate(text.left, text.top + metrics.Width(text.text));
      p.rotate(-90);
      p.drawText(QRect(0, 0, metrics.Width(text.text) + 2, metrics.Height()), Qt::AlignLeft | Qt::AlignTop, s);
      p.restore();
    } else {
      p.drawText(QRect(text.left, text.top, metrics.Width(text.text) + 2, metrics.Height()),
                 Qt::AlignLeft | Qt::AlignTop, s);
    }
  }
  p.setBackgroundMode(Qt::TransparentMode);
  std::vector<QPoint> points;
  points.reserve(kCurveCapacity);
  for (const PrintCurve& curve : page.curves) {
    const QPen pen = CurvePen(Qt::black, curve.weight, curve.style);
    p.setPen(pen);
    // A polyline of a single point draws nothing, so that case needs drawPoint.
    if (curve.points.size() == 1) {
      p.drawPoint(curve.points[0].x, curve.points[0].y);  // a dot of the pen
      continue;
    }
    points.clear();
    for (const PrintPoint& pt : curve.points) points.emplace_back(pt.x, pt.y);
    p.drawPolyline(points.data(), static_cast<int>(points.size()));
  }
  p.restore();
}

PrintWindow::PrintWindow(const PrintSnapshot& snapshot, const CurveTable& curves, const CSysState& settings,
                         bool& open, platform::ui::MessageService& messages, QWidget* owner)
    : QWidget(owner, Qt::Window),
      snapshot_(snapshot),
      curves_(curves),
      settings_(settings),
      open_(open),
      messages_(messages),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  setWindowTitle("Print...");
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(platform::ui::DialogFont());
  setGeometry(0, 0, 210, 330);
  // Built after setFont, as dialog units are derived from the font; the other order would place
  // the controls for the wrong one.
  const platform::ui::DialogUnits du(font());
  auto button = [&](const char* text, int y) {
    auto* b = new QPushButton(text, this);
    b->setGeometry(du.Rect(7, y, 50, 13));
    return b;
  };
  connect(button("Print...", 6), &QPushButton::clicked, this, &PrintWindow::PrintPressed);
  connect(button("Print Preview", 24), &QPushButton::clicked, this, &PrintWindow::PreviewPressed);
  connect(button("Print &Setup", 42), &QPushButton::clicked, this, &PrintWindow::SetupPressed);
  layouts_ = new QListWidget(this);
  layouts_->setGeometry(du.Rect(7, 63, 25, 27));
  for (const char* name : kPrintLayoutNames) layouts_->addItem(name);
  layouts_->setCurrentRow(setup_.layout);
  // The order top, left, right, bottom is also the index order of margins_, which ReadFields
  // relies on when it copies the values back.
  const struct {
    const char* label;
    int lx, ly, x, y, w;
    double value;
  } edits[4] = {{"Top: (cm)", 48, 80, 47, 89, 32, setup_.top},
                {"Left: (cm)", 8, 106, 7, 116, 31, setup_.left},
                {"Right: (cm)", 86, 106, 87, 116, 31, setup_.right},
                {"Bottom: (cm)", 43, 150, 47, 159, 31, setup_.bottom}};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(edits[i].label, this);
    label->setGeometry(du.Rect(edits[i].lx, edits[i].ly, 45, 9));
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    auto* edit = new QLineEdit(QString::number(edits[i].value), this);
    edit->setGeometry(du.Rect(edits[i].x, edits[i].y, edits[i].w, 13));
    margins_[static_cast<std::size_t>(i)] = edit;
  }
  auto* picture = new QLabel(this);
  picture->setGeometry(du.Rect(48, 107, 31, 39));
  picture->setPixmap(MarginPicture());
  picture->setAlignment(Qt::AlignCenter);
  // As wide as its labels need in the font the system gives ("Right: (cm)"
  // ends past 210 pixels in a font wider than the one the places were set for).
  resize(std::max(width(), childrenRect().right() + 1 + du.X(4)), height());
  // Set as the last step and cleared by the destructor. With WA_DeleteOnClose, closing the window
  // is enough to clear it.
  open_ = true;
}

PrintWindow::~PrintWindow() { open_ = false; }

// Values are collected in a local array and copied to setup_ only when all four are good, so a bad
// entry leaves the earlier set-up whole. It shows the message, puts the focus on the field and
// returns false, which makes the button handlers stop.
bool PrintWindow::ReadFields() {
  std::array<double, 4> values{};
  for (std::size_t i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] = margins_[i]->text().trimmed().toDouble(&ok);
    if (!ok || !(values[i] >= 0 && values[i] <= 100)) {
      messages_.Show(platform::ui::Message{RangeMessage(0, 100), "", platform::ui::MessageIcon::Exclamation});
      margins_[i]->setFocus();
      margins_[i]->selectAll();
      return false;
    }
  }
  setup_.top = values[0], setup_.left = values[1], setup_.right = values[2], setup_.bottom = values[3];
  // currentRow is -1 when nothing is selected; that falls back to the first layout.
  setup_.layout = std::max(0, layouts_->currentRow());
  return true;
}

void PrintWindow::PrintOn(QPrinter* printer) {
  printer->setFromTo(1, 1);
  QPainter painter(printer);
  // The painter stays inactive when the printer cannot start a job, for instance if its output
  // cannot be opened. Otherwise the job ends with the painter's destructor, after one page, since
  // newPage is not called.
  if (!painter.isActive()) return;
  DrawPrintedGraph(painter, *printer, snapshot_, curves_, settings_, setup_);
}

void PrintWindow::PrintPressed() {
  if (!ReadFields()) return;
  QPrintDialog dialog(printer_.get(), this);
  dialog.setMinMax(1, 1);
  if (dialog.exec() != QDialog::Accepted) return;
  PrintOn(printer_.get());
}

void PrintWindow::PreviewPressed() {
  if (!ReadFields()) return;
  if (parentWidget() && parentWidget()->window()) parentWidget()->window()->raise();
  QPrintPreviewDialog preview(printer_.get(), this);
  // The preview asks for the page again whenever it has to redraw, so the slot must be repeatable.
  // It draws on the printer the dialog hands over, with the set-up read before the dialog opened.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { PrintOn(p); });
  preview.exec();
}

void PrintWindow::SetupPressed() {
  if (!ReadFields()) return;
  QPrintDialog dialog(printer_.get(), this);
  dialog.setWindowTitle("Print Setup");
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.exec();  // the printer's choices only; nothing is printed
}

// Draws with setup_ as it stands and does not look at the edit fields; a caller that wants their
// present values calls ReadFields first.
void PrintWindow::RenderPage(QPaintDevice& device) {
  QPainter painter(&device);
  DrawPrintedGraph(painter, device, snapshot_, curves_, settings_, setup_);
}

}  // namespace comtera::ui
