/*
 * Lays out a list, a picture and three buttons, and passes the operator's clicks on to the
 * program, calling after_input_ after each. State comes back through Refresh, which copies lines,
 * selection and button colours from the ProgramWindow into the widgets. That window is looked up
 * again at every event, because it may not be loaded. The path takes another way: the program
 * draws into canvas_ through the pointer given to SetPathCanvas, and Refresh schedules a repaint
 * when the canvas's revision has changed.
 */
#include "program_window_view.h"

#include <QFont>
#include <QListWidget>
#include <QPainter>

#include "button_layout.h"
#include "buttara/pic_command.h"
#include "movanta/program_window.h"
#include "platform/ui/twips.h"

namespace movanta::views {

namespace {
using platform::ui::TwipsRect;

// Sizes both the raster and the widget that shows it, so the image is drawn unscaled and fills the
// widget.
constexpr int kPictureTwips = 5295;
const QColor kLightGreen(0xC0, 0xFF, 0xC0);
// The system's window-frame colour.
const QColor kWindowFrame(0, 0, 0);
}  // namespace

MotionProfilePicture::MotionProfilePicture(QWidget* parent, const RasterCanvas& canvas)
    : QWidget(parent), canvas_(canvas) {
  setObjectName("pitMotionProfile");
  // Qt then skips erasing the background before paintEvent. This relies on the opaque raster
  // covering the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void MotionProfilePicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), canvas_.Image());
}

ProgramWindowView::ProgramWindowView(QWidget* parent, Program& program, std::function<void()> after_input)
    : QWidget(parent),
      program_(program),
      after_input_(std::move(after_input)),
      canvas_(TwipsRect(0, 0, kPictureTwips, kPictureTwips).width(),
              TwipsRect(0, 0, kPictureTwips, kPictureTwips).height(), kWindowFrame) {
  setObjectName("frmTesting");
  setGeometry(TwipsRect(0, 0, 10400, 5870));
  // A child widget does not fill its own background by default; without this flag the palette
  // colour below would not show.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kLightGreen);
  setPalette(palette);

  list_ = new QListWidget(this);
  list_->setObjectName("lstStatus");
  list_->setGeometry(TwipsRect(240, 360, 4455, 4155));
  QFont font("MS Sans Serif");
  font.setPointSizeF(8.25);
  font.setBold(true);
  list_->setFont(font);
  // itemClicked comes from the mouse, not from setCurrentRow, so the selection set by Refresh is
  // not reported back as a click.
  QObject::connect(list_, &QListWidget::itemClicked, [this](QListWidgetItem* item) {
    if (ProgramWindow* window = program_.ProgramWindowIfLoaded()) window->lstStatus_Click(list_->row(item));
    after_input_();
  });

  picture_ = new MotionProfilePicture(this, canvas_);
  picture_->setGeometry(TwipsRect(4920, 360, kPictureTwips, kPictureTwips));

  const auto button = [this](const char* caption, int left, int width) {
    buttara::picCommand* b = CreateButton(this, caption, ButtonLook::Plain);
    b->setGeometry(TwipsRect(left, 4920, width, 495));
    b->setFixedSize(TwipsRect(0, 0, width, 495).size());
    b->SetPicBlue(true);
    return b;
  };
  // The Editor button's place is narrower than the face picture: the control
  // keeps its own width so the face is not cut.
  editor_ = button("Editor", 480, 1095);
  delete_ = button("Delete", 1800, 1095);
  clear_ = button("Clear", 3120, 1095);
  // Wires one button. The handlers are copied into the lambdas because the parameters end with
  // this call. Press and release each look up the window, as it may have gone in between, and
  // after_input_ runs even when there is none.
  const auto on = [this](buttara::picCommand* b, std::function<void(ProgramWindow&)> down,
                         std::function<void(ProgramWindow&)> up) {
    b->OnMouseDown([this, down](auto&, auto&, auto&, auto&) {
      if (ProgramWindow* window = program_.ProgramWindowIfLoaded()) down(*window);
      after_input_();
    });
    b->OnMouseUp([this, up](auto&, auto&, auto&, auto&) {
      if (ProgramWindow* window = program_.ProgramWindowIfLoaded()) up(*window);
      after_input_();
    });
  };
  // The Editor press goes to the program rather than to the window, yet still only while a window
  // is loaded.
  on(editor_, [this](ProgramWindow&) { program_.picCmdEditor_MouseDown(); },
     [](ProgramWindow& w) { w.picCmdEditor_MouseUp(); });
  on(delete_, [](ProgramWindow& w) { w.picCmdDelete_MouseDown(); }, [](ProgramWindow& w) { w.picCmdDelete_MouseUp(); });
  on(clear_, [](ProgramWindow& w) { w.picCmdClear_MouseDown(); }, [](ProgramWindow& w) { w.picCmdClear_MouseUp(); });

  program_.SetPathCanvas(&canvas_);
}

// Takes the pointer back before canvas_ is destroyed, since the destructor's body runs ahead of
// its members. The program must therefore outlive this view.
ProgramWindowView::~ProgramWindowView() { program_.SetPathCanvas(nullptr); }

// Without a loaded window only the list is emptied; buttons and picture keep their last look.
void ProgramWindowView::Refresh() {
  const ProgramWindow* window = program_.ProgramWindowIfLoaded();
  if (window == nullptr) {
    list_->clear();
    return;
  }
  const auto& lines = window->Lines();
  // Compares the count, then the texts up to the first difference. Rebuilding only on a change
  // keeps the list's scroll position through frequent refreshes.
  bool same = list_->count() == static_cast<int>(lines.size());
  for (int i = 0; same && i < list_->count(); ++i) same = list_->item(i)->text().toStdString() == lines[i];
  if (!same) {
    list_->clear();
    for (const auto& line : lines) list_->addItem(QString::fromStdString(line));
  }
  // Must follow the rebuild, because clearing the list loses its current row.
  if (list_->currentRow() != window->ListSelected()) list_->setCurrentRow(window->ListSelected());
  const auto mirror = [](buttara::picCommand* b, bool blue) {
    if (blue) {
      b->SetPicBlue(true);
    } else {
      b->SetPicGray(true);
    }
  };
  mirror(editor_, window->EditorBlue);
  mirror(delete_, window->DeleteBlue);
  mirror(clear_, window->ClearBlue);
  // The position timer refreshes at 1 ms here: a picture repaint each time
  // cost a fifth of a core with nothing drawn.
  if (canvas_.Revision() != painted_revision_) {
    painted_revision_ = canvas_.Revision();
    picture_->update();
  }
}

}  // namespace movanta::views
