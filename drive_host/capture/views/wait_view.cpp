/*
 * Shows the notice held in the host's form "frmWait". Sync copies its caption, button text and
 * visibility to the widgets and requests a repaint, in which paintEvent reads the message and
 * remaining time from the same form. A click goes to the model alone, so the window hides when
 * Sync next finds the form invisible.
 */
#include "wait_view.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>

#include "drivara2_host/drivara2_host.h"
#include "platform/ui/twips.h"

namespace drivara2 {

using platform::ui::TwipsRect;
using platform::ui::TwipsToPixels;

FrmWait::FrmWait(WaitDialog& model, Drivara2Host& host, QWidget* parent)
    : QDialog(parent), model_(model), host_(host), ok_(new QPushButton(this)) {
  setObjectName("frmWait");
  setWindowModality(Qt::ApplicationModal);
  setFixedSize(TwipsToPixels(kWaitDialogWidth), TwipsToPixels(kWaitDialogHeight));
  ok_->setObjectName("Command1");
  ok_->setFont(QFont("Arial", 9, QFont::Bold));
  ok_->setGeometry(TwipsRect(1320, 1800, 2055, 375));
  connect(ok_, &QPushButton::clicked, this, [this] { model_.Command1_Click(); });
  // Comes last because it may show the window at once, and centring needs the fixed size.
  Sync();
}

void FrmWait::Sync() {
  FormState& form = host_.Form("frmWait");
  setWindowTitle(QString::fromStdString(form.caption));
  ok_->setText(QString::fromStdString(form["Command1"].text));
  if (form.visible && !isVisible()) {
    // Over the middle of the main window, as a dialog of it would open.
    const QWidget* main = QApplication::activeWindow();
    if (main && main != this) move(main->geometry().center() - rect().center());
    show();
  }
  if (!form.visible && isVisible()) hide();
  // The message and time are painted, not held by widgets, so new texts need a repaint even when
  // visibility stays the same.
  update();
}

void FrmWait::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  FormState& form = host_.Form("frmWait");
  QPainter painter(this);
  painter.setFont(QFont(QString::fromStdString(form["Font"].text.empty() ? "Arial" : form["Font"].text),
                        form["Font"].value > 0 ? form["Font"].value : 10));
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics = painter.fontMetrics();
  // Each line is placed by its top-left corner, one line height apart.
  int top = TwipsToPixels(form["Message"].value);
  const QString message = QString::fromStdString(form["Message"].text);
  for (const QString& line : message.split("\r\n")) {
    // drawText takes the baseline: with top 20, ascent 12 and height 16, lines land at 32 and 48.
    // Empty lines keep their height.
    painter.drawText(QPoint(0, top + metrics.ascent()), line);
    top += metrics.height();
  }
  const QString time_line = QString::fromStdString(form["TimeLeft"].text);
  const int left = (width() - metrics.horizontalAdvance(time_line)) / 2;
  painter.drawText(QPoint(left, TwipsToPixels(form["TimeLeft"].value) + metrics.ascent()), time_line);
}

}  // namespace drivara2
