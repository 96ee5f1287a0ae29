/*
 * Shows the lamps of an IoStatusForm in nested frames laid out in twips, and passes clicks on them
 * back to the form. The constructor builds the frames, and AddLamps enters each lamp in a table by
 * signal and index. Refresh walks that table and copies the form's state into the lamps, which
 * know only a picture number and two callbacks. Closing is refused until AllowClose has been
 * called.
 */
#include "io_status_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "pictures.h"
#include "platform/ui/font_spec.h"
#include "platform/ui/twips.h"

namespace movanta::views {

namespace {

using platform::ui::TwipsRect;
using platform::ui::TwipsToPixels;

// Side of the square lamp pane. Lamps in the SVON frame stand 720 twips apart, which leaves gaps
// of 720 - 495 = 225; in the input rows the step is 840 and the gap 345.
constexpr int kLampTwips = 495;

// Sets a frame's hover text when the pointer moves over its free surface.
class FrameHover final : public QObject {
 public:
  // The frame is the parent and so deletes this object along with itself. Mouse tracking is needed
  // because Qt otherwise sends move events only while a button is held.
  FrameHover(QGroupBox* frame, std::string text) : QObject(frame), text_(std::move(text)) {
    frame->setMouseTracking(true);
    frame->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cast holds because the filter is installed on a QGroupBox and nothing else.
    if (event->type() == QEvent::MouseMove) static_cast<QWidget*>(watched)->setToolTip(QString::fromStdString(text_));
    // Returning false lets the event go on to the frame as usual.
    return false;
  }

 private:
  std::string text_;
};

}  // namespace

// Either callback may be empty; the mouse handlers test them before calling. The home lamp is made
// with both empty.
LampWidget::LampWidget(QWidget* parent, std::function<void()> on_click, std::function<std::string()> hover_text)
    : QWidget(parent), on_click_(std::move(on_click)), hover_text_(std::move(hover_text)) {
  setFixedSize(TwipsRect(0, 0, kLampTwips, kLampTwips).size());
  setMouseTracking(true);
}

void LampWidget::ShowPicture(int picture) {
  // Refresh sets every lamp each time it runs, so an unchanged picture must not cause a repaint.
  if (picture_ == picture) return;
  picture_ = picture;
  update();
}

void LampWidget::paintEvent(QPaintEvent*) {
  if (picture_ < 0) return;
  QPainter painter(this);
  // Unscaled from the top-left corner: the pane shows what fits.
  painter.drawImage(QPoint(0, 0), LampImage(static_cast<LampPicture>(picture_)));
}

void LampWidget::mouseReleaseEvent(QMouseEvent* event) {
  // A click counts on release of the left button inside the pane, so dragging off the lamp before
  // letting go cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click_) on_click_();
}

void LampWidget::mouseMoveEvent(QMouseEvent*) {
  // The text is asked for anew on each move, so it can follow the lamp's state, whereas FrameHover
  // keeps one text from its construction.
  if (hover_text_) setToolTip(QString::fromStdString(hover_text_()));
}

// The form is held by reference and there is no Detach here, so it must live as long as this
// window. Positions below are relative to each frame's own parent.
IoStatusWindow::IoStatusWindow(QWidget* parent, IoStatusForm& form, std::function<void()> after_input)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      form_(form),
      after_input_(std::move(after_input)) {
  setObjectName("frmIOStatus");
  setWindowTitle("I/O Status");
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  const QRect place = TwipsRect(1725, 435, 4695, 7545);
  setFixedSize(place.size());
  move(place.topLeft());

  QGroupBox* output = AddFrame(this, "Output Status", QRect(240, 240, 4215, 1695), 14.25, true);
  QGroupBox* svon = AddFrame(output, "SVON", QRect(240, 360, 2895, 1215), 12, false);
  // Only the five frames that have a hover text are stored in frames_; the outer frames, ESTOP and
  // Home Finish are not.
  frames_[static_cast<std::size_t>(IoFrame::ServoOn)] = svon;
  AddLamps(svon, IoSignal::ServoOn, {120, 840, 1560, 2280}, 360, true);
  QGroupBox* prd = AddFrame(output, "PRD", QRect(3240, 360, 735, 1215), 12, false);
  frames_[static_cast<std::size_t>(IoFrame::PositionReady)] = prd;
  AddLamps(prd, IoSignal::PositionReady, {120}, 360, false);

  QGroupBox* input = AddFrame(this, "Input Status", QRect(240, 2040, 4215, 5415), 14.25, true);
  const std::tuple<IoFrame, IoSignal, const char*, int> rows[] = {
      {IoFrame::HomeSensor, IoSignal::HomeSensor, "HomeSensor", 480},
      {IoFrame::OverTravelPlus, IoSignal::OverTravelPlus, "OT+", 1800},
      {IoFrame::OverTravelMinus, IoSignal::OverTravelMinus, "OT-", 3120},
  };
  // The rows start 1320 twips apart and are 1215 high, leaving 105 between them. The next step,
  // 3120 + 1320 = 4440, is where the two small frames below begin.
  for (const auto& [frame_kind, signal, caption, top] : rows) {
    QGroupBox* frame = AddFrame(input, caption, QRect(240, top, 3735, 1215), 12, false);
    frames_[static_cast<std::size_t>(frame_kind)] = frame;
    AddLamps(frame, signal, {240, 1080, 1920, 2760}, 360, true);
  }
  QGroupBox* estop = AddFrame(input, "ESTOP", QRect(360, 4440, 975, 855), 9.75, false);
  AddLamps(estop, IoSignal::EmergencyStop, {240}, 240, false);
  QGroupBox* home = AddFrame(input, "Home Finish", QRect(1440, 4440, 1695, 855), 9.75, false);
  // This lamp has no signal or index, so it stays out of lamps_ and Refresh handles it separately
  // after its loop.
  home_lamp_ = new LampWidget(home, {}, {});
  home_lamp_->setObjectName("ledHome");
  home_lamp_->move(TwipsToPixels(480), TwipsToPixels(240));

  // Must come after all five frames have been stored, as FrameHover uses the pointer at once.
  for (IoFrame f : {IoFrame::ServoOn, IoFrame::PositionReady, IoFrame::HomeSensor, IoFrame::OverTravelPlus,
                    IoFrame::OverTravelMinus}) {
    new FrameHover(frames_[static_cast<std::size_t>(f)], IoStatusForm::HoverText(f));
  }
  Refresh();
}

// Makes a captioned frame whose object name is derived from the caption, for example "OT+" becomes
// OTPlus and "Home Finish" becomes Home_Finish. The style sheet selects by that name, so it needs
// a valid identifier, and nested frames with other names do not take on the outer frame's rules.
// The top margin is 8 pixels for the 12 and 14.25 point captions and 6 for 9.75.
QGroupBox* IoStatusWindow::AddFrame(QWidget* parent, const char* caption, QRect twips, double points, bool outer) {
  auto* frame = new QGroupBox(caption, parent);
  const QString name = QString(caption).replace('+', "Plus").replace('-', "Minus").replace(' ', '_');
  frame->setObjectName(name);
  frame->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  frame->setFont(platform::ui::ToQFont({.name = "Arial", .size = points, .bold = true}));
  frame->setAutoFillBackground(true);
  // The caption sits on the frame's top edge, blue, as the frames' captions do.
  frame->setStyleSheet(QString("QGroupBox#%1 { background: %2; border: 1px solid #A0A0A0; margin-top: %3px; }"
                               "QGroupBox#%1::title { subcontrol-origin: margin; left: 6px; color: #0000FF; }")
                           .arg(name)
                           .arg(outer ? "#E0E0E0" : "#FFFFFF")
                           .arg(points > 10 ? 8 : 6));
  return frame;
}

// Places one lamp for each x position and numbers them from 0 in list order. The callbacks capture
// index by value, so each lamp keeps its own number while the counter moves on.
void IoStatusWindow::AddLamps(QGroupBox* frame, IoSignal signal, std::initializer_list<int> x_twips, int y_twips,
                              bool numbers) {
  int index = 0;
  for (int x : x_twips) {
    auto* lamp = new LampWidget(
        frame,
        [this, signal, index] {
          form_.Click(signal, index);
          if (after_input_) after_input_();
        },
        [this, signal, index] { return form_.HoverText(signal, index); });
    lamp->move(TwipsToPixels(x), TwipsToPixels(y_twips));
    lamps_[static_cast<std::size_t>(signal)][static_cast<std::size_t>(index)] = lamp;
    if (numbers) {
      auto* number = new QLabel(QString::number(index), frame);
      number->setFont(platform::ui::ToQFont({.name = "Arial", .size = 9, .bold = true}));
      // The label must have its final size before its width is used to centre it on x + 240, close
      // to the middle of the 495 twip lamp.
      number->adjustSize();
      number->move(TwipsToPixels(x + 240) - number->width() / 2, TwipsToPixels(840));
    }
    ++index;
  }
}

void IoStatusWindow::Refresh() {
  for (int s = 0; s < kIoSignalCount; ++s) {
    const auto signal = static_cast<IoSignal>(s);
    // LampCount must not exceed the number of lamps AddLamps made for the signal, because the
    // missing entries are null.
    for (int i = 0; i < IoStatusForm::LampCount(signal); ++i) {
      const LampPair& pair = form_.Lamp(signal, i);
      // Shown names a face even when neither half of the pair is visible, so visibility is checked
      // separately and -1 leaves the pane empty.
      const bool any = pair.on_visible || pair.off_visible;
      const LampPicture picture = pair.Shown() == LampFace::On ? LampPicture::On : LampPicture::Off;
      Lamp(signal, i)->ShowPicture(any ? static_cast<int>(picture) : -1);
    }
  }
  const HomeLamp home = form_.HomeLampShown();
  const bool any_home = form_.HomeLampVisible(HomeLamp::Finished) || form_.HomeLampVisible(HomeLamp::Homing) ||
                        form_.HomeLampVisible(HomeLamp::Idle);
  // Homing borrows the On picture and any state other than Finished or Homing gets Off; with no
  // home lamp visible, the result is replaced by -1 below.
  const LampPicture home_picture = home == HomeLamp::Finished ? LampPicture::Finished
                                   : home == HomeLamp::Homing ? LampPicture::On
                                                              : LampPicture::Off;
  home_lamp_->ShowPicture(any_home ? static_cast<int>(home_picture) : -1);
}

void IoStatusWindow::closeEvent(QCloseEvent* event) {
  if (closable_) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace movanta::views
